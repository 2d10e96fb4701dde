// The folders the program works in.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The folder of the running executable, without a trailing separator ("/" stays "/").
std::filesystem::path ProgramFolder();

// The user's desktop folder: XDG_DESKTOP_DIR of user-dirs.dirs (in $XDG_CONFIG_HOME, else
// ~/.config), else $HOME/Desktop when it exists, else $HOME.
std::filesystem::path DesktopFolder();

bool FolderExists(const std::filesystem::path& path);
bool FileExists(const std::filesystem::path& path);

// A folder path as text without a trailing separator; "/" stays "/".
std::string WithoutTrailingSeparator(std::string path);

}  // namespace platform
