// The Qt side of a view tick: handing a full coloured table to the live view and painting it, and
// the paint alone of a full visible page. The application draws in the program's fonts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include "app/live_table_view.h"
#include "platform/qt/qt_platform.h"
#include "view_tables.h"

namespace {

using bench_support::WorstTable;

// The view at the size it has in the main window, shown and exposed, so that a repaint paints.
struct ShownView {
    ShownView() {
        view.resize(368, 344);
        view.show();
        QCoreApplication::processEvents();
    }
    app::LiveTableView view;
};

void BM_LiveViewUpdate(benchmark::State& state) {
    ShownView shown;
    app::LiveTableView& view = shown.view;
    const platform::RichText table = WorstTable(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        view.SetDocument(table);  // the copy the hand-over makes, the line index, the scroll range
        view.viewport()->repaint();
    }
    state.counters["runs"] = static_cast<double>(table.Runs().size());
}
BENCHMARK(BM_LiveViewUpdate)->Arg(2047)->Arg(4001)->Unit(benchmark::kMicrosecond);

// The repaint of every tick of FormBG: the rows on screen, in the middle of a full table.
void BM_LiveViewPaint(benchmark::State& state) {
    ShownView shown;
    app::LiveTableView& view = shown.view;
    const int rows = static_cast<int>(state.range(0));
    view.SetDocument(WorstTable(rows));
    view.ScrollToLine(rows / 2);
    for (auto _ : state) {
        view.viewport()->repaint();
    }
    state.counters["lines_shown"] = static_cast<double>(view.verticalScrollBar()->pageStep());
}
BENCHMARK(BM_LiveViewPaint)->Arg(2047)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const auto translator = platform::qt::InstallJapanese(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
