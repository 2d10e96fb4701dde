#include "view/extended_table.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "settings/opt_function1.h"
#include "view/row_cells.h"

namespace view {
namespace {

// "E    ID    DLC  D1 D2 D3 D4 D5 D6 D7 D8": the titles over the mark, the identifier, the data
// length and the two digits of each data byte.
constexpr std::u16string_view kExtendedHeader = u"E    ID    DLC  D1 D2 D3 D4 D5 D6 D7 D8";

// Periods are held in ten-thousandths of a millisecond.
constexpr int64_t kTicksPerMs = 10000;
// Whole milliseconds beyond which a period is held at the bound (about 28,000 years).
constexpr int64_t kMsBound = 900'000'000'000'000;

// "* 1FFFFFFF  8  ": the extended mark (an extended flag of 1; any other flag shows two blanks), the
// identifier in eight upper-case hex digits, two blanks, the data length in decimal, two blanks.
void PutRowHead(RowText& text, uint8_t extend_flag, int32_t id, uint8_t dlc) {
    text.Put(extend_flag == 1 ? "* " : "  ");
    text.PutHex<8>(static_cast<uint32_t>(id));
    text.Put("  ");
    text.PutDecimal(dlc);
    text.Put("  ");
}

// The difference of a key's last two frame times as the window's period: FormBG_29 to the nearest
// ten-thousandth of a millisecond, FormBG2_29 to the nearest whole millisecond (a half to even).
int64_t PeriodTicks(double difference, ExtendedForm form) {
    if (form == ExtendedForm::FormBG_29) {
        return RoundHalfEven(difference * static_cast<double>(kTicksPerMs));
    }
    return std::clamp(RoundHalfEven(difference), -kMsBound, kMsBound) * kTicksPerMs;
}

// A period as the column shows it: plain decimal, a fraction of up to four digits only where there
// is one, without trailing zeros ("20.0012", "99.5", "100").
class PeriodText {
  public:
    explicit PeriodText(int64_t ticks) {
        char* out = chars_.data();
        char* const end = out + chars_.size();
        if (ticks < 0) {
            *out++ = '-';
        }
        const uint64_t magnitude =
            ticks < 0 ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
        constexpr uint64_t kPerMs = kTicksPerMs;
        const uint64_t whole = magnitude / kPerMs;
        out = std::to_chars(out, end, whole).ptr;
        const auto fraction = static_cast<uint32_t>(magnitude - whole * kPerMs);
        if (fraction != 0) {
            const char digits[4] = {
                static_cast<char>('0' + fraction / 1000), static_cast<char>('0' + fraction / 100 % 10),
                static_cast<char>('0' + fraction / 10 % 10), static_cast<char>('0' + fraction % 10)};
            size_t shown = 4;
            while (digits[shown - 1] == '0') {
                --shown;
            }
            *out++ = '.';
            out = std::copy_n(digits, shown, out);
        }
        size_ = static_cast<size_t>(out - chars_.data());
    }
    std::string_view View() const { return {chars_.data(), size_}; }

