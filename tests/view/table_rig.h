// A connection window of either table without a display, and what the table tests share: a message
// pump that counts its calls, the dump of colour operations, and the settings of markers and
// exclusion ranges.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "adapters/receive_state.h"
#include "platform/message_pump.h"
#include "platform/rich_text.h"
#include "platform/text_codec.h"
#include "settings/elm327_info.h"
#include "tests/support/table_window.h"
#include "view/colour_pass.h"
#include "view/tick_frame.h"

namespace view_test {

class ProbePump : public platform::MessagePump {
  public:
    void Pump() override {
        ++count;
        if (on_pump) {
            on_pump(count);
        }
    }
    int count = 0;
    std::function<void(int)> on_pump;
};

using Bytes = std::array<uint8_t, 8>;

inline std::vector<std::string> Dump(const std::vector<view::PaintOp>& ops) {
    std::vector<std::string> out;
    for (const view::PaintOp& op : ops) {
        out.push_back(view::ToString(op));
    }
    return out;
}

inline std::string Spaces(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}

inline std::string Red(int r) {
    return "rgb(" + std::to_string(r) + ",0,0)";
}

// Marker m on, over bytes first to last of identifier id; in colour when one is given.
inline void SetMarker(settings::ELM327_Info& d, int16_t m, int32_t id, int32_t first, int32_t last,
                      int32_t color = -1) {
    d.t_MsgMarker_ON(m) = 1;
    d.t_MsgMarkerID(m) = id;
    d.t_MsgMarkerStartByte(m) = first;
    d.t_MsgMarkerEndByte(m) = last;
    if (color >= 0) {
        d.t_MsgMarkerColor(m) = color;
    }
}

// Exclusion range r on, over identifiers first to last.
inline void SetExclusion(settings::ELM327_Info& d, int16_t r, int32_t first, int32_t last) {
    d.t_DisableID_ON(r) = 1;
    d.t_DisableID_Start(r) = first;
    d.t_DisableID_End(r) = last;
}

// The connection window whose tick is TickFn, its timer running; the main view takes each
// handed-over table, and ops holds the colour operations of the last tick.
template <typename Form, typename ReadDB, typename ViewDB,
          void (*TickFn)(const view::TickInputs<Form, ReadDB, ViewDB>&)>
struct TableRig : TableWindow<Form, ReadDB, ViewDB, ProbePump> {
    using Window = TableWindow<Form, ReadDB, ViewDB, ProbePump>;
    using Window::device;
    using Window::main_view;
    using Window::ops;
    using Window::zentrik;

    int32_t rx_vender = 1;
    Form form{};
    int hand_overs = 0;
    int refreshes = 0;
    std::function<void()> on_hand_over;

    TableRig() { this->timer.SetEnabled(true); }

    // Adapter kind of the connection, as the connection routine and the device selection set it.
    void Kind(int32_t kind) {
        rx_vender = kind;
        device.t_select_Vender = kind;
    }

    void Tick() {
        ops.clear();
        TickFn(this->Inputs(
            form, rx_vender,
            [this](const platform::RichText& doc) {
                ++hand_overs;
                main_view = doc;
                if (on_hand_over) {
                    on_hand_over();
                }
            },
            [this] { ++refreshes; }, true));
    }

    // Ticks n times, the PC clock advancing by the timer interval each time.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            zentrik.now += view::kViewTimerInterval;
            Tick();
        }
    }

    std::string Text() const { return platform::Utf16ToUtf8(main_view.Text()); }

    std::vector<std::string> AllOps() const { return Dump(ops); }

  protected:
    // The receive loop's store of one frame into its record; pc is the PC clock at the store (below
    // 0: now).
    void StoreInto(adapters::ReceiveRecord& r, double frame_time, uint8_t dlc, const Bytes& data, double pc) {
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

    // The upper-case hex digits of a row head: the low `digits` digits of value.
    static std::u16string Hex(int32_t value, int digits) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::u16string out;
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
            out += static_cast<char16_t>(kHex[(value >> shift) & 0xF]);
        }
        return out;
    }

    // Position of the row of the last table that begins with head, or -1.
    int32_t FindRow(const std::u16string& head) const {
        const auto at = main_view.Text().find(u'\n' + head);
        return at == std::u16string::npos ? -1 : static_cast<int32_t>(at + 1);
    }

    // The row at start without its line end, or "" for a row that is not listed (-1).
    std::string RowAt(int32_t start) const {
        if (start < 0) {
            return "";
        }
        const std::u16string& t = main_view.Text();
        return platform::Utf16ToUtf8(t.substr(static_cast<size_t>(start), t.find(u"\r\n", start) - start));
    }

    // The colour operations of the last tick that fall on the row at start.
    std::vector<std::string> OpsOnRowAt(int32_t start) const {
        std::vector<std::string> out;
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
};

