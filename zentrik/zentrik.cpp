#include "zentrik/zentrik.h"

#include <time.h>

#include <cmath>

#define ZENTRIK_EXPORT __attribute__((visibility("default")))

namespace {

double RoundHalfAway(double value) {
    return value > 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
}

}  // namespace

extern "C" ZENTRIK_EXPORT int32_t ColorAttenuation(int32_t color, int32_t numerator, int32_t denominator) {
    if (denominator == 0) {
        return 0;
    }
    const double ratio = static_cast<double>(numerator) / static_cast<double>(denominator);
    const double blue = RoundHalfAway(static_cast<double>(color & 0xFF0000) * ratio);
    const double green = RoundHalfAway(static_cast<double>(color & 0xFF00) * ratio);
    const double red = RoundHalfAway(static_cast<double>(color & 0xFF) * ratio);
    const double sum = (green + blue) + red;
    // |sum| stays below 2^57 for any 32-bit arguments, so the truncation is defined.
    const auto whole = static_cast<int64_t>(sum);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

extern "C" ZENTRIK_EXPORT double zk_timeGetTime() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<double>(static_cast<uint32_t>(ms));
}
