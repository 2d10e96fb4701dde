// What the fuzz targets share: a folder of their own for the files they write, and the check of a
// property (a failed one aborts, which libFuzzer reports with the input).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzsupport {

// A fresh folder of this process, made on first use.
inline const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("tesmaro-fuzz-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

inline void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace fuzzsupport
