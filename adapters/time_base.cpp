#include "adapters/time_base.h"

namespace adapters {

void Time_Accumulate(int32_t Timer_Mode, TimeBase& base, double Stamp_Time, double Wrap_Time,
                     double dividend_ratio, platform::ZentrikApi& zentrik) {
    if (Timer_Mode == 0) {
        double d = 0;
        if (!base.counted) {
            // The first counted frame is the origin, whatever its stamp: a negative stamp (a
            // counter in the upper half of its range) or one of exactly -1 starts the time base too.
            base.Base_Time = Stamp_Time;
            base.counted = true;
        } else {
            d = Stamp_Time - base.Base_Time;
        }
        if (d >= base.Last_Offset) {
            base.Total_Time = (d - base.Last_Offset) * dividend_ratio + base.Total_Time;
            base.Last_Offset = d;
        } else {
            // The adapter's counter restarted since the previous frame.
            base.Total_Time = (d + Wrap_Time - base.Last_Offset) * dividend_ratio + base.Total_Time;
            base.Base_Time = 0;
            base.Last_Offset = Stamp_Time;
        }
    } else if (Timer_Mode == 1) {
        const double c = zentrik.zk_timeGetTime();
        double d = 0;
        if (!base.counted) {
            base.Base_Time = c;
            base.counted = true;
        } else {
            d = c - base.Base_Time;
        }
        base.Total_Time = (d + base.Total_Time) - base.Last_Offset;
        base.Last_Offset = d;
    }
}

}  // namespace adapters
