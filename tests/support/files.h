// Files of a test's own: a fresh folder, a whole file, a folder's names, and what a command prints
// (the readers we did not write are commands).
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_io.h"

namespace testing_support {

// An empty folder of the given name, in a folder of this process below the temporary folder.
inline std::filesystem::path FreshFolder(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tesmaro-test-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// The file's bytes; "<unreadable>" when it cannot be read, which no expected contents equal (an
// empty file reads as "").
inline std::string ReadAll(const std::filesystem::path& file) {
    return platform::ReadFileBytes(file, 1u << 30).value_or("<unreadable>");
}

// The names in the folder, sorted.
inline std::vector<std::string> FileNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What the shell command writes to its standard output; empty when it cannot be started.
inline std::string CommandOutput(const std::string& command) {
    struct PipeCloser {
        void operator()(FILE* f) const { pclose(f); }
    };
    const std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
    std::string out;
    char buf[4096];
    for (size_t n; pipe && (n = fread(buf, 1, sizeof buf, pipe.get())) > 0;) {
        out.append(buf, n);
    }
    return out;
}

}  // namespace testing_support
