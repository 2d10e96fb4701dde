// What the end-to-end tests share: the whole program in-process on Qt's offscreen platform, over a
// program folder of its own, with a bench that replays a known frame log; the log files it leaves
// are read back and compared with that log.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <tuple>

#include "app/form1.h"
#include "drivers/bench/bench_control.h"
#include "platform/driver_library.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "settings/loglist_file.h"
#include "settings/setting_file.h"
#include "tests/support/csv_log.h"
#include "tests/support/program_folder.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_boxes.h"

namespace e2e {

namespace fs = std::filesystem;
using testing_support::CommandOutput;
using testing_support::MakeProgramFolder;
using testing_support::ScriptedBoxes;

struct LogFrame {
    uint32_t id;
    bool ext;
    uint8_t dlc;
    uint8_t data[8];
};

// A day's mix: mostly standard frames, some extended and remote ones, 21,000 frames a second.
inline std::vector<LogFrame> Traffic(int count) {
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

inline void WriteCandump(const fs::path& file, const std::vector<LogFrame>& frames) {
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

// The log files of a folder with the given extension (".csv"), in the order they were written:
// QL<yymmddhh>-<n> by hour stamp, then by number (001 to 999, then 1000). Other names follow by name.
inline std::vector<fs::path> LogFilesInOrder(const fs::path& dir, const std::string& extension) {
    struct Named {
        std::string stamp;  // "QL" and the hour stamp; another name in full
        int number;
        fs::path path;
    };
    std::vector<Named> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != extension) {
            continue;
        }
        const std::string stem = e.path().stem().string();
        Named n{stem, 0, e.path()};
        if (stem.size() >= 14 && stem.rfind("QL", 0) == 0 && stem[10] == '-') {
            const char* end = stem.data() + stem.size();
            if (std::from_chars(stem.data() + 11, end, n.number).ptr == end) {
                n.stamp = stem.substr(0, 10);
            }
        }
        names.push_back(std::move(n));
    }
    std::sort(names.begin(), names.end(), [](const Named& a, const Named& b) {
        return std::tie(a.stamp, a.number, a.path) < std::tie(b.stamp, b.number, b.path);
    });
    std::vector<fs::path> paths;
    for (Named& n : names) {
        paths.push_back(std::move(n.path));
    }
    return paths;
}

// Hands each csv data line of the folder's log files, in the order written, to `line`, the time
// first. Returns the file count.
inline size_t ForEachCsvLine(const fs::path& dir, const std::function<void(const std::string&)>& line) {
    const std::vector<fs::path> files = LogFilesInOrder(dir, ".csv");
    for (const fs::path& file : files) {
        for (const std::string& text : testing_support::CsvDataLines(file)) {
            line(text);
        }
    }
    return files.size();
}

// The same for each row: identifier, data length and data bytes as the file holds them (the time
// column left out).
inline size_t ForEachCsvRow(const fs::path& dir, const std::function<void(const std::string&)>& row) {
    return ForEachCsvLine(dir, [&](const std::string& line) { row(line.substr(line.find(',') + 1)); });
}

// The csv data lines of the run's log files in the order written, the time first.
inline std::vector<std::string> CsvLines(const fs::path& dir, size_t* files) {
    std::vector<std::string> lines;
    *files = ForEachCsvLine(dir, [&](const std::string& l) { lines.push_back(l); });
    return lines;
}

// The csv rows of the run's log files in the order written.
inline std::vector<std::string> CsvRows(const fs::path& dir, size_t* files) {
    std::vector<std::string> rows;
    *files = ForEachCsvRow(dir, [&](const std::string& r) { rows.push_back(r); });
    return rows;
}

// Hands each data row of the folder's workbook log files with the given extension (".xls" or
// ".xlsx"; standard table), in the order written, to `row`, read back by an independent reader
// (xlrd, openpyxl in its read-only mode; four files at a time, handed on in order) and put in the
// csv's row form; a row that form cannot hold exactly (a cell of another type, a marker, a gap in
// the data bytes, an empty row) comes as "? " and its cells. Returns the file count; a reader that
// fails is a test failure.
inline size_t ForEachWorkbookRow(const fs::path& dir, const std::string& extension,
                                 const std::function<void(const std::string&)>& row) {
    const std::vector<fs::path> files = LogFilesInOrder(dir, extension);
    const fs::path list = dir / "workbook-files.txt";
    const fs::path py = dir / "workbook-rows.py";
    {
        std::ofstream out(list);
        for (const fs::path& f : files) {
            out << f.string() << "\n";
        }
        // Both readers' cells become '' (empty), a float (a number), a str (a text) or a tuple.
        std::ofstream(py) <<
            R"(import sys
from multiprocessing import Pool
def xls_cells(name):
    import xlrd
    s = xlrd.open_workbook(name).sheet_by_index(0)
    for r in range(6, s.nrows):
        yield [float(v) if t == xlrd.XL_CELL_NUMBER else v if t == xlrd.XL_CELL_TEXT else
               '' if t in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK) else ('other', v)
               for v, t in zip(s.row_values(r), s.row_types(r))]
def xlsx_cells(name):
    import openpyxl
    book = openpyxl.load_workbook(name, read_only=True)
    try:
        for values in book.worksheets[0].iter_rows(min_row=7, max_col=12, values_only=True):
            yield [('other', v) if isinstance(v, bool) else float(v) if isinstance(v, (int, float)) else
                   '' if v is None else v if isinstance(v, str) else ('other', v) for v in values]
    finally:
        book.close()
def line(v):
    v = v + [''] * (12 - len(v))
    data = v[4:12]
    while data and data[-1] == '':
        data.pop()
    if (isinstance(v[0], float) and v[1] == '' and isinstance(v[2], str) and v[2] != ''
            and isinstance(v[3], float) and v[3] == int(v[3])
            and all(isinstance(d, str) and d != '' for d in data)):
        return ' %s , %d' % (v[2], v[3]) + (' ,  ' + ','.join(data) if data else '')
    return '? ' + repr(v)
def rows(name):
    cells = xlsx_cells if name.endswith('.xlsx') else xls_cells
    return ''.join(line(v) + '\n' for v in cells(name))
if __name__ == '__main__':
    names = open(sys.argv[1]).read().split('\n')[:-1]
    with Pool(4) as pool:
        for text in pool.imap(rows, names):
            sys.stdout.write(text)
)";
    }
    const std::string cmd = "/usr/bin/python3 '" + py.string() + "' '" + list.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << cmd;
        return files.size();
    }
    std::string line;
    char buffer[1 << 16];
    while (fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        line += buffer;
        if (line.back() == '\n') {
            line.pop_back();
            row(line);
            line.clear();
        }
    }
    EXPECT_EQ(pclose(pipe.release()), 0) << cmd;
    return files.size();
}

