// Costs of logging: frames into the buffers; a full buffer of 20001 frames written to a file as
// csv, .xlsx and .xls (on the writer thread); what the receive loop waits for at a full buffer, with
// the writer as it is and slowed on purpose.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "logging/excel_output_db.h"
#include "tests/support/log_environment.h"

namespace {

namespace fs = std::filesystem;

using testing_support::FixedClock;

constexpr int64_t kFull = logging::Excel_OutputDB::kRows;

// Frame times as the running receive time gives them: whole milliseconds with the dividing ratio
// 1.0, or a running sum of millisecond steps scaled by 0.37, whose fractions take all 15 digits.
std::vector<double> FrameTimes(bool fraction) {
    std::vector<double> times(kFull);
    double total = 1000;
    for (int64_t n = 0; n < kFull; ++n) {
        times[static_cast<size_t>(n)] = fraction ? total : static_cast<double>(1000 + n);
        total += 0.37;
    }
    return times;
}

std::array<uint8_t, 8> Bytes(int64_t n) {
    return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
}

// Fills the active buffer with one buffer's worth of frames.
void FillBuffer(logging::Excel_OutputDB& db, bool csv, const std::vector<double>& times) {
    db.Excel_DB_ArayyCounter = 0;
    for (int64_t n = 0; n < kFull; ++n) {
        const auto data = Bytes(n);
        const auto id = static_cast<int32_t>(n % 0x800);
        const double t = times[static_cast<size_t>(n)];
        if (csv) {
            db.csv_DataInput(t, id, 8, data);
        } else {
            db.Excel_DataInput(t, id, 8, data, 0);
        }
    }
}

void FramesIntoBuffers(benchmark::State& state, bool csv) {
    const std::vector<double> times = FrameTimes(state.range(0) != 0);
    settings::ELM327_Info device;
    logging::Excel_OutputDB db;
    db.Param_ALL_Clear();
    db.csv_DB_Initialize(0, device);
    for (auto _ : state) {
        FillBuffer(db, csv, times);
        if (csv) {
            db.csv_DB_Initialize(1, device);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFull);
}

void BM_ExcelDataInput(benchmark::State& state) {
    FramesIntoBuffers(state, false);
}
void BM_CsvDataInput(benchmark::State& state) {
    FramesIntoBuffers(state, true);
}
BENCHMARK(BM_ExcelDataInput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvDataInput)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The log formats: 0 csv (format 2), 1 .xls (format 1, t_Excel_Format 1), 2 .xlsx (t_Excel_Format 2).
struct LogFormat {
    int log_format;
    int excel_format;
};
constexpr LogFormat kFormats[] = {{2, 1}, {1, 1}, {1, 2}};

// One window's log writer logging into a fresh folder, its writer thread slowed by `delay` per file.
struct Logger {
    Logger(const LogFormat& format, std::chrono::milliseconds delay)
        : dir(fs::temp_directory_path() / ("tesmaro-bench-log-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        device.t_LogSaveFormat = format.log_format;
        device.t_Excel_Format = format.excel_format;
        device.ExcelInstallCheck = 1;
        device.ExcelInstallVersion = 16;
        device.t_LogSaveFilePath_mode = 2;
        device.t_LogSaveFilePath = dir.string();
        env.clock = &clock;
        if (delay.count() > 0) {
            env.file_hook = [delay](const std::string&) { std::this_thread::sleep_for(delay); };
        }
        db.Param_ALL_Clear();
        db.hardware_information = "Kvaser Leaf Light v2 、 1.2.3";
        db.str_bitrate = "500k bps";
        db.csv_DB_Initialize(0, device);
    }
    ~Logger() {
        db.WaitWritten(env);
        fs::remove_all(dir);
    }
    bool csv() const { return device.t_LogSaveFormat == 2; }
    void RemoveFiles() {
        for (const auto& e : fs::directory_iterator(dir)) {
            fs::remove(e.path());
        }
    }
    // What the receive loop does at a full buffer; true when it waited for the writer.
    bool HandOver() { return db.Excel_DataOutput(1, device, app.get(), date, number, "", env); }

    fs::path dir;
    settings::ELM327_Info device;
    FixedClock clock;
    logging::LogEnvironment env;
    std::unique_ptr<platform::SpreadsheetApplication> app = platform::CreateSpreadsheet("Excel.Application");
    std::string date, number;
    logging::Excel_OutputDB db;
};

// One full buffer to a file, the save on the writer thread included (hence in real time).
// Argument 0: whole-millisecond times; 1: times with 15-digit fractions.
void WriteFullBuffer(benchmark::State& state, const LogFormat& format) {
    const std::vector<double> times = FrameTimes(state.range(0) != 0);
    Logger log(format, {});
    for (auto _ : state) {
        state.PauseTiming();
        log.RemoveFiles();
        FillBuffer(log.db, log.csv(), times);
        log.date.clear();
        state.ResumeTiming();
        log.HandOver();
        log.db.WaitWritten(log.env);
    }
    state.SetItemsProcessed(state.iterations() * kFull);
}

void BM_WriteFullBufferCsv(benchmark::State& state) {
    WriteFullBuffer(state, kFormats[0]);
}
void BM_WriteFullBufferXls(benchmark::State& state) {
    WriteFullBuffer(state, kFormats[1]);
}
void BM_WriteFullBufferXlsx(benchmark::State& state) {
    WriteFullBuffer(state, kFormats[2]);
}
BENCHMARK(BM_WriteFullBufferCsv)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFullBufferXlsx)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFullBufferXls)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A full buffer as the receive loop sees it: the hand-over to a writer that has written the
// buffers before. Arguments: the format (0 csv, 1 .xls, 2 .xlsx) and the writer's extra time per
// file in ms.
void BM_LoopWaitAtAFullBuffer(benchmark::State& state) {
    const std::vector<double> times = FrameTimes(true);
    Logger log(kFormats[state.range(0)], std::chrono::milliseconds(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        log.db.WaitWritten(log.env);
        log.RemoveFiles();
        FillBuffer(log.db, log.csv(), times);
        log.date.clear();
        state.ResumeTiming();
        log.HandOver();
    }
}
// The untimed wait for the writer dwarfs the hand-over: a fixed number of iterations.
BENCHMARK(BM_LoopWaitAtAFullBuffer)
    ->ArgsProduct({{0, 1, 2}, {0}})
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoopWaitAtAFullBuffer)
    ->ArgsProduct({{0, 1, 2}, {1000}})
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

// Buffers coming faster than a slowed writer writes them: the bound's worth are handed over
// without waiting, each one after that waits for the oldest file. Counters: the longest hand-over
// (the loop's longest wait) and the hand-overs that waited, of kMaxBehind + 4. Arguments as above.
void BM_LoopWaitBeyondTheBound(benchmark::State& state) {
    const std::vector<double> times = FrameTimes(true);
    Logger log(kFormats[state.range(0)], std::chrono::milliseconds(state.range(1)));
    const size_t buffers = logging::Excel_OutputDB::kMaxBehind + 4;
    double longest = 0;
    int64_t waits = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < buffers; ++i) {
            FillBuffer(log.db, log.csv(), times);
            const auto start = std::chrono::steady_clock::now();
            waits += log.HandOver();
            longest = std::max(
                longest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        state.PauseTiming();
        log.db.WaitWritten(log.env);
        log.RemoveFiles();
        log.date.clear();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest;
    state.counters["waits"] = static_cast<double>(waits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoopWaitBeyondTheBound)
    ->ArgsProduct({{0, 1, 2}, {100}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
