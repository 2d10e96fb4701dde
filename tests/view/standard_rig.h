// A standard connection window without a display: its receive state, view state, timer and hidden
// box, a main view that takes each handed-over table, a settable PC clock, and the real colour fade
// of libzentrik.so.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "adapters/receive_state.h"
#include "platform/message_pump.h"
#include "platform/rich_text.h"
#include "platform/text_codec.h"
#include "platform/view_timer.h"
#include "platform/zentrik_api.h"
#include "settings/elm327_info.h"
#include "view/standard_table.h"
#include "window_parts.h"

namespace view_test {

struct StandardRig {
    adapters::CAN_ReadDB rx;
    view::CAN_ViewDB view_state;
    settings::ELM327_Info device;
    ClockedZentrik zentrik;
    int32_t RxFlag = 1;
    int32_t rx_vender = 1;
    view::StandardForm form = view::StandardForm::FormBG;
    platform::ManualViewTimer timer;
    ProbePump pump;
    platform::RichText back;
    platform::RichText main_view;
    int hand_overs = 0;
    int refreshes = 0;
    std::vector<view::PaintOp> ops;  // of the last tick
    std::function<void()> on_hand_over;

    StandardRig() {
        device.t_select_Vender = 1;
        timer.SetEnabled(true);
    }

    // Adapter kind of the connection, as the connection routine and the device selection set it.
    void Kind(int32_t kind) {
        rx_vender = kind;
        device.t_select_Vender = kind;
    }

    // The receive loop's store of one frame; pc is the PC clock at the store (default: now).
    void Store(int32_t id, double frame_time, uint8_t dlc, Bytes data = {}, double pc = -1) {
        adapters::ReceiveRecord& r = rx.Record(id);
        const bool seen = r.Received != 0;
        r.Received = 2;
        r.DLC = dlc;
        r.ReadTime_old = pc < 0 ? zentrik.now : pc;
        r.ReceivedTime_writting = 1;
        r.ReceivedTime_old = r.ReceivedTime;
        r.ReceivedTime = frame_time;
        r.ReceivedTime_writting = 0;
        r.Data_old = seen ? r.Data : data;
        r.Data = data;
        r.Received = seen ? 1 : 3;
    }

    void Tick() {
        ops.clear();
        view::TimerBackView_Timer({
            .form = form,
            .Rx_CANDATA = rx,
            .View_CAN = view_state,
            .device = device,
            .zentrik = zentrik,
            .Rx_Vender = rx_vender,
            .RxFlag = RxFlag,
            .TimerBackView = timer,
            .pump = pump,
            .RTB_MainView_Back = back,
            .hand_over =
                [this](const platform::RichText& doc) {
                    ++hand_overs;
                    main_view = doc;
                    if (on_hand_over) {
                        on_hand_over();
                    }
                },
            .refresh = [this] { ++refreshes; },
            .paint_log = &ops,
        });
    }

    // Ticks n times, the PC clock advancing by the timer interval each time.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            zentrik.now += view::kViewTimerInterval;
            Tick();
        }
    }

    std::string Text() const { return platform::Utf16ToUtf8(main_view.Text()); }

    // Position of the row of an identifier in the last table, or -1.
    int32_t RowStart(int32_t id) const {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const std::u16string head = {u'\n',
                                     static_cast<char16_t>(kHex[(id >> 8) & 0xF]),
                                     static_cast<char16_t>(kHex[(id >> 4) & 0xF]),
                                     static_cast<char16_t>(kHex[id & 0xF]),
                                     u' ',
                                     u' '};
        const auto at = main_view.Text().find(head);
        return at == std::u16string::npos ? -1 : static_cast<int32_t>(at + 1);
    }

    // The row of an identifier without its line end, or "" when it is not listed.
    std::string Row(int32_t id) const {
        const int32_t start = RowStart(id);
        if (start < 0) {
            return "";
        }
        const std::u16string& t = main_view.Text();
        return platform::Utf16ToUtf8(t.substr(static_cast<size_t>(start), t.find(u"\r\n", start) - start));
    }

    // The colour operations of the last tick that fall on a row.
    std::vector<std::string> RowOps(int32_t id) const {
        std::vector<std::string> out;
        const int32_t start = RowStart(id);
        if (start < 0) {
            return out;
        }
        const auto end = static_cast<int32_t>(main_view.Text().find(u"\r\n", start));
        for (const view::PaintOp& op : ops) {
            if (op.start >= start && op.start < end) {
                out.push_back(view::ToString(op));
            }
        }
        return out;
    }

    std::vector<std::string> AllOps() const { return Dump(ops); }
};

}  // namespace view_test
