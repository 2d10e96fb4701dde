// The two entry points of libzentrik.so, bound by name at run time.
#pragma once

#include <cstdint>

extern "C" {

// Scales a colour value (red + 256 * green + 65536 * blue; bits 24-31 are ignored) towards black by
// numerator / denominator: each channel is scaled on its own and rounded half away from zero, so a
// colour keeps its hue as it fades. A ratio above 1 is not clamped (a channel above 255 carries into
// the next). A denominator of 0 gives 0.
int32_t ColorAttenuation(int32_t color, int32_t numerator, int32_t denominator);

// A monotonic millisecond counter taken modulo 2^32, as a whole number in a double.
double zk_timeGetTime();
}
