#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "settings/setting_file.h"
#include "tests/support/files.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;
using namespace settings;
using platform::MsgAnswer;
using testing_support::FreshFolder;
using testing_support::ReadAll;
using testing_support::ScriptedBoxes;

namespace {

// The default paths follow the program folder, which differs between machines, so both are fixed
// here to the values held in the golden file.
ELM327_Info FixtureDefaults() {
    ELM327_Info d;
    d.t_SaveFilePath = "/opt/Tesmaro";
    d.t_LogSaveFilePath = "/opt/Tesmaro";
    return d;
}

// A settings object with a value other than the default in every stored field.
ELM327_Info Changed() {
    ELM327_Info d;
    d.t_SaveFormat = 2;
    d.t_Save_ID_DisableMode = 1;
    d.t_TERMS_OF_USE = 1;
    d.t_bitRate = 20;  // outside the dialog's choices: survives unchanged
    d.t_msgID_type = 128;
    d.t_MsgFmtTyp = 1;
    d.t_silent_mode = 1;
    d.t_ViewCaution = 0;
    d.t_Timer_Mode = 1;
    d.t_DataChangeColorTime = 5000;
    d.t_DataChangeColor = 0x00FF00;
    d.t_DataChangeColorEnable = 0;
    d.t_MsgLateColor_Ratio = 55;
    d.t_MsgLateColor_Time = 7000;
    d.t_MsgLateColor = 0xFF0000;
    d.t_MsgLateColorEnable = 0;
    d.t_MsgBlackout_Ratio = 400;
    d.t_MsgBlackout_Color = 0x101010;
    d.t_MsgBlackout_Enable = 0;
    for (int16_t i = 0; i < 8; ++i) {
        // Exclusion rows are on for odd i and markers for even i, so a mix-up of the two tables or
        // of neighbouring rows shows. Row 3, for example, is excluded from 0x300 to 0x37F and its
        // marker is off.
        d.t_DisableID_ON(i) = i % 2;
        d.t_DisableID_Start(i) = 0x100 * i;
        d.t_DisableID_End(i) = 0x100 * i + 0x7F;
        d.t_MsgMarker_ON(i) = 1 - i % 2;
        d.t_MsgMarkerID(i) = 0x1FFFFFF0 + i;
        d.t_MsgMarkerStartByte(i) = 2;
        d.t_MsgMarkerEndByte(i) = 8;
        d.t_MsgMarkerColor(i) = 0x00FFFF - i;
    }
    d.t_SaveFilePath_mode = 2;
    d.t_SaveFilePath = "/home/ユーザー/スナップ";
    d.t_LogSaveFormat = 2;
    d.t_Excel_Format = 2;
    d.t_Excel_soft = 2;
    d.t_LogSaveFilePath_mode = 1;
    d.t_LogSaveFilePath = "/var/log/can";
    d.t_LogSave_Enable = 0;
    d.t_LogSave_subFolder = 1;
    d.t_LogComment = "試験走行 ～ 2 回目";
    d.t_dividend_ratio = 0.1;
    return d;
}

// The record of `d` with its data version replaced (the version is the 4th integer after the
// two leading texts).
std::string RecordWithVersion(const ELM327_Info& d, int32_t version) {
    std::string rec = EncodeConfigRecord(d);
    // Each text is stored as a two-byte count followed by its code page 932 bytes, so its length
    // must be measured after conversion, not in UTF-8.
    const size_t title = 2 + platform::Utf8ToCp932(d.Application_title).size();
    const size_t maker = 2 + platform::Utf8ToCp932(d.Copy_light).size();
    // The 12 skips three integers of 4 bytes. memcpy is used because the texts can leave the
    // version at an odd offset.
    std::memcpy(rec.data() + title + maker + 12, &version, 4);
    return rec;
}

// What one load left behind: its result, the settings, the questions shown and whether the file
// still exists.
struct Loaded {
    int32_t result;
    ELM327_Info device;
    ScriptedBoxes boxes;
    bool file_left;
};

// Runs one load on the given bytes. The file's existence is noted after the load, because a
// rejected file is removed by it.
Loaded LoadFrom(const std::string& bytes, std::deque<MsgAnswer> answers = {}) {
    const fs::path dir = FreshFolder("load");
    platform::WriteFileAtomically(dir / kConfigFileName, bytes);
    Loaded l{0, ELM327_Info(), ScriptedBoxes(), false};
    l.boxes.answers = std::move(answers);
    l.result = Setting_Load(l.device, l.boxes, dir);
    l.file_left = fs::exists(dir / kConfigFileName);
    return l;
}

}  // namespace

