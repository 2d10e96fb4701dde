/*
 * Finds the program and desktop folders from /proc, the environment and the user's XDG settings.
 * Each lookup has a fallback, so a missing variable or file leads to another folder and not to an
 * exception from the file checks. DesktopFolder takes the first candidate that exists.
 */
#include "platform/folders.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace platform {
namespace fs = std::filesystem;

std::string WithoutTrailingSeparator(std::string path) {
    // The size test keeps the root: "/a//" becomes "/a", and "//" becomes "/".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without the link the current directory stands in, and the reused ec keeps that call from
    // throwing as well.
    if (ec) {
        return fs::current_path(ec);
    }
    return fs::path(WithoutTrailingSeparator(exe.parent_path().string()));
}

namespace {

std::string Home() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

// Reads XDG_DESKTOP_DIR="..." from user-dirs.dirs: the value is a path, either absolute or
// relative to $HOME written as "$HOME/...".
std::string XdgDesktopDir(const std::string& home) {
    std::string config;
    // An XDG_CONFIG_HOME that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        config = xdg;
    } else if (!home.empty()) {
        config = home + "/.config";
    } else {
        return {};
    }
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        const size_t at = line.find_first_not_of(" \t");
        // The key must be the first thing after blanks, so a line commented out with # is passed
        // over.
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) {
            continue;
        }
        std::string value = line.substr(at + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        if (value.rfind("$HOME", 0) == 0) {
            // 5 is the length of "$HOME": with home "/home/u", "$HOME/Desk" becomes
            // "/home/u/Desk".
            value = home + value.substr(5);
        }
        if (value.empty() || value.front() != '/') {
            return {};
        }
        return WithoutTrailingSeparator(value);
    }
    return {};
}

}  // namespace

fs::path DesktopFolder() {
    const std::string home = Home();
    if (const std::string xdg = XdgDesktopDir(home); !xdg.empty() && FolderExists(xdg)) {
        return xdg;
    }
    if (!home.empty() && FolderExists(home + "/Desktop")) {
        return fs::path(home + "/Desktop");
    }
    return fs::path(home.empty() ? "/" : WithoutTrailingSeparator(home));
}

bool FolderExists(const fs::path& path) {
    std::error_code ec;
    // The overload with ec gives false on an error, such as a folder that may not be read, where
    // the other would throw.
    return !path.empty() && fs::is_directory(path, ec);
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

}  // namespace platform
