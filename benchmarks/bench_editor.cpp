// The editable face of the table view: filling it with a table, the hand-over of the last table when
// a connection ends, and start-up with a long saved table (lglist.dat), each over Qt's offscreen
// platform. The counters give the cost per line, the size of lglist.dat and the growth of the
// process's peak resident memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <fstream>
#include <string>
#include <string_view>

#include "app/form1.h"
#include "platform/qt/qt_platform.h"
#include "settings/loglist_file.h"
#include "settings/setting_file.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_boxes.h"
#include "view_tables.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// A figure of /proc/self/status in bytes ("VmRSS:", "VmHWM:").
double StatusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            return std::stod(line.substr(field.size())) * 1024.0;
        }
    }
    return 0;
}

// The resident memory now; the peak is counted again from here.
double ResidentBytesResettingPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return StatusBytes("VmRSS:");
}

void PerLine(benchmark::State& state, int lines) {
    state.counters["per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A program folder with one adapter, the terms accepted and a saved table.
fs::path FolderWithSavedTable(const std::string& name, const platform::RichText& table) {
    const fs::path folder =
        testing_support::MakeProgramFolder(name, testing_support::kOneOfEach, {"libcanusbdrv.so"});
    settings::ELM327_Info accepted;
    accepted.t_TERMS_OF_USE = 1;
    settings::Setting_Save(accepted, folder);
    settings::LogList_Save(table, folder);
    return folder;
}

// The main window over a program folder, started and shown; its message boxes answer themselves.
struct StartedWindow {
    explicit StartedWindow(const fs::path& folder) : w(folder) {
        w.UseMessageBoxes(boxes);
        started = w.Load();
        w.show();
        w.repaint();
        QCoreApplication::processEvents();
    }
    testing_support::ScriptedBoxes boxes;
    app::Form1 w;
    bool started = false;
};

// The editor of the main window filled with a table and scrolled to its end, as the saved table
// is shown at start-up.
void BM_EditorFill(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const platform::RichText table = bench_support::WorstTable(rows);
    app::Form1 w(FolderWithSavedTable("bench-editor-fill", platform::RichText()));
    QPlainTextEdit& editor = *w.RTB_MainView;
    w.show();
    for (auto _ : state) {
        platform::qt::FillQTextDocument(table, *editor.document());
        editor.moveCursor(QTextCursor::End);
        editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
        editor.viewport()->repaint();
    }
    PerLine(state, rows);
}
BENCHMARK(BM_EditorFill)->Arg(2047)->Arg(4001)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EditorFill)->Arg(150000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Disconnect: from the end of the connection routine until the window is idle again, the editor
// holding the last table.
void BM_HandOverAtDisconnect(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const platform::RichText table = bench_support::WorstTable(rows);
    StartedWindow s(FolderWithSavedTable("bench-editor-hand-over", platform::RichText()));
    if (!s.started) {
        state.SkipWithError("start-up failed");
        return;
    }
    Clock::time_point routine_end;
    for (auto& by_window : s.w.routines) {
        for (auto& routine : by_window) {
            routine = [&](app::MainFields&) {
                s.w.ShowTable(table);
                routine_end = Clock::now();
                return 0;
            };
        }
    }
    for (auto _ : state) {
        QTest::mouseClick(s.w.Bt_Connect, Qt::LeftButton);
        state.SetIterationTime(Seconds(routine_end));
        s.w.Bt_ViewClear->click();
    }
    PerLine(state, rows);
}
BENCHMARK(BM_HandOverAtDisconnect)
    ->Arg(2047)
    ->Arg(4001)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_HandOverAtDisconnect)
    ->Arg(150000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Start-up: from the creation of the main window until it is shown and has painted, the saved table
// of as many lines as the argument in its view, scrolled to the end. per_line is the time beyond a
// start-up without a saved table, for each line; peak_memory_per_file_byte the growth of the
// process's peak resident memory for each byte of lglist.dat.
void StartupWithSavedTable(benchmark::State& state, const platform::RichText& table) {
    const int rows = static_cast<int>(state.range(0));
    const fs::path without_table = FolderWithSavedTable("bench-editor-startup-empty", platform::RichText());
    const fs::path folder = FolderWithSavedTable("bench-editor-startup", table);
    const double file_bytes = static_cast<double>(fs::file_size(folder / "lglist.dat"));
    const auto time_startup = [](const fs::path& program_folder, double* peak_growth) {
        const double before = ResidentBytesResettingPeak();
        const Clock::time_point start = Clock::now();
        StartedWindow s(program_folder);
        const double seconds = Seconds(start);
        if (peak_growth != nullptr) {
            *peak_growth = std::max(*peak_growth, StatusBytes("VmHWM:") - before);
        }
        return s.started ? seconds : -1.0;
    };
    time_startup(without_table, nullptr);  // the first window of the process loads fonts and styles
    double base = 0;
    double excess = 0;
    double peak_growth = 0;
    for (auto _ : state) {
        base = time_startup(without_table, nullptr);
        const double seconds = time_startup(folder, &peak_growth);
        if (base < 0 || seconds < 0) {
            state.SkipWithError("start-up failed");
            return;
        }
        state.SetIterationTime(seconds);
        excess += seconds - base;
    }
    state.counters["lglist_MB"] = file_bytes / 1e6;
    state.counters["startup_without_table_ms"] = base * 1e3;
    state.counters["per_line_us"] = excess / static_cast<double>(state.iterations()) / rows * 1e6;
    state.counters["peak_memory_per_file_byte"] = peak_growth / file_bytes;
}

void BM_StartupWithSavedTable(benchmark::State& state) {
    StartupWithSavedTable(state, bench_support::SavedTable(static_cast<int>(state.range(0))));
}
// 150,000 lines of the saved table make an lglist.dat of 8.4 MB, 179,000 lines 10 MB.
BENCHMARK(BM_StartupWithSavedTable)
    ->Arg(4001)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_StartupWithSavedTable)
    ->Arg(150000)
    ->Arg(179000)
    ->Arg(600000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same with the worst-case table, every data byte in a colour of its own: 600,000 lines (a table
// of 150,000 pasted three more times) make an lglist.dat above 64 MiB.
void BM_StartupWithColouredSavedTable(benchmark::State& state) {
    StartupWithSavedTable(state, bench_support::WorstTable(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_StartupWithColouredSavedTable)
    ->Arg(150000)
    ->Arg(600000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Of that start-up, reading lglist.dat into the document, without the window.
void BM_LoadSavedTableFile(benchmark::State& state) {
    const fs::path folder = FolderWithSavedTable("bench-editor-load",
                                                 bench_support::WorstTable(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        platform::RichText table;
        settings::LogList_Load(table, folder);
        benchmark::DoNotOptimize(table);
    }
    state.counters["lglist_MB"] = static_cast<double>(fs::file_size(folder / "lglist.dat")) / 1e6;
}
BENCHMARK(BM_LoadSavedTableFile)->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
