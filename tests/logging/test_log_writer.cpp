// The writer thread: jobs one at a time and in order, a hand-over that waits only when the writer
// is too far behind, and the log files of buffers handed to a writer that is held up.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <numeric>

#include "log_fixture.h"
#include "logging/log_writer.h"

using namespace logtest;

namespace {

constexpr int64_t kFull = logging::Excel_OutputDB::kRows;
constexpr size_t kMaxBehind = logging::Excel_OutputDB::kMaxBehind;

// The pump of a thread that waits for the writer: it opens the gate that holds the writer up.
struct OpeningPump : platform::MessagePump {
    explicit OpeningPump(Gate& g) : gate(g) {}
    void Pump() override {
        ++pumps;
        gate.Open();
    }
    Gate& gate;
    int pumps = 0;
};

}  // namespace

TEST(LogWriter, DoesItsJobsOneAtATimeInTheOrderHandedOnAThreadOfItsOwn) {
    std::vector<int> done;
    std::atomic<int> running = 0;
    bool overlapped = false;
    bool on_caller = false;
    const std::thread::id caller = std::this_thread::get_id();
    {
        logging::LogWriter writer(4);
        for (int i = 0; i < 40; ++i) {
            writer.Hand([&, i] {
                overlapped = overlapped || running.fetch_add(1) != 0;
                on_caller = on_caller || std::this_thread::get_id() == caller;
                done.push_back(i);
                if (i % 10 == 0) {
                    writer.Notify({logging::NoticeKind::FileFailed, "job " + std::to_string(i)});
                }
                running.fetch_sub(1);
            });
        }
        writer.WaitIdle();
        EXPECT_EQ(done.size(), 40u);
        std::vector<std::string> notices;
        for (const logging::Notice& n : writer.TakeNotices()) {
            notices.push_back(n.text);
        }
        EXPECT_EQ(notices, (std::vector<std::string>{"job 0", "job 10", "job 20", "job 30"}));
        EXPECT_EQ(writer.TakeNotices(), std::vector<logging::Notice>{});

        // Jobs still waiting when the writer goes are done first.
        for (int i = 40; i < 44; ++i) {
            writer.Hand([&, i] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                done.push_back(i);
            });
        }
    }
    std::vector<int> expected(44);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(done, expected);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(on_caller);
}

TEST(LogWriter, AHandOverWaitsOnlyWhenMaxBehindJobsAreNotDone) {
    Gate gate;
    std::vector<int> done;
    int while_waiting = 0;
    bool waited_elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    logging::LogWriter writer(3);
    const auto job = [&](int i) {
        return [&, i] {
            gate.Pass();
            done.push_back(i);
        };
    };
    const auto pump = [&] {
        ++while_waiting;
        waited_elsewhere = waited_elsewhere || std::this_thread::get_id() != caller;
        gate.Open();
    };
    // Three jobs held up at the gate: none of their hand-overs waits.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(writer.Hand(job(i), pump));
    }
    EXPECT_EQ(while_waiting, 0);
    // The fourth waits for the first, doing its while_waiting on the caller's thread meanwhile.
    EXPECT_TRUE(writer.Hand(job(3), pump));
    EXPECT_GE(while_waiting, 1);
    EXPECT_FALSE(waited_elsewhere);
    writer.WaitIdle(pump);
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2, 3}));
}

// A connection of four full buffers and five frames, handed to a writer that is held up until all
// of them are handed; the second file cannot be written at first.
TEST(LogWriterFiles, BuffersHandedToAHeldUpWriterBecomeTheirFilesInOrder) {
    const fs::path dir = FreshFolder("held-up");
    Connection c(dir);
    Gate gate;
    c.env.file_hook = [&gate](const std::string&) { gate.Pass(); };
    c.env.write_all = DiskFullAtWrite(8);  // the frames of the second file
    c.Start();
    c.Frames(1, 4 * kFull + 5);
    EXPECT_FALSE(c.Output(c.db.Excel_DB_ArayyCh));
    // Every buffer was handed over while the writer had written nothing: nobody waited for it.
    EXPECT_EQ(c.waits, 0u);
    EXPECT_EQ(c.status.texts, std::vector<std::string>{});
    gate.Open();
    c.Wait();

    EXPECT_EQ(FileNames(dir),
              (std::vector<std::string>{"QL24051613-001.csv", "QL24051613-002.csv", "QL24051613-003.csv",
                                        "QL24051613-004.csv", "QL24051613-005.csv"}));
    EXPECT_EQ(CsvFrameTimes(dir / "QL24051613-001.csv"), Range(1, kFull));
    // The frames of the failed file come first in the next output, under the name they missed.
    EXPECT_EQ(CsvFrameTimes(dir / "QL24051613-002.csv"), Range(kFull + 1, 2 * kFull));
    EXPECT_EQ(CsvFrameTimes(dir / "QL24051613-003.csv"), Range(2 * kFull + 1, 3 * kFull));
    EXPECT_EQ(CsvFrameTimes(dir / "QL24051613-004.csv"), Range(3 * kFull + 1, 4 * kFull));
    EXPECT_EQ(CsvFrameTimes(dir / "QL24051613-005.csv"), Range(4 * kFull + 1, 4 * kFull + 5));
    const std::string second = (dir / "QL24051613-002.csv").string();
    EXPECT_EQ(c.status.texts, (std::vector<std::string>{
                                  "ログファイル " + second +
                                      " を保存できませんでした（ディスクの空き容量が足りません）。未保存の"
                                      "データ 20001 件は次のログファイルに保存します。",
                                  "保存できなかったデータ 20001 件を " + second + " から保存しました。"}));
    EXPECT_EQ(c.FileName_No, "005");
    EXPECT_EQ(c.db.CarriedFrameCount(), 0);
    EXPECT_FALSE(c.pump.pumped_elsewhere);
}

