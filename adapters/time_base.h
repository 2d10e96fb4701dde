// The receive time of a connection: every kept frame's time in milliseconds since the first kept
// frame, from the adapter's time stamp (scaled by the dividing ratio, with the wrap of the adapter's
// counter) or from the PC millisecond clock.
#pragma once

#include <cstdint>

#include "platform/zentrik_api.h"

namespace adapters {

// The time-base state of one connection, as each connection routine sets it at its start.
struct TimeBase {
    double Base_Time = -1.0;  // the origin; -1.0 until the first frame is counted
    double Total_Time = 0;    // the time of the frame counted last
    double Last_Offset = 0;   // offset of that frame from the origin, unscaled
    bool counted = false;     // a frame has been counted (the origin may be any number, -1 included)
};

// The ranges of the millisecond counters that frame times come from: a counter that reaches its range
// starts again at 0. Each adapter kind's stamp range is with its constants (kCanusbStampRange,
// kInterfaceStampRange, kKvaserStampRange).
// The PC millisecond clock: an unsigned 32-bit count that goes round after 49.7 days.
inline constexpr int64_t kPcClockRange = int64_t{1} << 32;

// Advances the time base by one kept frame. Mode 0: the adapter stamp, its rise since the previous
// frame taken modulo the counter's range (Wrap_Time), scaled by the ratio; mode 1: the PC clock, its
// rise taken modulo kPcClockRange; any other mode changes nothing. So frame times never fall.
void Time_Accumulate(int32_t Timer_Mode, TimeBase& base, double Stamp_Time, double Wrap_Time,
                     double dividend_ratio, platform::ZentrikApi& zentrik);

}  // namespace adapters
