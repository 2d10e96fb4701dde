// Costs of logging: frames into the buffers, and a full buffer of 20001 frames written to a file as
// csv, .xlsx and .xls (file output included).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <vector>

#include "logging/excel_output_db.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t kFull = logging::Excel_OutputDB::kRows;

class FixedClock : public logging::Clock {
  public:
    logging::LocalTime Now() const override { return {2024, 5, 16, 13, 59, 10}; }
};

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

// One full buffer to a file: format 2 csv, format 1 with t_Excel_Format 2 (.xlsx) or 1 (.xls).
// Argument 0: whole-millisecond times; 1: times with 15-digit fractions.
void WriteFullBuffer(benchmark::State& state, int log_format, int excel_format) {
    const std::vector<double> times = FrameTimes(state.range(0) != 0);
    const fs::path dir = fs::temp_directory_path() / ("tesmaro-bench-log-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    settings::ELM327_Info device;
    device.t_LogSaveFormat = log_format;
    device.t_Excel_Format = excel_format;
    device.ExcelInstallCheck = 1;
    device.ExcelInstallVersion = 16;
    device.t_LogSaveFilePath_mode = 2;
    device.t_LogSaveFilePath = dir.string();
    FixedClock clock;
    logging::LogEnvironment env;
    env.clock = &clock;
    auto app = platform::CreateSpreadsheet("Excel.Application");
    logging::Excel_OutputDB db;
    db.Param_ALL_Clear();
    db.hardware_information = "Kvaser Leaf Light v2 、 1.2.3";
    db.str_bitrate = "500k bps";
    db.csv_DB_Initialize(0, device);
    for (auto _ : state) {
        state.PauseTiming();
        for (const auto& e : fs::directory_iterator(dir)) {
            fs::remove(e.path());
        }
        FillBuffer(db, log_format == 2, times);
        std::string date, number;
        state.ResumeTiming();
        db.Excel_DataOutput(1, device, app.get(), date, number, "", env);
    }
    fs::remove_all(dir);
    state.SetItemsProcessed(state.iterations() * kFull);
}

void BM_WriteFullBufferCsv(benchmark::State& state) {
    WriteFullBuffer(state, 2, 1);
}
void BM_WriteFullBufferXlsx(benchmark::State& state) {
    WriteFullBuffer(state, 1, 2);
}
void BM_WriteFullBufferXls(benchmark::State& state) {
    WriteFullBuffer(state, 1, 1);
}
BENCHMARK(BM_WriteFullBufferCsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFullBufferXlsx)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteFullBufferXls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
