#include "view/standard_table.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/text_codec.h"
#include "settings/opt_function1.h"
#include "view/string_builder.h"

namespace view {
namespace {

constexpr int32_t kFirstId = 1;
constexpr int32_t kLastId = 2047;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The length at which each adapter kind's time stamps wrap, added to a negative period:
// none, CANUSB, Interface, Kvaser (whose stamps do not wrap within a connection).
constexpr std::array<int64_t, 4> kWrapLength = {0, 60000, 429491, 0};

int64_t WrapLength(int32_t kind) {
    return kind >= 0 && kind < static_cast<int32_t>(kWrapLength.size())
               ? kWrapLength[static_cast<size_t>(kind)]
               : 0;
}

// To the nearest whole number, a half to the even neighbour, held within 64 bits.
int64_t RoundHalfEven(double x) {
    constexpr double kLimit = 9.0e18;
    if (std::isnan(x)) {
        return 0;
    }
    if (x >= kLimit || x <= -kLimit) {
        return static_cast<int64_t>(x > 0 ? kLimit : -kLimit);
    }
    const double whole = std::floor(x);
    const double fraction = x - whole;
    auto rounded = static_cast<int64_t>(whole);
    if (fraction > 0.5 || (fraction == 0.5 && rounded % 2 != 0)) {
        ++rounded;
    }
    return rounded;
}

// "7DF  8  ": the identifier in three upper-case hex digits, two blanks, the data length in decimal,
// two blanks.
void PutRowHead(RowText& text, int32_t id, uint8_t dlc) {
    const char hex[3] = {kHexDigits[(id >> 8) & 0xF], kHexDigits[(id >> 4) & 0xF], kHexDigits[id & 0xF]};
    text.Put({hex, 3});
    text.Put("  ");
    text.PutDecimal(dlc);
    text.Put("  ");
}

// The period cell of one row and the line end. The value is the difference of the last two frame
// times; what the cell shows follows the record state, the adapter kind and the value:
//   first frame                                    "----"
//   later frame, times complete, value 1 or more   the value (late test, then shown as Delta)
//   value 0 or below, both times 0                 "----"; Interface: Delta
//   value 0 or below                               "????"; Interface: Delta
//   times being replaced                           "????"
void PutPeriod(RowText& text, adapters::ReceiveRecord& rec, CellSpan& period,
               const settings::ELM327_Info& device, int32_t rx_vender) {
    int64_t p = RoundHalfEven(rec.ReceivedTime - rec.ReceivedTime_old);
    if (p < 0) {
        p += WrapLength(rx_vender);
    }
    const bool interface = device.t_select_Vender == 2;
    const bool both_times_zero = rec.ReceivedTime == 0 && rec.ReceivedTime_old == 0;

    std::array<char, 24> digits{};
    const auto decimal = [&digits](int64_t value) {
        const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        return std::string_view(digits.data(), static_cast<size_t>(end - digits.data()));
    };
    std::string_view value;
    bool late = false;
    if (rec.Received == 1 && rec.ReceivedTime_writting == 0 && p >= 1) {
        const double delta = rec.ReceivedTime_Delta;
        const double x = delta / static_cast<double>(p) * 100.0;
        const double tolerance = device.t_MsgLateColor_Ratio;
        late = delta > 0 && (x >= 100.0 + tolerance || x <= 100.0 - tolerance);
        rec.ReceivedTime_Delta = static_cast<double>(p);
        value = decimal(p);
    } else if (rec.Received == 1 && p <= 0 && interface) {
        value = decimal(RoundHalfEven(rec.ReceivedTime_Delta));
    } else if (rec.Received == 3 || (rec.Received == 1 && p <= 0 && both_times_zero)) {
        value = "----";
    } else {
        value = "????";
    }

    const int32_t value_at = text.Position() + 3;
    const auto value_chars = static_cast<int32_t>(value.size());
    if (late) {
        RestartPeriodFade(period, device.t_MsgLateColor_Time, value_at, value_chars);
    } else if (period.counter > 0 || rec.BlackoutON == 1) {
        StepPeriodFade(period, value_at, value_chars);
    }
    AppendPeriodCell(text, value);
}

// Switches the view timer on again when the tick ends, however it ends, while the connection runs.
class RearmWhileConnected {
  public:
    RearmWhileConnected(platform::ViewTimer& timer, const int32_t& rx_flag)
        : timer_(timer), rx_flag_(rx_flag) {}
    RearmWhileConnected(const RearmWhileConnected&) = delete;
    RearmWhileConnected& operator=(const RearmWhileConnected&) = delete;
    ~RearmWhileConnected() {
        if (rx_flag_ == 1) {
            timer_.SetEnabled(true);
        }
    }

  private:
    platform::ViewTimer& timer_;
    const int32_t& rx_flag_;
};

}  // namespace

void TimerBackView_Timer(const StandardTickInputs& in) {
    const double now = in.zentrik.zk_timeGetTime();
    in.TimerBackView.SetEnabled(false);
    const RearmWhileConnected rearm(in.TimerBackView, in.RxFlag);

    const settings::ELM327_Info& device = in.device;
    const MarkerTable markers = MarkerTable::FromSettings(device);
    MarkerSpans& marker_spans = in.View_CAN.Markers();

    StringBuilder text;
    text.Append(kStandardHeader);
    text.AppendAscii("\r\n");

    // The colour pass visits exactly the rows that the text pass wrote.
    std::array<int16_t, kLastId> listed{};
    size_t listed_count = 0;

    for (int32_t id = kFirstId; id <= kLastId; ++id) {
        if (id % kPumpEvery == 0) {
            in.pump.Pump();
        }
        adapters::ReceiveRecord& rec = in.Rx_CANDATA.Record(id);
        if ((rec.Received != 1 && rec.Received != 3) || settings::DisableID_Check(id, device) != 0) {
            continue;
        }
        listed[listed_count++] = static_cast<int16_t>(id);
        RowViewState& row = in.View_CAN.Row(id);
        RowText row_text(text);
        PutRowHead(row_text, id, rec.DLC);
        AppendDataArea(row_text, rec, row, id, markers, marker_spans, device.t_DataChangeColorTime);
        BlackoutStep(rec, now, device.t_MsgBlackout_Ratio);
        PutPeriod(row_text, rec, row.period, device, in.Rx_Vender);
        row_text.AppendTo(text);
    }
    text.Append(platform::Utf8ToUtf16(in.View_CAN.DisableID_Status_Buffer));

    in.RTB_MainView_Back.SetText(text.Text());

    SpanPainter painter(in.RTB_MainView_Back, in.paint_log);
    PaintContext paint(device, in.zentrik, markers, painter);
    for (size_t n = 0; n < listed_count; ++n) {
        const int32_t id = listed[n];
        PaintRow(in.Rx_CANDATA.Record(id), in.View_CAN.Row(id), id, marker_spans, paint);
    }

    if (in.hand_over) {
        in.hand_over(in.RTB_MainView_Back);
    }
    if (in.form == StandardForm::FormBG && in.refresh) {
        in.refresh();
    }
}

}  // namespace view
