// What the three settings dialogs show and store, without a display: entered texts per field give
// the stored value or leave the previous one, and filling then storing unedited controls changes
// nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <limits>
#include <numeric>

#include "settings/common_setting_rules.h"
#include "settings/number_entry.h"
#include "settings/option1_rules.h"
#include "settings/option_log_rules.h"
#include "tests/support/files.h"

using namespace settings;
namespace fs = std::filesystem;

namespace {

// Marks "the setting kept its previous value" in the tables below.
constexpr int32_t kKept = -77;

// One entry typed into a box and the value its setting must hold after storing, in the setting's
// own unit: a time typed in seconds is paired with milliseconds, "3600" with 3600000.
struct EntryCase {
    const char* text;
    int32_t stored;  // kKept: not stored
};

// A whole-number field of the common settings: its text box and its setting.
struct CommonField {
    const char* name;
    // Pointers to members let one loop write into a box and read back its setting for all four
    // fields.
    std::string CommonSettingControls::*box;
    int32_t ELM327_Info::*setting;
    std::vector<EntryCase> cases;
};

// Whole seconds from 1 to 3600. The number is rounded first, halves going to the even neighbour,
// and the range is judged on the result: "0.5" becomes 0 and is refused, "1.5" and "2.5" both
// become 2, "3600.5" becomes 3600 and is stored, "3600.51" becomes 3601 and is refused. Outer
// blanks, a plus sign and an exponent are accepted; digit grouping, hexadecimal and full-width
// digits are not.
const std::vector<EntryCase> kTimeCases = {
    {"1", 1000},     {"3600", 3600000}, {"0", kKept},  {"3601", kKept},     {"0.6", 1000},
    {"0.5", kKept},  {"1.5", 2000},     {"2.5", 2000}, {"3600.5", 3600000}, {"3600.51", kKept},
    {"", kKept},     {"abc", kKept},    {"1F", kKept}, {"0x10", kKept},     {"999999999999", kKept},
    {" 12 ", 12000}, {"+7", 7000},      {"-5", kKept}, {"6e1", 60000},      {"1,000", kKept},
    {"６０", kKept}, {".", kKept},      {"1e", kKept}, {"inf", kKept},      {"nan", kKept},
};

}  // namespace

// The setting starts at kKept, which lies outside the ranges tested, so an entry that was not
// stored cannot be mistaken for one that was. Filling comes before the overwrite; the other way
// round it would replace the text under test.
TEST(CommonSettingRules, WholeNumberEntriesAreStoredOnlyWhenTheyRoundIntoTheirRange) {
    // The blackout ratio runs from 150 to 10000 with the same rounding. The entry 4294967446 is 2
    // to the power 32 plus 150: a conversion that dropped the high bits would see a valid 150, so
    // the range must be judged before the number is narrowed.
    const CommonField fields[] = {
        {"changed-data time", &CommonSettingControls::TB_DataChangeColorTime,
         &ELM327_Info::t_DataChangeColorTime, kTimeCases},
        {"late time", &CommonSettingControls::TB_MsgLateColor_Time, &ELM327_Info::t_MsgLateColor_Time,
         kTimeCases},
        {"late ratio",
         &CommonSettingControls::TB_MsgLateColor_Ratio,
         &ELM327_Info::t_MsgLateColor_Ratio,
         {{"1", 1},
          {"100", 100},
          {"0", kKept},
          {"101", kKept},
          {"100.5", 100},
          {"0.5", kKept},
          {"1.5", 2},
          {"-1", kKept},
          {"", kKept},
          {"ten", kKept},
          {"2147483648", kKept}}},
        {"blackout ratio",
         &CommonSettingControls::TB_Msg_Blackout_Ratio,
         &ELM327_Info::t_MsgBlackout_Ratio,
         {{"150", 150},
          {"10000", 10000},
          {"149", kKept},
          {"10001", kKept},
          {"149.5", 150},
          {"150.5", 150},
          {"10000.5", 10000},
          {"10000.51", kKept},
          {"A0", kKept},
          {"4294967446", kKept},
          {"123456789012", kKept}}},
    };
    for (const CommonField& f : fields) {
        for (const EntryCase& c : f.cases) {
            ELM327_Info d;
            d.*f.setting = kKept;
            CommonSettingControls shown;
            FillCommonSetting(d, shown);
            shown.*f.box = c.text;
            StoreCommonSetting(shown, d);
            EXPECT_EQ(d.*f.setting, c.stored) << f.name << " \"" << c.text << "\"";
        }
    }
}