inline std::string ExpectedRow(const LogFrame& f);

// The csv rows the standard table's connections log from the traffic: its standard frames.
inline std::vector<std::string> StandardRows(const std::vector<LogFrame>& frames) {
    std::vector<std::string> rows;
    for (const LogFrame& f : frames) {
        if (!f.ext) {
            rows.push_back(ExpectedRow(f));
        }
    }
    return rows;
}

inline std::string ExpectedRow(const LogFrame& f) {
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

inline double RssMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

inline double CpuSeconds() {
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
    uint64_t stored = 0;       // frames the connection stored in its table
    double disconnect_ms = 0;  // from the Disconnect click to the end of the connection
    // The receive loop's pumps while it ran: how many times from one to the next took 0 to 1 ms,
    // 1 to 2 ms, ... (the last count: 100 ms and more), the longest, and when that gap ended
    // (seconds from the Connect click).
    std::vector<uint64_t> pump_gaps = std::vector<uint64_t>(101);
    double longest_pump_gap_ms = 0;
    double longest_pump_gap_at_s = 0;
    uint64_t log_waits = 0;    // hand-overs that waited for the log writer
    std::string status_after;  // the status box once the connection has ended
    std::string view_after;    // the table in the view once the connection has ended
};

// Starts the program's window with message boxes the test answers and shows it; false when start-up
// ended the program.
inline bool Start(app::Form1& w, ScriptedBoxes& boxes) {
    w.UseMessageBoxes(boxes);
    if (!w.Load()) {
        return false;
    }
    w.show();
    return true;
}

// Clicks Connect and runs `each` every interval_ms while connected; returns when the connection has
// ended (`each` clicks Disconnect, or the bench or the program ends it).
inline void ConnectPolling(app::Form1& w, int interval_ms, const std::function<void()>& each) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, each);
    poll.start(interval_ms);
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
    poll.stop();
}

