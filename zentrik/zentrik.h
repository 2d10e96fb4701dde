// The two entry points of libzentrik.so, bound by name at run time.
#pragma once

#include <cstdint>

extern "C" {

// Scales a colour value (red + 256 * green + 65536 * blue) towards black by numerator / denominator.
// Each channel is scaled at its place and rounded half away from zero; the channels are summed
// without masking. A denominator of 0 gives 0.
int32_t ColorAttenuation(int32_t color, int32_t numerator, int32_t denominator);

// A monotonic millisecond counter taken modulo 2^32, as a whole number in a double.
double zk_timeGetTime();
}
