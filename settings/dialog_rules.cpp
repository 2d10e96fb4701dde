/*
 * Moves settings between the settings object and the plain control records of the settings
 * dialogs, and holds the number parsing and formatting that this needs. Each Fill function reads
 * the settings into a record, and the matching Store function writes the record back. Text goes
 * through ReadDecimal, ReadWholeNumber or ReadHexNumber, which return no value for text they
 * refuse; the Store functions then keep the old setting. Simple controls are described by constant
 * tables of member pointers, while controls that depend on one another are handled in code.
 * Nothing is remembered between calls: all state is in the two objects passed in.
 */
#include "settings/dialog_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <system_error>

#include "drivers/include/can_ids.h"
#include "platform/text_codec.h"
#include "settings/opt_function1.h"

namespace settings {
namespace {

using E = ELM327_Info;

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

// Only blanks at the ends go. One between digits stays and makes the number readers refuse the
// text, so "1 000" is no number.
std::string_view WithoutBlanksAround(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Gives -1 for a character that is no hexadecimal digit, which ReadHexNumber takes as a reason to
// refuse the text.
int HexDigit(char ch) {
    if (IsDigit(ch)) {
        return ch - '0';
    }
    if (ch >= 'a' && ch <= 'f') {
        return ch - 'a' + 10;
    }
    if (ch >= 'A' && ch <= 'F') {
        return ch - 'A' + 10;
    }
    return -1;
}

// Skips a run of digits; true when there was at least one.
bool SkipDigits(std::string_view s, size_t& i) {
    const size_t start = i;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
    }
    return i > start;
}

// The floor keeps the rest between 0 and 1 for negative numbers too. An exact half goes to the
// even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5, with floor -3 and rest 0.5, gives -2.
double RoundHalfEven(double v) {
    double whole = std::floor(v);
    const double rest = v - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    return whole;
}

// Rows of the eight tables that the dialogs show: 0 to the table bound, never past row 7.
int16_t LastRow(int32_t max) {
    // A negative bound becomes -1, so a loop from row 0 up to it runs no row. Clamping before the
    // cast keeps a large bound from being cut off by int16_t.
    return static_cast<int16_t>(std::clamp(max, -1, 7));
}

// An option group: the index of the selected option stands for values[index].
template <class C>
struct Choice {
    int C::*control;
    int32_t E::*setting;
    std::span<const int32_t> values;
};

template <class C>
void Fill(const Choice<C>& rule, const E& d, C& c) {
    const auto it = std::find(rule.values.begin(), rule.values.end(), d.*rule.setting);
    // A stored value that no option stands for leaves the selection unchanged.
    if (it != rule.values.end()) {
        c.*rule.control = static_cast<int>(it - rule.values.begin());
    }
}

template <class C>
void Store(const Choice<C>& rule, const C& c, E& d) {
    const int index = c.*rule.control;
    // An index of -1 (nothing selected) or one past the values keeps the setting.
    if (index >= 0 && static_cast<size_t>(index) < rule.values.size()) {
        d.*rule.setting = rule.values[static_cast<size_t>(index)];
    }
}

// A check box: ticked stands for on, cleared for off; other stored values leave the box as it is.
template <class C>
struct Check {
    bool C::*control;
    int32_t E::*setting;
    int32_t on;
    int32_t off;
};

template <class C>
void Fill(const Check<C>& rule, const E& d, C& c) {
    if (d.*rule.setting == rule.on) {
        c.*rule.control = true;
    } else if (d.*rule.setting == rule.off) {
        c.*rule.control = false;
    }
}

template <class C>
void Store(const Check<C>& rule, const C& c, E& d) {
    // The setting ends up as on or off whatever it was, even where Fill left the box alone because
    // the stored value was neither.
    d.*rule.setting = c.*rule.control ? rule.on : rule.off;
}

constexpr int32_t kIndex9[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int32_t kZeroOne[] = {0, 1};
constexpr int32_t kZeroOneTwo[] = {0, 1, 2};
constexpr int32_t kOneTwo[] = {1, 2};
// The position is the option's index, so the order matters: here option 0 stands for 2 and option
// 1 for 1.
constexpr int32_t kTwoOne[] = {2, 1};
constexpr int32_t kMsgTypes[] = {0, 128};

// ---- Common settings ----

using CS = CommonSettingControls;

const Choice<CS> kCommonChoices[] = {
    {&CS::RB_BitRate, &E::t_bitRate, kIndex9},        {&CS::RB_MsgType, &E::t_msgID_type, kMsgTypes},
    {&CS::RB_MsgFmtTyp, &E::t_MsgFmtTyp, kZeroOne},   {&CS::RB_Silent_Mode, &E::t_silent_mode, kZeroOne},
    {&CS::RB_Timer_Mode, &E::t_Timer_Mode, kZeroOne},
};

const Check<CS> kCommonChecks[] = {
    {&CS::CB_DataChangeColor_Enable, &E::t_DataChangeColorEnable, 1, 0},
    {&CS::CB_MsgLateColor_Enable, &E::t_MsgLateColorEnable, 1, 0},
    {&CS::CB_Msg_Blackout_Enable, &E::t_MsgBlackout_Enable, 1, 0},
    {&CS::CB_ViewCaution, &E::t_ViewCaution, 1, 0},
};

// A whole number entered in a text box; the two times are entered in seconds and kept in ms.
struct WholeField {
    std::string CS::*control;
    int32_t E::*setting;
    // The limits are those of the number as entered; the scale is applied only after they hold.
    int32_t min;
    int32_t max;
    int32_t scale;
};

const WholeField kCommonWholeFields[] = {
    {&CS::TB_DataChangeColorTime, &E::t_DataChangeColorTime, 1, 3600, 1000},
    {&CS::TB_MsgLateColor_Ratio, &E::t_MsgLateColor_Ratio, 1, 100, 1},
    {&CS::TB_MsgLateColor_Time, &E::t_MsgLateColor_Time, 1, 3600, 1000},
    {&CS::TB_Msg_Blackout_Ratio, &E::t_MsgBlackout_Ratio, 150, 10000, 1},
};

struct ColorField {
    int32_t CS::*control;
    int32_t E::*setting;
};

const ColorField kCommonColors[] = {
    {&CS::Bt_DataChangeColor_Dialog, &E::t_DataChangeColor},
    {&CS::Bt_MsgLateColor_Dialog, &E::t_MsgLateColor},
    {&CS::Bt_Msg_Blackout_Dialog, &E::t_MsgBlackout_Color},
};

constexpr double kRatioMin = 0.1;
constexpr double kRatioMax = 10.0;

// ---- Exclusion ranges and markers ----

constexpr int64_t kIdMax = can::kMaxExtendedId;
constexpr int32_t kByteMin = 1;
constexpr int32_t kByteMax = 8;

// Takes 64 bits so that a number too large for int32_t is refused before it is narrowed.
bool IsId(int64_t v) {
    return v >= 0 && v <= kIdMax;
}

// A byte box: a number that is not one counts as 0, and so as out of range.
int64_t ByteEntry(const std::string& text) {
    return ReadWholeNumber(text).value_or(0);
}

// ---- Logging and snapshot files ----

using OL = OptionLogControls;

const Choice<OL> kSnapshotFormat = {&OL::RB_SV_Format, &E::t_SaveFormat, kTwoOne};
const Choice<OL> kSnapshotFolder = {&OL::RB_SaveFilePath, &E::t_SaveFilePath_mode, kZeroOneTwo};
const Choice<OL> kLogFormat = {&OL::RB_LogSV_Format, &E::t_LogSaveFormat, kOneTwo};
const Choice<OL> kSpreadsheetFormat = {&OL::RB_Excel_Format, &E::t_Excel_Format, kOneTwo};
const Choice<OL> kLogFolder = {&OL::RB_LogSaveFilePath, &E::t_LogSaveFilePath_mode, kZeroOneTwo};
// StoreOptionLog runs through this list. FillOptionLog takes the groups one by one instead, as its
// choice of log format also depends on the spreadsheet check.
const Choice<OL>* const kLogChoices[] = {&kSnapshotFormat, &kSnapshotFolder, &kLogFormat, &kSpreadsheetFormat,
                                         &kLogFolder};

// Kept apart from kLogChecks because a change of this box while filling must also switch other
// controls.
const Check<OL> kLogEnableCheck = {&OL::CB_LogFile_Enable, &E::t_LogSave_Enable, 1, 0};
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

// Sorted from the highest version down, as OfficeVersionName takes the first entry that is not
// above the version.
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
                // Switching on without a spreadsheet program leaves this entry as it stands, so a
                // disabled option stays disabled. Switching off reaches it in either case.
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

// Accepts an optional sign, digits with an optional point, and an optional exponent, with blanks
// around. ".5" and "5." are numbers, "." and the empty text are not. The form is checked by hand
// before from_chars runs, because from_chars would also take words such as "inf" and "nan".
std::optional<double> ReadDecimal(std::string_view text) {
    text = WithoutBlanksAround(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t body = i;
    bool digits = SkipDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        // SkipDigits must stand first: with digits already true, the other order would not call
        // it, and i would stay in front of the decimals.
        digits = SkipDigits(text, i) || digits;
    }
    if (!digits) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        // An exponent mark needs digits after it, so "1e" is refused as a whole and not read as 1.
        if (!SkipDigits(text, i)) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    // Parsing starts behind the sign, as from_chars takes no leading plus. A number beyond the
    // range of double, such as 1e999, comes back as an error and gives no value.
    const auto [ptr, ec] = std::from_chars(text.data() + body, end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// Accepts whatever ReadDecimal does and rounds it, so "1e3" gives 1000 and "2.5" gives 2.
std::optional<int32_t> ReadWholeNumber(std::string_view text) {
    const std::optional<double> value = ReadDecimal(text);
    if (!value) {
        return std::nullopt;
    }
    const double rounded = RoundHalfEven(*value);
    // The range is tested before the cast, since casting a double that does not fit int32_t is
    // undefined.
    if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<int32_t>(rounded);
}

// Takes hexadecimal digits only: a sign or a "0x" prefix makes the whole text no number.
std::optional<int64_t> ReadHexNumber(std::string_view text) {
    constexpr int64_t kBeyond32Bits = int64_t{1} << 32;
    text = WithoutBlanksAround(text);
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (const char ch : text) {
        const int digit = HexDigit(ch);
        if (digit < 0) {
            return std::nullopt;
        }
        // Holding the value at 2 to the power 32 keeps a long text from overflowing, while the
        // result still stays above every 32-bit number and fails the IsId test.
        value = std::min(value * 16 + digit, kBeyond32Bits);
    }
    return value;
}

// Writes the exact number of seconds with no needless zeros: 60000 gives "60", 1500 gives "1.5"
// and -250 gives "-0.25". The work is done in 64 bits because the smallest int32_t has no positive
// counterpart.
std::string SecondsText(int32_t milliseconds) {
    const int64_t ms = milliseconds;
    const int64_t magnitude = ms < 0 ? -ms : ms;
    std::string text = (ms < 0 ? "-" : "") + std::to_string(magnitude / 1000);
    if (const int64_t rest = magnitude % 1000; rest != 0) {
        // Adding 1000 and dropping the first digit keeps the leading zeros: a rest of 50 becomes
        // 1050, then "050", then "05". The loop below ends because the rest is not 0.
        std::string fraction = std::to_string(rest + 1000).substr(1);
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        text += "." + fraction;
    }
    return text;
}

// Fifteen significant digits hide the noise of binary fractions, so 0.1 + 0.2 shows as "0.3". The
// general format drops trailing zeros, so 1.0 shows as "1".
std::string DecimalText(double value) {
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, res.ptr);
}

void FillCommonSetting(const ELM327_Info& d, CommonSettingControls& c) {
    c.caption = d.Application_title + "　　- 共通設定 -";
    for (const auto& rule : kCommonChoices) {
        Fill(rule, d, c);
    }
    for (const auto& rule : kCommonChecks) {
        Fill(rule, d, c);
    }
    for (const WholeField& f : kCommonWholeFields) {
        const int32_t value = d.*f.setting;
        c.*f.control = f.scale == 1000 ? SecondsText(value) : std::to_string(value);
    }
    for (const ColorField& f : kCommonColors) {
        c.*f.control = d.*f.setting;
    }
    c.TB_dividend_ratio = DecimalText(d.t_dividend_ratio);
}

void StoreCommonSetting(const CommonSettingControls& c, ELM327_Info& d) {
    for (const auto& rule : kCommonChoices) {
        Store(rule, c, d);
    }
    for (const auto& rule : kCommonChecks) {
        Store(rule, c, d);
    }
    for (const WholeField& f : kCommonWholeFields) {
        const std::optional<int32_t> value = ReadWholeNumber(c.*f.control);
        // Text that is no number and a number outside the limits are treated alike: the setting
        // keeps its value.
        if (value && *value >= f.min && *value <= f.max) {
            d.*f.setting = *value * f.scale;
        }
    }
    for (const ColorField& f : kCommonColors) {
        d.*f.setting = c.*f.control;
    }
    const std::optional<double> ratio = ReadDecimal(c.TB_dividend_ratio);
    if (ratio && *ratio >= kRatioMin && *ratio <= kRatioMax) {
        d.t_dividend_ratio = *ratio;
    }
}

// Only rows up to the table bounds are filled; the others keep what the record held. Unlike Fill
// for a Check, a flag other than 1 clears its box.
void FillOption1(const ELM327_Info& d, Option1Controls& c) {
    c.caption = d.Application_title + "　　- 拡張機能１ -";
    for (int16_t i = 0; i <= LastRow(d.t_DisableID_MAX); ++i) {
        ExclusionRowControls& row = c.exclusion[static_cast<size_t>(i)];
        row.CB_DisableID = d.t_DisableID_ON(i) == 1;
        row.TB_DisableID_Start = ShortIdText(d.t_DisableID_Start(i));
        row.TB_DisableID_End = ShortIdText(d.t_DisableID_End(i));
    }
    c.CB_Save_ID_DisableMode = d.t_Save_ID_DisableMode == 1;
    for (int16_t i = 0; i <= LastRow(d.t_MsgMarker_MAX); ++i) {
        MarkerRowControls& row = c.marker[static_cast<size_t>(i)];
        row.Bt_MarkerColor_Dialog = d.t_MsgMarkerColor(i);
        row.CB_MsgMarker = d.t_MsgMarker_ON(i) == 1;
        row.TB_MsgMarkerID = ShortIdText(d.t_MsgMarkerID(i));
        row.TB_MsgMarkerStartByte = std::to_string(d.t_MsgMarkerStartByte(i));
        row.TB_MsgMarkerEndByte = std::to_string(d.t_MsgMarkerEndByte(i));
    }
}

void StoreOption1(const Option1Controls& c, ELM327_Info& d) {
    for (int16_t i = 0; i <= LastRow(d.t_DisableID_MAX); ++i) {
        const ExclusionRowControls& row = c.exclusion[static_cast<size_t>(i)];
        d.t_DisableID_ON(i) = row.CB_DisableID ? 1 : 0;
        // A box that holds no hexadecimal number, the empty one included, keeps the range as it
        // was: read as 0, it would silently exclude everything from identifier 0 on.
        const std::optional<int64_t> first = ReadHexNumber(row.TB_DisableID_Start);
        const std::optional<int64_t> last = ReadHexNumber(row.TB_DisableID_End);
        // Both ends are taken together or not at all, so a new start is never paired with an old
        // end. 700 to 7FF is stored; 7FF to 700 is not, though the row's check box is stored
        // either way.
        if (first && last && IsId(*first) && IsId(*last) && *first <= *last) {
            d.t_DisableID_Start(i) = static_cast<int32_t>(*first);
            d.t_DisableID_End(i) = static_cast<int32_t>(*last);
        }
    }
    d.t_Save_ID_DisableMode = c.CB_Save_ID_DisableMode ? 1 : 0;
    for (int16_t i = 0; i <= LastRow(d.t_MsgMarker_MAX); ++i) {
        const MarkerRowControls& row = c.marker[static_cast<size_t>(i)];
        d.t_MsgMarkerColor(i) = row.Bt_MarkerColor_Dialog;
        d.t_MsgMarker_ON(i) = row.CB_MsgMarker ? 1 : 0;
        // The identifier is judged apart from the byte range below, so one can be stored while the
        // other keeps its old value.
        if (const std::optional<int64_t> id = ReadHexNumber(row.TB_MsgMarkerID); id && IsId(*id)) {
            d.t_MsgMarkerID(i) = static_cast<int32_t>(*id);
        }
        const int64_t first = ByteEntry(row.TB_MsgMarkerStartByte);
        const int64_t last = ByteEntry(row.TB_MsgMarkerEndByte);
        // The three tests together give 1 <= first <= last <= 8. An end that cannot be read counts
        // as 0 and fails against the start.
        if (first >= kByteMin && last <= kByteMax && first <= last) {
            d.t_MsgMarkerStartByte(i) = static_cast<int32_t>(first);
            d.t_MsgMarkerEndByte(i) = static_cast<int32_t>(last);
        }
    }
}

// A version between two entries takes the lower one: 13 with "Excel" gives "Excel2007". Below 9 no
// entry matches, and the bare number is returned without the product name.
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
    // Other check results leave both boxes as they were.
    if (access == 1 || access == 0 || access == 2) {
        c.TB_Access_Status = Status(access == 1);
        c.TB_Access_Ver = access == 1 ? OfficeVersionName("Access", d.AccessInstallVersion) : "---";
    }
    const int32_t excel = d.ExcelInstallCheck;
    if (excel >= 0 && excel <= 3) {
        // The check result covers two things at once: 1 and 3 turn the first status to OK, 2 and 3
        // the second.
        const bool excel_found = excel == 1 || excel == 3;
        c.TB_Excel_Status = Status(excel_found);
        c.TB_Excel_Ver = excel_found ? OfficeVersionName("Excel", d.ExcelInstallVersion) : "---";
        c.TB_Excel_Status2 = Status(excel == 2 || excel == 3);
    }
    // Must come before the switching below, which leaves this entry alone when it switches on and
    // no spreadsheet program was found.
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
    // Runs even when the box did not change, so that the controls match the stored value. The two
    // check boxes are left out here; only the click above switches them.
    if (d.t_LogSave_Enable == 1 || d.t_LogSave_Enable == 0) {
        SwitchLogControls(c, d.t_LogSave_Enable == 1, excel >= 1, false);
    }

    // Fill is not used here because a check result of 0 selects option 1 whatever format is
    // stored. Storing the record afterwards then writes 2, the value of option 1. A stored 1
    // selects option 0 only when the check gave 1 or more.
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

// Expects the box to hold its new state already, and takes on or off from it.
void LogFileEnableClicked(const ELM327_Info& d, OptionLogControls& c) {
    SwitchLogControls(c, c.CB_LogFile_Enable, d.ExcelInstallCheck > 0, true);
}

// Reads the controls whether they are enabled or not. The folder texts go in as they stand; the
// test of FolderRefusal is a separate step.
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

// No value means that the folder is accepted; otherwise the result is the message to show, naming
// each character reported by Cp932Unkept with its code.
std::optional<std::string> FolderRefusal(std::string_view folder) {
    const std::u32string unkept = platform::Cp932Unkept(folder);
    if (unkept.empty()) {
        return std::nullopt;
    }
    std::string characters;
    for (const char32_t cp : unkept) {
        char code[16];
        // At least four hexadecimal digits are written, more where needed: (U+00E9), (U+1F600).
        // Even eight digits would fit the buffer.
        std::snprintf(code, sizeof code, "(U+%04X)", static_cast<unsigned>(cp));
        if (!characters.empty()) {
            characters += "、";
        }
        characters += "「" + platform::Utf32ToUtf8(std::u32string(1, cp)) + "」" + code;
    }
    return "このフォルダは保存先にできません。\r\n" + std::string(folder) + "\r\n" + characters +
           " は設定ファイルに保存できない文字です。保存先は変わりません。";
}

// Looks at the first item only. A folder gives itself, a file gives the folder it is in, and an
// item that does not exist gives no value.
std::optional<std::string> DroppedFolder(const std::vector<std::filesystem::path>& items) {
    if (items.empty() || items.front().empty()) {
        return std::nullopt;
    }
    const std::filesystem::path& item = items.front();
    std::error_code ec;
    // This overload reports a failure through ec and does not throw. Links are followed, so a link
    // to a folder counts as a folder.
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
        // The separator is kept at first so that "/a.txt" gives "/" and not an empty path. The
        // step below then removes it from longer paths: "/data/a.txt" gives "/data/", then
        // "/data".
        path.resize(separator + 1);
    }
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

}  // namespace settings
