// Building and saving a full log workbook: the header area, the column titles and 20001 rows of
// twelve cells, as the log writer writes each full row buffer.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/workbook/workbook.h"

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
    book.SetDefaultFont("ＭＳ Ｐゴシック", 10);
    Sheet& s = book.AddSheet("Sheet1");
    s.SetText(1, 1, "Tesmaro");
    s.SetText(2, 1, "https://example.jp/tesmaro");
    s.SetFontSize(Range::Cell(2, 1), 8);
    s.SetText(3, 1, "CANUSB 1234");
    s.SetFontSize(Range::Cell(3, 1), 9);
    s.SetText(4, 1, "ＣＡＮ受信ログ");
    s.SetText(1, 3, "Copyright (C) 2024");
    s.SetFontSize(Range::Cell(1, 3), 8);
    s.SetText(2, 4, "bit rate：500kbps");
    s.SetText(1, 8, "2024/05/16 13:59:10");
    s.Merge(*ParseRange("H1:K1"));
    s.SetAlignment(*ParseRange("H1:K2"), HAlign::Right);
    s.SetText(2, 11, "除外ON");
    const char* titles[] = {
        "経過時間 [ms]", "EX", "CAN ID", "DLC", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"};
    for (int c = 0; c < 12; ++c) {
        s.SetText(6, c + 1, titles[c]);
    }
    const Range title_row = *ParseRange("A6:L6");
    s.SetFill(title_row, 36);
    s.SetBorders(title_row, true);
    s.SetFontSize(title_row, 9);
    s.SetColumnWidth(1, 1, 11);
    s.SetColumnWidth(2, 2, 4);
    s.SetColumnWidth(3, 3, 9);
    s.SetColumnWidth(4, 4, 5);
    s.SetColumnWidth(5, 12, 4);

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