// A tick that fails part way, by its hand-over or by its pump number failing_pump, leaves by its
// exception with the timer on again exactly while the connection runs (RxFlag 1); a failing pump
// leaves before the hand-over. fill readies the rig whose pump fails, so that its tick pumps.
template <typename Rig>
void ExpectFailingTicksRearm(int32_t flag, int failing_pump, const std::function<void(Rig&)>& fill) {
    SCOPED_TRACE("RxFlag " + std::to_string(flag));
    Rig failing;
    failing.RxFlag = flag;
    failing.on_hand_over = [] { throw std::runtime_error("view gone"); };
    EXPECT_THROW(failing.Tick(), std::runtime_error);
    EXPECT_EQ(failing.timer.Enabled(), flag == 1);

    Rig pumped;
    pumped.RxFlag = flag;
    fill(pumped);
    pumped.pump.on_pump = [failing_pump](int n) {
        if (n == failing_pump) {
            throw std::runtime_error("handler failed");
        }
    };
    EXPECT_THROW(pumped.Tick(), std::runtime_error);
    EXPECT_EQ(pumped.timer.Enabled(), flag == 1);
    EXPECT_EQ(pumped.hand_overs, 0);
}

// What a row's period cell shows after frames at the times `before`, a tick, frames at the times
// `after` and another tick, for each adapter kind.
struct PeriodPerKind {
    const char* what;
    std::vector<double> before;        // frames, then a tick
    std::vector<double> after;         // frames, then the tick that is checked
    std::array<const char*, 3> shown;  // CANUSB, Interface, Kvaser
};

// Runs every case on a fresh rig of each adapter kind: store(rig, time) stores a frame of one row,
// period(rig) gives that row's period column ("   100ms").
template <typename Rig, typename Store, typename Period>
void ExpectPeriodPerKind(std::span<const PeriodPerKind> cases, Store store, Period period) {
    for (const PeriodPerKind& c : cases) {
        for (int32_t kind = 1; kind <= 3; ++kind) {
            Rig rig;
            rig.Kind(kind);
            for (double t : c.before) {
                store(rig, t);
            }
            rig.Tick();
            for (double t : c.after) {
                store(rig, t);
            }
            rig.Tick();
            EXPECT_EQ(period(rig), std::string("   ") + c.shown[static_cast<size_t>(kind - 1)] + "ms")
                << c.what << ", kind " << kind;
        }
    }
}

// The PC clock's range: an unsigned 32-bit millisecond count that goes round to 0 after 49.7 days.
inline constexpr double kPcClockWrap = 4294967296.0;

// A row that runs at 100 ms has its last frame at PC time `last`; then the PC clock reads each of
// `ticks` in turn at a tick, and the row counts as blacked out (its period grey) or not.
struct SilenceAtTicks {
    const char* what;
    double last;
    std::vector<std::pair<double, bool>> ticks;  // PC time of the tick, blacked out
};

// Runs every case on a fresh rig: store(rig, frame_time, pc) stores a frame of one row,
// blackout(rig) gives that row's blackout flag.
template <typename Rig, typename Store, typename Blackout>
void ExpectSilenceAtTicks(std::span<const SilenceAtTicks> cases, Store store, Blackout blackout) {
    for (const SilenceAtTicks& c : cases) {
        Rig rig;
        store(rig, 0, c.last - 100);
        store(rig, 100, c.last);
        rig.zentrik.now = c.last;
        rig.Tick();  // the period of 100 ms is shown
        for (const auto& [now, silent] : c.ticks) {
            rig.zentrik.now = now;
            rig.Tick();
            const std::vector<std::string> grey =
                silent ? std::vector<std::string>{"rgb(150,150,150)"} : std::vector<std::string>{};
            std::vector<std::string> colours;
            for (const std::string& op : rig.AllOps()) {
                colours.push_back(op.substr(op.find("rgb")));
            }
            EXPECT_EQ(static_cast<int>(blackout(rig)), silent ? 1 : 0) << c.what << ", tick at " << now;
            EXPECT_EQ(colours, grey) << c.what << ", tick at " << now;
        }
    }
}

// Silence across the PC clock's wrap is measured modulo its range, as every time is.
inline const SilenceAtTicks kSilenceAcrossTheWrap[] = {
    {"stops before the wrap, judged after it",
     kPcClockWrap - 100,
     {{kPcClockWrap - 1, false}, {150, false}, {151, true}, {86'400'000, true}}},
    {"grey before the wrap stays grey",
     kPcClockWrap - 1000,
     {{kPcClockWrap - 1, true}, {0, true}, {500, true}}},
    {"stops right after the wrap", 200, {{450, false}, {451, true}}},
};

}  // namespace view_test
