// The dialogs' own pictures, drawn in code.
#pragma once

#include <QPixmap>

namespace settings::dialogs {

QPixmap HelpPicture();        // 28 x 28: opens the dialog's help
QPixmap FolderPicture();      // 22 x 20: beside a folder box
QPixmap DropFolderPicture();  // 210 x 13: red words above a folder box asking for a folder

// The words of the drop picture.
inline constexpr const char* kDropFolderText = "▼ ここにフォルダをドロップしてください";

}  // namespace settings::dialogs
