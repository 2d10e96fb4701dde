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
    // Each channel is scaled and rounded on its own, so no fraction of one lands in the next.
    const auto bits = static_cast<uint32_t>(color);
    const auto scaled = [&](int shift) {
        return RoundHalfAway(static_cast<double>((bits >> shift) & 0xFFu) * ratio);
    };
    const double sum = scaled(0) + 256.0 * scaled(8) + 65536.0 * scaled(16);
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
