#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "log_fixture.h"

using namespace logtest;

namespace {

constexpr int64_t kFull = logging::Excel_OutputDB::kRows;  // 20001
constexpr size_t kHeaderLines = 8;

size_t LineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Reads a csv log back with python's csv module (code page 932) and prints its row count, the
// third row, and the first and last frame rows.
std::string PythonCsvSummary(const fs::path& file) {
    const std::string cmd = std::string(SYSTEM_PYTHON3) +
                            " -c \"import csv,sys\n"
                            "rows=list(csv.reader(open(sys.argv[1],encoding='cp932',newline='')))\n"
                            "print(len(rows)); print(rows[2]); print(rows[8] if len(rows)>8 else '-');"
                            " print(rows[-1])\" " +
                            file.string();
    return CommandOutput(cmd);
}

}  // namespace

TEST(LogFiles, FullBufferGivesOneFullFileAndTheEndAHeaderOnlyOne) {
    const fs::path dir = FreshFolder("full-buffer");
    Connection c(dir);
    c.Start();
    c.Frames(1, kFull);
    // Right after the 20001st frame: buffer 1 handed over, buffer 2 active, counter 0.
    EXPECT_EQ(c.db.Excel_DB_ArayyCh, 2);
    EXPECT_EQ(c.db.Excel_DB_ArayyCounter, 0);
    c.Wait();
    EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"QL24051613-001.csv"}));
    c.End();
    EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"QL24051613-001.csv", "QL24051613-002.csv"}));

    const std::string full = ReadAll(dir / "QL24051613-001.csv");
    EXPECT_EQ(LineCount(full), kHeaderLines + kFull);
    EXPECT_EQ(LineCount(ReadAll(dir / "QL24051613-002.csv")), kHeaderLines);
    EXPECT_EQ(c.status.texts, std::vector<std::string>{});

    // An independent reader sees the 8 header rows and the frames 1 to 20001 in order.
    EXPECT_EQ(PythonCsvSummary(dir / "QL24051613-001.csv"),
              "20009\n"
              "['2024/05/16 13:59:10', '', '', 'bit rate：', '500k bps']\n"
              "['         1 ', ' 001 ', ' 8 ', '  01', '00', '00', '00', '04', '05', '06', '07']\n"
              "['     20001 ', ' 621 ', ' 8 ', '  21', '4E', '00', '00', '04', '05', '06', '07']\n");
}

TEST(LogFiles, ConnectionWithoutFramesWritesOneHeaderOnlyFile) {
    for (int format : {2, 1}) {
        const fs::path dir = FreshFolder("no-frames-" + std::to_string(format));
        Connection c(dir);
        c.device.t_LogSaveFormat = format;
        c.Start();
        c.End();
        const std::string name = format == 2 ? "QL24051613-001.csv" : "QL24051613-001.xls";
        ASSERT_EQ(FileNames(dir), std::vector<std::string>{name});
        if (format == 2) {
            EXPECT_EQ(LineCount(ReadAll(dir / name)), kHeaderLines);
        }
    }
}

// Numbering across an hour change, on the desktop that already holds an earlier connection's file.
TEST(LogFiles, NumberingContinuesWithinTheHourAndRestartsInTheNext) {
    const fs::path home = FreshFolder("naming-home");
    const fs::path desktop = home / "Desktop";
    fs::create_directories(desktop);
    ScopedEnv h("HOME", home.string());
    ScopedEnv x("XDG_CONFIG_HOME", (home / "no-config").string());
    std::ofstream(desktop / "QL24051613-001.csv") << "earlier";

    Connection c(home / "unused");
    c.device.t_LogSaveFilePath_mode = 1;
    c.Start();
    const struct {
        logging::LocalTime at;
        const char* file;
        const char* number;
    } steps[] = {
        {{2024, 5, 16, 13, 59, 10}, "QL24051613-002.csv", "002"},
        {{2024, 5, 16, 13, 59, 40}, "QL24051613-003.csv", "003"},
        {{2024, 5, 16, 14, 0, 5}, "QL24051614-001.csv", "001"},
        {{2024, 5, 16, 14, 0, 20}, "QL24051614-002.csv", "002"},
    };
    for (size_t i = 0; i < 4; ++i) {
        c.clock.now = steps[i].at;
        if (i < 3) {
            c.Frames(static_cast<int64_t>(i) * kFull + 1, kFull);
            c.Wait();
        } else {
            c.Frames(3 * kFull + 1, 5);
            c.End();
        }
        EXPECT_TRUE(fs::exists(desktop / steps[i].file)) << steps[i].file;
        EXPECT_EQ(c.FileName_No, steps[i].number);
        EXPECT_EQ(c.FileName_Date, logging::HourStamp(steps[i].at));
        // The date text of the file is the moment of its output.
        EXPECT_NE(ReadAll(desktop / steps[i].file).find(logging::DateTimeText(steps[i].at) + ",,,bit rate"),
                  std::string::npos);
    }
    EXPECT_EQ(ReadAll(desktop / "QL24051613-001.csv"), "earlier");
    EXPECT_EQ(LineCount(ReadAll(desktop / "QL24051614-002.csv")), kHeaderLines + 5);
    // The names are searched on the writer thread, which pumps no window messages.
    EXPECT_FALSE(c.pump.pumped_elsewhere);
}

