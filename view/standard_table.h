// The live table of 11-bit identifiers: the view tick of the two standard connection windows
// (FormBG, and FormBG2 for the connections that drop excluded identifiers).
//
// A tick rebuilds the whole table from the window's receive state: a header line, one row per
// identifier 0 to 2047 that holds a frame and is not excluded, the exclusion footer. It sets that text
// into the window's hidden document, colours changed bytes, late, early and blacked-out periods and
// the user markers there, and hands the finished document to the main window's view.
#pragma once

#include "adapters/receive_state.h"
#include "view/tick_frame.h"
#include "view/view_state.h"

namespace view {

// The two windows' ticks build the same table; only FormBG's asks the main view to repaint at once
// (FormBG2's view repaints at the next message pump).
enum class StandardForm { FormBG, FormBG2 };

using StandardTickInputs = TickInputs<StandardForm, adapters::CAN_ReadDB, CAN_ViewDB>;

// TimerBackView_Timer of FormBG and FormBG2: one tick. The timer is off from the start of the tick and
// on again at its end only when RxFlag is exactly 1, also when a step fails: the failure (an exception
// of the hand-over, a pump or an allocation) then leaves the tick after the timer is re-armed, so the
// view does not freeze while the connection runs.
void TimerBackView_Timer(const StandardTickInputs& in);

}  // namespace view