// This ratio keeps its fraction and is not rounded, so "10.01" is refused. Both ends of the range
// belong to it. In the table -1 means that the previous value stayed. "1e999" is beyond what a
// double can hold and is refused like "infinity".
TEST(CommonSettingRules, DividingRatioIsStoredFromPointOneToTen) {
    const std::pair<const char*, double> cases[] = {
        {"0.1", 0.1},  {"10", 10.0},  {"10.0", 10.0}, {"2.5", 2.5},     {" 1.25 ", 1.25}, {"1e0", 1.0},
        {"0.09", -1},  {"10.01", -1}, {"0", -1},      {"-1", -1},       {"", -1},         {"abc", -1},
        {"1.0.0", -1}, {"0x1", -1},   {"1e999", -1},  {"infinity", -1},
    };
    for (const auto& [text, stored] : cases) {
        ELM327_Info d;
        d.t_dividend_ratio = -1;
        CommonSettingControls shown;
        FillCommonSetting(d, shown);
        shown.TB_dividend_ratio = text;
        StoreCommonSetting(shown, d);
        EXPECT_EQ(d.t_dividend_ratio, stored) << '"' << text << '"';
    }
}

TEST(CommonSettingRules, FillShowsSecondsAndRatiosWithoutTrailingZeros) {
    // Milliseconds are shown as seconds with up to three decimals and no trailing zeros: 1250
    // gives "1.25", 60000 gives "60". The smallest 32-bit value is here because its negation does
    // not fit in an int32_t, so handling the sign by negating in that type would overflow.
    const std::pair<int32_t, const char*> seconds[] = {
        {60000, "60"},     {1500, "1.5"},
        {1, "0.001"},      {1250, "1.25"},
        {0, "0"},          {-1500, "-1.5"},
        {3600000, "3600"}, {std::numeric_limits<int32_t>::min(), "-2147483.648"},
    };
    for (const auto& [ms, text] : seconds) {
        EXPECT_EQ(SecondsText(ms), text) << ms;
    }
    const std::pair<double, const char*> ratios[] = {
        {1.0, "1"}, {0.1, "0.1"}, {10.0, "10"}, {2.5, "2.5"}, {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& [value, text] : ratios) {
        EXPECT_EQ(DecimalText(value), text) << value;
    }

    ELM327_Info d;
    d.t_DataChangeColorTime = 1500;
    d.t_MsgBlackout_Ratio = 300;
    CommonSettingControls shown;
    FillCommonSetting(d, shown);
    EXPECT_EQ(shown.caption, "Tesmaro Ver1.23　　- 共通設定 -");
    EXPECT_EQ(shown.TB_DataChangeColorTime, "1.5");
    EXPECT_EQ(shown.TB_MsgLateColor_Time, "60");
    EXPECT_EQ(shown.TB_Msg_Blackout_Ratio, "300");
    EXPECT_EQ(shown.TB_dividend_ratio, "1");
    EXPECT_EQ(shown.RB_BitRate, 2);
    StoreCommonSetting(shown, d);
    EXPECT_EQ(d.t_DataChangeColorTime, 2000);  // 1.5 s rounds to 2 s
}

// Filling leaves a control alone when the setting is none of its known values, so what is shown
// then depends on what the control held before. A new rate group has nothing selected (-1), while
// the other two groups start at option 0.
TEST(CommonSettingRules, ValuesOutsideTheChoicesLeaveTheControlsAsTheyWere) {
    ELM327_Info d;
    d.t_bitRate = 20;
    d.t_msgID_type = 5;
    d.t_silent_mode = 3;
    d.t_ViewCaution = 2;
    d.t_MsgLateColorEnable = -1;
    CommonSettingControls shown;  // as the dialog is created
    FillCommonSetting(d, shown);
    EXPECT_EQ(shown.RB_BitRate, -1);
    EXPECT_EQ(shown.RB_MsgType, 0);
    EXPECT_EQ(shown.RB_Silent_Mode, 0);
    EXPECT_FALSE(shown.CB_ViewCaution);
    EXPECT_FALSE(shown.CB_MsgLateColor_Enable);
    EXPECT_TRUE(shown.CB_DataChangeColor_Enable);

    // Storing writes what is shown, so kind 5 turns into 0 and caution 2 into 0 without an edit.
    // The rate group has no selection to give, and 20 survives.
    StoreCommonSetting(shown, d);
    EXPECT_EQ(d.t_bitRate, 20);  // no rate selected: kept
    EXPECT_EQ(d.t_msgID_type, 0);
    EXPECT_EQ(d.t_silent_mode, 0);
    EXPECT_EQ(d.t_ViewCaution, 0);
    EXPECT_EQ(d.t_MsgLateColorEnable, 0);

    // A later filling keeps what the groups show when the value is again unknown.
    shown.RB_BitRate = 8;
    shown.RB_Timer_Mode = 1;
    d.t_Timer_Mode = 9;
    FillCommonSetting(d, shown);
    EXPECT_EQ(shown.RB_BitRate, 8);
    EXPECT_EQ(shown.RB_Timer_Mode, 1);
    StoreCommonSetting(shown, d);
    EXPECT_EQ(d.t_bitRate, 8);
    EXPECT_EQ(d.t_Timer_Mode, 1);

    // The kind is not stored as an option number: 128 belongs to option 1, and 0 to option 0.
    d.t_msgID_type = 128;
    FillCommonSetting(d, shown);
    EXPECT_EQ(shown.RB_MsgType, 1);
}

// The times are whole seconds and the ratio is a short decimal, so that each text converts back to
// exactly the value it came from.
TEST(CommonSettingRules, UneditedControlsStoreBackWhatTheyShowed) {
    ELM327_Info d;
    d.t_bitRate = 8;
    d.t_msgID_type = 128;
    d.t_MsgFmtTyp = 1;
    d.t_silent_mode = 1;
    d.t_ViewCaution = 0;
    d.t_Timer_Mode = 1;
    d.t_dividend_ratio = 0.35;
    d.t_DataChangeColorTime = 3600000;
    d.t_DataChangeColor = 0x123456;
    d.t_DataChangeColorEnable = 0;
    d.t_MsgLateColor_Ratio = 100;
    d.t_MsgLateColor_Time = 1000;
    d.t_MsgLateColor = 0;
    d.t_MsgBlackout_Ratio = 10000;
    d.t_MsgBlackout_Color = 0xFFFFFF;
    d.t_MsgBlackout_Enable = 0;
    CommonSettingControls shown;
    FillCommonSetting(d, shown);
    ELM327_Info stored = d;
    StoreCommonSetting(shown, stored);
    EXPECT_TRUE(stored == d);
}

// The two ends are judged together, and both are stored or both kept; a range cannot end up with
// one new and one old end. The tick is stored either way, also for a refused pair.
TEST(Option1Rules, ExclusionRangesAreStoredOnlyAsValidPairs) {
    struct Case {
        const char* first;
        const char* last;
        int32_t start;  // kKept: both kept
        int32_t end;
    };
    // The upper limit is 0x1FFFFFFF, the largest 29-bit number. Too large is not the same as not a
    // number: an over-long run of hexadecimal digits refuses the pair, while text with other
    // characters counts as 0 and can still make a valid one, as "1G0" and "200" give 0 to 0x200.
    // Leading zeros do not count towards the length.
    const Case cases[] = {
        {"7FF", "100", kKept, kKept},  // reversed
        {"1ff", "1FF", 0x1FF, 0x1FF},
        {"aBc", "DeF", 0xABC, 0xDEF},
        {"0", "1FFFFFFF", 0, 0x1FFFFFFF},
        {"00000000001FFFFFFF", "0001FFFFFFF", 0x1FFFFFFF, 0x1FFFFFFF},
        {"0", "20000000", kKept, kKept},
        {"FFFFFFFF", "FFFFFFFF", kKept, kKept},
        {"5", "123456789ABCDEF0123", kKept, kKept},
        // Blanks around the digits are passed over: the range is the one the boxes show.
        {" 100", "200", 0x100, 0x200},
        {"100 ", "\t200\t", 0x100, 0x200},
        // Anything else that is not a hexadecimal number counts as 0, and the pair is judged so.
        {"", "7FF", 0, 0x7FF},
        {"  ", "7FF", 0, 0x7FF},
        {"", "", 0, 0},
        {"0x100", "200", 0, 0x200},
        {"1G0", "200", 0, 0x200},
        {"1 0", "200", 0, 0x200},
        {"-1", "5", 0, 5},
        {"+1", "5", 0, 5},
        {"７ＦＦ", "7FF", 0, 0x7FF},  // full-width 7FF
        {"xyz", "10", 0, 0x10},
        {"100", "", kKept, kKept},  // 0x100 to 0: reversed
        {"xyz", "20000000", kKept, kKept},
    };
    for (const Case& c : cases) {
        // The first and the last of the eight rows, where an index that is off by one would show.
        for (int16_t row : {0, 7}) {
            ELM327_Info d;
            d.t_DisableID_Start(row) = kKept;
            d.t_DisableID_End(row) = kKept;
            Option1Controls shown;
            FillOption1(d, shown);
            shown.exclusion[row] = {true, c.first, c.last};
            StoreOption1(shown, d);
            EXPECT_EQ(d.t_DisableID_ON(row), 1) << c.first << " " << c.last;
            EXPECT_EQ(d.t_DisableID_Start(row), c.start) << c.first << " " << c.last;
            EXPECT_EQ(d.t_DisableID_End(row), c.end) << c.first << " " << c.last;
        }
    }
}

// A refused identifier must not hold back the colour, tick and span of its row. Unlike the
// exclusion boxes, text that is not hexadecimal is refused here and not taken as 0, so "xyz" and
// an empty box keep the old identifier.
TEST(Option1Rules, MarkerIdentifierAndByteSpanAreStoredApartFromColourAndEnable) {
    const EntryCase ids[] = {
        {"1ff", 0x1FF},       {"0", 0},      {"1FFFFFFF", 0x1FFFFFFF},
        {"xyz", kKept},       {"", kKept},   {"20000000", kKept},
        {"FFFFFFFFF", kKept}, {"+5", kKept}, {" 7DF ", 0x7DF},
        {"   ", kKept},
    };
    for (const EntryCase& c : ids) {
        ELM327_Info d;
        d.t_MsgMarkerID(3) = kKept;
        Option1Controls shown;
        FillOption1(d, shown);
        shown.marker[3] = {0x00FF00, true, c.text, "2", "4"};
        StoreOption1(shown, d);
        EXPECT_EQ(d.t_MsgMarkerID(3), c.stored) << c.text;
        EXPECT_EQ(d.t_MsgMarkerColor(3), 0x00FF00) << c.text;
        EXPECT_EQ(d.t_MsgMarker_ON(3), 1) << c.text;
        EXPECT_EQ(d.t_MsgMarkerStartByte(3), 2) << c.text;
        EXPECT_EQ(d.t_MsgMarkerEndByte(3), 4) << c.text;
    }

    struct Span {
        const char* first;
        const char* last;
        int32_t start;  // kKept: both kept
        int32_t end;
    };
    // Bytes are numbered 1 to 8 and rounded half to even before the check: "1.5" and "8.5" give 2
    // to 8, "8.6" becomes 9 and is refused, "0.5" becomes 0 and is refused. 4294967297 is 2 to the
    // power 32 plus 1 and would pass as 1 if it were cut to 32 bits first.
    const Span spans[] = {
        {"3", "3", 3, 3},
        {"1", "8", 1, 8},
        {"0", "4", kKept, kKept},
        {"4", "9", kKept, kKept},
        {"5", "2", kKept, kKept},
        {"abc", "3", kKept, kKept},
        {"", "3", kKept, kKept},
        {"2.5", "2.5", 2, 2},
        {"1.5", "8.5", 2, 8},
        {"8.6", "8.6", kKept, kKept},
        {" 2 ", "+3", 2, 3},
        {"7", "", kKept, kKept},
        {"4294967297", "5", kKept, kKept},
        {"0.5", "1", kKept, kKept},
    };
    for (const Span& s : spans) {
        ELM327_Info d;
        d.t_MsgMarkerStartByte(0) = kKept;
        d.t_MsgMarkerEndByte(0) = kKept;
        Option1Controls shown;
        FillOption1(d, shown);
        shown.marker[0].TB_MsgMarkerStartByte = s.first;
        shown.marker[0].TB_MsgMarkerEndByte = s.last;
        StoreOption1(shown, d);
        EXPECT_EQ(d.t_MsgMarkerStartByte(0), s.start) << '"' << s.first << "\" \"" << s.last << '"';
        EXPECT_EQ(d.t_MsgMarkerEndByte(0), s.end) << '"' << s.first << "\" \"" << s.last << '"';
    }
}

// Identifiers are shown in upper-case hexadecimal with at least three digits, so 5 becomes "005",
// but the start of an untouched row is a plain "0".
TEST(Option1Rules, FillShowsShortIdentifiersAndStoresEnablesAlways) {
    ELM327_Info d;
    d.t_DisableID_ON(0) = 1;
    d.t_DisableID_Start(0) = 5;
    d.t_DisableID_End(0) = 0x80;
    d.t_DisableID_ON(7) = 2;  // only 1 ticks the box
    d.t_DisableID_Start(7) = 0x1FFFFFFF;
    d.t_DisableID_End(7) = 0x1FFFFFFF;
    d.t_Save_ID_DisableMode = 1;
    d.t_MsgMarker_ON(7) = 1;
    d.t_MsgMarkerID(7) = 0x7DF;
    d.t_MsgMarkerStartByte(7) = 3;
    d.t_MsgMarkerEndByte(7) = 8;
    Option1Controls shown;
    FillOption1(d, shown);
    EXPECT_EQ(shown.caption, "Tesmaro Ver1.23　　- 拡張機能１ -");
    EXPECT_TRUE(shown.exclusion[0].CB_DisableID);
    EXPECT_EQ(shown.exclusion[0].TB_DisableID_Start, "005");
    EXPECT_EQ(shown.exclusion[0].TB_DisableID_End, "080");
    EXPECT_EQ(shown.exclusion[1].TB_DisableID_Start, "0");
    EXPECT_FALSE(shown.exclusion[7].CB_DisableID);
    EXPECT_EQ(shown.exclusion[7].TB_DisableID_End, "1FFFFFFF");
    EXPECT_TRUE(shown.CB_Save_ID_DisableMode);
    EXPECT_EQ(shown.marker[7].TB_MsgMarkerID, "7DF");
    EXPECT_EQ(shown.marker[7].TB_MsgMarkerStartByte, "3");
    EXPECT_EQ(shown.marker[7].TB_MsgMarkerEndByte, "8");
    EXPECT_EQ(shown.marker[7].Bt_MarkerColor_Dialog, 16757747);

    ELM327_Info stored = d;
    StoreOption1(shown, stored);
    d.t_DisableID_ON(7) = 0;  // the cleared box stores 0
    EXPECT_TRUE(stored == d);

    // An invalid range keeps the range but not the enable, the log option or the colours.
    shown.exclusion[0] = {false, "7FF", "100"};
    // "zz" counts as 0, which makes the pair 0x200 to 0, reversed; the tick is stored all the
    // same.
    shown.exclusion[2] = {true, "200", "zz"};
    shown.CB_Save_ID_DisableMode = false;
    shown.marker[7].Bt_MarkerColor_Dialog = 0x0000FF;
    shown.marker[7].CB_MsgMarker = false;
    // The span would run from 9 to 8. It is refused and 3 to 8 stays, although the colour and the
    // cleared tick of the same row are taken.
    shown.marker[7].TB_MsgMarkerStartByte = "9";
    StoreOption1(shown, stored);
    EXPECT_EQ(stored.t_DisableID_ON(0), 0);
    EXPECT_EQ(stored.t_DisableID_Start(0), 5);
    EXPECT_EQ(stored.t_DisableID_End(0), 0x80);
    EXPECT_EQ(stored.t_DisableID_ON(2), 1);
    EXPECT_EQ(stored.t_DisableID_Start(2), d.t_DisableID_Start(2));
    EXPECT_EQ(stored.t_DisableID_End(2), d.t_DisableID_End(2));
    EXPECT_EQ(stored.t_Save_ID_DisableMode, 0);
    EXPECT_EQ(stored.t_MsgMarkerColor(7), 0x0000FF);
    EXPECT_EQ(stored.t_MsgMarker_ON(7), 0);
    EXPECT_EQ(stored.t_MsgMarkerStartByte(7), 3);
    EXPECT_EQ(stored.t_MsgMarkerEndByte(7), 8);
}

// A version number becomes the program name and a year, and neighbours can share a year: 16 and 17
// both give 2016. The numbers tested below 9 come back alone, without the program name.
TEST(OptionLogRules, OfficeVersionNames) {
    const std::pair<int32_t, const char*> cases[] = {
        {17, "Excel2016"}, {16, "Excel2016"}, {15, "Excel2013"}, {14, "Excel2010"},
        {13, "Excel2007"}, {12, "Excel2007"}, {11, "Excel2003"}, {10, "Excel2002"},
        {9, "Excel2000"},  {8, "8"},          {0, "0"},          {-3, "-3"},
    };
    for (const auto& [v, name] : cases) {
        EXPECT_EQ(OfficeVersionName("Excel", v), name) << v;
    }
    EXPECT_EQ(OfficeVersionName("Access", 12), "Access2007");
}

// The detection value acts as two bits: 1 sets the first status row, 2 the second, 3 both, and
// either one enables the spreadsheet option. The version name goes with the first row, so value 2
// shows "---" although a version is set.
TEST(OptionLogRules, DetectionDecidesTheStatusRowsAndTheSpreadsheetOption) {
    struct Case {
        int32_t excel;
        const char* excel_status;
        const char* excel_ver;
        const char* kingsoft_status;
        bool spreadsheet_enabled;
        int log_format;  // selected for t_LogSaveFormat 1
    };
    const Case cases[] = {
        {0, " NG", "---", " NG", false, 1},
        {1, " OK", "Excel2013", " NG", true, 0},
        {2, " NG", "---", " OK", true, 0},
        {3, " OK", "Excel2013", " OK", true, 0},
    };
    for (const Case& c : cases) {
        ELM327_Info d;
        d.ExcelInstallCheck = c.excel;
        d.ExcelInstallVersion = 15;
        OptionLogControls shown;
        FillOptionLog(d, shown);
        EXPECT_EQ(shown.TB_Excel_Status.text, c.excel_status) << c.excel;
        EXPECT_EQ(shown.TB_Excel_Status.color, c.excel_status[1] == 'O' ? kStatusOkColor : kStatusNgColor);
        EXPECT_EQ(shown.TB_Excel_Ver, c.excel_ver) << c.excel;
        EXPECT_EQ(shown.TB_Excel_Status2.text, c.kingsoft_status) << c.excel;
        EXPECT_EQ(shown.enabled[kRB_LogSV_Format0], c.spreadsheet_enabled) << c.excel;
        EXPECT_EQ(shown.RB_LogSV_Format, c.log_format) << c.excel;
        StoreOptionLog(shown, d);
        // Options count from 0, the setting from 1. With no spreadsheet program the selection has
        // moved to option 1, so an unedited store turns format 1 into 2.
        EXPECT_EQ(d.t_LogSaveFormat, c.log_format + 1) << c.excel;
    }

    // Here only 1 counts as found; 2, which sets the second spreadsheet row, gives " NG".
    const std::tuple<int32_t, const char*, int32_t, const char*> access[] = {
        {1, " OK", kStatusOkColor, "Access2010"},
        {0, " NG", kStatusNgColor, "---"},
        {2, " NG", kStatusNgColor, "---"}};
    for (const auto& [check, text, color, ver] : access) {
        ELM327_Info d;
        d.AccessInstallCheck = check;
        d.AccessInstallVersion = 14;
        OptionLogControls shown;
        FillOptionLog(d, shown);
        EXPECT_EQ(shown.TB_Access_Status.text, text);
        EXPECT_EQ(shown.TB_Access_Status.color, color);
        EXPECT_EQ(shown.TB_Access_Ver, ver);
    }
    // Colours are packed as red plus 256 times green plus 65536 times blue: 40960 + 720896 =
    // 761856.
    EXPECT_EQ(kStatusOkColor, 0 + 160 * 256 + 11 * 65536);
}

TEST(OptionLogRules, LogCheckBoxSwitchesTheLogControls) {
    const auto enabled_set = [](const OptionLogControls& c) {
        std::vector<int> on;
        for (int i = 0; i < kLogControlCount; ++i) {
            if (c.enabled[i]) {
                on.push_back(i);
            }
        }
        return on;
    };
    const std::vector<int> none;
    const std::vector<int> check_boxes_only = {kCB_LogSave_subFolder, kCB_Excel_soft_KO};
    std::vector<int> all(kLogControlCount);
    std::iota(all.begin(), all.end(), 0);
    std::vector<int> all_but_spreadsheet = all;
    std::erase(all_but_spreadsheet, kRB_LogSV_Format0);

    ELM327_Info d;
    d.ExcelInstallCheck = 1;
    d.t_LogSave_Enable = 0;
    OptionLogControls off;
    FillOptionLog(d, off);
    EXPECT_FALSE(off.CB_LogFile_Enable);
    EXPECT_EQ(enabled_set(off), check_boxes_only);  // first filling with logging off
    // A click changes the box before its handler runs, so the test sets the box first. The handler
    // goes by the box and not by t_LogSave_Enable, which is still 0 when the controls become
    // enabled.
    off.CB_LogFile_Enable = true;
    LogFileEnableClicked(d, off);
    EXPECT_EQ(enabled_set(off), all);
    // Clearing the box also disables the two check boxes that the first filling left usable, so a
    // cleared box does not by itself tell which controls are enabled.
    off.CB_LogFile_Enable = false;
    LogFileEnableClicked(d, off);
    EXPECT_EQ(enabled_set(off), none);

    d.t_LogSave_Enable = 1;
    OptionLogControls on;
    FillOptionLog(d, on);
    EXPECT_TRUE(on.CB_LogFile_Enable);
    EXPECT_EQ(enabled_set(on), all);
    d.ExcelInstallCheck = 0;
    OptionLogControls no_spreadsheet;
    FillOptionLog(d, no_spreadsheet);
    EXPECT_EQ(enabled_set(no_spreadsheet), all_but_spreadsheet);

    // An unknown stored value leaves the box and the controls alone.
    d.t_LogSave_Enable = 5;
    // The spreadsheet option is still off because ExcelInstallCheck remains 0 from the step
    // before; that rule is applied apart from the log check box.
    OptionLogControls unknown;
    FillOptionLog(d, unknown);
    EXPECT_FALSE(unknown.CB_LogFile_Enable);
    EXPECT_EQ(enabled_set(unknown), all_but_spreadsheet);
}

// Option numbers map to stored numbers differently from group to group. The snapshot format stores
// 2 for option 0 and 1 for option 1; the log format and the spreadsheet format store the option
// plus one; the folder modes store the option itself; CB_Excel_soft_KO stores 2 when ticked and 1
// when cleared.
TEST(OptionLogRules, OkStoresWhatTheControlsShowEvenWithLoggingOff) {
    ELM327_Info d;
    d.ExcelInstallCheck = 3;
    d.t_SaveFormat = 2;
    d.t_SaveFilePath_mode = 1;
    d.t_SaveFilePath = "/srv/snap";
    d.t_LogSave_Enable = 0;
    d.t_LogSaveFormat = 2;
    d.t_Excel_Format = 2;
    d.t_LogSaveFilePath_mode = 2;
    d.t_LogSaveFilePath = "/srv/logs";
    d.t_LogSave_subFolder = 1;
    d.t_Excel_soft = 2;
    OptionLogControls shown;
    FillOptionLog(d, shown);
    EXPECT_EQ(shown.caption, "Tesmaro Ver1.23　　- ログ機能 -");
    EXPECT_EQ(shown.RB_SV_Format, 0);
    EXPECT_EQ(shown.RB_LogSV_Format, 1);
    EXPECT_EQ(shown.RB_Excel_Format, 1);
    EXPECT_TRUE(shown.CB_Excel_soft_KO);
    ELM327_Info stored = d;
    StoreOptionLog(shown, stored);
    EXPECT_TRUE(stored == d);

    shown.RB_SV_Format = 1;
    shown.RB_SaveFilePath = 0;
    shown.RB_LogSV_Format = 0;
    shown.RB_Excel_Format = 0;
    shown.RB_LogSaveFilePath = 1;
    shown.TB_LogSaveFilePath = "";  // folders are stored unchecked
    shown.CB_LogSave_subFolder = false;
    shown.CB_Excel_soft_KO = false;
    StoreOptionLog(shown, stored);
    EXPECT_EQ(stored.t_SaveFormat, 1);
    EXPECT_EQ(stored.t_SaveFilePath_mode, 0);
    EXPECT_EQ(stored.t_LogSave_Enable, 0);
    EXPECT_EQ(stored.t_LogSaveFormat, 1);
    EXPECT_EQ(stored.t_Excel_Format, 1);
    EXPECT_EQ(stored.t_LogSaveFilePath_mode, 1);
    EXPECT_EQ(stored.t_LogSaveFilePath, "");
    EXPECT_EQ(stored.t_LogSave_subFolder, 0);
    EXPECT_EQ(stored.t_Excel_soft, 1);
}

// A spreadsheet program is set as found so that the move to option 1, made when there is none,
// plays no part. Check boxes have no unselected state: 4 leaves the subfolder box cleared and is
// stored back as 0.
TEST(OptionLogRules, GroupsWithNothingSelectedKeepTheirSettings) {
    ELM327_Info d;
    d.ExcelInstallCheck = 1;
    d.t_SaveFormat = 3;
    d.t_SaveFilePath_mode = 7;
    d.t_LogSaveFormat = 9;
    d.t_Excel_Format = 0;
    d.t_LogSaveFilePath_mode = -1;
    d.t_LogSave_subFolder = 4;
    d.t_Excel_soft = 0;
    OptionLogControls shown;
    FillOptionLog(d, shown);
    EXPECT_EQ(shown.RB_SV_Format, -1);
    EXPECT_EQ(shown.RB_LogSV_Format, -1);
    ELM327_Info stored = d;
    StoreOptionLog(shown, stored);
    EXPECT_EQ(stored.t_SaveFormat, 3);
    EXPECT_EQ(stored.t_SaveFilePath_mode, 7);
    EXPECT_EQ(stored.t_LogSaveFormat, 9);
    EXPECT_EQ(stored.t_Excel_Format, 0);
    EXPECT_EQ(stored.t_LogSaveFilePath_mode, -1);
    EXPECT_EQ(stored.t_LogSave_subFolder, 0);  // check boxes always store
    EXPECT_EQ(stored.t_Excel_soft, 1);
}

// The first path alone decides: a file gives its folder, a folder gives itself, and a missing
// first item gives nothing even when a later one exists.
TEST(FolderDrop, TheFirstItemCutToItsFolder) {
    const fs::path dir = testing_support::FreshFolder("dialog-drop");
    fs::create_directories(dir / "Data");
    fs::create_directories(dir / ".hidden");
    fs::create_directories(dir / "locked");
    std::ofstream(dir / "Data/run.csv") << "x";
    std::ofstream(dir / "Data/two.csv") << "x";
    fs::create_directory_symlink(dir / "Data", dir / "link");
    ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
    const std::string d = dir.string();

    struct Case {
        std::vector<fs::path> items;
        std::optional<std::string> folder;
    };
    // A trailing slash is cut, except for the root itself. A link keeps its own path and is not
    // replaced by its target, and a folder without write permission is still taken.
    const Case cases[] = {
        {{dir / "Data/run.csv"}, d + "/Data"},
        {{dir / "Data"}, d + "/Data"},
        {{d + "/Data/"}, d + "/Data"},
        {{dir / ".hidden"}, d + "/.hidden"},
        {{dir / "locked"}, d + "/locked"},
        {{dir / "link"}, d + "/link"},
        {{dir / "Data/run.csv", dir / "Data/two.csv", dir / ".hidden"}, d + "/Data"},
        {{"/"}, "/"},
        {{dir / "missing.csv"}, std::nullopt},
        {{dir / "missing.csv", dir / "Data"}, std::nullopt},
        {{}, std::nullopt},
        {{""}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DroppedFolder(c.items), c.folder) << (c.items.empty() ? "(none)" : c.items[0].string());
    }
    chmod((dir / "locked").c_str(), 0755);
}

// An acceptable folder gives no value, a refused one the whole message for the user. The
// characters are named once each in order of appearance: "Ä" occurs twice in the path but is
// listed once.
TEST(FolderDrop, AFolderConfigDatCannotHoldIsRefusedWithItsCharacters) {
    EXPECT_EQ(FolderRefusal("/home/ユーザー/ログ ＣＡＮ～"), std::nullopt);
    EXPECT_EQ(FolderRefusal("/data/Ärger über Öl/Ärger"),
              "このフォルダは保存先にできません。\r\n/data/Ärger über Öl/Ärger\r\n"
              "「Ä」(U+00C4)、「ü」(U+00FC)、「Ö」(U+00D6) は設定ファイルに保存できない文字です。"
              "保存先は変わりません。");
    // U+301C can be converted but returns as another character, so being convertible is not enough
    // to be accepted. The escape takes exactly four digits; the B after it belongs to the name.
    const std::optional<std::string> wave = FolderRefusal("/data/A\u301CB");  // comes back as ～
    ASSERT_TRUE(wave);
    EXPECT_NE(wave->find("「\u301C」(U+301C)"), std::string::npos) << *wave;
}
