/*
 * Packs the enabled markers whose byte range is ordered and within 1 to 8 into a table, keeping
 * settings order.
 */
#include "view/markers.h"

namespace view {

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
            // Identifiers share a bit when their low six bits match (0x100 and 0x140 both set bit
            // 0), so only a clear bit is conclusive.
            table.id_bits_ |= uint64_t{1} << (static_cast<uint32_t>(marker.id) & 63);
        }
    }
    return table;
}

}  // namespace view
