/*
 * Writes the rows of a table tick and then colours them in the rich-text box. TableTick drives the
 * work: for each row the text functions append the cells and record fade counters and spans, and
 * ColourPass::AddRow turns that state at once into paint operations. Finish sets the whole text
 * and only then lets ColourPass::Apply paint, since the operations hold character positions in the
 * finished text. The marker table is read from the settings once per tick and shared by both
 * passes, so text and colours follow the same markers.
 */
#include "view/table_cells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/text_codec.h"

namespace view {
namespace {

// Position of the first hex digit of byte k in a row whose data area begins at data_at.
constexpr int32_t ByteDigitsAt(int32_t data_at, int32_t k) {
    // With the data area at 40, byte 3 has its digits at 40 + 6 + 1 = 47; the extra 1 skips the
    // blank that leads each cell.
    return data_at + 3 * (k - 1) + 1;
}

// The most operations one row paints: its eight bytes, its period and every marker.
constexpr size_t kMostRowOps = 8 + 1 + kMarkerCount;

constexpr int32_t MarkerLength(const Marker& marker) {
    // Bytes 2 to 4 give 2 * 3 + 2 = 8, the characters of "HH HH HH" without the leading blank.
    return (marker.last_byte - marker.first_byte) * 3 + 2;
}

}  // namespace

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
    // A tie moves up only from an odd whole: 7.5 becomes 8, while 6.5 stays 6.
    if (fraction > 0.5 || (fraction == 0.5 && rounded % 2 != 0)) {
        ++rounded;
    }
    return rounded;
}

MarkerTable MarkerTable::FromSettings(const settings::ELM327_Info& device) {
    MarkerTable table;
    for (int32_t m = 0; m < kMarkerCount; ++m) {
        const auto row = static_cast<int16_t>(m);
        const Marker marker{m, device.t_MsgMarkerID(row), device.t_MsgMarkerStartByte(row),
                            device.t_MsgMarkerEndByte(row), device.t_MsgMarkerColor(row)};
        const bool valid_bytes =
            1 <= marker.first_byte && marker.first_byte <= marker.last_byte && marker.last_byte <= 8;
        if (device.t_MsgMarker_ON(row) == 1 && valid_bytes) {
            // Valid markers are packed to the front, so a marker's place here can differ from its
            // settings index; number keeps that index for its span.
            table.markers_[static_cast<size_t>(table.count_++)] = marker;
            // Identifier 0x7DF is 2015, and 2015 mod 64 is 31, so bit 31 is set; the unsigned cast
            // keeps the shift within 0 to 63 for a negative identifier as well.
            table.id_bits_ |= uint64_t{1} << (static_cast<uint32_t>(marker.id) & 63);
        }
    }
    return table;
}

bool AppendDataArea(RowText& text, const adapters::ReceiveRecord& rec, RowViewState& row, int32_t id,
                    const MarkerTable& markers, MarkerSpans& marker_spans, int32_t hold_time) {
    const bool marked = markers.AnyOn(id);
    const int32_t data_at = text.Position();
    const uint8_t dlc = rec.DLC;
    const int32_t shown = ShownBytes(dlc);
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
    // A data length of 3 has written 9 characters by now and gets 15 blanks, which keeps the
    // period column in line.
    if (dlc < 8) {
        std::fill_n(out, 3 * (8 - dlc), u' ');
    }
    return marked;
}

void BlackoutStep(adapters::ReceiveRecord& rec, double now, int32_t blackout_ratio) {
    const double delta = rec.ReceivedTime_Delta;
    if (!(delta > 0)) {
        return;
    }
    // With a period of 100 and a frame 250 old, the age is 250 percent: a ratio of 250 clears the
    // flag, a ratio of 249 sets it.
    const double age_percent = (now - rec.ReadTime_old) / delta * 100.0;
    rec.BlackoutON = age_percent > static_cast<double>(blackout_ratio) ? 1 : 0;
}

void RestartPeriodFade(CellSpan& period, int32_t hold_time, int32_t value_start, int32_t value_chars) {
    period.counter = hold_time;
    PlacePeriodSpan(period, value_start, value_chars);
}

void StepPeriodFade(CellSpan& period, int32_t value_start, int32_t value_chars) {
    // The counter can pass below 0 while a row stays blacked out; the colour pass uses the late
    // colour only above 0.
    period.counter = StepFade(period.counter);
    PlacePeriodSpan(period, value_start, value_chars);
}

void PlacePeriodSpan(CellSpan& period, int32_t value_start, int32_t value_chars) {
    period.start = value_start;
    period.length = value_chars + 2;
}

void AppendPeriodCell(RowText& text, std::string_view value) {
    char16_t* out = text.Claim(3 + value.size() + 4);
    out = std::fill_n(out, 3, u' ');
    for (const char c : value) {
        *out++ = static_cast<char16_t>(c);
    }
    std::copy_n(u"ms\r\n", 4, out);
}

