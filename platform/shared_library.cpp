#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

void SharedLibrary::Closer::operator()(void* handle) const {
    dlclose(handle);
}

SharedLibrary::SharedLibrary(const std::filesystem::path& file) {
    // The file name always carries a folder, so the loader never searches other places.
    const std::filesystem::path absolute = file.is_absolute() ? file : std::filesystem::absolute(file);
    handle_.reset(dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? e : "dlopen failed";
    }
}

void* SharedLibrary::Symbol(const char* name) const {
    if (!handle_) {
        return nullptr;
    }
    return dlsym(handle_.get(), name);
}

}  // namespace platform
