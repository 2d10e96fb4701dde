#include "view/colour_pass.h"

#include "view/row_cells.h"

namespace view {
namespace {

// The most operations one row paints: its eight bytes, its period and every marker.
constexpr size_t kMostRowOps = 8 + 1 + kMarkerCount;

}  // namespace

std::string ToString(const PaintOp& op) {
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
        const int32_t shown = ShownBytes(row.dlc);
        for (int32_t b = 0; b < shown; ++b) {
            const CellSpan& cell = view.bytes[static_cast<size_t>(b)];
            if (cell.counter > 0) {
                *op++ = {PaintOp::Layer::Text, cell.start, cell.length, byte_colour_.At(cell.counter)};
            }
        }
    }

    const CellSpan& period = view.period;
    if (late_on_ && period.counter > 0 && row.blackout == 0) {
        *op++ = {PaintOp::Layer::Text, period.start, period.length, late_colour_.At(period.counter)};
    } else if (blackout_on_ && row.blackout == 1) {
        *op++ = {PaintOp::Layer::Text, period.start, period.length, blackout_colour_};
    }

    // Each row paints its own bytes: where two rows share an identifier (its standard and its extended
    // frame), the marker's one recorded span belongs to the later row only.
    if (row.marked) {
        for (const Marker& marker : markers_.All()) {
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

}  // namespace view
