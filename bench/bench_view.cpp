// The table ticks on a full bus: what a 30 ms view timer leaves for receiving.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "adapters/receive_state.h"
#include "platform/message_pump.h"
#include "platform/rich_text.h"
#include "platform/view_timer.h"
#include "platform/zentrik_api.h"
#include "settings/elm327_info.h"
#include "view/extended_table.h"
#include "view/standard_table.h"

namespace {

// The colour fade of libzentrik.so, with a clock that stands still so that every tick meets the same
// state.
class StillClock : public platform::ZentrikApi {
  public:
    int32_t ColorAttenuation(int32_t color, int32_t numerator, int32_t denominator) override {
        return library_.ColorAttenuation(color, numerator, denominator);
    }
    double zk_timeGetTime() override { return 1'000'000; }

  private:
    platform::ZentrikLibrary library_{TESMARO_PROGRAM_DIR};
};

struct Bus {
    adapters::CAN_ReadDB rx;
    view::CAN_ViewDB view_state;
    settings::ELM327_Info device;
    StillClock zentrik;
    int32_t RxFlag = 1;
    platform::ManualViewTimer timer;
    platform::NoMessagePump pump;
    platform::RichText back;
    platform::RichText main_view;
    std::vector<view::PaintOp> ops;

    // Identifiers 1 to `rows`, data length 8, every marker on, odd rows late, even rows blacked out.
    // Bytes: every byte different from the frame before, so every byte is in full colour; or (fading)
    // every byte fading, at one of the 2000 positions of the default fade.
    Bus(int32_t rows, bool fading) {
        device.t_select_Vender = 1;
        for (int16_t m = 0; m < 8; ++m) {
            device.t_MsgMarker_ON(m) = 1;
            device.t_MsgMarkerID(m) = 1 + 255 * m;
            device.t_MsgMarkerStartByte(m) = 1 + m / 2;
            device.t_MsgMarkerEndByte(m) = 8 - m / 2;
        }
        view_state.DisableID_Status_Buffer = "\r\nメッセージ除外範囲 1： 800 ～ FFF\r\n";
        for (int32_t id = 1; id <= rows; ++id) {
            adapters::ReceiveRecord& r = rx.Record(id);
            r.Received = 1;
            r.DLC = 8;
            r.ReceivedTime = 100.0 * id + 100;
            r.ReceivedTime_old = 100.0 * id;
            r.ReceivedTime_Delta = 100;
            r.ReadTime_old = id % 2 == 0 ? 0 : 1'000'000 - 10;
            for (size_t k = 0; k < 8; ++k) {
                r.Data[k] = static_cast<uint8_t>(id + k);
                r.Data_old[k] = fading ? r.Data[k] : static_cast<uint8_t>(~(id + k));
                if (fading) {
                    const auto position = static_cast<int32_t>((8 * id + k) % 2000);
                    view_state.Row(id).bytes[k].counter = device.t_DataChangeColorTime - 30 * position;
                }
            }
            if (id % 2 == 1) {
                view_state.Row(id).period.counter = device.t_MsgLateColor_Time - 30 * (id % 2000);
            }
        }
    }

