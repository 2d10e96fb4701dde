// What a table tick works on, without a display, for the table tests and the view benchmarks: a
// connection window's receive and view state, timer and hidden box, the settings, the real colour
// fade of libzentrik.so with a settable PC clock, a message pump, and the main window's view.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/rich_text.h"
#include "platform/view_timer.h"
#include "platform/zentrik_api.h"
#include "settings/elm327_info.h"
#include "view/colour_pass.h"
#include "view/tick_frame.h"

namespace view_test {

class ClockedZentrik : public platform::ZentrikApi {
  public:
    int32_t ColorAttenuation(int32_t color, int32_t numerator, int32_t denominator) override {
        return library_.ColorAttenuation(color, numerator, denominator);
    }
    double zk_timeGetTime() override { return now; }

    double now = 0;

  private:
    platform::ZentrikLibrary library_{TESMARO_PROGRAM_DIR};
};

// The window's parts; Pump is the message pump the tick calls.
template <typename Form, typename ReadDB, typename ViewDB, typename Pump>
struct TableWindow {
    ReadDB rx;
    ViewDB view_state;
    settings::ELM327_Info device;
    ClockedZentrik zentrik;
    int32_t RxFlag = 1;
    platform::ManualViewTimer timer;
    Pump pump;
    platform::RichText back;
    platform::RichText main_view;
    std::vector<view::PaintOp> ops;  // of the last tick that logged them

    TableWindow() { device.t_select_Vender = 1; }

    // One tick's inputs: window form on a connection of adapter kind rx_vender; with log, the tick's
    // colour operations go to ops.
    view::TickInputs<Form, ReadDB, ViewDB> Inputs(Form form, int32_t rx_vender,
                                                  std::function<void(const platform::RichText&)> hand_over,
                                                  std::function<void()> refresh, bool log) {
        return {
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
            .hand_over = std::move(hand_over),
            .refresh = std::move(refresh),
            .paint_log = log ? &ops : nullptr,
        };
    }
};

}  // namespace view_test
