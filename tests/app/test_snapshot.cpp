// Snapshot files: numbering, folders, the two formats read back by readers we did not write, and
// the messages.
#include "app/snapshot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/text_codec.h"
#include "tests/support/failing_folders.h"
#include "tests/support/files.h"
#include "tests/support/log_environment.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/unrtf.h"

namespace fs = std::filesystem;
using testing_support::CommandOutput;
using testing_support::FixedClock;
using testing_support::FreshFolder;
using testing_support::ReadAll;
using testing_support::ScriptedBoxes;
using testing_support::UnrtfText;

namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kPink = 0xF8D3FF;

// A table as the view shows it, with a user's colour and marker.
platform::RichText Table() {
    // Each part serves a check: wide and half-width characters for the encodings, repeated blanks,
    // CR LF line ends, and runs with a text colour or a marker. The last line is put together from
    // four runs and has to come out as one line of text.
    platform::RichText doc;
    doc.Append(u"ＣＡＮ受信 ～ ｶﾅ\r\n");
    doc.Append(u"ID  DLC D1 D2\r\n");
    doc.Append(u"7DF", kRed);
    doc.Append(u" 2   ");
    doc.Append(u"0A", platform::kAutoColor, kPink);
    doc.Append(u" 1B");
    return doc;
}

struct Saver {
    // Mode 0 saves into the program folder, so a test finds its files there unless it sets another
    // mode.
    explicit Saver(fs::path folder) : program_folder(std::move(folder)) { device.t_SaveFilePath_mode = 0; }
    std::optional<fs::path> Save(const platform::RichText& view = Table()) {
        // The environment is put together anew for each save, so changes a test makes to the clock
        // or the settings between two saves take effect.
        return app::Snapshot_Save(device, view, app::SnapshotEnvironment{boxes, clock, program_folder});
    }
    settings::ELM327_Info device;
    ScriptedBoxes boxes;
    // File names start with year, month, day and hour of this time: 2015-03-21, 16 o'clock becomes
    // 15032116.
    FixedClock clock{{2015, 3, 21, 16, 35, 0}};
    fs::path program_folder;
};

fs::path CreateFile(const fs::path& path) {
    // The content is checked later to prove that an existing file was not written over. The path
    // is returned so that the call can stand inside an expression.
    std::ofstream(path) << "someone's file";
    return path;
}

}  // namespace

TEST(Snapshot, NumbersCountUpPerHourAndExtensionAndFillHoles) {
    Saver s(FreshFolder("snap-numbers"));
    CreateFile(s.program_folder / "QV15032116-002.rtf");
    CreateFile(s.program_folder / "QV15032115-001.rtf");  // an earlier hour is never looked at
    struct Step {
        int format;
        int hour;
        const char* name;
    };
    // Number 002 is taken in advance, so the rich text files of 16 o'clock get 001 and then 003.
    // Text files count on their own from 001, and so does 17 o'clock. Back at 16 o'clock the count
    // goes on with 004, because it follows the files present and not a remembered number.
    const Step steps[] = {
        {1, 16, "QV15032116-001.rtf"}, {1, 16, "QV15032116-003.rtf"}, {2, 16, "QV15032116-001.txt"},
        {2, 16, "QV15032116-002.txt"}, {1, 17, "QV15032117-001.rtf"}, {1, 16, "QV15032116-004.rtf"},
    };
    for (const Step& step : steps) {
        s.device.t_SaveFormat = step.format;
        s.clock.now.hour = step.hour;
        const std::optional<fs::path> written = s.Save();
        ASSERT_TRUE(written) << step.name;
        EXPECT_EQ(*written, s.program_folder / step.name);
        ASSERT_FALSE(s.boxes.shown.empty());
        EXPECT_EQ(s.boxes.shown.back().text, "保存しました");
        EXPECT_EQ(s.boxes.shown.back().icon, platform::MsgIcon::None);
        EXPECT_EQ(s.boxes.shown.back().caption, "Tesmaro");
    }
    // Exactly one box for each save, so no save reported twice or added a warning.
    EXPECT_EQ(s.boxes.shown.size(), std::size(steps));
    EXPECT_EQ(ReadAll(s.program_folder / "QV15032116-002.rtf"), "someone's file");
}

