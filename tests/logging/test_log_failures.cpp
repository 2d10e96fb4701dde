// Outputs that fail: nothing that stays is written, the status box says why, and the frames reach
// the following files in order, once each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>

#include "log_fixture.h"
#include "logging/log_folders.h"
#include "tests/support/failing_folders.h"

using namespace logtest;

namespace {

// Rows 0 to 20000 of a buffer, 20001 frames: the last one makes Connection::Frame hand the buffer
// over and switch. Frames(x, kFull) into an empty buffer is thus exactly one output, and one frame
// more or less would shift the file borders these tests check.
constexpr int64_t kFull = logging::Excel_OutputDB::kRows;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

TEST(LogFailures, FramesOfAMissingFolderGoToTheNextFilesInOrder) {
    const fs::path root = FreshFolder("missing-folder");
    const fs::path folder = root / "program";
    Connection c(root);
    c.device.t_LogSaveFilePath_mode = 0;  // no fallback in this mode
    // Only root exists; root / "program" is made further down, so the first two outputs meet a
    // missing folder.
    c.env.program_folder = folder;
    c.Start();

    c.Frames(1, kFull);  // buffer 1 fails
    // The writer thread does the saving and reporting, so the status box is read after the wait.
    c.Wait();
    ASSERT_EQ(c.status.texts.size(), 1u);
    EXPECT_TRUE(Contains(c.status.texts[0], (folder / "QL24051613-001.csv").string())) << c.status.texts[0];
    EXPECT_TRUE(Contains(c.status.texts[0], "フォルダが見つかりません"));
    EXPECT_TRUE(Contains(c.status.texts[0], "20001 件"));
    c.Frames(kFull + 1, kFull);  // buffer 2 fails as well
    // Each failed output is kept as a file of its own: 2 x 20001 = 40002 frames in 2 files. These
    // borders come back below as files 001 and 002.
    EXPECT_EQ(c.db.CarriedFrameCount(), 2 * kFull);
    EXPECT_EQ(c.db.CarriedFileCount(), 2u);

    // Buffer 1 takes its next turn from row 0, and the folder is back before it is full.
    c.Frames(2 * kFull + 1, 100);
    // The 100 new frames fill rows 0 to 99. Row 100 held frame 101 in the first turn, so an empty
    // text there shows that the buffer was cleared when its frames were carried over.
    EXPECT_EQ(c.db.Time_ID_DLC_Data1(100, 0), "");
    fs::create_directories(folder);
    // 100 + 19901 = 20001 frames fill buffer 1, and its output writes the two carried files ahead
    // of its own. End then hands over buffer 2 without a frame, which gives the header-only file
    // 004.
    c.Frames(2 * kFull + 101, kFull - 100);
    c.End();

    EXPECT_EQ(FileNames(folder), (std::vector<std::string>{"QL24051613-001.csv", "QL24051613-002.csv",
                                                           "QL24051613-003.csv", "QL24051613-004.csv"}));
    // Failed outputs use up no number: the oldest frames still get 001.
    EXPECT_EQ(CsvFrameTimes(folder / "QL24051613-001.csv"), Range(1, kFull));
    EXPECT_EQ(CsvFrameTimes(folder / "QL24051613-002.csv"), Range(kFull + 1, 2 * kFull));
    EXPECT_EQ(CsvFrameTimes(folder / "QL24051613-003.csv"), Range(2 * kFull + 1, 3 * kFull));
    EXPECT_EQ(CsvFrameTimes(folder / "QL24051613-004.csv"), std::vector<int64_t>{});
    EXPECT_EQ(c.db.CarriedFrameCount(), 0);
    // The last notice counts the waiting frames of both failures together, 2 x 20001, where the
    // first one said 20001.
    EXPECT_TRUE(Contains(c.status.texts.back(), "40002 件")) << c.status.texts.back();
}

TEST(LogFailures, EveryFailureNamesItsTrueReason) {
    const testing_support::FailingFolders failing(FreshFolder("true-reasons"));
    // Failing folders that could not be set up on this machine are printed, so a shorter run can
    // be told from a full one.
    for (const std::string& what : failing.skipped) {
        std::printf("not tried here: %s\n", what.c_str());
    }
    // Format 2 logs csv and format 1 a workbook, whose workbook_format then picks .xls or .xlsx.
    const struct {
        int32_t format;
        int32_t workbook_format;
        const char* extension;
    } formats[] = {{2, 1, ".csv"}, {1, 1, ".xls"}, {1, 2, ".xlsx"}};
    for (const testing_support::FailingFolder& c : failing.cases()) {
        for (const auto& f : formats) {
            Connection k(c.folder);
            k.device.t_LogSaveFilePath_mode = 0;  // the folder as it is, without the desktop fallback
            k.env.program_folder = c.folder;
            k.device.t_LogSaveFormat = f.format;
            k.device.t_Excel_Format = f.workbook_format;
            k.Start();
            // Three frames do not fill a buffer, so the hand-over in End is the one output: one
            // notice and 3 carried frames.
            k.Frames(1, 3);
            k.End();
            const std::string file = (c.folder / ("QL24051613-001" + std::string(f.extension))).string();
            ASSERT_EQ(k.status.texts.size(), 1u) << c.what << " " << f.extension;
            // rfind from position 0 can match at index 0 alone, which makes this a test of how the
            // text starts. What follows the reason is left open.
            EXPECT_EQ(k.status.texts[0].rfind(
                          "ログファイル " + file + " を保存できませんでした（" + c.reason + "）。", 0),
                      0u)
                << c.what << " " << f.extension << ": " << k.status.texts[0];
            EXPECT_EQ(k.db.CarriedFrameCount(), 3) << c.what << " " << f.extension;
            // With the error_code form, a folder that cannot be looked into gives false; the other
            // form would throw and end the test.
            std::error_code ec;
            EXPECT_FALSE(fs::exists(file, ec)) << c.what << " " << f.extension;
        }
        if (c.refuses_folders) {
            Connection k(c.folder);
            k.device.t_LogSaveFilePath_mode = 0;
            k.env.program_folder = c.folder;
            k.device.t_LogSave_subFolder = 1;
            std::string FolderName;
            k.db.Get_SubFolder_Name(k.device, FolderName, k.env);
            EXPECT_EQ(FolderName, "");
            // The whole list is compared, so a second notice would fail too. The text must agree
            // with the empty FolderName: the logs go to the base folder.
            EXPECT_EQ(k.status.texts,
                      std::vector<std::string>{"サブフォルダ " + (c.folder / "COMMENT").string() +
                                               " を作成できませんでした（" + c.reason + "）。ログは " +
                                               c.folder.string() + " に保存します。"})
                << c.what;
        }
    }
}

TEST(LogFailures, EveryReasonIsWordsAndANumberComesOnlyWithTheSystemsText) {
    // What making, writing, closing, naming and checking a file or folder can give, on a local
    // disk, a removable medium or a network share.
    const int met[] = {
        ENOSPC,  EDQUOT,    EFBIG,        EOVERFLOW, EACCES,     EPERM,        EROFS,        ENOENT,
        ENOTDIR, EISDIR,    EEXIST,       ENOTEMPTY, ELOOP,      ENAMETOOLONG, EINVAL,       EMLINK,
        EXDEV,   EBUSY,     ETXTBSY,      EAGAIN,    EINTR,      EMFILE,       ENFILE,       ENOMEM,
        EIO,     EUCLEAN,   ENODEV,       ENXIO,     ENOMEDIUM,  EOPNOTSUPP,   ENOSYS,       ENOKEY,
        ESTALE,  ETIMEDOUT, EREMOTEIO,    ENOTCONN,  ECONNRESET, ECONNABORTED, ECONNREFUSED, EPIPE,
        ENOLINK, EHOSTDOWN, EHOSTUNREACH, ENETDOWN,  ENETUNREACH};
    for (const int err : met) {
        const std::string reason = logging::FailureReason(err);
        // This word belongs to the fallback for errors without a wording of their own, checked
        // with EADV below.
        EXPECT_EQ(reason.find("エラー番号"), std::string::npos) << err << ": " << reason;
        EXPECT_EQ(std::count_if(reason.begin(), reason.end(), [](char ch) { return std::isalpha(ch); }), 0)
            << err << ": " << reason;
    }
    // Anything else shows the system's own text beside its number.
    EXPECT_EQ(logging::FailureReason(EADV), std::string(std::strerror(EADV)) + "（エラー番号 68）");

    // A directory put in place of the file while a workbook is saved.
    for (const int32_t workbook_format : {1, 2}) {
        const fs::path dir = FreshFolder("directory-in-place-" + std::to_string(workbook_format));
        Connection c(dir);
        c.device.t_LogSaveFormat = 1;
        c.device.t_Excel_Format = workbook_format;
        // The file at the given path is swapped for a directory of the same name, so the save
        // fails on a path that was good a moment before. The removal comes first because
        // create_directory does not replace a file.
        c.env.file_hook = [](const std::string& path) {
            fs::remove(path);
            fs::create_directory(path);
        };
        c.Start();
        c.Frames(1, 3);
        c.End();
        ASSERT_EQ(c.status.texts.size(), 1u);
        EXPECT_TRUE(Contains(c.status.texts[0], "（同じ名前のフォルダがあります）")) << c.status.texts[0];
        EXPECT_EQ(c.db.CarriedFrameCount(), 3);
    }
}

TEST(LogFailures, AFailedWriteLeavesNoPartOfAFile) {
    const fs::path dir = FreshFolder("write-failure");
    Connection c(dir);
    // The count runs on from file to file: writes 1 to 3 are the header parts, write 4 fails, and
    // from write 5 on they succeed, so the second attempt at the same frames goes through.
    c.env.write_all = DiskFullAtWrite(4);  // the frames of the first file
    c.Start();
    c.Frames(1, kFull);
    c.Wait();
    // Three header parts were already written when the fourth write failed, so an empty folder
    // means that the begun file was removed.
    EXPECT_EQ(FileNames(dir), std::vector<std::string>{});
    // The number was tried but no file bears it, so the next attempt gets 001 again.
    EXPECT_EQ(c.FileName_No, "001");
    ASSERT_EQ(c.status.texts.size(), 1u);
    EXPECT_TRUE(Contains(c.status.texts[0], "ディスクの空き容量が足りません")) << c.status.texts[0];

    // These ten frames lie in buffer 2. The output in End writes the carried frames as 001 first
    // and then these as 002.
    c.Frames(kFull + 1, 10);
    c.End();
    EXPECT_EQ(CsvFrameTimes(dir / "QL24051613-001.csv"), Range(1, kFull));
    EXPECT_EQ(CsvFrameTimes(dir / "QL24051613-002.csv"), Range(kFull + 1, kFull + 10));
}

TEST(LogFailures, EveryNumberOfTheHourTakenFailsVisiblyAndKeepsTheFrames) {
    const fs::path dir = FreshFolder("all-taken");
    // The numbers have three digits up to 999, then comes 1000, the last one tried. With all of
    // them taken, the output has no name left in this hour.
    for (int n = 1; n <= 1000; ++n) {
        std::ofstream(dir / ("QL24051613-" + logging::FileNumberText(n) + ".csv")) << "keep";
    }
    Connection c(dir);
    c.Start();
    c.Frames(1, 5);
    c.End();
    EXPECT_EQ(c.FileName_No, "1000");
    ASSERT_EQ(c.status.texts.size(), 1u);
    EXPECT_TRUE(Contains(c.status.texts[0], "001～1000")) << c.status.texts[0];
    for (const char* n : {"001", "500", "999", "1000"}) {
        EXPECT_EQ(ReadAll(dir / ("QL24051613-" + std::string(n) + ".csv")), "keep");
    }
    EXPECT_EQ(c.db.CarriedFrameCount(), 5);

    // The next connection of the window, an hour later, writes the kept frames first.
    c.clock.now.hour = 14;
    c.Start();
    c.Frames(6, 3);
    c.End();
    EXPECT_EQ(CsvFrameTimes(dir / "QL24051614-001.csv"), Range(1, 5));
    EXPECT_EQ(CsvFrameTimes(dir / "QL24051614-002.csv"), Range(6, 8));
    EXPECT_EQ(c.db.CarriedFrameCount(), 0);
}

TEST(LogFailures, NamesTakenByAnythingAreSkippedNeverWrittenThrough) {
    const fs::path dir = FreshFolder("taken-names");
    const fs::path target = FreshFolder("taken-names-target") / "elsewhere.csv";
    fs::create_directory(dir / "QL24051613-001.csv");
    // A check that follows links, such as fs::exists, would call this name free, and opening it
    // for writing would create elsewhere.csv in the other folder. The log must therefore go to
    // 003.
    fs::create_symlink(target, dir / "QL24051613-002.csv");  // dangling
    Connection c(dir);
    c.Start();
    c.End();
    EXPECT_TRUE(fs::exists(dir / "QL24051613-003.csv"));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(c.status.texts, std::vector<std::string>{});

    // A name taken by another program while the file is written: the file takes the next one.
    for (const int32_t format : {2, 1}) {
        const fs::path folder = FreshFolder("taken-meanwhile-" + std::to_string(format));
        Connection k(folder);
        k.device.t_LogSaveFormat = format;
        const std::string extension = format == 2 ? ".csv" : ".xls";
        // The name 001 is free when the output begins and is taken here, before the finished file
        // gets it. Should the hook run again, it writes the same content.
        k.env.file_hook = [&](const std::string&) {
            std::ofstream(folder / ("QL24051613-001" + extension)) << "keep";
        };
        k.Start();
        k.Frames(1, 3);
        k.End();
        EXPECT_EQ(FileNames(folder),
                  (std::vector<std::string>{"QL24051613-001" + extension, "QL24051613-002" + extension}));
        // The finished file must not replace one that has appeared under its name since.
        EXPECT_EQ(ReadAll(folder / ("QL24051613-001" + extension)), "keep");
        EXPECT_EQ(k.FileName_No, "002");
        EXPECT_EQ(k.status.texts, std::vector<std::string>{});
    }
}

namespace {

// The frame times of a csv log's whole lines, and what follows its last line end.
std::pair<std::vector<int64_t>, std::string> WholeCsvLines(const fs::path& file) {
    std::string text = ReadAll(file);
    // A file cut after "1 ,...\r\n   2 , 0" gives the first line as text and "   2 , 0" as rest.
    // Without a line end everything is rest, and the times come out as {-1} because the header is
    // gone.
    const size_t end = text.rfind("\r\n");
    const std::string rest = end == std::string::npos ? text : text.substr(end + 2);
    text.resize(text.size() - rest.size());
    // CsvFrameTimes reads from a path and needs each line to end in \r\n, so the whole lines go
    // into a copy. It lies beside the log, and the caller must remove it before listing the folder
    // again.
    const fs::path whole = file.string() + ".whole";
    { std::ofstream(whole, std::ios::binary) << text; }
    return {CsvFrameTimes(whole), rest};
}

}  // namespace

TEST(LogFailures, AKilledSaveLeavesAFileThatSaysItIsUnfinishedAndStays) {
    const struct {
        int32_t format;
        int32_t workbook_format;
        const char* extension;
    } formats[] = {{2, 1, ".csv"}, {1, 1, ".xls"}, {1, 2, ".xlsx"}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.extension);
        const fs::path dir = FreshFolder(std::string("killed") + f.extension);
        // The killed child process and this one each build their own connection, so all that
        // passes between them is what lies in the folder.
        const auto connection = [&] {
            auto c = std::make_unique<Connection>(dir);
            c->device.t_LogSaveFormat = f.format;
            c->device.t_Excel_Format = f.workbook_format;
            return c;
        };
        // The statement runs in a child process. SIGKILL cannot be caught, so no destructor or
        // clean-up runs there and the folder stays as it was at that moment.
        EXPECT_EXIT(
            {
                const auto c = connection();
                if (f.format == 2) {
                    // Killed in the middle of the frames' write.
                    c->env.write_all = [](int fd, std::string_view bytes) {
                        // Only the frames are this large: 20001 lines of 49 bytes are 980049
                        // bytes, while the header parts stay far below the limit. Half is 490024
                        // bytes, which is 10000 whole lines and 24 bytes of the next, the cut line
                        // expected below.
                        if (bytes.size() > 100000) {
                            (void)!::write(fd, bytes.data(), bytes.size() / 2);
                            ::raise(SIGKILL);
                        }
                        return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
                    };
                } else {
                    // Workbooks are not cut at a byte count; here the process dies when the hook
                    // is called, before the file has its final name.
                    c->env.file_hook = [](const std::string&) { ::raise(SIGKILL); };
                }
                c->Start();
                c->Frames(1, kFull);
                c->Wait();
            },
            testing::KilledBySignal(SIGKILL), "");
        const std::string log = std::string("QL24051613-001") + f.extension;
        const std::string unfinished = log + ".未完了";
        ASSERT_EQ(FileNames(dir), std::vector<std::string>{unfinished});
        // Kept to compare after the next connection, which must not change a byte of it.
        const std::string left = ReadAll(dir / unfinished);
        if (f.format == 2) {
            const auto [times, rest] = WholeCsvLines(dir / unfinished);
            // Left in place, the copy would show up in the folder listing below.
            fs::remove(dir / (unfinished + ".whole"));
            ASSERT_FALSE(times.empty());
            EXPECT_LT(times.size(), static_cast<size_t>(kFull));
            EXPECT_EQ(times, Range(1, static_cast<int64_t>(times.size())));
            EXPECT_NE(rest, "") << "a cut line";
        }

        // The next connection leaves it as it is and skips its number.
        const auto c = connection();
        c->Start();
        c->Frames(1, 3);
        c->End();
        const std::string next = std::string("QL24051613-002") + f.extension;
        // The unfinished file takes up number 001 even though its name ends differently, so the
        // new log is 002.
        EXPECT_EQ(FileNames(dir), (std::vector<std::string>{unfinished, next}));
        EXPECT_EQ(ReadAll(dir / unfinished), left);
        EXPECT_EQ(c->status.texts, std::vector<std::string>{});
    }
}

