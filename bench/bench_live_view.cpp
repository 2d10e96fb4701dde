// The Qt side of a view tick: handing a full coloured table to the live view and painting it.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/live_table_view.h"
#include "view_tables.h"

namespace {

using bench_support::WorstTable;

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

}  // namespace

BENCHMARK_MAIN();
