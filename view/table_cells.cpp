#include "view/table_cells.h"

#include <charconv>
#include <stdexcept>

namespace view {
namespace {

// Blanks standing in for the bytes beyond a data length of 0 to 7.
constexpr std::string_view kBlankCells = "                        ";  // 24

}  // namespace

MarkerTable MarkerTable::FromSettings(const settings::ELM327_Info& device) {
    MarkerTable table;
    for (int32_t m = 0; m < kMarkerCount; ++m) {
        const auto row = static_cast<int16_t>(m);
        const Marker marker{m, device.t_MsgMarkerID(row), device.t_MsgMarkerStartByte(row),
                            device.t_MsgMarkerEndByte(row), device.t_MsgMarkerColor(row)};
        const bool valid_bytes =
            1 <= marker.first_byte && marker.first_byte <= marker.last_byte && marker.last_byte <= 8;
        if (device.t_MsgMarker_ON(row) == 1 && valid_bytes) {
            table.markers_[static_cast<size_t>(table.count_++)] = marker;
        }
    }
    return table;
}

bool MarkerTable::AnyOn(int32_t id) const {
    for (const Marker& marker : All()) {
        if (marker.id == id) {
            return true;
        }
    }
    return false;
}

void RowText::PutDecimal(int64_t value) {
    std::array<char, 24> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    Put({digits.data(), static_cast<size_t>(end - digits.data())});
}

void AppendDataArea(RowText& text, const adapters::ReceiveRecord& rec, RowViewState& row, int32_t id,
                    const MarkerTable& markers, MarkerSpans& marker_spans, int32_t hold_time) {
    const bool marked = markers.AnyOn(id);
    for (int32_t k = 1; k <= 8; ++k) {
        if (!ByteShown(k, rec.DLC)) {
            continue;
        }
        const auto b = static_cast<size_t>(k - 1);
        CellSpan& cell = row.bytes[b];
        const int32_t digits_at = text.Position() + 1;  // behind the cell's blank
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
        text.PutByteCell(rec.Data[b]);
    }
    if (marked) {
        for (const Marker& marker : markers.All()) {
            if (marker.id == id) {
                marker_spans[static_cast<size_t>(marker.number)].length =
                    (marker.last_byte - marker.first_byte) * 3 + 2;
            }
        }
    }
    if (rec.DLC < 8) {
        text.Put(kBlankCells.substr(0, static_cast<size_t>(3 * (8 - rec.DLC))));
    }
}

void BlackoutStep(adapters::ReceiveRecord& rec, double now, int32_t blackout_ratio) {
    const double delta = rec.ReceivedTime_Delta;
    if (!(delta > 0)) {
        return;
    }
    const double age_percent = (now - rec.ReadTime_old) / delta * 100.0;
    rec.BlackoutON = age_percent > static_cast<double>(blackout_ratio) ? 1 : 0;
}

void RestartPeriodFade(CellSpan& period, int32_t hold_time, int32_t value_start, int32_t value_chars) {
    period.counter = hold_time;
    period.start = value_start;
    period.length = value_chars + 2;
}

void StepPeriodFade(CellSpan& period, int32_t value_start, int32_t value_chars) {
    period.counter = StepFade(period.counter);
    period.start = value_start;
    period.length = value_chars + 2;
}

void AppendPeriodCell(RowText& text, std::string_view value) {
    text.Put("   ");
    text.Put(value);
    text.Put("ms\r\n");
}

std::string ToString(const PaintOp& op) {
    const auto c = static_cast<uint32_t>(op.color);
    return std::string(op.layer == PaintOp::Layer::Text ? "text (" : "back (") + std::to_string(op.start) +
           "," + std::to_string(op.length) + ") rgb(" + std::to_string(c & 0xFF) + "," +
           std::to_string((c >> 8) & 0xFF) + "," + std::to_string((c >> 16) & 0xFF) + ")";
}

void SpanPainter::Paint(const PaintOp& op) {
    if (log_ != nullptr) {
        log_->push_back(op);
    }
    box_.Select(op.start, op.length);  // the selection start, then its length
    // A colour value keeps its 24 colour bits; the box's "automatic" value is never passed on.
    const uint32_t color = static_cast<uint32_t>(op.color) & 0xFFFFFFu;
    if (op.layer == PaintOp::Layer::Text) {
        box_.SetSelColor(color);
    } else {
        box_.SetSelBackColor(color);
    }
}

int32_t FadeColour::At(int32_t counter) {
    Entry& entry = cache_[static_cast<size_t>(counter / kViewTimerInterval) % kEntries];
    if (entry.counter != counter) {
        entry.counter = counter;
        entry.color = zentrik_.ColorAttenuation(color_, counter, hold_time_);
    }
    return entry.color;
}

PaintContext::PaintContext(const settings::ELM327_Info& device, platform::ZentrikApi& zentrik,
                           const MarkerTable& markers, SpanPainter& painter)
    : bytes_on(device.t_DataChangeColorEnable == 1),
      byte_colour(zentrik, device.t_DataChangeColor, device.t_DataChangeColorTime),
      late_on(device.t_MsgLateColorEnable == 1),
      late_colour(zentrik, device.t_MsgLateColor, device.t_MsgLateColor_Time),
      blackout_on(device.t_MsgBlackout_Enable == 1),
      blackout_colour(device.t_MsgBlackout_Color),
      markers(markers),
      painter(painter) {}

void PaintRow(const adapters::ReceiveRecord& rec, const RowViewState& row, int32_t id,
              const MarkerSpans& marker_spans, PaintContext& paint) {
    if (paint.bytes_on) {
        for (int32_t k = 1; k <= 8; ++k) {
            const CellSpan& cell = row.bytes[static_cast<size_t>(k - 1)];
            if (ByteShown(k, rec.DLC) && cell.counter > 0) {
                paint.painter.Text(cell.start, cell.length, paint.byte_colour.At(cell.counter));
            }
        }
    }

    const CellSpan& period = row.period;
    if (paint.late_on && period.counter > 0 && rec.BlackoutON == 0) {
        paint.painter.Text(period.start, period.length, paint.late_colour.At(period.counter));
    } else if (paint.blackout_on && rec.BlackoutON == 1) {
        paint.painter.Text(period.start, period.length, paint.blackout_colour);
    }

    for (const Marker& marker : paint.markers.All()) {
        if (marker.id == id && ByteShown(marker.first_byte, rec.DLC)) {
            const MarkerSpan& span = marker_spans[static_cast<size_t>(marker.number)];
            paint.painter.Background(span.start, span.length, marker.color);
        }
    }
}

}  // namespace view