TEST(LogFiles, FolderModesAndTheDesktopFallback) {
    const fs::path root = FreshFolder("modes");
    const fs::path home = root / "home";
    fs::create_directories(home / "Desktop");
    ScopedEnv h("HOME", home.string());
    ScopedEnv x("XDG_CONFIG_HOME", (root / "no-config").string());
    const fs::path program = root / "program";
    const fs::path chosen = root / "chosen";
    fs::create_directories(program);
    fs::create_directories(chosen);

    const struct {
        int mode;
        std::string path;
        fs::path folder;
        std::string path_after;
    } cases[] = {
        {0, chosen.string(), program, chosen.string()},
        {1, chosen.string(), home / "Desktop", chosen.string()},
        {2, chosen.string(), chosen, chosen.string()},
        {2, (root / "missing").string(), home / "Desktop", (home / "Desktop").string()},
        {2, "", home / "Desktop", (home / "Desktop").string()},
        {7, chosen.string(), program, chosen.string()},  // an unknown mode logs as mode 0
    };
    for (const auto& k : cases) {
        for (const fs::path& d : {program, chosen, home / "Desktop"}) {
            for (const auto& e : fs::directory_iterator(d)) {
                fs::remove_all(e.path());
            }
        }
        Connection c(chosen);
        c.env.program_folder = program;
        c.device.t_LogSaveFilePath_mode = k.mode;
        c.device.t_LogSaveFilePath = k.path;
        c.Start();
        c.End();
        EXPECT_TRUE(fs::exists(k.folder / "QL24051613-001.csv")) << k.mode << " " << k.path;
        EXPECT_EQ(c.device.t_LogSaveFilePath, k.path_after) << k.mode << " " << k.path;
    }
}

TEST(LogFiles, CommentSubFoldersAreNumberedPerConnection) {
    const fs::path base = FreshFolder("sub-folders");
    Connection c(base);
    c.device.t_LogSave_subFolder = 1;
    c.device.t_LogComment = "bench A/B";
    const char* expected[] = {"bench A／B", "bench A／B-002", "bench A／B-003"};
    for (const char* name : expected) {
        std::string folder;
        c.db.Get_SubFolder_Name(c.device, folder, c.env);
        EXPECT_EQ(folder, name);
        EXPECT_TRUE(fs::is_directory(base / name));
    }

    // The files of the connection go into its folder; a folder removed since goes back to the base.
    c.Start();
    c.FolderName = "bench A／B-003";
    c.End();
    EXPECT_TRUE(fs::exists(base / "bench A／B-003" / "QL24051613-001.csv"));
    fs::remove_all(base / "bench A／B-003");
    c.End();
    EXPECT_TRUE(fs::exists(base / "QL24051613-001.csv"));
    EXPECT_FALSE(fs::exists(base / "bench A／B-003"));

    // Past -099 comes -100; a file of the plain name counts as taken.
    c.device.t_LogComment = "x";
    std::ofstream(base / "x") << "a file";
    for (int n = 2; n <= 99; ++n) {
        fs::create_directory(base / ("x-" + logging::FileNumberText(n)));
    }
    std::string folder;
    c.db.Get_SubFolder_Name(c.device, folder, c.env);
    EXPECT_EQ(folder, "x-100");
    EXPECT_EQ(c.status.texts, std::vector<std::string>{});

    // A missing base folder makes nothing and leaves the name empty.
    c.device.t_LogSaveFilePath_mode = 0;
    c.env.program_folder = base / "missing";
    folder.clear();
    c.db.Get_SubFolder_Name(c.device, folder, c.env);
    EXPECT_EQ(folder, "");
    EXPECT_FALSE(fs::exists(base / "missing"));
}

TEST(LogFiles, SubFolderNamesThatCannotBeMadeFallBackToTheBaseFolder) {
    const fs::path base = FreshFolder("sub-folder-mends");
    Connection c(base);
    c.device.t_LogSave_subFolder = 1;

    // "." and ".." would name the base folder or its parent: refused, and said so.
    for (const char* comment : {".", ".."}) {
        c.device.t_LogComment = comment;
        std::string folder;
        c.db.Get_SubFolder_Name(c.device, folder, c.env);
        EXPECT_EQ(folder, "");
        ASSERT_FALSE(c.status.texts.empty());
        EXPECT_NE(c.status.texts.back().find(base.string()), std::string::npos);
    }

    // A long comment is cut to 255 bytes on a character boundary; its numbered variant too.
    c.device.t_LogComment = "a" + std::string(49, '\t');
    std::string first, second;
    c.db.Get_SubFolder_Name(c.device, first, c.env);
    c.db.Get_SubFolder_Name(c.device, second, c.env);
    EXPECT_EQ(first.size(), 253u);
    EXPECT_EQ(second.size(), 250u + 4);
    EXPECT_TRUE(second.ends_with("\u3000-002"));
    EXPECT_TRUE(fs::is_directory(base / first));
    EXPECT_TRUE(fs::is_directory(base / second));

    // A base folder in which no folder can be made: the status box says where the logs go.
    c.device.t_LogSaveFilePath_mode = 0;
    c.env.program_folder = "/proc/self";
    c.device.t_LogComment = "cannot";
    const size_t reports = c.status.texts.size();
    std::string folder;
    c.db.Get_SubFolder_Name(c.device, folder, c.env);
    EXPECT_EQ(folder, "");
    ASSERT_EQ(c.status.texts.size(), reports + 1);
    EXPECT_NE(c.status.texts.back().find("/proc/self/cannot"), std::string::npos);
}
