#include "adapters/time_base.h"

namespace adapters {
namespace {

// Advances the time base by the rise of a counter since the previous counted reading, taken modulo
// the counter's range: a reading below the previous one means that the counter went round.
void Advance(TimeBase& base, double reading, double range, double ratio) {
    double d = 0;
    if (!base.counted) {
        // The first counted frame is the origin, whatever its reading: a negative stamp (a counter
        // in the upper half of its range) or one of exactly -1 starts the time base too.
        base.Base_Time = reading;
        base.counted = true;
    } else {
        d = reading - base.Base_Time;
    }
    if (d >= base.Last_Offset) {
        base.Total_Time = (d - base.Last_Offset) * ratio + base.Total_Time;
        base.Last_Offset = d;
    } else {
        base.Total_Time = (d + range - base.Last_Offset) * ratio + base.Total_Time;
        base.Base_Time = 0;
        base.Last_Offset = reading;
    }
}

}  // namespace

void Time_Accumulate(int32_t Timer_Mode, TimeBase& base, double Stamp_Time, double Wrap_Time,
                     double dividend_ratio, platform::ZentrikApi& zentrik) {
    if (Timer_Mode == 0) {
        Advance(base, Stamp_Time, Wrap_Time, dividend_ratio);
    } else if (Timer_Mode == 1) {
        Advance(base, zentrik.zk_timeGetTime(), kPcClockRange, 1.0);
    }
}

}  // namespace adapters