TEST(Snapshot, AllNumbersTakenSaysSoAndWritesNothing) {
    Saver s(FreshFolder("snap-full"));
    // Takes every number a name can have, 001 to 999, for this hour and extension.
    for (int n = 1; n <= 999; ++n) {
        CreateFile(s.program_folder / app::SnapshotFileName("15032116", n, ".rtf"));
    }
    EXPECT_FALSE(s.Save());
    ASSERT_EQ(s.boxes.shown.size(), 1u);
    EXPECT_EQ(s.boxes.shown[0].text, "ファイルがいっぱいです");
    EXPECT_EQ(s.boxes.shown[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(s.boxes.shown[0].caption, "Tesmaro");
    // Still 999 entries, so nothing was left behind under another name either.
    EXPECT_EQ(std::distance(fs::directory_iterator(s.program_folder), fs::directory_iterator()), 999);
    EXPECT_EQ(ReadAll(s.program_folder / "QV15032116-999.rtf"), "someone's file");

    s.clock.now.hour = 17;  // an hour later the numbers start again
    EXPECT_EQ(s.Save(), s.program_folder / "QV15032117-001.rtf");
}

TEST(Snapshot, FolderModesAndTheDesktopFallback) {
    const fs::path root = FreshFolder("snap-folders");
    const fs::path home = root / "home";
    const fs::path desktop = home / "Desktop";
    const fs::path chosen = root / "chosen";
    fs::create_directories(desktop);
    fs::create_directories(chosen);
    // The desktop is looked up through the environment. Both variables point into the test's
    // folder, so the lookup finds this home and not that of the user running the tests. They have
    // to stay in force for the whole loop.
    const testing_support::ScopedEnv h("HOME", home.string());
    const testing_support::ScopedEnv x("XDG_CONFIG_HOME", (root / "no-config").string());
    const fs::path program = root / "program";
    fs::create_directories(program);
    struct Case {
        int mode;
        std::string path_before;
        fs::path folder;
        std::string path_after;
    };
    // Mode 1 takes the desktop and leaves the stored path alone, even a dead one. Mode 2 takes the
    // stored path if it is a folder. If it is empty, gone or a plain file, the desktop is used and
    // also written into the settings, so path_after differs from path_before in just those cases.
    const Case cases[] = {
        {0, chosen.string(), program, chosen.string()},
        {1, (root / "gone").string(), desktop, (root / "gone").string()},
        {2, chosen.string(), chosen, chosen.string()},
        {2, "", desktop, desktop.string()},
        {2, (root / "gone").string(), desktop, desktop.string()},
        {2, CreateFile(root / "a-file").string(), desktop, desktop.string()},
        {5, chosen.string(), program, chosen.string()},  // a foreign settings file's mode
    };
    for (const Case& c : cases) {
        Saver s(program);
        s.device.t_SaveFilePath_mode = c.mode;
        s.device.t_SaveFilePath = c.path_before;
        const std::optional<fs::path> written = s.Save();
        ASSERT_TRUE(written) << c.mode << " " << c.path_before;
        EXPECT_EQ(written->parent_path(), c.folder) << c.mode << " " << c.path_before;
        EXPECT_EQ(s.device.t_SaveFilePath, c.path_after) << c.mode << " " << c.path_before;
        // The fallback changes the path only: the mode the user chose is kept.
        EXPECT_EQ(s.device.t_SaveFilePath_mode, c.mode);
        // Several cases share a folder, so each one removes its file and the next starts without
        // it.
        fs::remove(*written);
    }
}

TEST(Snapshot, RichTextOpensInUnrtfWithTheTable) {
    Saver s(FreshFolder("snap-rtf"));
    s.device.t_SaveFormat = 1;
    const std::optional<fs::path> written = s.Save();
    ASSERT_TRUE(written);
    const std::string text = UnrtfText(*written);
    // The table has several blanks in a row, the expected text single ones: the text read back is
    // compared with its blanks reduced, so this checks content and line order, not column widths.
    EXPECT_NE(text.find("ＣＡＮ受信 ～ ｶﾅ\nID DLC D1 D2\n7DF 2 0A 1B"), std::string::npos) << text;

    // An empty view is still a document.
    const std::optional<fs::path> empty = s.Save(platform::RichText());
    ASSERT_TRUE(empty);
    // rfind with position 0 can only match at the start, so this says that the file begins with
    // the RTF header.
    EXPECT_EQ(ReadAll(*empty).rfind("{\\rtf1", 0), 0u);
    EXPECT_EQ(UnrtfText(*empty).find("ID"), std::string::npos);
}

TEST(Snapshot, PlainTextIsCodePage932WithCrLf) {
    Saver s(FreshFolder("snap-txt"));
    s.device.t_SaveFormat = 2;
    platform::RichText view = Table();
    // Adds what the table lacks: a lone LF, a lone CR and a character the code page cannot hold.
    view.Append(u"\nlone LF\rlone CR € end", kRed);  // € is not in code page 932
    const std::optional<fs::path> written = s.Save(view);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->extension(), ".txt");
    // Python's own cp932 codec reads the file; its bytes keep the line ends as they are.
    const std::string decoded =
        CommandOutput(std::string(SYSTEM_PYTHON3) +
                      " -c \"import sys; sys.stdout.buffer.write(open(sys.argv[1], 'rb')"
                      ".read().decode('cp932').encode('utf-8'))\" '" +
                      written->string() + "'");
    // Each lone LF or CR has become CR LF, the pairs already there were not doubled, and the euro
    // sign was replaced by a question mark without failing the save.
    EXPECT_EQ(decoded, "ＣＡＮ受信 ～ ｶﾅ\r\nID  DLC D1 D2\r\n7DF 2   0A 1B\r\nlone LF\r\nlone CR ? end");

    const std::optional<fs::path> empty = s.Save(platform::RichText());
    ASSERT_TRUE(empty);
    // An empty view gives a file of no bytes, without a byte order mark or a line end.
    EXPECT_EQ(fs::file_size(*empty), 0u);
}

TEST(Snapshot, NamesAreCreatedExclusively) {
    Saver s(FreshFolder("snap-exclusive"));
    s.device.t_SaveFormat = 2;
    // The link's target does not exist, so a check that follows links would take the name 001 for
    // free, and writing to it would create a file elsewhere. The link and the directory both count
    // as taken, which leaves 003.
    const fs::path elsewhere = FreshFolder("snap-exclusive-elsewhere") / "target.txt";
    fs::create_symlink(elsewhere, s.program_folder / "QV15032116-001.txt");  // dangling
    fs::create_directory(s.program_folder / "QV15032116-002.txt");
    EXPECT_EQ(s.Save(), s.program_folder / "QV15032116-003.txt");
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_TRUE(fs::is_directory(s.program_folder / "QV15032116-002.txt"));
}

TEST(Snapshot, AFailedSaveNamesItsTrueReasonAndNeverSaysSaved) {
    const testing_support::FailingFolders failing(FreshFolder("snap-fail"));
    // Conditions that could not be set up here are printed, so a passing run does not hide that
    // they were left out.
    for (const std::string& what : failing.skipped) {
        std::printf("not tried here: %s\n", what.c_str());
    }
    for (const testing_support::FailingFolder& c : failing.cases()) {
        for (const int format : {1, 2}) {
            Saver s(c.folder);
            s.device.t_SaveFormat = format;
            EXPECT_FALSE(s.Save()) << c.what;
            ASSERT_EQ(s.boxes.shown.size(), 1u) << c.what;
            const platform::MessageRequest& m = s.boxes.shown[0];
            EXPECT_EQ(m.icon, platform::MsgIcon::Critical);
            // The folder holds no snapshot of this hour, so number 1 is the name tried and the one
            // the message has to give.
            const fs::path file =
                c.folder / app::SnapshotFileName("15032116", 1, format == 1 ? ".rtf" : ".txt");
            EXPECT_EQ(m.text,
                      "スナップショットを保存できませんでした。\r\n" + file.string() + "\r\n" + c.reason)
                << c.what;
            // Some folders may not allow the look-up itself. With an error code, exists returns
            // false there instead of throwing.
            std::error_code ec;
            EXPECT_FALSE(fs::exists(file, ec)) << c.what;
        }
    }
}