TEST(ConfigFile, DefaultsGiveTheGoldenRecord) {
    const std::string golden = ReadAll(fs::path(TESMARO_TEST_DATA) / "settings/data/config_default.dat");
    // The size is asserted first, so a missing or shortened data file stops the test here instead
    // of giving a long byte difference.
    ASSERT_EQ(golden.size(), 489u);
    EXPECT_EQ(EncodeConfigRecord(FixtureDefaults()), golden);

    const fs::path dir = FreshFolder("golden");
    ASSERT_TRUE(Setting_Save(FixtureDefaults(), dir));
    EXPECT_EQ(ReadAll(dir / kConfigFileName), golden);
}

TEST(ConfigFile, SavedSettingsLoadBackUnchanged) {
    const fs::path dir = FreshFolder("roundtrip");
    ASSERT_TRUE(Setting_Save(Changed(), dir));
    ELM327_Info loaded;
    ScriptedBoxes boxes;
    EXPECT_EQ(Setting_Load(loaded, boxes, dir), kLoadTakenOver);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(loaded, Changed());
}

TEST(ConfigFile, VersionAndIdentityDecideTakeOver) {
    const ELM327_Info changed = Changed();
    // One stored version with the user's answers; the flags say whether a question appears,
    // whether the settings are taken, and whether the terms and the ratio come along.
    struct Case {
        const char* name;
        int32_t version;
        std::deque<MsgAnswer> answers;
        int32_t result;
        bool asked;
        bool taken;
        bool terms;
        bool ratio;
    };
    // Versions below 121 are refused unasked, 121 and 122 need a Yes, and 123 onwards load
    // silently. The ratio is carried over from 122 and the accepted terms only from 123, so the
    // user of an older file has to accept them again.
    const Case cases[] = {
        {"120 rejected without question", 120, {}, kLoadRejected, false, false, false, false},
        {"121 yes keeps ratio default", 121, {MsgAnswer::Yes}, kLoadTakenOver, true, true, false, false},
        {"121 no rejects", 121, {MsgAnswer::No}, kLoadRejected, true, false, false, false},
        {"122 yes takes all but terms", 122, {MsgAnswer::Yes}, kLoadTakenOver, true, true, false, true},
        {"123 takes all", 123, {}, kLoadTakenOver, false, true, true, true},
        {"124 newer takes all", 124, {}, kLoadTakenOver, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l = LoadFrom(RecordWithVersion(changed, c.version), c.answers);
        EXPECT_EQ(l.result, c.result);
        EXPECT_EQ(l.file_left, c.result != kLoadRejected);
        // This must be an ASSERT, since the block below reads the first box and would run past an
        // empty list.
        ASSERT_EQ(l.boxes.shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const platform::MessageRequest& q = l.boxes.shown[0];
            EXPECT_EQ(q.caption, "Tesmaro");
            EXPECT_EQ(q.buttons, platform::MsgButtons::YesNo);
            EXPECT_EQ(q.icon, platform::MsgIcon::Question);
            EXPECT_EQ(q.default_answer, MsgAnswer::No);
            EXPECT_EQ(q.text,
                      "古いバージョンの設定データを検出しました。データを引き継ぎますか？\r\n"
                      "ソフトのバージョン：1.23\r\n設定データのバージョン：" +
                          std::string(c.version == 121 ? "1.21" : "1.22"));
        }
        // Starts as the defaults, which is what a refused file must leave. For 121 with Yes it
        // becomes the changed settings, but with terms 0 and ratio 1.0 instead of 0.1.
        ELM327_Info expected;
        if (c.taken) {
            expected = changed;
            expected.t_TERMS_OF_USE = c.terms ? 1 : 0;
            expected.t_dividend_ratio = c.ratio ? changed.t_dividend_ratio : 1.0;
        }
        EXPECT_EQ(l.device, expected);
    }
}

TEST(ConfigFile, ForeignOrDamagedFilesAreRejectedOrLoadSafely) {
    ELM327_Info wrong_maker = Changed();
    wrong_maker.Copy_light = "Copyright BRANNOCH";  // case matters
    ELM327_Info wrong_title = Changed();
    wrong_title.Application_title = "Other Ver1.23";
    ELM327_Info old_title = Changed();
    // Another version in the title and other wording around the maker's name still pass, because
    // the identity test looks for a part of each text. The stored data version is what decides
    // about age.
    old_title.Application_title = "Tesmaro Ver1.10";
    old_title.Copy_light = "(c) by Brannoch";

    EXPECT_EQ(LoadFrom(EncodeConfigRecord(wrong_maker)).result, kLoadRejected);
    EXPECT_EQ(LoadFrom(EncodeConfigRecord(wrong_title)).result, kLoadRejected);
    EXPECT_EQ(LoadFrom(EncodeConfigRecord(old_title)).result, kLoadTakenOver);
    const Loaded empty = LoadFrom("");
    EXPECT_EQ(empty.result, kLoadRejected);
    EXPECT_FALSE(empty.file_left);
    EXPECT_EQ(empty.device, ELM327_Info());

    // A record cut inside block A: the rest reads as 0 and empty texts, which the loader takes over,
    // but for a dividing ratio of 0, which would make every time 0.
    const std::string full = EncodeConfigRecord(Changed());
    // The two leading texts and the version lie within the first 150 bytes, so the identity test
    // still passes on the cut record.
    const Loaded cut = LoadFrom(full.substr(0, 150));
    EXPECT_EQ(cut.result, kLoadTakenOver);
    EXPECT_EQ(cut.device.t_LogComment, "");
    EXPECT_EQ(cut.device.t_dividend_ratio, 1.0);

    // Every prefix and a batch of random damage: never a crash.
    for (size_t n = 0; n <= full.size(); n += 7) {
        LoadFrom(full.substr(0, n));
    }
    // The fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = full;
        for (int k = 0; k < 8; ++k) {
            bytes[rng() % bytes.size()] = static_cast<char>(rng());
        }
        // The new length lies between 0 and 63 bytes beyond the old one; added bytes are 0xFF, so
        // the record is either cut or followed by junk.
        bytes.resize(rng() % (bytes.size() + 64), '\xff');
        LoadFrom(bytes);
    }
}