std::string ToString(const PaintOp& op) {
    // Red is the lowest byte: 0xFFB3F3 prints as rgb(243,179,255).
    const auto c = static_cast<uint32_t>(op.color);
    return std::string(op.layer == PaintOp::Layer::Text ? "text (" : "back (") + std::to_string(op.start) +
           "," + std::to_string(op.length) + ") rgb(" + std::to_string(c & 0xFF) + "," +
           std::to_string((c >> 8) & 0xFF) + "," + std::to_string((c >> 16) & 0xFF) + ")";
}

ColourPass::ColourPass(const settings::ELM327_Info& device, platform::ZentrikApi& zentrik,
                       const MarkerTable& markers, size_t rows)
    : bytes_on_(device.t_DataChangeColorEnable == 1),
      byte_colour_(zentrik, device.t_DataChangeColor, device.t_DataChangeColorTime),
      late_on_(device.t_MsgLateColorEnable == 1),
      late_colour_(zentrik, device.t_MsgLateColor, device.t_MsgLateColor_Time),
      blackout_on_(device.t_MsgBlackout_Enable == 1),
      blackout_colour_(device.t_MsgBlackout_Color),
      markers_(markers) {
    ops_.reserve(rows * kMostRowOps);  // the table never grows it
}

void ColourPass::AddRow(const RowViewState& view, const WrittenRow& row) {
    std::array<PaintOp, kMostRowOps> row_ops;
    PaintOp* op = row_ops.data();
    if (bytes_on_) {
        // Bytes past the shown ones may still hold a counter above 0 with a span from an earlier
        // tick, so the loop must stop before them.
        const int32_t shown = ShownBytes(row.dlc);
        for (int32_t b = 0; b < shown; ++b) {
            const CellSpan& cell = view.bytes[static_cast<size_t>(b)];
            if (cell.counter > 0) {
                *op++ = {PaintOp::Layer::Text, cell.start, cell.length, byte_colour_.At(cell.counter)};
            }
        }
    }

    const CellSpan& period = view.period;
    // The late colour gives way to a blackout even when the blackout colour is switched off; such
    // a row gets no period colour at all.
    if (late_on_ && period.counter > 0 && row.blackout == 0) {
        *op++ = {PaintOp::Layer::Text, period.start, period.length, late_colour_.At(period.counter)};
    } else if (blackout_on_ && row.blackout == 1) {
        *op++ = {PaintOp::Layer::Text, period.start, period.length, blackout_colour_};
    }

    // Each row paints its own bytes: where two rows share an identifier (its standard and its extended
    // frame), the marker's one recorded span belongs to the later row only.
    if (row.marked) {
        for (const Marker& marker : markers_.All()) {
            // Only the first byte decides: a marker on bytes 2 to 5 is painted in full on a row of
            // 3 bytes, running over blanked cells, but not at all on a row of 1.
            if (marker.id == row.id && ByteShown(marker.first_byte, row.dlc)) {
                *op++ = {PaintOp::Layer::Background, ByteDigitsAt(row.data_at, marker.first_byte),
                         MarkerLength(marker), marker.color};
            }
        }
    }
    ops_.insert(ops_.end(), row_ops.data(), op);
}

void ColourPass::Apply(platform::RichText& box, std::vector<PaintOp>* log) const {
    if (log != nullptr) {
        log->insert(log->end(), ops_.begin(), ops_.end());
    }
    for (const PaintOp& op : ops_) {
        box.Select(op.start, op.length);
        // A colour value keeps its 24 colour bits; the box's "automatic" value is never passed on.
        const uint32_t color = static_cast<uint32_t>(op.color) & 0xFFFFFFu;
        if (op.layer == PaintOp::Layer::Text) {
            box.SetSelColor(color);
        } else {
            box.SetSelBackColor(color);
        }
    }
}

// Members are built in the order of their declaration, and that order matters: colours_ keeps a
// reference to markers_, text_ needs the size of footer_, and if a member after timer_off_ throws,
// the destructor of timer_off_ still switches the timer on when rx_flag is 1. The 2 in the text
// size is for the line end after the header.
TableTick::TableTick(platform::ZentrikApi& zentrik, platform::ViewTimer& timer, const int32_t& rx_flag,
                     const settings::ELM327_Info& device, std::u16string_view header,
                     const std::string& footer, size_t rows)
    : now_(zentrik.zk_timeGetTime()),
      timer_off_(timer, rx_flag),
      device_(device),
      markers_(MarkerTable::FromSettings(device)),
      footer_(platform::Utf8ToUtf16(footer)),
      text_(header.size() + 2 + RowText::kTypical * rows + footer_.size()),
      colours_(device, zentrik, markers_, rows) {
    text_.Append(header);
    text_.AppendAscii("\r\n");
}

void TableTick::Finish(platform::RichText& box, std::vector<PaintOp>* log) {
    text_.Append(footer_);
    // Take moves the text out, so Finish can serve a tick only once; the footer went in last and
    // shifts no recorded position.
    box.SetText(std::move(text_).Take());
    colours_.Apply(box, log);
}

}  // namespace view
