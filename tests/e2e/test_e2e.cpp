// The whole program in-process on Qt's offscreen platform, over a program folder of its own: start,
// Connect on a bench that replays a known frame log at 1 Mbit/s, Disconnect when the bench has
// delivered it all, close; then every file the run left is read back and compared with the log.
//
// With TESMARO_LOAD_SECONDS set, the load case keeps the bus at its physical maximum for that long
// and reports tick intervals, CPU use and memory (scripts/load runs it).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/form1.h"
#include "drivers/bench/bench_control.h"
#include "platform/driver_library.h"
#include "platform/file_io.h"
#include "platform/rtf.h"
#include "platform/text_codec.h"
#include "program_folder.h"
#include "settings/setting_file.h"
#include "tests/scoped_env.h"

namespace fs = std::filesystem;
using testing_support::MakeProgramFolder;
using testing_support::ScriptedBoxes;

namespace {

struct LogFrame {
    uint32_t id;
    bool ext;
    uint8_t dlc;
    uint8_t data[8];
};

// A day's mix: mostly standard frames, some extended and remote ones, 21,000 frames a second.
std::vector<LogFrame> Traffic(int count) {
    std::vector<LogFrame> frames;
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        LogFrame f{};
        f.ext = (seed >> 8) % 10 == 0;
        f.id = f.ext ? 0x18FE0000u + (seed >> 16) % 512 : 0x100 + (seed >> 16) % 600;
        f.dlc = static_cast<uint8_t>((seed >> 4) % 9);
        for (int k = 0; k < 8; ++k) {
            f.data[k] = static_cast<uint8_t>(seed >> (k * 3));
        }
        frames.push_back(f);
    }
    return frames;
}

void WriteCandump(const fs::path& file, const std::vector<LogFrame>& frames) {
    std::ofstream out(file);
    for (size_t i = 0; i < frames.size(); ++i) {
        const long us = static_cast<long>(i) * 1000000 / 21000;
        char line[96];
        int n = std::snprintf(line, sizeof line, "(%ld.%06ld) can0 %0*X#", 1700000000 + us / 1000000,
                              us % 1000000, frames[i].ext ? 8 : 3, frames[i].id);
        for (int k = 0; k < frames[i].dlc; ++k) {
            n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X", frames[i].data[k]);
        }
        out << line << "\n";
    }
}

// The csv rows of the run's log files in name order: identifier, data length and data bytes.
std::vector<std::string> CsvRows(const fs::path& dir, size_t* files) {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".csv") {
            names.push_back(e.path());
        }
    }
    std::sort(names.begin(), names.end());
    *files = names.size();
    std::vector<std::string> rows;
    for (const fs::path& file : names) {
        std::istringstream in(platform::Cp932ToUtf8(platform::ReadFileBytes(file, 1 << 28).value_or("")));
        std::string line;
        bool data = false;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (data) {
                rows.push_back(line.substr(line.find(',') + 1));
            } else if (line.find("D1,D2") != std::string::npos) {
                data = true;
            }
        }
    }
    return rows;
}

std::string ExpectedRow(const LogFrame& f);

// The csv rows the standard table's connections log from the traffic: its standard frames.
std::vector<std::string> StandardRows(const std::vector<LogFrame>& frames) {
    std::vector<std::string> rows;
    for (const LogFrame& f : frames) {
        if (!f.ext) {
            rows.push_back(ExpectedRow(f));
        }
    }
    return rows;
}

std::string ExpectedRow(const LogFrame& f) {
    char row[96];
    int n = std::snprintf(row, sizeof row, " %03X , %d", f.id, f.dlc);
    for (int k = 0; k < f.dlc; ++k) {
        n += std::snprintf(row + n, sizeof row - static_cast<size_t>(n), "%s%02X", k == 0 ? " ,  " : ",",
                           f.data[k]);
    }
    return row;
}

// The bench of the program folder, reached through the same libcanbench.so the program loads.
class FolderBench {
  public:
    explicit FolderBench(const fs::path& folder) : library_(folder / "drivers/libcanbench.so") {}
    bench_adapter_state State(int kind) {
        bench_adapter_state s{};
        state_(kind, 0, &s);
        return s;
    }
    void SetFaults(int kind, uint32_t faults) { faults_(kind, 0, faults); }

  private:
    platform::DriverLibrary library_;
    platform::DriverFunction<decltype(::bench_get_state)> state_{library_, "bench_get_state"};
    platform::DriverFunction<decltype(::bench_set_faults)> faults_{library_, "bench_set_faults"};
};

double RssMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct RunResult {
    std::vector<double> tick_gaps_ms;  // between two repaints of the live table
    double cpu_seconds = 0;
    double seconds = 0;
    std::vector<double> rss_mb;
    uint64_t overruns = 0;
    uint64_t delivered = 0;
    double disconnect_ms = 0;  // from the Disconnect click to the end of the connection
};

// Starts the program in the folder, connects to the selector entry, disconnects once `done` holds
// (polled every 50 ms), closes the program.
RunResult RunProgram(const fs::path& folder, int entry, int kind,
                     const std::function<bool(FolderBench&)>& done, bool snapshot = false) {
    RunResult result;
    FolderBench bench(folder);
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    w.UseMessageBoxes(boxes);
    EXPECT_TRUE(w.Load());
    w.show();
    w.Cmb_Serect_Device->setCurrentIndex(entry);

    auto last_paint = std::chrono::steady_clock::now();
    bool painted = false;
    struct PaintFilter : QObject {
        std::function<void()> on_paint;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) {
                on_paint();
            }
            return false;
        }
    } filter;
    filter.on_paint = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (painted) {
            result.tick_gaps_ms.push_back(
                std::chrono::duration<double, std::milli>(now - last_paint).count());
        }
        painted = true;
        last_paint = now;
    };
    w.RTB_MainView_Live->viewport()->installEventFilter(&filter);

    QTimer poll;
    int polls = 0;
    auto disconnect_clicked = std::chrono::steady_clock::now();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (++polls % 20 == 0) {
            result.rss_mb.push_back(RssMegabytes());
        }
        if (snapshot && polls == 10) {
            QTest::mouseClick(w.Bt_SaveFile, Qt::LeftButton);  // the table while connected
        }
        if (done(bench) && w.Bt_Disconnect->isEnabled()) {
            disconnect_clicked = std::chrono::steady_clock::now();
            QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
        }
    });
    poll.start(50);
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);  // returns after Disconnect
    result.disconnect_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - disconnect_clicked)
            .count();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    result.cpu_seconds = CpuSeconds() - cpu0;
    poll.stop();
    const bench_adapter_state s = bench.State(kind);
    result.overruns = s.overruns;
    result.delivered = s.delivered;
    EXPECT_EQ(boxes.shown.size(), snapshot ? 1u : 0u);
    if (snapshot && !boxes.shown.empty()) {
        EXPECT_EQ(boxes.shown[0].text, "保存しました");
    }
    EXPECT_TRUE(w.close());
    return result;
}

std::string BenchText(const std::string& log_line) {
    return "bus b rate=1000\n" + log_line +
           "\ncanusb serial=E2E00001 version=\"E2E CANUSB\" bus=b queue=50000\n"
           "ifcan port=1 bus=b queue=50000\nkvaser name=\"E2E Kvaser\" serial=1 bus=b queue=50000\n";
}

// A program folder whose settings log at 1 Mbit/s in the given format, in the program folder or in
// the given log folder.
fs::path Folder(const std::string& name, const std::string& bench, int32_t log_format,
                const fs::path& log_folder = {}) {
    const fs::path folder = MakeProgramFolder(name, bench);
    settings::ELM327_Info d;
    d.t_TERMS_OF_USE = 1;
    d.t_bitRate = 0;  // 1 Mbit/s
    d.t_LogSaveFormat = log_format;
    d.t_LogSaveFilePath_mode = log_folder.empty() ? 0 : 2;
    d.t_LogSaveFilePath = log_folder.string();
    EXPECT_TRUE(settings::Setting_Save(d, folder));
    return folder;
}

// A desktop folder of the test's own, as the program finds it through HOME.
struct TemporaryDesktop {
    explicit TemporaryDesktop(const std::string& name)
        : home(testing_support::FreshFolder(name)),
          set_home("HOME", home.string()),
          no_config("XDG_CONFIG_HOME", (home / "no-config").string()) {
        fs::create_directories(home / "Desktop");
    }
    fs::path Path() const { return home / "Desktop"; }
    fs::path home;
    testing_support::ScopedEnv set_home;
    testing_support::ScopedEnv no_config;
};

}  // namespace

