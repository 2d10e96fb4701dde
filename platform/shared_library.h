// A shared library bound by file name at run time, closed when the object goes.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class SharedLibrary {
  public:
    SharedLibrary() = default;
    // Loads the library; check Loaded() and Error().
    explicit SharedLibrary(const std::filesystem::path& file);

    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }

    // The address of an exported symbol, or nullptr.
    void* Symbol(const char* name) const;

    template <typename Fn>
    Fn* Function(const char* name) const {
        return reinterpret_cast<Fn*>(Symbol(name));
    }

  private:
    struct Closer {
        void operator()(void* handle) const;
    };
    std::unique_ptr<void, Closer> handle_;
    std::string error_;
};

}  // namespace platform
