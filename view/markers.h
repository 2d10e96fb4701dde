// The user markers as a tick applies them: each a background colour over data bytes first to last
// of the rows of one identifier.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "settings/elm327_info.h"
#include "view/view_state.h"

namespace view {

// One marker of a tick.
struct Marker {
    int32_t number = 0;  // 0 to 7, the index of its span
    int32_t id = 0;
    int32_t first_byte = 1;
    int32_t last_byte = 1;
    int32_t color = 0;
};

// The characters a marker covers: from the first digit of its first byte to the last digit of its
// last byte.
constexpr int32_t MarkerLength(const Marker& marker) {
    return (marker.last_byte - marker.first_byte) * 3 + 2;
}

// The markers that take part in a tick, in marker order: those switched on (exactly 1) whose bytes
// make a range 1 <= first <= last <= 8. A marker with any other bytes (only a hand-made settings
// file holds such) is treated as off: it records no span and paints nothing.
class MarkerTable {
  public:
    static MarkerTable FromSettings(const settings::ELM327_Info& device);

    std::span<const Marker> All() const { return {markers_.data(), static_cast<size_t>(count_)}; }
    // Whether any marker lies on identifier id.
    bool AnyOn(int32_t id) const {
        if (((id_bits_ >> (static_cast<uint32_t>(id) & 63)) & 1) == 0) {
            return false;  // the common case: no marker on a number with these low bits
        }
        for (const Marker& marker : All()) {
            if (marker.id == id) {
                return true;
            }
        }
        return false;
    }

  private:
    std::array<Marker, kMarkerCount> markers_{};
    int32_t count_ = 0;
    uint64_t id_bits_ = 0;  // bit (id mod 64) of every marker's identifier
};

}  // namespace view