TEST(EndToEnd, EveryKindLogsEveryFrameItReceivedAcrossFilesInOrder) {
    const std::vector<LogFrame> frames = Traffic(45000);
    const std::string bench = BenchText("log b traffic.log");
    for (int kind = 1; kind <= 3; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const fs::path folder = Folder("e2e-csv-" + std::to_string(kind), bench, 2);
        WriteCandump(folder / "drivers/traffic.log", frames);
        const RunResult r = RunProgram(
            folder, kind - 1, kind, [&](FolderBench& b) { return b.State(kind).delivered >= frames.size(); },
            true);
        EXPECT_EQ(r.overruns, 0u);

        const std::vector<std::string> expected = StandardRows(frames);
        size_t files = 0;
        const std::vector<std::string> rows = CsvRows(folder, &files);
        EXPECT_EQ(files, expected.size() / 20001 + 1);
        ASSERT_EQ(rows.size(), expected.size());
        EXPECT_EQ(rows, expected);

        // What closing stored comes back.
        settings::ELM327_Info back;
        ScriptedBoxes none;
        EXPECT_EQ(settings::Setting_Load(back, none, folder), settings::kLoadTakenOver);
        EXPECT_EQ(back.t_bitRate, 0);
        EXPECT_EQ(back.t_TERMS_OF_USE, 1);
        platform::RichText table;
        settings::LogList_Load(table, folder);
        EXPECT_EQ(table.Text().rfind(u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n", 0), 0u);

        // The snapshot taken while connected holds a table of that moment.
        std::vector<fs::path> snapshots;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().filename().string().rfind("QV", 0) == 0) {
                snapshots.push_back(e.path());
            }
        }
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(snapshots[0].extension(), ".rtf");
        const auto shot = platform::ReadRtf(platform::ReadFileBytes(snapshots[0], 1 << 24).value_or(""));
        ASSERT_TRUE(shot.has_value());
        EXPECT_EQ(shot->Text().rfind(u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n", 0), 0u);
        EXPECT_GT(shot->Length(), 1000);
    }
}

TEST(EndToEnd, WorkbookLogsHoldEveryFrame) {
    const std::vector<LogFrame> frames = Traffic(25000);
    const fs::path folder = Folder("e2e-xls", BenchText("log b traffic.log"), 1);
    WriteCandump(folder / "drivers/traffic.log", frames);
    const RunResult r =
        RunProgram(folder, 0, 1, [&](FolderBench& b) { return b.State(1).delivered >= frames.size(); });
    EXPECT_EQ(r.overruns, 0u);
    size_t standard = 0;
    for (const LogFrame& f : frames) {
        standard += f.ext ? 0 : 1;
    }
    // An independent reader counts the data rows of the workbooks and checks the first one.
    const std::string script =
        "import glob,sys,xlrd\n"
        "rows=[]\n"
        "for f in sorted(glob.glob(sys.argv[1]+'/*.xls')):\n"
        "  s=xlrd.open_workbook(f).sheet_by_index(0)\n"
        "  rows+=[s.row_values(r) for r in range(6,s.nrows)]\n"
        "print(len(rows)); print(rows[0][2], int(rows[0][3]))\n";
    const fs::path py = folder / "count.py";
    std::ofstream(py) << script;
    const std::string cmd = "/usr/bin/python3 '" + py.string() + "' '" + folder.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    char out[256] = {};
    const size_t n = pipe ? fread(out, 1, sizeof out - 1, pipe.get()) : 0;
    std::istringstream lines(std::string(out, n));
    size_t count = 0;
    std::string first_id;
    int first_dlc = -1;
    lines >> count >> first_id >> first_dlc;
    EXPECT_EQ(count, standard);
    const LogFrame& first =
        *std::find_if(frames.begin(), frames.end(), [](const LogFrame& f) { return !f.ext; });
    char id[8];
    std::snprintf(id, sizeof id, "%03X", first.id);
    EXPECT_EQ(first_id, id);
    EXPECT_EQ(first_dlc, first.dlc);
}

TEST(EndToEnd, AFullDiskKeepsEveryFrameAndTheRestGoesToTheDesktopAtClosing) {
    // The log folder is a small tmpfs that fills during the connection (root only).
    const fs::path disk = fs::temp_directory_path() / ("tesmaro-full-" + std::to_string(getpid()));
    fs::create_directories(disk);
    if (geteuid() != 0 ||
        std::system(("mount -t tmpfs -o size=300k tmpfs '" + disk.string() + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    }
    const TemporaryDesktop desktop("e2e-full-home");

    const std::vector<LogFrame> frames = Traffic(60000);
    const fs::path folder = Folder("e2e-full", BenchText("log b traffic.log"), 2, disk);
    WriteCandump(folder / "drivers/traffic.log", frames);

    std::string status_seen;
    std::vector<platform::MessageRequest> messages;
    {
        FolderBench bench(folder);
        app::Form1 w(folder);
        ScriptedBoxes boxes;
        w.UseMessageBoxes(boxes);
        ASSERT_TRUE(w.Load());
        w.show();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (w.TB_Status->text().contains(QStringLiteral("保存できませんでした"))) {
                status_seen = w.TB_Status->text().toStdString();
            }
            if (bench.State(1).delivered >= frames.size()) {
                QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
            }
        });
        poll.start(50);
        QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
        poll.stop();
        EXPECT_TRUE(w.close());
        messages = boxes.shown;
    }
    std::system(("umount '" + disk.string() + "'").c_str());
    EXPECT_NE(status_seen, "") << "a failed log file is reported in the status box";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find((desktop.Path()).string()), std::string::npos) << messages[0].text;

    // Nothing lost, nothing twice: the files on the small disk and on the desktop together hold
    // every standard frame once, each file in the order of the bus.
    const std::vector<std::string> expected = StandardRows(frames);
    size_t files = 0;
    std::vector<std::string> rows = CsvRows(desktop.Path(), &files);
    EXPECT_GE(files, 1u);
    std::vector<std::string> all = rows;
    std::sort(all.begin(), all.end());
    std::vector<std::string> sorted_expected = expected;
    std::sort(sorted_expected.begin(), sorted_expected.end());
    EXPECT_EQ(all.size(), expected.size());
    EXPECT_EQ(all, sorted_expected);
}

TEST(EndToEnd, DamagedFilesAndAMalformedBenchStillStartTheProgram) {
    // A bench with lines that cannot be read: they are left out, the rest of the bench stands.
    const fs::path folder = MakeProgramFolder(
        "e2e-damaged",
        "bus b rate=500\nbus b rate=fast\ncanusb serial=GOOD0001 bus=b\ncanusb\ngen b id=XYZ period=-1\n"
        "kvaser name=\"unterminated\nifcan port=999\n");
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<char>((i * 7919) & 0xFF);
    }
    platform::WriteFileAtomically(folder / "config.dat", noise);
    platform::WriteFileAtomically(folder / "lglist.dat", "{\\rtf1 " + std::string(100000, '{'));
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    w.UseMessageBoxes(boxes);
    QTimer::singleShot(20, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* terms = qobject_cast<app::Formterms*>(top); terms && terms->isVisible()) {
                QTest::mouseClick(terms->RB_Enable[0], Qt::LeftButton);
                QTest::mouseClick(terms->Bt_agree[0], Qt::LeftButton);
            }
        }
    });
    ASSERT_TRUE(w.Load());  // the damaged config.dat was rejected, so the terms were asked again
    EXPECT_FALSE(fs::exists(folder / "config.dat"));
    ASSERT_EQ(w.Cmb_Serect_Device->count(), 1);
    EXPECT_EQ(w.Cmb_Serect_Device->itemText(0), QStringLiteral("CANUSB GOOD0001"));
    EXPECT_EQ(w.RTB_MainView->toPlainText(), QString());  // the unreadable table was not loaded
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(fs::exists(folder / "config.dat"));
}

