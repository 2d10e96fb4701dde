/*
 * Moves the logging options between the settings object and a plain record of the dialog's
 * controls, and judges folders for saving. Tables pair controls with their settings, though
 * FillOptionLog picks the log format button itself, because that also depends on the spreadsheet
 * program found. Filling also decides which controls are enabled. DroppedFolder turns dropped
 * items into a folder path, and FolderRefusal words the message for a path with characters the
 * settings file cannot keep.
 */
#include "settings/option_log_rules.h"

#include <cstdio>
#include <system_error>

#include "platform/text_codec.h"
#include "settings/choice_rules.h"

namespace settings {
namespace {

using E = ELM327_Info;
using OL = OptionLogControls;

constexpr int32_t kZeroOneTwo[] = {0, 1, 2};
constexpr int32_t kOneTwo[] = {1, 2};
constexpr int32_t kTwoOne[] = {2, 1};

const Choice<OL> kSnapshotFormat = {&OL::RB_SV_Format, &E::t_SaveFormat, kTwoOne};
const Choice<OL> kSnapshotFolder = {&OL::RB_SaveFilePath, &E::t_SaveFilePath_mode, kZeroOneTwo};
const Choice<OL> kLogFormat = {&OL::RB_LogSV_Format, &E::t_LogSaveFormat, kOneTwo};
const Choice<OL> kSpreadsheetFormat = {&OL::RB_Excel_Format, &E::t_Excel_Format, kOneTwo};
const Choice<OL> kLogFolder = {&OL::RB_LogSaveFilePath, &E::t_LogSaveFilePath_mode, kZeroOneTwo};
const Choice<OL>* const kLogChoices[] = {&kSnapshotFormat, &kSnapshotFolder, &kLogFormat, &kSpreadsheetFormat,
                                         &kLogFolder};

// Kept out of kLogChecks because FillOptionLog has to compare the box before and after this one is
// filled.
const Check<OL> kLogEnableCheck = {&OL::CB_LogFile_Enable, &E::t_LogSave_Enable, 1, 0};
// The last two numbers are the ticked and the unticked value, so a ticked CB_Excel_soft_KO stands
// for 2 and an unticked one for 1.
const Check<OL> kLogChecks[] = {
    {&OL::CB_LogSave_subFolder, &E::t_LogSave_subFolder, 1, 0},
    {&OL::CB_Excel_soft_KO, &E::t_Excel_soft, 2, 1},
};

struct FolderField {
    std::string OL::*control;
    std::string E::*setting;
};

const FolderField kLogFolders[] = {
    {&OL::TB_SaveFilePath, &E::t_SaveFilePath},
    {&OL::TB_LogSaveFilePath, &E::t_LogSaveFilePath},
};

struct VersionName {
    int32_t from;
    const char* year;
};

// Newest first, as OfficeVersionName takes the first entry not above the version: 15 passes over
// 16 and gives 2013, 13 falls to 12 and gives 2007. Below 9 the bare number is shown.
constexpr VersionName kVersionNames[] = {
    {16, "2016"}, {15, "2013"}, {14, "2010"}, {12, "2007"}, {11, "2003"}, {10, "2002"}, {9, "2000"},
};

StatusBox Status(bool ok) {
    return ok ? StatusBox{" OK", kStatusOkColor} : StatusBox{" NG", kStatusNgColor};
}

// Enables or disables the log controls. The spreadsheet option is enabled only when a spreadsheet
// program was found; the two check boxes follow only when asked.
void SwitchLogControls(OL& c, bool on, bool spreadsheet_found, bool with_check_boxes) {
    for (int i = 0; i < kLogControlCount; ++i) {
        switch (i) {
            case kRB_LogSV_Format0:
                // Switching on without a spreadsheet program leaves this button as it was;
                // FillOptionLog sets its state before calling here.
                if (!on || spreadsheet_found) {
                    c.enabled[i] = on;
                }
                break;
            case kCB_LogSave_subFolder:
            case kCB_Excel_soft_KO:
                if (with_check_boxes) {
                    c.enabled[i] = on;
                }
                break;
            default:
                c.enabled[i] = on;
        }
    }
}

}  // namespace

std::string OfficeVersionName(std::string_view product, int32_t version) {
    for (const VersionName& name : kVersionNames) {
        if (version >= name.from) {
            return std::string(product) + name.year;
        }
    }
    return std::to_string(version);
}

void FillOptionLog(const ELM327_Info& d, OptionLogControls& c) {
    c.caption = d.Application_title + "　　- ログ機能 -";

    const int32_t access = d.AccessInstallCheck;
    if (access == 1 || access == 0 || access == 2) {
        c.TB_Access_Status = Status(access == 1);
        c.TB_Access_Ver = access == 1 ? OfficeVersionName("Access", d.AccessInstallVersion) : "---";
    }
    const int32_t excel = d.ExcelInstallCheck;
    // 1 and 3 give OK in the first status box, 2 and 3 in the second, so 3 gives it in both and 0
    // in neither. A value outside 0 to 3 leaves the boxes as they were.
    if (excel >= 0 && excel <= 3) {
        const bool excel_found = excel == 1 || excel == 3;
        c.TB_Excel_Status = Status(excel_found);
        c.TB_Excel_Ver = excel_found ? OfficeVersionName("Excel", d.ExcelInstallVersion) : "---";
        c.TB_Excel_Status2 = Status(excel == 2 || excel == 3);
    }
    c.enabled[kRB_LogSV_Format0] = excel != 0;

    Fill(kSnapshotFormat, d, c);
    Fill(kSnapshotFolder, d, c);
    c.TB_SaveFilePath = d.t_SaveFilePath;

    // Like a click, a change of the check box switches the log controls.
    const bool was_ticked = c.CB_LogFile_Enable;
    Fill(kLogEnableCheck, d, c);
    if (c.CB_LogFile_Enable != was_ticked) {
        LogFileEnableClicked(d, c);
    }
    // Runs even when the tick did not change, so the controls match the setting on a refill too.
    // The two check boxes are left out here and switch only through the click path above.
    if (d.t_LogSave_Enable == 1 || d.t_LogSave_Enable == 0) {
        SwitchLogControls(c, d.t_LogSave_Enable == 1, excel >= 1, false);
    }

    // Format 1 needs a spreadsheet program: with setting 1 and excel 0 the second button is chosen
    // all the same.
    if (d.t_LogSaveFormat == 1 && excel >= 1) {
        c.RB_LogSV_Format = 0;
    } else if (excel == 0 || d.t_LogSaveFormat == 2) {
        c.RB_LogSV_Format = 1;
    }
    Fill(kSpreadsheetFormat, d, c);
    Fill(kLogFolder, d, c);
    c.TB_LogSaveFilePath = d.t_LogSaveFilePath;
    for (const auto& rule : kLogChecks) {
        Fill(rule, d, c);
    }
}

void LogFileEnableClicked(const ELM327_Info& d, OptionLogControls& c) {
    SwitchLogControls(c, c.CB_LogFile_Enable, d.ExcelInstallCheck > 0, true);
}

void StoreOptionLog(const OptionLogControls& c, ELM327_Info& d) {
    for (const Choice<OL>* rule : kLogChoices) {
        Store(*rule, c, d);
    }
    Store(kLogEnableCheck, c, d);
    for (const auto& rule : kLogChecks) {
        Store(rule, c, d);
    }
    for (const FolderField& f : kLogFolders) {
        d.*f.setting = c.*f.control;
    }
}

std::optional<std::string> FolderRefusal(std::string_view folder) {
    const std::u32string unkept = platform::Cp932Unkept(folder);
    if (unkept.empty()) {
        return std::nullopt;
    }
    std::string characters;
    for (const char32_t cp : unkept) {
        char code[16];
        // The longest code, "(U+10FFFF)", takes 10 characters and the end mark, so 16 bytes
        // suffice.
        std::snprintf(code, sizeof code, "(U+%04X)", static_cast<unsigned>(cp));
        if (!characters.empty()) {
            characters += "、";
        }
        characters += "「" + platform::Utf32ToUtf8(std::u32string(1, cp)) + "」" + code;
    }
    return "このフォルダは保存先にできません。\r\n" + std::string(folder) + "\r\n" + characters +
           " は設定ファイルに保存できない文字です。保存先は変わりません。";
}

std::optional<std::string> DroppedFolder(const std::vector<std::filesystem::path>& items) {
    if (items.empty() || items.front().empty()) {
        return std::nullopt;
    }
    const std::filesystem::path& item = items.front();
    std::error_code ec;
    // status follows symbolic links, so a link to a folder counts as a folder.
    const std::filesystem::file_status status = std::filesystem::status(item, ec);
    if (ec || !std::filesystem::exists(status)) {
        return std::nullopt;
    }
    std::string path = item.string();
    if (!std::filesystem::is_directory(status)) {
        const size_t separator = path.rfind('/');
        if (separator == std::string::npos) {
            return std::nullopt;
        }
        // The separator stays for now: "/log.txt" becomes "/", which the next step keeps as the
        // root, while "/data/log.txt" becomes "/data/" and then "/data".
        path.resize(separator + 1);
    }
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace settings