// Every stored field with values that its dialog never writes, as a damaged or hand-made
// config.dat holds them. A value that would spoil what is logged or shown takes its default at load;
// any other is the user's and stays, being harmless where it is read (each case says where).
TEST(ConfigFile, AnOutOfRangeValueTakesItsDefaultOnlyWhereItWouldSpoilWhatIsLoggedOrShown) {
    using E = ELM327_Info;
    enum At { kKept, kDefault };
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const E defaults;
    const auto check = [](const E& stored, const E& expected) {
        Loaded l = LoadFrom(EncodeConfigRecord(stored));
        EXPECT_EQ(l.result, kLoadTakenOver);
        EXPECT_TRUE(l.boxes.shown.empty());
        EXPECT_EQ(l.device, expected);
    };

    struct IntCase {
        const char* field;
        int32_t E::*member;
        std::vector<int32_t> values;
        At at;
        const char* where;
    };
    const IntCase ints[] = {
        {"t_SaveFormat", &E::t_SaveFormat, {0, 3, -1, kMin, kMax}, kKept, "a snapshot is text only for 2"},
        {"t_Save_ID_DisableMode", &E::t_Save_ID_DisableMode, {2, -1}, kKept, "only 1 excludes from the logs"},
        {"t_TERMS_OF_USE", &E::t_TERMS_OF_USE, {2, -1}, kKept, "start-up takes only 1 as agreed"},
        {"t_bitRate", &E::t_bitRate, {9, 20, -1, kMin, kMax}, kKept, "Connect refuses the rate, saying so"},
        {"t_msgID_type",
         &E::t_msgID_type,
         {1, 127, 129, -1},
         kKept,
         "only 128 is the extended table, everywhere"},
        {"t_MsgFmtTyp",
         &E::t_MsgFmtTyp,
         {2, -1, kMin, kMax},
         kDefault,
         "a filtering connection kept no frame"},
        {"t_silent_mode", &E::t_silent_mode, {2, -1}, kKept, "the adapter keeps the mode it has"},
        {"t_ViewCaution", &E::t_ViewCaution, {0, 2, -1}, kKept, "only 1 shows the caution"},
        {"t_Timer_Mode", &E::t_Timer_Mode, {2, -1, kMin, kMax}, kDefault, "every frame got the time 0"},
        {"t_DataChangeColorTime",
         &E::t_DataChangeColorTime,
         {0, -1, kMin, kMax},
         kKept,
         "0 or below shows no highlight; the fade saturates"},
        {"t_DataChangeColor",
         &E::t_DataChangeColor,
         {-1, kMin, kMax},
         kKept,
         "its 24 colour bits are painted"},
        {"t_DataChangeColorEnable", &E::t_DataChangeColorEnable, {2, -1}, kKept, "only 1 colours"},
        {"t_MsgLateColor_Ratio",
         &E::t_MsgLateColor_Ratio,
         {-1, kMin, kMax},
         kKept,
         "below 0 every period is coloured, a huge one none; the periods are right"},
        {"t_MsgLateColor_Time",
         &E::t_MsgLateColor_Time,
         {0, -1, kMin, kMax},
         kKept,
         "0 or below shows no colour; the fade saturates"},
        {"t_MsgLateColor", &E::t_MsgLateColor, {-1, kMin, kMax}, kKept, "its 24 colour bits are painted"},
        {"t_MsgLateColorEnable", &E::t_MsgLateColorEnable, {2, -1}, kKept, "only 1 colours"},
        {"t_MsgBlackout_Ratio",
         &E::t_MsgBlackout_Ratio,
         {0, -1, kMin, kMax},
         kKept,
         "below 0 greys every period at once, a huge one never; the periods are right"},
        {"t_MsgBlackout_Color",
         &E::t_MsgBlackout_Color,
         {-1, kMin, kMax},
         kKept,
         "its 24 colour bits are painted"},
        {"t_MsgBlackout_Enable", &E::t_MsgBlackout_Enable, {2, -1}, kKept, "only 1 greys"},
        {"t_SaveFilePath_mode", &E::t_SaveFilePath_mode, {3, -1}, kKept, "the program folder, as for 0"},
        {"t_LogSaveFormat", &E::t_LogSaveFormat, {0, 3, -1}, kKept, "the log writer writes csv but for 1"},
        {"t_Excel_Format", &E::t_Excel_Format, {0, 3, -1}, kKept, ".xls but for 2"},
        {"t_Excel_soft",
         &E::t_Excel_soft,
         {0, 3, -1},
         kKept,
         "read only when two spreadsheet programs are found, never on this system"},
        {"t_LogSaveFilePath_mode",
         &E::t_LogSaveFilePath_mode,
         {3, -1},
         kKept,
         "the program folder, as for 0"},
        {"t_LogSave_Enable", &E::t_LogSave_Enable, {2, -1}, kKept, "only 1 writes logs"},
        {"t_LogSave_subFolder", &E::t_LogSave_subFolder, {2, -1}, kKept, "only 1 makes a sub-folder"},
    };
    for (const IntCase& c : ints) {
        for (const int32_t value : c.values) {
            SCOPED_TRACE(std::string(c.field) + " " + std::to_string(value) + ": " + c.where);
            E stored = Changed();
            stored.*c.member = value;
            E expected = stored;
            if (c.at == kDefault) {
                expected.*c.member = defaults.*c.member;
            }
            check(stored, expected);
        }
    }

    // The tables, the value in every row: all harmless where they are read.
    struct RowCase {
        const char* field;
        Table8 E::*member;
        std::vector<int32_t> values;
        const char* where;
    };
    const RowCase rows[] = {
        {"t_DisableID_ON", &E::t_DisableID_ON, {2, -1}, "only 1 enables the row"},
        {"t_DisableID_Start",
         &E::t_DisableID_Start,
         {-1, 0x20000000, kMin, kMax},
         "the range holds what it says, a reversed one nothing"},
        {"t_DisableID_End",
         &E::t_DisableID_End,
         {-1, 0x20000000, kMin, kMax},
         "the range holds what it says, a reversed one nothing"},
        {"t_MsgMarker_ON", &E::t_MsgMarker_ON, {2, -1}, "only 1 enables the marker"},
        {"t_MsgMarkerID", &E::t_MsgMarkerID, {-1, 0x20000000, kMin}, "it marks no identifier"},
        {"t_MsgMarkerStartByte",
         &E::t_MsgMarkerStartByte,
         {0, 9, -1, kMin, kMax},
         "bytes outside 1 to 8, or reversed, turn the marker off"},
        {"t_MsgMarkerEndByte",
         &E::t_MsgMarkerEndByte,
         {0, 9, -1, kMin, kMax},
         "bytes outside 1 to 8, or reversed, turn the marker off"},
        {"t_MsgMarkerColor", &E::t_MsgMarkerColor, {-1, kMin, kMax}, "its 24 colour bits are painted"},
    };
    for (const RowCase& c : rows) {
        for (const int32_t value : c.values) {
            SCOPED_TRACE(std::string(c.field) + " " + std::to_string(value) + ": " + c.where);
            E stored = Changed();
            for (int16_t i = 0; i < 8; ++i) {
                (stored.*c.member)(i) = value;
            }
            check(stored, stored);
        }
    }

    // The texts: a folder that is not there is replaced by the desktop where it is used, and the
    // comment box shows the first 50 characters of a longer comment.
    struct TextCase {
        std::string E::*member;
        std::string value;
    };
    const TextCase texts[] = {
        {&E::t_SaveFilePath, ""},
        {&E::t_SaveFilePath, "/no/such/folder"},
        {&E::t_LogSaveFilePath, ""},
        {&E::t_LogSaveFilePath, "/no/such/folder"},
        {&E::t_LogComment, std::string(300, 'x')},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.value);
        E stored = Changed();
        stored.*c.member = c.value;
        check(stored, stored);
    }

    // The dividing ratio scales every adapter time.
    struct RatioCase {
        double stored;
        At at;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const RatioCase ratios[] = {
        // Every logged time NaN, infinite, 0 or running backwards.
        {std::numeric_limits<double>::quiet_NaN(), kDefault},
        {inf, kDefault},
        {-inf, kDefault},
        {0.0, kDefault},
        {-0.0, kDefault},
        {-2.5, kDefault},
        {1e308, kDefault},  // the times overflow to infinity within milliseconds
        // A ratio the user may have written by hand stays, inside the dialog's range or not.
        {20.0, kKept},
        {0.1, kKept},
        {1e-6, kKept},
        {1e200, kKept},
    };
    for (const RatioCase& c : ratios) {
        SCOPED_TRACE(c.stored);
        E stored = Changed();
        stored.t_dividend_ratio = c.stored;
        E expected = stored;
        if (c.at == kDefault) {
            expected.t_dividend_ratio = kDefaultDividingRatio;
        }
        Loaded l = LoadFrom(EncodeConfigRecord(stored));
        EXPECT_EQ(l.result, kLoadTakenOver);
        // NaN is unequal to itself: the ratio is compared on its own.
        EXPECT_EQ(l.device.t_dividend_ratio, expected.t_dividend_ratio);
        l.device.t_dividend_ratio = expected.t_dividend_ratio = 0;
        EXPECT_EQ(l.device, expected);
    }
}

