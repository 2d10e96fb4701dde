/*
 * Builds the shared cells of a table row and updates the state that the colour pass later reads.
 * AppendDataArea writes the byte cells and records fade and marker spans as text positions.
 * BlackoutStep sets the flag that the tables' PutPeriod then tests, so it has to run before the
 * period cell. The period helpers move the span first, and AppendPeriodCell writes the text under
 * it last.
 */
#include "view/row_cells.h"

#include <algorithm>
#include <cmath>

namespace view {

int64_t RoundHalfEven(double x) {
    constexpr double kLimit = 9.0e18;
    if (std::isnan(x)) {
        return 0;
    }
    // Bounded before the cast, since converting a double outside the int64_t range is undefined.
    if (x >= kLimit || x <= -kLimit) {
        return static_cast<int64_t>(x > 0 ? kLimit : -kLimit);
    }
    const double whole = std::floor(x);
    const double fraction = x - whole;
    auto rounded = static_cast<int64_t>(whole);
    // floor rounds down, so the fraction is never negative: 2.5 stays 2, 3.5 becomes 4, and -2.5
    // goes through -3 to -2.
    if (fraction > 0.5 || (fraction == 0.5 && rounded % 2 != 0)) {
        ++rounded;
    }
    return rounded;
}

bool AppendDataArea(RowText& text, const adapters::ReceiveRecord& rec, RowViewState& row, int32_t id,
                    const MarkerTable& markers, MarkerSpans& marker_spans, int32_t hold_time) {
    const bool marked = markers.AnyOn(id);
    const int32_t data_at = text.Position();
    const uint8_t dlc = rec.DLC;
    const int32_t shown = ShownBytes(dlc);
    // The claim must equal what is filled below: a length of 5 gives 15 characters of bytes and 9
    // blanks, one above 8 gives 7 * 3 = 21 and no blanks.
    char16_t* out = text.Claim(dlc > 8 ? 21 : 24);
    for (int32_t k = 1; k <= shown; ++k) {
        const auto b = static_cast<size_t>(k - 1);
        CellSpan& cell = row.bytes[b];
        const int32_t digits_at = ByteDigitsAt(data_at, k);
        if (rec.Data[b] != rec.Data_old[b]) {
            cell.counter = hold_time;
            cell.start = digits_at;
            cell.length = 2;
        } else if (cell.counter > 0) {
            cell.counter = StepFade(cell.counter);
            cell.start = digits_at;
            cell.length = 2;
        }
        if (marked) {
            for (const Marker& marker : markers.All()) {
                if (marker.id == id && marker.first_byte == k) {
                    marker_spans[static_cast<size_t>(marker.number)].start = digits_at;
                }
            }
        }
        // " HH"
        out[0] = u' ';
        RowText::PutHexPair(out + 1, rec.Data[b]);
        out += 3;
    }
    if (marked) {
        for (const Marker& marker : markers.All()) {
            if (marker.id == id) {
                marker_spans[static_cast<size_t>(marker.number)].length = MarkerLength(marker);
            }
        }
    }
    if (dlc < 8) {
        std::fill_n(out, 3 * (8 - dlc), u' ');
    }
    return marked;
}

void BlackoutStep(adapters::ReceiveRecord& rec, double now, int32_t blackout_ratio) {
    const double delta = rec.ReceivedTime_Delta;
    // Written as a negation so that a NaN Delta leaves too; it also keeps zero out of the division
    // below.
    if (!(delta > 0)) {
        return;
    }
    // The rise of the PC clock since the last frame, modulo the clock's range: a tick after the clock
    // went round reads less than the frame did.
    double age = now - rec.ReadTime_old;
    if (age < 0) {
        age += static_cast<double>(adapters::kPcClockRange);
    }
    const double age_percent = age / delta * 100.0;
    // With a Delta of 100 and a ratio of 150, an age of 150 clears the flag and 151 sets it.
    rec.BlackoutON = age_percent > static_cast<double>(blackout_ratio) ? 1 : 0;
}

void RestartPeriodFade(CellSpan& period, int32_t hold_time, int32_t value_start, int32_t value_chars) {
    period.counter = hold_time;
    PlacePeriodSpan(period, value_start, value_chars);
}

// Under blackout the callers also come here with a counter of 0.
void StepPeriodFade(CellSpan& period, int32_t value_start, int32_t value_chars) {
    period.counter = StepFade(period.counter);
    PlacePeriodSpan(period, value_start, value_chars);
}

void PlacePeriodSpan(CellSpan& period, int32_t value_start, int32_t value_chars) {
    period.start = value_start;
    period.length = value_chars + 2;
}

void AppendPeriodCell(RowText& text, std::string_view value) {
    // The three leading blanks match the + 3 with which callers compute value_start; changing one
    // alone shifts the colour off the value.
    char16_t* out = text.Claim(3 + value.size() + 4);
    out = std::fill_n(out, 3, u' ');
    for (const char c : value) {
        *out++ = static_cast<char16_t>(c);
    }
    std::copy_n(u"ms\r\n", 4, out);
}

}  // namespace view
