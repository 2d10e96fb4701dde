// Snapshots: the table view as it stands, written to a new numbered file QVyymmddhh-NNN.rtf (rich
// text) or .txt (code page 932 text), in the program folder, on the desktop or in a chosen folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "logging/log_environment.h"
#include "platform/message_box.h"
#include "platform/rich_text.h"
#include "settings/elm327_info.h"

namespace app {

struct SnapshotEnvironment {
    platform::MessageBoxes& boxes;
    // The clock of the hour stamp.
    const logging::Clock& clock;
    // The folder of folder mode 0.
    std::filesystem::path program_folder;
};

// Writes the view to the first free number of the present hour and says "保存しました". When every
// number from 001 to 999 is taken it says "ファイルがいっぱいです"; when the file cannot be written it
// says so and why, and leaves no part of a file behind. Names are created exclusively, so no
// existing file, link or folder is ever written over. Folder mode 2 with an empty or missing folder
// takes the desktop, which becomes t_SaveFilePath. Returns the file written.
std::optional<std::filesystem::path> Snapshot_Save(settings::ELM327_Info& device,
                                                   const platform::RichText& view,
                                                   const SnapshotEnvironment& env);

// The folder of t_SaveFilePath_mode: 0 the program folder, 1 the desktop, 2 t_SaveFilePath (first
// set to the desktop when it is empty or not an existing folder). Any other mode is taken as 0.
std::filesystem::path SnapshotFolder(settings::ELM327_Info& device,
                                     const std::filesystem::path& program_folder);

// "QV" + stamp + "-" + the number in three digits + extension.
std::string SnapshotFileName(std::string_view stamp, int number, std::string_view extension);

// The extension of t_SaveFormat: 2 ".txt"; 1, and any other value, ".rtf".
std::string_view SnapshotExtension(int32_t save_format);

// The bytes of a text snapshot: the view's text in code page 932 ("?" for what it cannot hold) with
// CR LF line ends.
std::string SnapshotText(const platform::RichText& view);

}  // namespace app
