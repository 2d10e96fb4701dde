// The frame that every table tick shares: what a tick works on, the view timer switched off for the
// tick, and the table text from the header line through the listed rows to the footer, coloured by
// the colour pass once it is in the hidden box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/receive_state.h"
#include "platform/message_pump.h"
#include "platform/rich_text.h"
#include "platform/view_timer.h"
#include "platform/zentrik_api.h"
#include "settings/elm327_info.h"
#include "view/colour_pass.h"
#include "view/markers.h"
#include "view/row_cells.h"
#include "view/row_text.h"
#include "view/string_builder.h"
#include "view/view_state.h"

namespace view {

// Rows (identifiers, or key positions) before which the text pass pumps the window messages.
inline constexpr int32_t kPumpEvery = 400;

// What one tick works on: the parts of the connection window whose timer fired (Form names the
// window, ReadDB and ViewDB are its receive and view state), and of the main window. Build it when
// the timer fires (Rx_Vender is the window's value of the moment).
template <typename Form, typename ReadDB, typename ViewDB>
struct TickInputs {
    Form form{};
    ReadDB& Rx_CANDATA;
    ViewDB& View_CAN;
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
    // until the next tick), then FormBG's tick calls refresh; no other window's tick does.
    std::function<void(const platform::RichText&)> hand_over;
    std::function<void()> refresh{};
    // When set, receives every colour operation of the tick in order (tests, diagnostics).
    std::vector<PaintOp>* paint_log = nullptr;
};

// The view timer during a tick: off from the start of the tick, and on again when the tick ends,
// however it ends, while the connection runs (RxFlag exactly 1, read at the end).
class TimerOffForTick {
  public:
    TimerOffForTick(platform::ViewTimer& timer, const int32_t& rx_flag);
    TimerOffForTick(const TimerOffForTick&) = delete;
    TimerOffForTick& operator=(const TimerOffForTick&) = delete;
    ~TimerOffForTick();

  private:
    platform::ViewTimer& timer_;
    const int32_t& rx_flag_;
};

// The frame of one tick. Made when the timer fires: it reads the tick time, switches the timer off
// for the tick and starts the text with the header line. Each listed row is written by WriteRow;
// Finish appends the footer, sets the text into the hidden box and runs the colour pass. When it
// goes, at the end of the tick or on a failure, it switches the timer on again while the connection
// runs.
class TableTick {
  public:
    TableTick(platform::ZentrikApi& zentrik, platform::ViewTimer& timer, const int32_t& rx_flag,
              const settings::ELM327_Info& device, std::u16string_view header, const std::string& footer,
              size_t rows);

    // One listed row: head(RowText&) writes the row head, then come the data area and the blackout
    // test, and period(RowText&) writes the period cell with the line end. row is the row's view
    // state; markers on id record their spans in marker_spans.
    template <typename Head, typename Period>
    void WriteRow(adapters::ReceiveRecord& rec, RowViewState& row, int32_t id, MarkerSpans& marker_spans,
                  Head&& head, Period&& period) {
        RowText text(text_);
        head(text);
        const int32_t data_at = text.Position();
        const bool marked =
            AppendDataArea(text, rec, row, id, markers_, marker_spans, device_.t_DataChangeColorTime);
        BlackoutStep(rec, now_, device_.t_MsgBlackout_Ratio);
        period(text);
        text.AppendTo(text_);
        colours_.AddRow(row, {id, data_at, rec.DLC, rec.BlackoutON, marked});
    }

    // The footer, the hand-over of the text to the box, and the colour pass on it (every operation
    // also goes to log when one is given).
    void Finish(platform::RichText& box, std::vector<PaintOp>* log);

  private:
    const double now_;  // the tick time, read before the timer is switched off
    TimerOffForTick timer_off_;
    const settings::ELM327_Info& device_;
    const MarkerTable markers_;
    std::u16string footer_;
    StringBuilder text_;  // the tick's own, released with the tick
    ColourPass colours_;
};

}  // namespace view
