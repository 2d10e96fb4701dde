// The one reading of the exclusion rows that the table views and the filtering receive loops share.
#pragma once

#include <cstdint>
#include <string>

#include "settings/elm327_info.h"

namespace settings {

// 1 when the identifier lies inside an enabled exclusion range (bounds included), else 0.
int32_t DisableID_Check(int32_t id, const ELM327_Info& device);

// An identifier as the exclusion footer and the exclusion dialog show it: "0", else at least three
// upper-case hexadecimal digits ("00F", "010", "100", "1FFFFFFF").
std::string ShortIdText(int32_t value);

// The footer listed under the table: empty when no row is enabled, else a line break and one line
// per enabled row (numbered 1 to 8 by its place), and a last line when the exclusion applies to the
// logs too. Every line ends in CR LF.
std::string DisableID_StatusText(const ELM327_Info& device);

}  // namespace settings
