// The live table of 11-bit identifiers: the view tick of the two standard connection windows
// (FormBG, and FormBG2 for the connections that drop excluded identifiers).
//
// A tick rebuilds the whole table from the window's receive state: a header line, one row per
// identifier 0 to 2047 that holds a frame and is not excluded, the exclusion footer. It sets that text
// into the window's hidden document, colours changed bytes, late, early and blacked-out periods and
// the user markers there, and hands the finished document to the main window's view.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "adapters/receive_state.h"
#include "platform/message_pump.h"
#include "platform/rich_text.h"
#include "platform/view_timer.h"
#include "platform/zentrik_api.h"
#include "settings/elm327_info.h"
#include "view/table_cells.h"
#include "view/view_state.h"

namespace view {

// "ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8": 32 characters, as wide as the first six fields of a row.
inline constexpr std::u16string_view kStandardHeader = u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8";

// The two windows' ticks build the same table; only FormBG's asks the main view to repaint at once
// (FormBG2's view repaints at the next message pump).
enum class StandardForm { FormBG, FormBG2 };

// What one tick works on: the parts of the connection window whose timer fired, and of the main
// window. Build it when the timer fires (Rx_Vender is the window's value of the moment).
struct StandardTickInputs {
    StandardForm form = StandardForm::FormBG;
    adapters::CAN_ReadDB& Rx_CANDATA;
    CAN_ViewDB& View_CAN;
    const settings::ELM327_Info& device;
    platform::ZentrikApi& zentrik;
    // Adapter kind of the window's connection (1 CANUSB, 2 Interface, 3 Kvaser): the wrap length
    // added to a negative period.
    int32_t Rx_Vender = 0;
    // The main window's run flag, read when the tick ends (a Disconnect inside one of the tick's
    // pumps clears it).
    const int32_t& RxFlag;
    platform::ViewTimer& TimerBackView;
    platform::MessagePump& pump;
    platform::RichText& RTB_MainView_Back;
    // The main window's view takes the finished document (in one pass; the document stays valid
    // until the next tick), then FormBG's tick calls refresh.
    std::function<void(const platform::RichText&)> hand_over;
    std::function<void()> refresh;
    // When set, receives every colour operation of the tick in order (tests, diagnostics).
    std::vector<PaintOp>* paint_log = nullptr;
};

// TimerBackView_Timer of FormBG and FormBG2: one tick. The timer is off from the start of the tick and
// on again at its end only when RxFlag is exactly 1, also when a step fails: the failure (an exception
// of the hand-over, a pump or an allocation) then leaves the tick after the timer is re-armed, so the
// view does not freeze while the connection runs.
void TimerBackView_Timer(const StandardTickInputs& in);

}  // namespace view
