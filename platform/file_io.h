// Whole-file reads and safe writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An open file descriptor, closed when it goes.
class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd();
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; false with errno set when the close reported an error.
    bool Close();

  private:
    int fd_;
};

// Writes every byte to the descriptor, going on after short writes and interruptions; false with
// errno set when it could not.
bool WriteAll(int fd, std::string_view bytes);

// Reads at most max_bytes bytes from the start of a regular file; nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, size_t max_bytes);

// The outcome of a write: done, or the errno value that stopped it.
struct WriteOutcome {
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

// Writes bytes to a new temporary file beside path (".<name>.tesmaro-save-" and six letters or
// digits), flushes it to disk and renames it over path, so that path holds either its old content or the
// whole new content, never a part.
WriteOutcome WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files of writes to path that never finished (the program was killed
// between creating and renaming one). Only regular files of exactly that name pattern go; a copy
// such as "<name>.backup" is the user's and stays.
void RemoveUnfinishedWrites(const std::filesystem::path& path);

}  // namespace platform
