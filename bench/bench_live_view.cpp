// The Qt side of a view tick: handing a full coloured table to the live view and painting it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>

#include "app/live_table_view.h"
#include "platform/qt/qt_platform.h"
#include "platform/text_codec.h"

namespace {

// A worst-case table: every data byte in a colour of its own, a marker background on each row.
platform::RichText WorstTable(int rows) {
    std::string text = "ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n";
    for (int id = 1; id <= rows; ++id) {
        char row[80];
        std::snprintf(row, sizeof row, "%03X  8   %02X %02X %02X %02X %02X %02X %02X %02X   %dms\r\n", id,
                      id & 0xFF, 1, 2, 3, 4, 5, 6, 7, 10 + id % 990);
        text += row;
    }
    platform::RichText doc;
    doc.SetText(platform::Utf8ToUtf16(text));
    const std::u16string& t = doc.Text();
    size_t line = t.find(u"\r\n") + 2;
    for (int id = 1; id <= rows; ++id) {
        for (int k = 0; k < 8; ++k) {
            doc.Select(static_cast<int32_t>(line) + 9 + 3 * k, 2);
            doc.SetSelColor(static_cast<uint32_t>(0x10 * k + id) & 0xFF);
        }
        doc.Select(static_cast<int32_t>(line) + 12, 8);
        doc.SetSelBackColor(0xFFB3F3);
        doc.Select(static_cast<int32_t>(line) + 35, 5);
        doc.SetSelColor(0x969696);
        line = t.find(u"\r\n", line) + 2;
    }
    return doc;
}

void BM_LiveViewUpdate(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench_live_view";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::LiveTableView view;
    view.resize(368, 344);
    view.show();
    const platform::RichText table = WorstTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        view.SetDocument(table);  // the copy the hand-over makes, the line index, the scroll range
        view.viewport()->repaint();
    }
    state.counters["runs"] = static_cast<double>(table.Runs().size());
}
BENCHMARK(BM_LiveViewUpdate)->Arg(2047)->Arg(4001)->Unit(benchmark::kMillisecond);

// Handing the last table to the editor when the connection ends.
void BM_EditorReceivesTable(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench_live_view";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextDocument document;
    const platform::RichText table = WorstTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        platform::qt::FillQTextDocument(table, document);
    }
}
BENCHMARK(BM_EditorReceivesTable)->Arg(60)->Arg(600)->Arg(2047)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
