// The live table of the extended table mode: the view tick of the two extended connection windows
// (FormBG_29, and FormBG2_29 for the connections that drop excluded identifiers).
//
// A tick rebuilds the whole table from the window's key table: a header line, one row per key in key
// order (an identifier's standard frame before its extended one) whose identifier is not excluded,
// the exclusion footer. It sets that text into the window's hidden document, colours changed bytes,
// late, early and blacked-out periods and the user markers there, and hands the finished document to
// the main window's view. The two windows' ticks differ only in the resolution of the period: a
// ten-thousandth of a millisecond in FormBG_29, a whole millisecond in FormBG2_29.
#pragma once

#include "adapters/receive_state.h"
#include "view/tick_frame.h"
#include "view/view_state.h"

namespace view {

// Neither window's tick calls the inputs' refresh.
enum class ExtendedForm { FormBG_29, FormBG2_29 };

using ExtendedTickInputs = TickInputs<ExtendedForm, adapters::CAN_ReadDB29, CAN_ViewDB29>;

// TimerBackView_Timer of FormBG_29 and FormBG2_29: one tick. The timer is off from the start of the
// tick and on again at its end only when RxFlag is exactly 1, also when a step fails: the failure (an
// exception of the hand-over, a pump or an allocation) then leaves the tick after the timer is
// re-armed, so the view does not freeze while the connection runs.
void TimerBackView_Timer29(const ExtendedTickInputs& in);

}  // namespace view
