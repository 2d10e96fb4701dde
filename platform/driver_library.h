// The vendor driver libraries, bound by name as the program needs them: a library is opened on the
// first call into it and each function is looked up on its own first call. A library or function
// that is not there raises DriverMissing at that call; the calling routine ends, or passes over it,
// as its error handling says. A function that not every library has is asked for with Present
// before it is called.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/shared_library.h"

namespace platform {

// drivers/ in the program folder: where the driver libraries lie.
std::filesystem::path DriversFolder(const std::filesystem::path& program_folder);
std::filesystem::path DriversFolder();

class DriverMissing : public std::runtime_error {
  public:
    // function is empty when the library itself could not be opened.
    DriverMissing(std::string library, std::string function, const std::string& reason);

    const std::string& Library() const { return library_; }
    const std::string& Function() const { return function_; }

  private:
    std::string library_;
    std::string function_;
};

// One driver library file. It is opened by the first Resolve; a file that cannot be opened is tried
// again at the next call.
class DriverLibrary {
  public:
    explicit DriverLibrary(std::filesystem::path file);
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    const std::filesystem::path& File() const { return file_; }

    // The address of an exported function. Throws DriverMissing.
    void* Resolve(const char* name);
    // The same, or nullptr when the library or the function is not there.
    void* Find(const char* name);

  private:
    std::filesystem::path file_;
    std::optional<SharedLibrary> library_;
};

// One function of a driver library, looked up by its name on the first call.
template <typename Signature>
class DriverFunction;

template <typename R, typename... Args>
class DriverFunction<R(Args...)> {
  public:
    using Pointer = R (*)(Args...);

    DriverFunction(DriverLibrary& library, const char* name) : library_(&library), name_(name) {}
    DriverFunction(const DriverFunction&) = delete;
    DriverFunction& operator=(const DriverFunction&) = delete;

    R operator()(Args... args) {
        if (!function_) {
            function_ = reinterpret_cast<Pointer>(library_->Resolve(name_));
        }
        return function_(args...);
    }

    // Whether the library has the function; raises nothing.
    bool Present() {
        if (!function_) {
            function_ = reinterpret_cast<Pointer>(library_->Find(name_));
        }
        return function_ != nullptr;
    }

  private:
    DriverLibrary* library_;
    const char* name_;
    Pointer function_ = nullptr;
};

// The code page 932 text of bytes[0, size) before the first NUL, as UTF-8.
std::string TextOfDriverBytes(const char* bytes, size_t size);

// A text buffer handed to a driver, which writes a NUL-terminated code page 932 text into it. It is
// all NUL when made and after Clear; Text reads at most N bytes, so a text the driver left without
// its NUL still ends at the buffer's end.
template <size_t N>
class DriverTextBuffer {
  public:
    static constexpr size_t kSize = N;

    char* Data() { return bytes_.data(); }
    void Clear() { bytes_.fill('\0'); }

    // The text before the first NUL, as UTF-8.
    std::string Text() const { return TextOfDriverBytes(bytes_.data(), N); }

  private:
    std::array<char, N> bytes_{};
};

}  // namespace platform
