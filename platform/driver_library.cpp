/*
 * Opens driver libraries on demand and looks up their functions by name, reporting whatever is
 * absent as DriverMissing. Resolve does the work, and Find wraps it for callers that want a null
 * pointer instead.
 */
#include "platform/driver_library.h"

#include <algorithm>

#include "platform/folders.h"
#include "platform/text_codec.h"

namespace platform {

std::filesystem::path DriversFolder(const std::filesystem::path& program_folder) {
    return program_folder / "drivers";
}

std::filesystem::path DriversFolder() {
    return DriversFolder(ProgramFolder());
}

// The base class is initialised first, so the message is built before the two strings are moved
// into the members.
DriverMissing::DriverMissing(std::string library, std::string function, const std::string& reason)
    : std::runtime_error(function.empty() ? library + ": " + reason
                                          : library + ": " + function + ": " + reason),
      library_(std::move(library)),
      function_(std::move(function)) {}

DriverLibrary::DriverLibrary(std::filesystem::path file) : file_(std::move(file)) {}

void* DriverLibrary::Resolve(const char* name) {
    if (!library_) {
        SharedLibrary opened(file_);
        if (!opened.Loaded()) {
            throw DriverMissing(file_.filename().string(), "", opened.Error());
        }
        // Stored only after a successful load, so a failed attempt leaves library_ empty and the
        // next call tries again.
        library_.emplace(std::move(opened));
    }
    void* address = library_->Symbol(name);
    if (!address) {
        throw DriverMissing(file_.filename().string(), name, "no such function");
    }
    return address;
}

void* DriverLibrary::Find(const char* name) {
    try {
        return Resolve(name);
    } catch (const DriverMissing&) {
        return nullptr;
    }
}

std::string TextOfDriverBytes(const char* bytes, size_t size) {
    // Without a NUL, find returns the end, and all size bytes are converted.
    const char* end = std::find(bytes, bytes + size, '\0');
    return Cp932ToUtf8(std::string_view(bytes, static_cast<size_t>(end - bytes)));
}

}  // namespace platform