TEST(LogFailures, AnUnreadableNumberOfTheSameHourGoesOnAtOne) {
    const fs::path dir = FreshFolder("bad-number");
    Connection c(dir);
    for (const char* bad : {"", "garbage", "0"}) {
        c.Start();
        // Set after Start, which clears both texts. With the clock's own hour as the date, the
        // naming takes this for a continued hour and has to read the number. Each bad text counts
        // as 1, and names already taken are skipped, hence 001, 002 and 003.
        c.FileName_Date = "24051613";
        c.FileName_No = bad;
        c.End();
    }
    EXPECT_EQ(FileNames(dir),
              (std::vector<std::string>{"QL24051613-001.csv", "QL24051613-002.csv", "QL24051613-003.csv"}));
}

TEST(LogFailures, CarriedFramesAreBoundedAndEveryDroppedFrameIsCountedInAll) {
    const fs::path root = FreshFolder("carry-bound");
    Connection c(root);
    c.device.t_LogSaveFilePath_mode = 0;
    c.env.program_folder = root / "gone";
    // texts and kinds run in parallel. The failed saves put their own notices in the same box, so
    // the dropped ones are picked out by kind.
    const auto dropped_notices = [&] {
        std::vector<std::string> texts;
        for (size_t i = 0; i < c.status.texts.size(); ++i) {
            if (c.status.kinds[i] == logging::NoticeKind::Dropped) {
                texts.push_back(c.status.texts[i]);
            }
        }
        return texts;
    };
    const auto dropped = [](int64_t n) {
        return "保存待ちのデータが多すぎるため、受信データ " + std::to_string(n) + " 件を破棄しました。";
    };
    c.Start();
    int64_t frame = 1;
    for (size_t i = 0; i < logging::Excel_OutputDB::kMaxCarriedFiles; ++i) {
        // Handing the buffer over after one frame makes files of a single frame, so the bound on
        // files is reached without filling whole buffers.
        c.Frames(frame++, 1);
        c.Output(1);
    }
    // Three more failed files, of 2, 3 and 4 frames, find no room.
    for (const int64_t n : {2, 3, 4}) {
        c.Frames(frame, n);
        frame += n;
        c.Output(1);
    }
    c.Wait();
    EXPECT_EQ(c.db.CarriedFileCount(), logging::Excel_OutputDB::kMaxCarriedFiles);
    EXPECT_EQ(c.db.CarriedFrameCount(), static_cast<int64_t>(logging::Excel_OutputDB::kMaxCarriedFiles));
    // Each notice gives the running total of the connection: 2, 2 + 3 = 5, 5 + 4 = 9. The carried
    // count above shows that the older files stay and the new ones are dropped.
    EXPECT_EQ(dropped_notices(), (std::vector<std::string>{dropped(2), dropped(5), dropped(9)}));
    EXPECT_EQ(c.db.DroppedFrameCount(), 9);

    // The next connection counts its own; the window keeps the count of all.
    c.status = {};
    c.Start();
    c.Frames(frame, 5);
    c.End();
    EXPECT_EQ(dropped_notices(), std::vector<std::string>{dropped(5)});
    // 9 from the first connection and 5 from this one; the notice before it says 5 because Start
    // begins a new count for the connection.
    EXPECT_EQ(c.db.DroppedFrameCount(), 14);
}

