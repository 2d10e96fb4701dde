// The table ticks on a full bus: what a 30 ms view timer leaves for receiving.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "adapters/receive_state.h"
#include "platform/message_pump.h"
#include "platform/rich_text.h"
#include "tests/support/table_window.h"
#include "view/extended_table.h"
#include "view/standard_table.h"

namespace {

// A connection window on a full bus whose tick is TickFn: every marker on, data length 8, odd rows
// late, even rows blacked out. Bytes: every byte different from the frame before, so every byte is
// in full colour; or (fading) every byte fading, at one of the 2000 positions of the default fade.
// The PC clock stands still, so that every tick meets the same state.
template <typename Form, typename ReadDB, typename ViewDB,
          void (*TickFn)(const view::TickInputs<Form, ReadDB, ViewDB>&)>
struct TableBus : view_test::TableWindow<Form, ReadDB, ViewDB, platform::NoMessagePump> {
    using Window = view_test::TableWindow<Form, ReadDB, ViewDB, platform::NoMessagePump>;
    using Window::back;
    using Window::device;
    using Window::main_view;
    using Window::ops;
    using Window::view_state;

    // Marker m lies on identifier first_marker_id + marker_step * m, over bytes 1 + m / 2 to 8 - m / 2.
    TableBus(int32_t first_marker_id, int32_t marker_step, const std::string& footer) {
        this->zentrik.now = 1'000'000;
        for (int16_t m = 0; m < 8; ++m) {
            device.t_MsgMarker_ON(m) = 1;
            device.t_MsgMarkerID(m) = first_marker_id + marker_step * m;
            device.t_MsgMarkerStartByte(m) = 1 + m / 2;
            device.t_MsgMarkerEndByte(m) = 8 - m / 2;
        }
        view_state.DisableID_Status_Buffer = footer;
    }

    // Row n's record and view state: frames period apart, the later at period * (n + 1).
    void Fill(adapters::ReceiveRecord& r, view::RowViewState& row, int32_t n, double period, bool fading) {
        r.Received = 1;
        r.DLC = 8;
        r.ReceivedTime = period * n + period;
        r.ReceivedTime_old = period * n;
        r.ReceivedTime_Delta = period;
        r.ReadTime_old = n % 2 == 0 ? 0 : 1'000'000 - 10;
        for (size_t b = 0; b < 8; ++b) {
            r.Data[b] = static_cast<uint8_t>(n + b);
            r.Data_old[b] = fading ? r.Data[b] : static_cast<uint8_t>(~(n + b));
            if (fading) {
                const auto position = static_cast<int32_t>((8 * n + b) % 2000);
                row.bytes[b].counter = device.t_DataChangeColorTime - 30 * position;
            }
        }
        if (n % 2 == 1) {
            row.period.counter = device.t_MsgLateColor_Time - 30 * (n % 2000);
        }
    }

    // A tick of window form on a CANUSB connection.
    view::TickInputs<Form, ReadDB, ViewDB> Inputs(Form form, bool copy_to_main_view, bool log) {
        const auto hand_over = [this, copy_to_main_view](const platform::RichText& doc) {
            if (copy_to_main_view) {
                main_view = doc;
            }
        };
        return Window::Inputs(form, 1, hand_over, {}, log);
    }

    // Ticks of the window form, every one from the same fades; then the size of the table.
    void Run(benchmark::State& state, Form form, bool copy_to_main_view) {
        const auto in = Inputs(form, copy_to_main_view, false);
        const ViewDB start = view_state;
        for (auto _ : state) {
            state.PauseTiming();
            view_state = start;
            state.ResumeTiming();
            TickFn(in);
            benchmark::DoNotOptimize(back.Length());
        }
        ops.clear();
        TickFn(Inputs(form, false, true));
        state.counters["chars"] = back.Length();
        state.counters["colour_ops"] = static_cast<double>(ops.size());
        state.counters["runs"] = static_cast<double>(back.Runs().size());
    }
};

// Identifiers 1 to `rows`, markers spread over the identifiers.
struct Bus : TableBus<view::StandardForm, adapters::CAN_ReadDB, view::CAN_ViewDB, view::TimerBackView_Timer> {
    Bus(int32_t rows, bool fading) : TableBus(1, 255, "\r\nメッセージ除外範囲 1： 800 ～ FFF\r\n") {
        for (int32_t id = 1; id <= rows; ++id) {
            Fill(rx.Record(id), view_state.Row(id), id, 100, fading);
        }
    }
};

// Arguments: rows, whether every byte fades at a counter of its own (else every byte changes), and
// whether the hand-over copies the document into a view of its own.
void BM_StandardTick(benchmark::State& state) {
    Bus bus(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    bus.Run(state, view::StandardForm::FormBG, state.range(2) != 0);
}
BENCHMARK(BM_StandardTick)
    ->ArgNames({"rows", "fading", "copy"})
    ->Args({2047, 0, 0})
    ->Args({2047, 1, 0})
    ->Args({2047, 0, 1})
    ->Args({60, 0, 0})
    ->Unit(benchmark::kMicrosecond);

// The extended table's worst case: a full key table of 4001 keys, every identifier both as a standard
// and as an extended frame, periods with a fraction (the longest text FormBG_29 shows), every marker
// on an identifier of both frames.
struct ExtendedBus
    : TableBus<view::ExtendedForm, adapters::CAN_ReadDB29, view::CAN_ViewDB29, view::TimerBackView_Timer29> {
    ExtendedBus(int32_t keys, bool fading)
        : TableBus(0x18DA0000, 250, "\r\nメッセージ除外範囲 1： 00000800 ～ 00000FFF\r\n") {
        for (int32_t k = 0; k < keys; ++k) {
            const int32_t id = 0x18DA0000 + k / 2;
            const int32_t slot = keys - 1 - k;  // slots in the reverse of key order
            adapters::Insert_CAN29_ID(rx, id, static_cast<uint8_t>(k % 2));
            rx.CAN29_ArrayNo(k) = slot;
            Fill(rx.Record(slot), view_state.Row(slot), k, 100.25, fading);
        }
    }
};

// Arguments: keys, whether every byte fades at a counter of its own (else every byte changes),
// whether the hand-over copies the document into a view of its own, and the window (0 FormBG_29,
// 1 FormBG2_29).
void BM_ExtendedTick(benchmark::State& state) {
    ExtendedBus bus(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    const auto form = state.range(3) == 0 ? view::ExtendedForm::FormBG_29 : view::ExtendedForm::FormBG2_29;
    bus.Run(state, form, state.range(2) != 0);
}
BENCHMARK(BM_ExtendedTick)
    ->ArgNames({"keys", "fading", "copy", "form"})
    ->Args({4001, 0, 0, 0})
    ->Args({4001, 1, 0, 0})
    ->Args({4001, 0, 1, 0})
    ->Args({4001, 0, 0, 1})
    ->Args({60, 0, 0, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
