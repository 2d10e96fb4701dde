// What the three driver libraries share with their callers: the identifier ranges of the two frame
// formats.
#pragma once

#include <cstdint>

namespace can {

inline constexpr int32_t kMaxStandardId = 0x7FF;       // 11-bit identifiers: 0x000 to 0x7FF
inline constexpr int32_t kMaxExtendedId = 0x1FFFFFFF;  // 29-bit identifiers: 0x00000000 to 0x1FFFFFFF

}  // namespace can