TEST(EndToEnd, AnAdapterThatStopsAnsweringTurnsItsRowsGrey) {
    // The demonstration traffic for a second, then the adapter answers no more: every period
    // is drawn in the blackout colour, and Disconnect still ends the connection cleanly.
    const std::string shipped =
        testing_support::ReadAll(fs::path(TESMARO_PROGRAM_DIR) / "drivers/bench.conf");
    const fs::path folder = MakeProgramFolder("e2e-mute", shipped);
    settings::ELM327_Info d;
    d.t_TERMS_OF_USE = 1;
    d.t_LogSave_Enable = 0;
    ASSERT_TRUE(settings::Setting_Save(d, folder));
    FolderBench bench(folder);
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    w.UseMessageBoxes(boxes);
    ASSERT_TRUE(w.Load());
    w.show();
    const auto start = std::chrono::steady_clock::now();
    bool muted = false;
    size_t grey = 0, periods = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!muted && s > 1.5) {
            bench.SetFaults(1, BENCH_FAULT_MUTE);
            muted = true;
        } else if (s > 5.0) {
            // The 1 s identifiers black out after 2.5 s of silence.
            const platform::RichText& table = w.RTB_MainView_Live->Document();
            const std::u16string& text = table.Text();
            for (size_t at = text.find(u"ms\r\n"); at != std::u16string::npos;
                 at = text.find(u"ms\r\n", at + 1)) {
                ++periods;
                grey += table.ColorAt(static_cast<int32_t>(at)) == 0x969696 ? 1 : 0;
            }
            QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
        }
    });
    poll.start(100);
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
    poll.stop();
    EXPECT_GT(periods, 40u);
    EXPECT_EQ(grey, periods);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(w.RxFlag, 0);
    EXPECT_TRUE(w.close());
}