TEST(ConfigFile, OnlyTheTemporaryFilesOfUnfinishedSavesAreRemoved) {
    const fs::path dir = FreshFolder("unfinished");
    const fs::path other = FreshFolder("unfinished-other");
    std::ofstream(other / "kept") << "x";
    const char* removed[] = {".config.dat.tesmaro-save-aB3dE9", ".lglist.dat.tesmaro-save-ZZZZZZ",
                             ".config.dat.tesmaro-save-000000"};
    const char* kept[] = {
        "config.dat",
        "lglist.dat",
        // the user's own copies
        "config.dat.backup",
        "config.dat.old123",
        "lglist.dat.before",
        "lglist.dat.v2copy",
        "config.dat.aB3dE9",
        // near the pattern, but not it
        ".config.dat.tesmaro-save-aB3dE",  // five letters
        ".config.dat.tesmaro-save-aB3dE9x",
        ".config.dat.tesmaro-save-aB-dE9",
        ".lglist.dat.tesmaro-save-aB3dE9.bak",
        "config.dat.tesmaro-save-aB3dE9",  // not hidden
        ".Config.dat.tesmaro-save-aB3dE9",
        ".settings.dat.tesmaro-save-aB3dE9",
        // a log file and a temporary name beside one: never ours to remove
        "QL15032116-001.csv",
        ".QL15032116-001.csv.tesmaro-save-aB3dE9",
    };
    for (const char* name : removed) {
        std::ofstream(dir / name) << "partial";
    }
    for (const char* name : kept) {
        std::ofstream(dir / name) << "kept";
    }
    fs::create_directory(dir / ".config.dat.tesmaro-save-FOLDER");                // not a file
    fs::create_symlink(other / "kept", dir / ".lglist.dat.tesmaro-save-LINK12");  // a link, not a file
    fs::create_directory_symlink(other, dir / ".config.dat.tesmaro-save-LINK34");
    RemoveUnfinishedSaves(dir);
    for (const char* name : removed) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
    }
    for (const char* name : kept) {
        EXPECT_TRUE(fs::exists(dir / name)) << name;
    }
    EXPECT_TRUE(fs::is_directory(dir / ".config.dat.tesmaro-save-FOLDER"));
    EXPECT_TRUE(fs::is_symlink(dir / ".lglist.dat.tesmaro-save-LINK12"));
    EXPECT_TRUE(fs::is_symlink(dir / ".config.dat.tesmaro-save-LINK34"));
    EXPECT_TRUE(fs::exists(other / "kept"));
    RemoveUnfinishedSaves(dir / "gone");  // no folder: nothing to do, no failure
}

