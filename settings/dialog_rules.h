// What the three settings dialogs show and store, without any window: each dialog's controls as a
// plain record, filled from the settings object and stored back into it. The windows only copy
// these records into their widgets and out again.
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

// ---- Reading and writing the numbers of the text boxes -------------------------------------

// A decimal number: blanks around it, an optional sign, digits with an optional point and an
// optional exponent ("12", " -3.5 ", ".5", "1e3"). Nothing when the text is anything else.
std::optional<double> ReadDecimal(std::string_view text);

// A decimal number rounded to the nearest whole number, a half to the even one (2.5 gives 2,
// 3.5 gives 4). Nothing when the text is not a number or the result does not fit 32 bits.
std::optional<int32_t> ReadWholeNumber(std::string_view text);

// One or more hexadecimal digits of either case, with blanks (spaces, tabs) around them and nothing
// else: no prefix, sign, point or full-width digit. Values beyond 32 bits come back as 0x100000000,
// so they stay out of every range.
std::optional<int64_t> ReadHexNumber(std::string_view text);

// Milliseconds as seconds with no trailing zeros: 60000 "60", 1500 "1.5", 1 "0.001".
std::string SecondsText(int32_t milliseconds);

// A double with up to 15 significant digits and no trailing zeros: 1.0 "1", 0.1 "0.1".
std::string DecimalText(double value);

// ---- Common settings ------------------------------------------------------------------------

// The controls of the common settings dialog. An option group holds the index of its selected
// option, -1 when none is. The initial values are those of a new dialog: the first option of every
// group selected except the bit rate, whose group has none.
struct CommonSettingControls {
    std::string caption;
    int RB_BitRate = -1;  // 0 to 8
    int RB_MsgType = 0;
    int RB_MsgFmtTyp = 0;
    int RB_Silent_Mode = 0;
    int RB_Timer_Mode = 0;
    bool CB_DataChangeColor_Enable = false;
    bool CB_MsgLateColor_Enable = false;
    bool CB_Msg_Blackout_Enable = false;
    bool CB_ViewCaution = false;
    std::string TB_DataChangeColorTime = "60";
    std::string TB_MsgLateColor_Ratio = "30";
    std::string TB_MsgLateColor_Time = "60";
    std::string TB_Msg_Blackout_Ratio = "300";
    std::string TB_dividend_ratio = "1.0";
    // Colour buttons: the colour value their background shows.
    int32_t Bt_DataChangeColor_Dialog = 0;
    int32_t Bt_MsgLateColor_Dialog = 0;
    int32_t Bt_Msg_Blackout_Dialog = 0;
};

// The options of the bit-rate group, by index: the caption and whether only CANUSB (blue) or
// only CANUSB and Kvaser (purple) adapters support the rate.
enum class RateSupport { All, CanUsbAndKvaser, CanUsbOnly };
struct BitRateOption {
    const char* caption;
    RateSupport support;
};
inline constexpr std::array<BitRateOption, 9> kBitRateOptions = {{
    {"1M bps", RateSupport::All},
    {"800k bps", RateSupport::CanUsbOnly},
    {"500k bps", RateSupport::All},
    {"250k bps", RateSupport::All},
    {"100k bps", RateSupport::All},
    {"50k bps", RateSupport::All},
    {"20k bps", RateSupport::CanUsbOnly},
    {"10k bps", RateSupport::CanUsbAndKvaser},
    {"125k bps", RateSupport::All},
}};

// read_setting: the caption and every control from the settings. A stored value outside a group's
// choices, or a check-box value other than 0 and 1, leaves that control as it was.
void FillCommonSetting(const ELM327_Info& device, CommonSettingControls& c);

// OK: every setting whose control holds a valid value; the rest keep theirs.
void StoreCommonSetting(const CommonSettingControls& c, ELM327_Info& device);

// ---- Exclusion ranges and markers -----------------------------------------------------------

struct ExclusionRowControls {
    bool CB_DisableID = false;
    std::string TB_DisableID_Start;
    std::string TB_DisableID_End;
};

struct MarkerRowControls {
    int32_t Bt_MarkerColor_Dialog = 0;
    bool CB_MsgMarker = false;
    std::string TB_MsgMarkerID;
    std::string TB_MsgMarkerStartByte;
    std::string TB_MsgMarkerEndByte;
};

struct Option1Controls {
    std::string caption;
    std::array<ExclusionRowControls, 8> exclusion;
    bool CB_Save_ID_DisableMode = false;
    std::array<MarkerRowControls, 8> marker;
};

void FillOption1(const ELM327_Info& device, Option1Controls& c);
void StoreOption1(const Option1Controls& c, ELM327_Info& device);

// ---- Logging and snapshot files -------------------------------------------------------------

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