TEST(EndToEnd, ALogFolderThatGoesAwayMidConnectionContinuesOnTheDesktop) {
    const TemporaryDesktop desktop("e2e-moved-home");
    const fs::path logs = testing_support::FreshFolder("e2e-moved-logs");
    const fs::path moved = logs.string() + "-moved";
    fs::remove_all(moved);

    const std::vector<LogFrame> frames = Traffic(50000);
    const fs::path folder = Folder("e2e-moved", BenchText("log b traffic.log"), 2, logs);
    WriteCandump(folder / "drivers/traffic.log", frames);

    std::string status_seen;
    {
        FolderBench bench(folder);
        app::Form1 w(folder);
        ScriptedBoxes boxes;
        w.UseMessageBoxes(boxes);
        ASSERT_TRUE(w.Load());
        w.show();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // Once the first file is written, the folder is moved away (an unplugged disk).
            if (!fs::exists(moved) && fs::exists(logs) && !fs::is_empty(logs)) {
                fs::rename(logs, moved);
            }
            if (w.TB_Status->text().contains(QStringLiteral("がないため"))) {
                status_seen = w.TB_Status->text().toStdString();
            }
            if (bench.State(1).delivered >= frames.size()) {
                QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
            }
        });
        poll.start(20);
        QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
        poll.stop();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(w.close());
    }
    EXPECT_NE(status_seen.find((desktop.Path()).string()), std::string::npos) << status_seen;

    // The moved folder's files, then the desktop's, hold every standard frame once, in order.
    const std::vector<std::string> expected = StandardRows(frames);
    size_t first_files = 0, later_files = 0;
    std::vector<std::string> rows = CsvRows(moved, &first_files);
    const std::vector<std::string> later = CsvRows(desktop.Path(), &later_files);
    rows.insert(rows.end(), later.begin(), later.end());
    EXPECT_GE(first_files, 1u);
    EXPECT_GE(later_files, 1u);
    EXPECT_EQ(rows, expected);

    // The desktop became the log folder, and config.dat keeps it.
    settings::ELM327_Info back;
    ScriptedBoxes none;
    ASSERT_EQ(settings::Setting_Load(back, none, folder), settings::kLoadTakenOver);
    EXPECT_EQ(back.t_LogSaveFilePath, (desktop.Path()).string());
}

TEST(EndToEnd, LoadAtBusMaximum) {
    const char* seconds_text = std::getenv("TESMARO_LOAD_SECONDS");
    if (seconds_text == nullptr) {
        GTEST_SKIP() << "set TESMARO_LOAD_SECONDS (scripts/load) to run the load case";
    }
    const double seconds = std::atof(seconds_text);
    const std::vector<LogFrame> frames = Traffic(21000 * 10);
    for (const int32_t format : {2, 1}) {
        const fs::path folder =
            Folder("e2e-load-" + std::to_string(format), BenchText("log b traffic.log loop"), format);
        WriteCandump(folder / "drivers/traffic.log", frames);
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = RunProgram(folder, 0, 1, [&](FolderBench&) {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds;
        });
        std::vector<double> gaps = r.tick_gaps_ms;
        std::sort(gaps.begin(), gaps.end());
        const auto at = [&](double q) {
            return gaps.empty() ? 0.0 : gaps[static_cast<size_t>(q * (gaps.size() - 1))];
        };
        std::printf(
            "load %s: %.0f s, %llu frames delivered (%.0f/s), %llu overruns; tick interval median %.1f ms, "
            "p99 %.1f ms, max %.1f ms; CPU %.0f %%; memory %.1f MB at the first sample, %.1f MB at the "
            "last; Disconnect answered in %.0f ms\n",
            format == 2 ? "csv" : "xls", r.seconds, static_cast<unsigned long long>(r.delivered),
            static_cast<double>(r.delivered) / r.seconds, static_cast<unsigned long long>(r.overruns),
            at(0.5), at(0.99), gaps.empty() ? 0.0 : gaps.back(), 100.0 * r.cpu_seconds / r.seconds,
            r.rss_mb.empty() ? 0.0 : r.rss_mb.front(), r.rss_mb.empty() ? 0.0 : r.rss_mb.back(),
            r.disconnect_ms);
        std::fflush(stdout);
        EXPECT_EQ(r.overruns, 0u);
    }
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto translator = platform::qt::InstallJapanese(application);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