TEST(ConfigFile, MissingFileAndMissingFolder) {
    const fs::path dir = FreshFolder("missing");
    ELM327_Info d;
    ScriptedBoxes boxes;
    // A missing file has its own result, distinct from a rejected one, and leaves the defaults in
    // place.
    EXPECT_EQ(Setting_Load(d, boxes, dir), kLoadNoFile);
    EXPECT_EQ(d, ELM327_Info());
    EXPECT_EQ(Setting_Save(d, dir / "gone").error, ENOENT);
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST(ConfigFile, SaveReplacesALongerOldFileWhole) {
    const fs::path dir = FreshFolder("longer");
    // The old file is far longer than a record, so writing over it in place would leave a tail of
    // 0x55 bytes.
    platform::WriteFileAtomically(dir / kConfigFileName, std::string(5000, '\x55'));
    ASSERT_TRUE(Setting_Save(Changed(), dir));
    EXPECT_EQ(ReadAll(dir / kConfigFileName), EncodeConfigRecord(Changed()));
    // A single entry in the folder shows that the save left no temporary file beside the new one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(ConfigFile, TextsCountCp932BytesAndLongTextsAreCutOnACharacterBoundary) {
    ELM327_Info d = Changed();
    const std::string rec = EncodeConfigRecord(ELM327_Info());
    // The default comment is 7 full-width characters, 14 bytes, just before the closing double.
    uint16_t count = 0;
    // Counted from the end, because the default paths earlier in the record vary in length: in a
    // record of 489 bytes the count would be at 489 - 8 - 14 - 2 = 465.
    std::memcpy(&count, rec.data() + rec.size() - 8 - 14 - 2, 2);
    EXPECT_EQ(count, 14);

    std::string long_path = "/a";  // 2 bytes, then 2 per character: 65535 falls inside one
    // Each round adds 12 bytes in UTF-8 but 8 in code page 932. The loop ends after 10000 rounds
    // with 80002 stored bytes, well above the 65535 that a two-byte count can hold.
    while (long_path.size() < 120000) {
        long_path += "フォルダ";
    }
    d.t_LogSaveFilePath = long_path;
    d.t_SaveFilePath = "/€";  // code page 932 cannot hold it: comes back as "?"
    const fs::path dir = FreshFolder("long");
    ASSERT_TRUE(Setting_Save(d, dir));
    ELM327_Info back;
    ScriptedBoxes boxes;
    ASSERT_EQ(Setting_Load(back, boxes, dir), kLoadTakenOver);
    EXPECT_EQ(back.t_SaveFilePath, "/?");
    // The 2 leading bytes and 32766 whole characters make 65534; one more byte would split the
    // next character.
    EXPECT_EQ(platform::Utf8ToCp932(back.t_LogSaveFilePath).size(), 65534u);
    // rfind from position 0 tests for a prefix: the path was only shortened, not altered.
    EXPECT_EQ(long_path.rfind(back.t_LogSaveFilePath, 0), 0u);
    // The comment and ratio are stored after the long path, so they read back correctly only if
    // its count matches the bytes written.
    EXPECT_EQ(back.t_LogComment, d.t_LogComment);
    EXPECT_EQ(back.t_dividend_ratio, d.t_dividend_ratio);
}
