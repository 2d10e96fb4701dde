// The cells that every table row shares, whatever its row head (the standard table's three-digit
// identifier, the extended table's mark and eight digits) and however its period column reads: the
// data-byte cells with their change fade and the user markers' spans, the blackout test, and the
// period cell with its late fade. These make the text pass of a tick.
#pragma once

#include <cstdint>
#include <string_view>

#include "adapters/canusb/canusb_constants.h"
#include "adapters/interface/interface_constants.h"
#include "adapters/receive_state.h"
#include "adapters/time_base.h"
#include "view/markers.h"
#include "view/row_text.h"
#include "view/view_state.h"

namespace view {

// Whether a row shows data byte k (1 to 8): bytes 1 to 7 up to the data length, byte 8 only for a
// data length of exactly 8. A data length above 8 thus shows bytes 1 to 7.
constexpr bool ByteShown(int32_t k, uint8_t dlc) {
    return k < 8 ? dlc >= k : dlc == 8;
}
// The number of data bytes a row shows: bytes 1 to ShownBytes(dlc).
constexpr int32_t ShownBytes(uint8_t dlc) {
    return dlc == 8 ? 8 : dlc > 8 ? 7 : dlc;
}
// Position of the first hex digit of byte k in a row whose data area begins at data_at.
constexpr int32_t ByteDigitsAt(int32_t data_at, int32_t k) {
    return data_at + 3 * (k - 1) + 1;
}

// To the nearest whole number, a half to the even neighbour, held within 64 bits (beyond +-9e18 the
// bound; NaN gives 0).
int64_t RoundHalfEven(double x);

// The length at which the time stamps of an adapter kind wrap (1 CANUSB 60000, 2 Interface 429491),
// added to a negative period; 0 for any other kind (Kvaser's stamps do not wrap in a connection).
constexpr int64_t WrapLength(int32_t rx_vender) {
    return rx_vender == 1 ? adapters::kCanusbStampRange : rx_vender == 2 ? adapters::kInterfaceStampRange : 0;
}

// Text pass: the data area of one row, appended after the data-length column. For each byte that the
// row shows: its change fade (the hold time while the last two frames differ in the byte, one step
// lower per tick after that) and, while it fades, its span on the two hex digits; the start of every
// marker on identifier id that begins at this byte; then the cell " HH". After the place of byte 8,
// the length of every marker on id, then three blanks for each byte from the data length up to 8.
// A byte that the row does not show keeps its counter and span untouched. Returns whether a marker
// lies on id.
bool AppendDataArea(RowText& text, const adapters::ReceiveRecord& rec, RowViewState& row, int32_t id,
                    const MarkerTable& markers, MarkerSpans& marker_spans, int32_t hold_time);

// Text pass: the blackout flag of one row, judged before its period cell against the period shown
// last (Delta): set when the last frame is older on the PC clock than blackout_ratio percent of
// Delta (strictly), cleared otherwise; untouched while no period has been shown. The age is taken
// modulo the clock's range, so silence is measured across its wrap.
void BlackoutStep(adapters::ReceiveRecord& rec, double now, int32_t blackout_ratio);

// Text pass, the late fade of a period cell whose value text (digits or placeholder) begins at
// value_start and has value_chars characters; the span covers the value text and "ms".
// Restart: a late or early period sets the counter to the hold time.
void RestartPeriodFade(CellSpan& period, int32_t hold_time, int32_t value_start, int32_t value_chars);
// Step: the counter falls by one interval.
void StepPeriodFade(CellSpan& period, int32_t value_start, int32_t value_chars);
// Place: the counter stays; only the span moves onto this tick's cell.
void PlacePeriodSpan(CellSpan& period, int32_t value_start, int32_t value_chars);

// Three blanks, the value text and "ms"; then the line end.
void AppendPeriodCell(RowText& text, std::string_view value);

}  // namespace view
