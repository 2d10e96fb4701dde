// The help texts of the three settings dialogs, by their numbers 101 to 103.
#pragma once

#include <cstdint>

namespace settings::dialogs {

// The text with the number, lines separated by "\n"; nullptr for any other number.
const char* HelpText(int32_t id);

}  // namespace settings::dialogs