    view::StandardTickInputs Inputs(bool copy_to_main_view, bool log) {
        return {
            .form = view::StandardForm::FormBG,
            .Rx_CANDATA = rx,
            .View_CAN = view_state,
            .device = device,
            .zentrik = zentrik,
            .Rx_Vender = 1,
            .RxFlag = RxFlag,
            .TimerBackView = timer,
            .pump = pump,
            .RTB_MainView_Back = back,
            .hand_over =
                [this, copy_to_main_view](const platform::RichText& doc) {
                    if (copy_to_main_view) {
                        main_view = doc;
                    }
                },
            .refresh = {},
            .paint_log = log ? &ops : nullptr,
        };
    }
};

// Arguments: rows, whether every byte fades at a counter of its own (else every byte changes), and
// whether the hand-over copies the document into a view of its own.
void BM_StandardTick(benchmark::State& state) {
    Bus bus(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    const view::StandardTickInputs in = bus.Inputs(state.range(2) != 0, false);
    // Every tick starts from the same fades.
    const view::CAN_ViewDB start = bus.view_state;
    for (auto _ : state) {
        state.PauseTiming();
        bus.view_state = start;
        state.ResumeTiming();
        view::TimerBackView_Timer(in);
        benchmark::DoNotOptimize(bus.back.Length());
    }
    bus.ops.clear();
    view::TimerBackView_Timer(bus.Inputs(false, true));
    state.counters["chars"] = bus.back.Length();
    state.counters["colour_ops"] = static_cast<double>(bus.ops.size());
    state.counters["runs"] = static_cast<double>(bus.back.Runs().size());
}
BENCHMARK(BM_StandardTick)
    ->ArgNames({"rows", "fading", "copy"})
    ->Args({2047, 0, 0})
    ->Args({2047, 1, 0})
    ->Args({2047, 0, 1})
    ->Args({60, 0, 0})
    ->Unit(benchmark::kMicrosecond);

// The extended table's worst case: a full key table of 4001 keys, every identifier both as a standard
// and as an extended frame, data length 8, periods with a fraction (the longest text FormBG_29
// shows), every marker on an identifier of both frames, odd keys late, even keys blacked out.
struct ExtendedBus {
    adapters::CAN_ReadDB29 rx;
    view::CAN_ViewDB29 view_state;
    settings::ELM327_Info device;
    StillClock zentrik;
    int32_t RxFlag = 1;
    platform::ManualViewTimer timer;
    platform::NoMessagePump pump;
    platform::RichText back;
    platform::RichText main_view;
    std::vector<view::PaintOp> ops;

    ExtendedBus(int32_t keys, bool fading) {
        device.t_select_Vender = 1;
        for (int16_t m = 0; m < 8; ++m) {
            device.t_MsgMarker_ON(m) = 1;
            device.t_MsgMarkerID(m) = 0x18DA0000 + 250 * m;
            device.t_MsgMarkerStartByte(m) = 1 + m / 2;
            device.t_MsgMarkerEndByte(m) = 8 - m / 2;
        }
        view_state.DisableID_Status_Buffer = "\r\nメッセージ除外範囲 1： 00000800 ～ 00000FFF\r\n";
        for (int32_t k = 0; k < keys; ++k) {
            const int32_t id = 0x18DA0000 + k / 2;
            const int32_t slot = keys - 1 - k;  // slots in the reverse of key order
            adapters::Insert_CAN29_ID(rx, id, static_cast<uint8_t>(k % 2));
            rx.CAN29_ArrayNo(k) = slot;
            adapters::ReceiveRecord& r = rx.Record(slot);
            r.Received = 1;
            r.DLC = 8;
            r.ReceivedTime = 100.25 * k + 100.25;
            r.ReceivedTime_old = 100.25 * k;
            r.ReceivedTime_Delta = 100.25;
            r.ReadTime_old = k % 2 == 0 ? 0 : 1'000'000 - 10;
            view::RowViewState& row = view_state.Row(slot);
            for (size_t b = 0; b < 8; ++b) {
                r.Data[b] = static_cast<uint8_t>(k + b);
                r.Data_old[b] = fading ? r.Data[b] : static_cast<uint8_t>(~(k + b));
                if (fading) {
                    const auto position = static_cast<int32_t>((8 * k + b) % 2000);
                    row.bytes[b].counter = device.t_DataChangeColorTime - 30 * position;
                }
            }
            if (k % 2 == 1) {
                row.period.counter = device.t_MsgLateColor_Time - 30 * (k % 2000);
            }
        }
    }

    view::ExtendedTickInputs Inputs(view::ExtendedForm form, bool copy_to_main_view, bool log) {
        return {
            .form = form,
            .Rx_CANDATA = rx,
            .View_CAN = view_state,
            .device = device,
            .zentrik = zentrik,
            .Rx_Vender = 1,
            .RxFlag = RxFlag,
            .TimerBackView = timer,
            .pump = pump,
            .RTB_MainView_Back = back,
            .hand_over =
                [this, copy_to_main_view](const platform::RichText& doc) {
                    if (copy_to_main_view) {
                        main_view = doc;
                    }
                },
            .paint_log = log ? &ops : nullptr,
        };
    }
};

// Arguments: keys, whether every byte fades at a counter of its own (else every byte changes),
// whether the hand-over copies the document into a view of its own, and the window (0 FormBG_29,
// 1 FormBG2_29).
void BM_ExtendedTick(benchmark::State& state) {
    ExtendedBus bus(static_cast<int32_t>(state.range(0)), state.range(1) != 0);
    const auto form = state.range(3) == 0 ? view::ExtendedForm::FormBG_29 : view::ExtendedForm::FormBG2_29;
    const view::ExtendedTickInputs in = bus.Inputs(form, state.range(2) != 0, false);
    const view::CAN_ViewDB29 start = bus.view_state;
    for (auto _ : state) {
        state.PauseTiming();
        bus.view_state = start;
        state.ResumeTiming();
        view::TimerBackView_Timer29(in);
        benchmark::DoNotOptimize(bus.back.Length());
    }
    bus.ops.clear();
    view::TimerBackView_Timer29(bus.Inputs(form, false, true));
    state.counters["chars"] = bus.back.Length();
    state.counters["colour_ops"] = static_cast<double>(bus.ops.size());
    state.counters["runs"] = static_cast<double>(bus.back.Runs().size());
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
