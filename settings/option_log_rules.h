// What the logging and snapshot dialog shows and stores, without any window: its controls and the
// enabled state of the log controls as a plain record, filled from the settings object and stored
// back into it, and the checks of a folder dropped onto a folder box. The window only copies this
// record into its widgets and out again.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/elm327_info.h"

namespace settings {

// The log controls whose enabled state the dialog switches, in one table.
enum LogControl {
    kGB_LogSave_Format,
    kGB_LogSave_path,
    kGB_Excel_Format,
    kRB_Excel_Format0,
    kRB_Excel_Format1,
    kRB_LogSV_Format0,
    kRB_LogSV_Format1,
    kRB_LogSaveFilePath0,
    kRB_LogSaveFilePath1,
    kRB_LogSaveFilePath2,
    kTB_LogSaveFilePath,
    kCB_LogSave_subFolder,
    kCB_Excel_soft_KO,
    kLogControlCount
};

// A read-only status box: its text and text colour (a colour value).
struct StatusBox {
    std::string text;
    int32_t color = 0;
};

inline constexpr int32_t kStatusOkColor = 0 + 256 * 160 + 65536 * 11;
inline constexpr int32_t kStatusNgColor = 255;

struct OptionLogControls {
    std::string caption;
    StatusBox TB_Access_Status;
    std::string TB_Access_Ver;
    StatusBox TB_Excel_Status;
    std::string TB_Excel_Ver;
    StatusBox TB_Excel_Status2;
    int RB_SV_Format = -1;  // option 1 rich text, option 0 plain text
    int RB_SaveFilePath = -1;
    std::string TB_SaveFilePath;
    bool CB_LogFile_Enable = false;
    int RB_LogSV_Format = -1;  // options 0 and 1; the Access options never take part
    int RB_Excel_Format = -1;
    int RB_LogSaveFilePath = -1;
    std::string TB_LogSaveFilePath;
    bool CB_LogSave_subFolder = false;
    bool CB_Excel_soft_KO = false;
    std::array<bool, kLogControlCount> enabled = [] {
        std::array<bool, kLogControlCount> all{};
        all.fill(true);
        return all;
    }();
};

// An office program's version name: "Excel2016" for 16 and above down to "Excel2000" for 9, the
// number itself below 9.
std::string OfficeVersionName(std::string_view product, int32_t version);

void FillOptionLog(const ELM327_Info& device, OptionLogControls& c);

// The user ticks or clears CB_LogFile_Enable (c.CB_LogFile_Enable holds the new state).
void LogFileEnableClicked(const ELM327_Info& device, OptionLogControls& c);

void StoreOptionLog(const OptionLogControls& c, ELM327_Info& device);

// Why a folder cannot be chosen: config.dat keeps texts in code page 932, so a folder with a
// character that code page 932 cannot keep would name another folder after the next start. The
// message names the folder and each such character with its code. Nothing when it can be kept.
std::optional<std::string> FolderRefusal(std::string_view folder);

// The folder a file-manager drop names: the first item, cut to its folder when it is not one, with
// one trailing separator removed ("/" stays "/"). Nothing when the list is empty or the first item
// cannot be examined.
std::optional<std::string> DroppedFolder(const std::vector<std::filesystem::path>& items);

}  // namespace settings