// Starts the program in the folder, connects to the selector entry, disconnects once `done` holds
// (polled every 50 ms, after `watch` has seen the window), closes the program. A file hook runs on
// the log writer's thread before the contents of each log file.
inline RunResult RunProgram(const fs::path& folder, int entry, int kind,
                            const std::function<bool(FolderBench&)>& done, bool snapshot = false,
                            const std::function<void(app::Form1&)>& watch = {},
                            const logging::FileHook& file_hook = {}) {
    RunResult result;
    FolderBench bench(folder);
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    EXPECT_TRUE(Start(w, boxes));
    w.Cmb_Serect_Device->setCurrentIndex(entry);
    w.log_environment().file_hook = file_hook;  // a connection takes the window's as it starts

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
        if (watch) {
            watch(w);
        }
        if (done(bench) && w.Bt_Disconnect->isEnabled()) {
            disconnect_clicked = std::chrono::steady_clock::now();
            QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
        }
    });
    poll.start(50);
    const double cpu0 = CpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();

    // A zero-interval timer fires once in every pass of the event loop, and while connected the only
    // passes are the receive loop's pumps: the time between two firings while the loop runs is the
    // time between two of its pumps (what it spent reading and storing, and the pump itself).
    QTimer pump_probe;
    std::chrono::steady_clock::time_point last_pump;
    bool pumping = false;
    QObject::connect(&pump_probe, &QTimer::timeout, [&] {
        const auto now = std::chrono::steady_clock::now();
        if (pumping && w.RxFlag == 1) {
            const double gap = std::chrono::duration<double, std::milli>(now - last_pump).count();
            ++result.pump_gaps[std::min<size_t>(static_cast<size_t>(gap), result.pump_gaps.size() - 1)];
            if (gap > result.longest_pump_gap_ms) {
                result.longest_pump_gap_ms = gap;
                result.longest_pump_gap_at_s = std::chrono::duration<double>(now - t0).count();
            }
        }
        pumping = w.RxFlag == 1;
        last_pump = now;
    });
    pump_probe.start(0);
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);  // returns after Disconnect
    pump_probe.stop();
    result.disconnect_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - disconnect_clicked)
            .count();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    result.cpu_seconds = CpuSeconds() - cpu0;
    result.stored = w.Window(app::ChooseConnectionWindow(w.device)).frames_stored;
    result.log_waits = w.Window(app::ChooseConnectionWindow(w.device)).log_waits;
    poll.stop();
    result.status_after = w.TB_Status->text().toStdString();
    result.view_after = w.RTB_MainView->toPlainText().toStdString();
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

// One adapter of each kind on a 1 Mbit/s bus with the given traffic line, each with a receive queue
// of `queue` frames; 0: the bench's default queue.
inline std::string BenchText(const std::string& log_line, int queue = 50000) {
    const std::string q = queue > 0 ? " queue=" + std::to_string(queue) : "";
    return "bus b rate=1000\n" + log_line + "\ncanusb serial=E2E00001 version=\"E2E CANUSB\" bus=b" + q +
           "\nifcan port=1 bus=b" + q + "\nkvaser name=\"E2E Kvaser\" serial=1 bus=b" + q + "\n";
}

// A program folder whose settings log at 1 Mbit/s in the given format, in the program folder or in
// the given log folder; workbooks as .xls (excel_format 1) or .xlsx (2).
inline fs::path Folder(const std::string& name, const std::string& bench, int32_t log_format,
                       const fs::path& log_folder = {}, int32_t excel_format = 1) {
    const fs::path folder = MakeProgramFolder(name, bench);
    settings::ELM327_Info d;
    d.t_TERMS_OF_USE = 1;
    d.t_bitRate = 0;  // 1 Mbit/s
    d.t_LogSaveFormat = log_format;
    d.t_LogSaveFilePath_mode = log_folder.empty() ? 0 : 2;
    d.t_LogSaveFilePath = log_folder.string();
    d.t_Excel_Format = excel_format;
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

}  // namespace e2e