TEST(LogWriterFiles, OnlyAHandOverBeyondTheBoundWaits) {
    const fs::path dir = FreshFolder("beyond-bound");
    Connection c(dir);
    Gate gate;
    c.env.file_hook = [&gate](const std::string&) { gate.Pass(); };
    // The pump of the waiting hand-over lets the writer go on.
    OpeningPump opening(gate);
    c.env.pump = &opening;
    c.Start();
    int64_t frame = 1;
    for (int round = 0; round < 2; ++round) {
        gate.Shut();
        for (size_t i = 0; i < kMaxBehind; ++i) {
            c.Frames(frame++, 1);
            EXPECT_FALSE(c.Output(1)) << i;
        }
        EXPECT_EQ(opening.pumps, 0);
        c.Frames(frame++, 1);
        EXPECT_TRUE(c.Output(1));
        EXPECT_GE(opening.pumps, 1);
        c.Wait();
        opening.pumps = 0;
    }
    // Every buffer became its own file, in order.
    const std::vector<std::string> names = FileNames(dir);
    ASSERT_EQ(names.size(), 2 * (kMaxBehind + 1));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(CsvFrameTimes(dir / names[i]), std::vector<int64_t>{static_cast<int64_t>(i) + 1})
            << names[i];
    }
}

TEST(LogWriterFiles, FramesNoFileCouldHoldAreSavedAtTheEndOnceTheWriterHasTriedThem) {
    const fs::path root = FreshFolder("save-at-end");
    const fs::path logs = root / "logs";
    fs::create_directories(logs);
    Connection c(logs);
    Gate gate;
    OpeningPump opening(gate);
    c.env.pump = &opening;
    std::string file;  // the writer thread's
    c.env.file_hook = [&](const std::string& path) {
        gate.Pass();
        file = path;
    };
    // The log folder's disk is full.
    c.env.write_all = [&](int fd, std::string_view bytes) {
        if (file.starts_with(logs.string())) {
            errno = ENOSPC;
            return false;
        }
        return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    };
    c.Start();
    c.Frames(1, kFull + 3);
    c.Output(c.db.Excel_DB_ArayyCh);
    // Straight after the last hand-over, as closing comes: the writer tries its files first. A last
    // resort that fails says why and keeps the frames.
    const fs::path last_resort = root / "desktop";
    const logging::Excel_OutputDB::Rescue failed = c.db.SaveCarriedFrames(last_resort, c.env);
    EXPECT_GE(opening.pumps, 1);
    EXPECT_EQ(failed.saved, 0);
    EXPECT_EQ(failed.left, kFull + 3);
    EXPECT_EQ(failed.reason, "フォルダが見つかりません");
    fs::create_directories(last_resort);
    const logging::Excel_OutputDB::Rescue saved = c.db.SaveCarriedFrames(last_resort, c.env);
    EXPECT_EQ(saved.saved, kFull + 3);
    EXPECT_EQ(saved.left, 0);
    EXPECT_EQ(c.db.CarriedFrameCount(), 0);
    EXPECT_EQ(FileNames(logs), std::vector<std::string>{});
    EXPECT_EQ(FileNames(last_resort), (std::vector<std::string>{"QL24051613-001.csv", "QL24051613-002.csv"}));
    EXPECT_EQ(CsvFrameTimes(last_resort / "QL24051613-001.csv"), Range(1, kFull));
    EXPECT_EQ(CsvFrameTimes(last_resort / "QL24051613-002.csv"), Range(kFull + 1, kFull + 3));
}
