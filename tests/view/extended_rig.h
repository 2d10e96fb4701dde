// An extended connection window without a display: its key table and receive records, view state,
// timer and hidden box, a main view that takes each handed-over table, a settable PC clock, and the
// real colour fade of libzentrik.so.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapters/receive_state.h"
#include "platform/rich_text.h"
#include "platform/text_codec.h"
#include "platform/view_timer.h"
#include "settings/elm327_info.h"
#include "view/extended_table.h"
#include "window_parts.h"

namespace view_test {

inline constexpr uint8_t kStd = 0;
inline constexpr uint8_t kExt = 1;

struct ExtendedRig {
    adapters::CAN_ReadDB29 rx;
    view::CAN_ViewDB29 view_state;
    settings::ELM327_Info device;
    ClockedZentrik zentrik;
    int32_t RxFlag = 1;
    int32_t rx_vender = 1;
    view::ExtendedForm form = view::ExtendedForm::FormBG_29;
    platform::ManualViewTimer timer;
    ProbePump pump;
    platform::RichText back;
    platform::RichText main_view;
    int hand_overs = 0;
    std::vector<view::PaintOp> ops;  // of the last tick
    std::function<void()> on_hand_over;

    ExtendedRig() {
        device.t_select_Vender = 1;
        timer.SetEnabled(true);
    }

    // Adapter kind of the connection, as the connection routine and the device selection set it.
    void Kind(int32_t kind) {
        rx_vender = kind;
        device.t_select_Vender = kind;
    }

    // The receive loop's store of one frame of key (id, flag): the key is found or inserted at its
    // place, then the frame is written into the key's data slot. pc is the PC clock at the store
    // (default: now).
    void Store(int32_t id, uint8_t flag, double frame_time, uint8_t dlc, Bytes data = {}, double pc = -1) {
        int32_t p = rx.FindKey(id, flag);
        if (p < 0) {
            p = adapters::Insert_CAN29_ID(rx, id, flag);
        }
        adapters::ReceiveRecord& r = rx.Record(rx.CAN29_ArrayNo(p));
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

    int32_t Slot(int32_t id, uint8_t flag) const {
        const int32_t p = rx.FindKey(id, flag);
        if (p < 0) {
            throw std::logic_error("no such key");
        }
        return rx.CAN29_ArrayNo(p);
    }
    adapters::ReceiveRecord& Record(int32_t id, uint8_t flag) { return rx.Record(Slot(id, flag)); }
    view::RowViewState& ViewRow(int32_t id, uint8_t flag) { return view_state.Row(Slot(id, flag)); }

    void Tick() {
        ops.clear();
        view::TimerBackView_Timer29({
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

    // Position of the row of a key in the last table, or -1.
    int32_t RowStart(int32_t id, uint8_t flag) const {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::u16string head = flag == kExt ? u"\n* " : u"\n  ";
        for (int shift = 28; shift >= 0; shift -= 4) {
            head += static_cast<char16_t>(kHex[(id >> shift) & 0xF]);
        }
        head += u"  ";
        const auto at = main_view.Text().find(head);
        return at == std::u16string::npos ? -1 : static_cast<int32_t>(at + 1);
    }

    // The row of a key without its line end, or "" when it is not listed.
    std::string Row(int32_t id, uint8_t flag) const {
        const int32_t start = RowStart(id, flag);
        if (start < 0) {
            return "";
        }
        const std::u16string& t = main_view.Text();
        return platform::Utf16ToUtf8(t.substr(static_cast<size_t>(start), t.find(u"\r\n", start) - start));
    }

    // The period column of a key's row ("   100ms").
    std::string Period(int32_t id, uint8_t flag) const {
        const std::string row = Row(id, flag);
        const size_t at = row.rfind("   ");
        return at == std::string::npos ? "" : row.substr(at);
    }

    // The colour operations of the last tick that fall on a key's row.
    std::vector<std::string> RowOps(int32_t id, uint8_t flag) const {
        std::vector<std::string> out;
        const int32_t start = RowStart(id, flag);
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
