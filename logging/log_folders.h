// The folders of the log files: the base folder chosen by the folder mode, the comment as a
// sub-folder name and the comment sub-folder made of it, and the texts that say why a file or folder
// operation failed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "logging/log_environment.h"
#include "settings/elm327_info.h"

namespace logging {

// The longest file or folder name, in bytes.
inline constexpr size_t kMaxNameBytes = 255;

// The log folder of t_LogSaveFilePath_mode: 0 the program folder, 1 the desktop, 2
// t_LogSaveFilePath, which becomes the desktop folder (in the settings as well) when it is empty or
// not an existing folder. Any other mode is taken as 0.
std::filesystem::path LogBaseFolder(settings::ELM327_Info& device, const LogEnvironment& env);

// The comment as a folder name: NUL, CR and LF removed, a tab made two ideographic spaces, the
// double quote a blank, and \ / : * ? < > | their full-width forms; cut to max_bytes on a character
// boundary. Nothing when the result cannot name a folder of its own (empty, "." or "..").
std::optional<std::string> SubFolderNameFor(std::string_view comment, size_t max_bytes = kMaxNameBytes);

// Makes the comment sub-folder of a connection in the log base folder and gives its name:
// the comment made a folder name, "-002", "-003", ... when that is taken. FolderName stays as
// passed when the base folder does not exist; when the comment cannot name a folder or the folder
// cannot be made, it stays too and the status box says that the logs go to the base folder.
void Get_SubFolder_Name(settings::ELM327_Info& device, std::string& FolderName, const LogEnvironment& env);

// The longest start of a UTF-8 text that takes at most max_bytes, cut on a character boundary.
std::string_view CutUtf8(std::string_view utf8, size_t max_bytes);

// Why a file operation failed, for messages and the status box: a Japanese text for every errno
// value that file and folder operations give, and for any other the system's own text with its
// number. folder, when given, is the folder the file was to be made in: some file systems refuse a
// new name with "no such file" although the folder is there, and then the reason is that nothing
// can be made in it, not that the folder is missing.
std::string FailureReason(int err, const std::filesystem::path& folder = {});

}  // namespace logging
