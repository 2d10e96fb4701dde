// One running copy per program folder: the first copy holds a lock that the next one cannot take.
#pragma once

#include <filesystem>

namespace platform {

class SingleInstance {
  public:
    // Tries to take the lock for the folder; Acquired() tells whether this is the only copy.
    explicit SingleInstance(const std::filesystem::path& program_folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool Acquired() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace platform
