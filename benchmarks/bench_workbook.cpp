// Building and saving a full log workbook: the header area, the column titles and 20001 rows of
// twelve cells, as the log writer writes each full row buffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/workbook/workbook.h"
#include "tests/support/log_sheet.h"

namespace {

using namespace platform::workbook;

constexpr int kRows = 20001;

std::string Hex(unsigned v, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) {
        s[static_cast<size_t>(i)] = kDigits[v & 15];
    }
    return s;
}

void Build(Workbook& book) {
    Sheet& s = testing_support::LogSheetHead(book, "CANUSB 1234", "ＣＡＮ受信ログ");

    // About 60 identifiers, standard and extended, full data lengths, microsecond times.
    s.ReserveRows(7 + kRows);
    for (int i = 0; i < kRows; ++i) {
        const int row = 7 + i;
        const bool extended = i % 3 == 0;
        s.SetNumber(row, 1, 1000 + i * 0.731);
        s.SetText(row, 2, extended ? "*" : "");
        s.SetText(
            row, 3,
            extended ? Hex(0x18FEF100u + static_cast<unsigned>(i % 20), 8) : Hex(0x100u + (i % 40) * 3, 3));
        s.SetNumber(row, 4, 8);
        for (int k = 0; k < 8; ++k) {
            s.SetText(row, 5 + k, Hex(static_cast<unsigned>(i * 7 + k * 13) & 0xFF, 2));
        }
    }
    s.SetAutoFilter(s.CurrentRegion(7, 1));
}

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("bench-workbook-") + std::to_string(::getpid()) + name))
        .string();
}

void BM_BuildLogWorkbook(benchmark::State& state) {
    for (auto _ : state) {
        Workbook book;
        Build(book);
        benchmark::DoNotOptimize(book.sheet(0).LastRow());
    }
}
BENCHMARK(BM_BuildLogWorkbook)->Unit(benchmark::kMillisecond);

template <bool kXls>
void BM_SaveLogWorkbook(benchmark::State& state) {
    Workbook book;
    Build(book);
    const std::string path = TempPath(kXls ? ".xls" : ".xlsx");
    for (auto _ : state) {
        const SaveResult r = kXls ? book.SaveXls(path) : book.SaveXlsx(path);
        if (!r) {
            state.SkipWithError(r.error.c_str());
            break;
        }
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    std::filesystem::remove(path, ec);
}
BENCHMARK_TEMPLATE(BM_SaveLogWorkbook, true)->Name("BM_SaveLogWorkbookXls")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_SaveLogWorkbook, false)->Name("BM_SaveLogWorkbookXlsx")->Unit(benchmark::kMillisecond);

template <bool kXls>
void BM_BuildAndSaveLogWorkbook(benchmark::State& state) {
    const std::string path = TempPath(kXls ? "-built.xls" : "-built.xlsx");
    for (auto _ : state) {
        Workbook book;
        Build(book);
        const SaveResult r = kXls ? book.SaveXls(path) : book.SaveXlsx(path);
        if (!r) {
            state.SkipWithError(r.error.c_str());
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
}
BENCHMARK_TEMPLATE(BM_BuildAndSaveLogWorkbook, true)
    ->Name("BM_BuildAndSaveLogWorkbookXls")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_BuildAndSaveLogWorkbook, false)
    ->Name("BM_BuildAndSaveLogWorkbookXlsx")
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
