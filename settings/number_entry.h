// The numbers the settings dialogs take in their text boxes and show in them: decimal, whole and
// hexadecimal entries read without the locale, and seconds and ratios written back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// A decimal number: blanks around it, an optional sign, digits with an optional point and an
// optional exponent ("12", " -3.5 ", ".5", "1e3"). Nothing when the text is anything else.
std::optional<double> ReadDecimal(std::string_view text);

// A decimal number rounded to the nearest whole number, a half to the even one (2.5 gives 2,
// 3.5 gives 4). Nothing when the text is not a number or the result does not fit 32 bits.
std::optional<int32_t> ReadWholeNumber(std::string_view text);

// One or more hexadecimal digits of either case, with blanks (spaces, tabs) around them and nothing
// else: no prefix, sign, point or full-width digit. Values beyond 32 bits come back as 0x100000000,
// so they stay out of every range.
std::optional<int64_t> ReadHexNumber(std::string_view text);

// Milliseconds as seconds with no trailing zeros: 60000 "60", 1500 "1.5", 1 "0.001".
std::string SecondsText(int32_t milliseconds);

// A double with up to 15 significant digits and no trailing zeros: 1.0 "1", 0.1 "0.1".
std::string DecimalText(double value);

}  // namespace settings
