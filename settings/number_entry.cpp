/*
 * Turns text box entries into numbers and numbers back into text. ReadDecimal checks the whole
 * grammar by hand before from_chars converts, and ReadWholeNumber rounds and range-checks its
 * result. A failed reading is an empty optional, so callers can tell a bad entry from a zero.
 */
#include "settings/number_entry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace settings {
namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

std::string_view WithoutBlanksAround(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Skips a run of digits; true when there was at least one.
bool SkipDigits(std::string_view s, size_t& i) {
    const size_t start = i;
    while (i < s.size() && IsDigit(s[i])) {
        ++i;
    }
    return i > start;
}

// Works upwards from floor, so negatives follow the same rule: -2.5 gives floor -3 and rest 0.5,
// and as -3 is odd the result is -2.
double RoundHalfEven(double v) {
    double whole = std::floor(v);
    const double rest = v - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) {
        whole += 1.0;
    }
    return whole;
}

}  // namespace

std::optional<double> ReadDecimal(std::string_view text) {
    text = WithoutBlanksAround(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // from_chars accepts a minus but no plus, so conversion starts behind the sign, which is
    // applied at the end.
    const size_t body = i;
    bool digits = SkipDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        // SkipDigits stands first so that it runs even when digits came before the point; swapped,
        // "1.5" would stop at the 5 and be refused.
        digits = SkipDigits(text, i) || digits;
    }
    if (!digits) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!SkipDigits(text, i)) {
            return std::nullopt;
        }
    }
    if (i != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data() + body, end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<int32_t> ReadWholeNumber(std::string_view text) {
    const std::optional<double> value = ReadDecimal(text);
    if (!value) {
        return std::nullopt;
    }
    // Rounding precedes the range test: 2147483647.4 becomes 2147483647 and passes, 2147483647.5
    // becomes 2147483648 and fails.
    const double rounded = RoundHalfEven(*value);
    if (!(rounded >= std::numeric_limits<int32_t>::min() && rounded <= std::numeric_limits<int32_t>::max())) {
        return std::nullopt;
    }
    return static_cast<int32_t>(rounded);
}

std::optional<int64_t> ReadHexNumber(std::string_view text) {
    constexpr uint64_t kBeyond32Bits = uint64_t{1} << 32;
    text = WithoutBlanksAround(text);
    if (text.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    // On overflow from_chars still moves past all the digits, so this test catches stray
    // characters in long entries too.
    if (ptr != end) {
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range) {
        // After an overflow value is still 0 and would pass for a real 0.
        value = kBeyond32Bits;
    }
    return static_cast<int64_t>(std::min(value, kBeyond32Bits));
}

std::string SecondsText(int32_t milliseconds) {
    const int64_t ms = milliseconds;
    const int64_t magnitude = ms < 0 ? -ms : ms;
    std::string text = (ms < 0 ? "-" : "") + std::to_string(magnitude / 1000);
    if (const int64_t rest = magnitude % 1000; rest != 0) {
        // Adding 1000 keeps the leading zeros: 1050 ms leaves 50, then "1050", "050" and, without
        // its end zero, "05", giving "1.05".
        std::string fraction = std::to_string(rest + 1000).substr(1);
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        text += "." + fraction;
    }
    return text;
}

std::string DecimalText(double value) {
    char buffer[64];
    // Fifteen digits with sign, point and exponent stay far below 64 characters, so the buffer
    // cannot run out.
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, res.ptr);
}

}  // namespace settings
