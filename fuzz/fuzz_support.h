// What the fuzz targets share: a folder of their own for the files they write, and the check of a
// property (a failed one aborts, which libFuzzer reports with the input).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzzsupport {

// A fresh folder of this process, made on first use and removed when the process ends normally.
inline const std::filesystem::path& WorkFolder() {
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tesmaro-fuzz-" + std::to_string(getpid()));
        Folder() {
            std::filesystem::remove_all(path);
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// A property that does not hold says which one, and aborts.
inline void Check(bool holds, const char* what = "a property") {
    if (!holds) {
        std::fprintf(stderr, "does not hold: %s\n", what);
        std::abort();
    }
}

// Gives each code point of UTF-8 bytes (shortest forms up to U+10FFFF, no surrogates) to each() while
// it returns true; false when the bytes are not UTF-8 or each() said no.
template <typename Each>
bool ForEachCodePoint(std::string_view s, Each each) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80                 ? 1
                         : b >= 0xC2 && b <= 0xDF ? 2
                         : b >= 0xE0 && b <= 0xEF ? 3
                         : b >= 0xF0 && b <= 0xF4 ? 4
                                                  : 0;
        if (n == 0 || i + n > s.size()) {
            return false;
        }
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) {
                return false;
            }
            c = c << 6 | (t & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || !each(c)) {
            return false;
        }
        i += n;
    }
    return true;
}

inline bool IsUtf8(std::string_view s) {
    return ForEachCodePoint(s, [](char32_t) { return true; });
}

}  // namespace fuzzsupport
