// Costs of the pieces every view tick and every received frame go through.
#include <benchmark/benchmark.h>

#include "platform/zentrik_api.h"
#include "settings/opt_function1.h"
#include "view/string_builder.h"

namespace {

// One table of 2047 rows the way a tick appends it: a piece per cell.
void BM_StringBuilderTable(benchmark::State& state) {
    for (auto _ : state) {
        view::StringBuilder b;
        for (int id = 0; id < 2047; ++id) {
            b.AppendAscii("7DF");
            b.AppendAscii("  ");
            b.AppendAscii("8");
            for (int k = 0; k < 8; ++k) {
                b.AppendAscii(" ");
                b.AppendAscii("A5");
            }
            b.AppendAscii("   ");
            b.AppendAscii("100.0");
            b.Append(u"\r\n");
        }
        benchmark::DoNotOptimize(b.mTextLength);
    }
    state.SetItemsProcessed(state.iterations() * 2047);
}
BENCHMARK(BM_StringBuilderTable)->Unit(benchmark::kMicrosecond);

void BM_ColorAttenuationThroughBinding(benchmark::State& state) {
    platform::ZentrikLibrary zk(TESMARO_PROGRAM_DIR);
    int32_t n = 60000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(zk.ColorAttenuation(255, n, 60000));
        n = n > 30 ? n - 30 : 60000;
    }
}
BENCHMARK(BM_ColorAttenuationThroughBinding);

void BM_DisableIdCheckAllRowsEnabled(benchmark::State& state) {
    settings::ELM327_Info d;
    for (int16_t i = 0; i < 8; ++i) {
        d.t_DisableID_ON(i) = 1;
        d.t_DisableID_Start(i) = 0x100 * i + 0x80;
        d.t_DisableID_End(i) = 0x100 * i + 0x90;
    }
    int32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(settings::DisableID_Check(id, d));
        id = (id + 1) & 0x7FF;
    }
}
BENCHMARK(BM_DisableIdCheckAllRowsEnabled);

}  // namespace

BENCHMARK_MAIN();
