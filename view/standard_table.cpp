#include "view/standard_table.h"

#include <array>
#include <charconv>
#include <string_view>

#include "drivers/include/can_ids.h"
#include "settings/opt_function1.h"
#include "view/row_cells.h"

namespace view {
namespace {

// "ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8": 32 characters, as wide as the first six fields of a row.
constexpr std::u16string_view kStandardHeader = u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8";

constexpr int32_t kFirstId = 0;
constexpr int32_t kLastId = can::kMaxStandardId;

// "7DF  8  ": the identifier in three upper-case hex digits, two blanks, the data length in decimal,
// two blanks.
void PutRowHead(RowText& text, int32_t id, uint8_t dlc) {
    text.PutHex<3>(static_cast<uint32_t>(id));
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

}  // namespace

void TimerBackView_Timer(const StandardTickInputs& in) {
    const settings::ELM327_Info& device = in.device;
    TableTick tick(in.zentrik, in.TimerBackView, in.RxFlag, device, kStandardHeader,
                   in.View_CAN.DisableID_Status_Buffer, kLastId);
    for (int32_t id = kFirstId; id <= kLastId; ++id) {
        if (id > 0 && id % kPumpEvery == 0) {
            in.pump.Pump();
        }
        adapters::ReceiveRecord& rec = in.Rx_CANDATA.Record(id);
        if ((rec.Received != 1 && rec.Received != 3) || settings::DisableID_Check(id, device) != 0) {
            continue;
        }
        RowViewState& row = in.View_CAN.Row(id);
        tick.WriteRow(
            rec, row, id, in.View_CAN.Markers(), [&](RowText& text) { PutRowHead(text, id, rec.DLC); },
            [&](RowText& text) { PutPeriod(text, rec, row.period, device, in.Rx_Vender); });
    }
    tick.Finish(in.RTB_MainView_Back, in.paint_log);

    if (in.hand_over) {
        in.hand_over(in.RTB_MainView_Back);
    }
    if (in.form == StandardForm::FormBG && in.refresh) {
        in.refresh();
    }
}

}  // namespace view