TEST(LogFailures, AWorkbookThatCannotBeSavedIsCarriedAsWell) {
    const fs::path root = FreshFolder("workbook-failure");
    const fs::path folder = root / "logs";
    fs::create_directories(folder);
    Connection c(folder);
    c.device.t_LogSaveFormat = 1;
    // The folder goes away once the file's name is made, before the workbook is saved.
    bool remove = true;
    // The flag is captured by reference, so clearing it further down turns the same hook off. That
    // happens after Wait, when no output is running.
    c.env.file_hook = [&](const std::string&) {
        if (remove) {
            fs::remove_all(folder);
        }
    };
    c.Start();
    c.Frames(1, 3);
    c.Output(1);
    c.Wait();
    // Output was called directly, so the buffer switch that Frame makes after a full buffer is
    // done by hand. Frames 4 and 5 then start at row 0 of buffer 2, and End hands over that
    // buffer.
    c.db.Excel_DB_ArayyCh = 2;
    c.db.Excel_DB_ArayyCounter = 0;
    EXPECT_EQ(c.db.CarriedFrameCount(), 3);
    EXPECT_EQ(c.db.Time_ID_DLC_Data1(0, 0), "");
    EXPECT_EQ(c.objExcel->Workbooks().Count(), 0u);  // the unsaved workbook was closed
    ASSERT_EQ(c.status.texts.size(), 1u);
    EXPECT_TRUE(Contains(c.status.texts[0], "（フォルダが見つかりません）")) << c.status.texts[0];

    // Mode 2 finds its folder gone and logs to the desktop from now on.
    const fs::path home = root / "home";
    fs::create_directories(home / "Desktop");
    // Both variables are set so that the desktop is looked up under the test's own home: no-config
    // does not exist, so no user setting can name another folder.
    ScopedEnv h("HOME", home.string());
    ScopedEnv x("XDG_CONFIG_HOME", (root / "no-config").string());
    remove = false;
    c.Frames(4, 2);
    // The carried frames 1 to 3 are saved first, as 001, and then frames 4 and 5 as 002.
    c.End();
    const fs::path desktop = home / "Desktop";
    EXPECT_EQ(FileNames(desktop), (std::vector<std::string>{"QL24051613-001.xls", "QL24051613-002.xls"}));
    EXPECT_EQ(c.db.CarriedFrameCount(), 0);
    // The frames start at row index 6, below the header rows, with the time in column 0. xlrd
    // gives numeric cells as floats, so 1.0 also shows that the times were stored as numbers and
    // not as text.
    EXPECT_EQ(
        RunPython("import sys, xlrd\n"
                  "for name in sys.argv[1:]:\n"
                  "    s = xlrd.open_workbook(name).sheet_by_index(0)\n"
                  "    print([s.cell_value(r, 0) for r in range(6, s.nrows)])\n",
                  {(desktop / "QL24051613-001.xls").string(), (desktop / "QL24051613-002.xls").string()}),
        "[1.0, 2.0, 3.0]\n[4.0, 5.0]\n");
}