  private:
    std::array<char, 32> chars_{};
    size_t size_ = 0;
};

// The period cell of one row and the line end, after the row's blackout test. p is the difference of
// the last two frame times in the window's resolution; a negative one is corrected by the wrap length
// of the connection's adapter, except on an Interface bus. What the cell shows:
//   later frame, times complete, p above 0          p (late test against Delta, then Delta = p)
//   Interface, later frame, p 0 or below            Delta
//   first frame or latest time 0, time before 0     "----"
//   anything else                                   "????"
// The late counter restarts on a late or early period and falls on a shown period while it runs or
// the key is blacked out, and on a repeated Delta while it runs. Whenever the colour pass will paint
// the period (its counter above 0, or the key blacked out), the span lies on this tick's cell, also
// where the counter stands still: a span of an earlier tick would land on another row once a key is
// inserted above this one.
void PutPeriod(RowText& text, adapters::ReceiveRecord& rec, CellSpan& period,
               const settings::ELM327_Info& device, ExtendedForm form, int32_t rx_vender) {
    const bool interface = device.t_select_Vender == 2;
    int64_t p = PeriodTicks(rec.ReceivedTime - rec.ReceivedTime_old, form);
    if (p < 0 && !interface) {
        p += WrapLength(rx_vender) * kTicksPerMs;
    }

    enum class Shown { Period, Delta, Placeholder };
    Shown shown = Shown::Placeholder;
    int64_t value_ticks = 0;
    bool late = false;
    if (p > 0 && rec.Received == 1 && rec.ReceivedTime_writting == 0) {
        const double delta = rec.ReceivedTime_Delta;
        const double r = delta / (static_cast<double>(p) / kTicksPerMs) * 100.0;
        const double tolerance = device.t_MsgLateColor_Ratio;
        late = r >= 100.0 + tolerance || (r <= 100.0 - tolerance && delta > 0);
        rec.ReceivedTime_Delta = static_cast<double>(p) / kTicksPerMs;
        shown = Shown::Period;
        value_ticks = p;
    } else if (interface && rec.Received == 1 && p <= 0) {
        shown = Shown::Delta;
        value_ticks = PeriodTicks(rec.ReceivedTime_Delta, form);
    }

    const PeriodText number(value_ticks);
    std::string_view value = number.View();
    if (shown == Shown::Placeholder) {
        const bool never_timed = (rec.ReceivedTime == 0 || rec.Received == 3) && rec.ReceivedTime_old == 0;
        value = never_timed ? "----" : "????";
    }

    const int32_t value_at = text.Position() + 3;
    const auto value_chars = static_cast<int32_t>(value.size());
    const bool blackout = rec.BlackoutON == 1;
    if (late) {
        RestartPeriodFade(period, device.t_MsgLateColor_Time, value_at, value_chars);
    } else if (shown == Shown::Period && (period.counter > 0 || blackout)) {
        StepPeriodFade(period, value_at, value_chars);
    } else if (shown == Shown::Delta && period.counter > 0) {
        StepPeriodFade(period, value_at, value_chars);
    } else if (shown != Shown::Period && (period.counter > 0 || blackout)) {
        PlacePeriodSpan(period, value_at, value_chars);
    }
    AppendPeriodCell(text, value);
}

}  // namespace

void TimerBackView_Timer29(const ExtendedTickInputs& in) {
    const settings::ELM327_Info& device = in.device;
    adapters::CAN_ReadDB29& keys = in.Rx_CANDATA;
    TableTick tick(
        in.zentrik, in.TimerBackView, in.RxFlag, device, kExtendedHeader, in.View_CAN.DisableID_Status_Buffer,
        static_cast<size_t>(std::clamp(keys.CAN29_Received_ID_Counter, 0, CAN_ViewDB29::kElements)));
    // The key count is read before every key, as a pump may let a frame in.
    for (int32_t i = 0; i < keys.CAN29_Received_ID_Counter; ++i) {
        if (i % kPumpEvery == 0) {
            in.pump.Pump();
        }
        const int32_t slot = keys.CAN29_ArrayNo(i);
        const int32_t id = keys.CAN29_Received_ID(i);
        adapters::ReceiveRecord& rec = keys.Record(slot);
        if ((rec.Received != 1 && rec.Received != 3) || settings::DisableID_Check(id, device) != 0) {
            continue;
        }
        RowViewState& row = in.View_CAN.Row(slot);
        const uint8_t flag = keys.CAN29_ExtendFlag(i);
        tick.WriteRow(
            rec, row, id, in.View_CAN.Markers(), [&](RowText& text) { PutRowHead(text, flag, id, rec.DLC); },
            [&](RowText& text) { PutPeriod(text, rec, row.period, device, in.form, in.Rx_Vender); });
    }
    tick.Finish(in.RTB_MainView_Back, in.paint_log);

    if (in.hand_over) {
        in.hand_over(in.RTB_MainView_Back);
    }
}

}  // namespace view
