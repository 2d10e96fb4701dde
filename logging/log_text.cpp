#include "logging/log_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/workbook/workbook.h"

namespace logging {
namespace {

// Significant digits of a finite, non-zero value and its decimal exponent: value = 0.d1d2d3... ×
// 10^(exponent + 1), that is d1.d2d3... × 10^exponent.
struct Digits {
    bool negative = false;
    char digits[24] = {};
    int count = 0;
    int exponent = 0;
    bool rounded = false;  // the shortest digits were more than 15 and were rounded to 15
};

void ReadScientific(const char* first, const char* last, Digits& d) {
    d.count = 0;
    const char* p = first;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < last && *p != 'e'; ++p) {
        if (*p != '.') {
            d.digits[d.count++] = *p;
        }
    }
    // Exponent after 'e': a sign and at least two digits.
    ++p;
    const bool neg_exp = *p == '-';
    ++p;
    int e = 0;
    std::from_chars(p, last, e);
    d.exponent = neg_exp ? -e : e;
    while (d.count > 1 && d.digits[d.count - 1] == '0') {
        --d.count;
    }
}

size_t WriteDigits(const Digits& d, char* out) {
    char* o = out;
    if (d.negative) {
        *o++ = '-';
    }
    const int e = d.exponent;
    if (e >= -4 && e < 15) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i) {
                *o++ = i < d.count ? d.digits[i] : '0';
            }
            if (d.count > e + 1) {
                *o++ = '.';
                for (int i = e + 1; i < d.count; ++i) {
                    *o++ = d.digits[i];
                }
            }
        } else {
            *o++ = '0';
            *o++ = '.';
            for (int i = -1; i > e; --i) {
                *o++ = '0';
            }
            for (int i = 0; i < d.count; ++i) {
                *o++ = d.digits[i];
            }
        }
    } else {
        *o++ = d.digits[0];
        if (d.count > 1) {
            *o++ = '.';
            for (int i = 1; i < d.count; ++i) {
                *o++ = d.digits[i];
            }
        }
        *o++ = 'E';
        *o++ = e < 0 ? '-' : '+';
        const int a = e < 0 ? -e : e;
        if (a < 10) {
            *o++ = '0';
        }
        o = std::to_chars(o, o + 4, a).ptr;
    }
    return static_cast<size_t>(o - out);
}

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kLow15 = 100000000000000;  // 10^14: the smallest whole number of 15 digits
constexpr uint64_t kHigh15 = 10 * kLow15;     // 10^15

// A value a of 1E-04 to below 1E+15 rounded to 15 significant digits, halves to even, exactly:
// a ≈ m × 10^(e − 14) with 10^14 ≤ m < 10^15. The product a × 10^k is held exactly as hi + lo.
bool RoundTo15(double a, uint64_t& m, int& e) {
    e = static_cast<int>(std::floor(std::log10(a)));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int k = 14 - e;
        if (k < 0 || k > 22) {
            return false;
        }
        const double p = kPow10[k];
        const double hi = a * p;
        const double lo = std::fma(a, p, -hi);
        const double r = std::floor(hi);
        if (r >= static_cast<double>(kHigh15)) {
            ++e;  // the estimate of the exponent was one too small
            continue;
        }
        if (r < static_cast<double>(kLow15)) {
            --e;  // one too large
            continue;
        }
        // hi - r - 0.5 is exact and a multiple of hi's unit, which is more than |lo|: its sign is
        // that of the exact fraction's distance from one half unless it is 0.
        const double d = (hi - r) - 0.5;
        const auto whole = static_cast<uint64_t>(r);
        const bool up = d > 0 || (d == 0 && (lo > 0 || (lo == 0 && whole % 2 == 1)));
        m = whole + (up ? 1 : 0);
        if (m == kHigh15) {
            m = kLow15;
            ++e;
        }
        return true;
    }
    return false;
}

// The digits the general number format shows: at most 15 significant digits, without trailing
// zeros. `value` is the number they read.
Digits SignificantDigits(double v, double* value = nullptr) {
    Digits d;
    const double a = std::fabs(v);
    uint64_t m = 0;
    int e = 0;
    if (a >= 1e-4 && a < 1e15 && RoundTo15(a, m, e)) {
        d.negative = v < 0;
        d.exponent = e;
        std::to_chars(d.digits, d.digits + sizeof d.digits, m);
        d.count = 15;
        while (d.count > 1 && d.digits[d.count - 1] == '0') {
            --d.count;
        }
        if (value != nullptr) {
            const double read = static_cast<double>(m) / kPow10[14 - e];
            *value = d.negative ? -read : read;
        }
        return d;
    }
    // Outside that range, with an exponent: the shortest digits that read back as the value when
    // they are 15 or fewer (then they are also what rounding to 15 digits gives), else 15 digits.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    ReadScientific(buf, r.ptr, d);
    if (d.count > 15) {
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
        d = Digits{};
        ReadScientific(buf, r.ptr, d);
        d.rounded = true;
    }
    if (value != nullptr) {
        *value = v;
        if (d.rounded) {
            char text[kTimeTextMax];
            const size_t n = WriteDigits(d, text);
            std::from_chars(text, text + n, *value);
        }
    }
    return d;
}

// Times of at most six decimals that read back as the same value, the usual kind: any such
// decimal of at most 15 digits is also what rounding to 15 digits gives, so the digits come straight
// from the scaled whole number. Nothing for other values.
constexpr double kMicro = 1e6;

std::optional<uint64_t> SixDecimals(double ms) {
    if (!(ms >= 1e-4 && ms < 1e9)) {
        return std::nullopt;
    }
    const auto m = static_cast<uint64_t>(ms * kMicro + 0.5);
    if (static_cast<double>(m) / kMicro != ms) {
        return std::nullopt;
    }
    return m;
}

size_t WriteSixDecimals(uint64_t m, char* out) {
    char* o = std::to_chars(out, out + kTimeTextMax, m / 1000000).ptr;
    auto fraction = static_cast<uint32_t>(m % 1000000);
    if (fraction != 0) {
        int digits = 6;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        *o++ = '.';
        for (int i = digits - 1; i >= 0; --i, fraction /= 10) {
            o[i] = static_cast<char>('0' + fraction % 10);
        }
        o += digits;
    }
    return static_cast<size_t>(o - out);
}

}  // namespace

size_t FormatFrameTime(double ms, char* out) {
    if (ms == 0) {
        out[0] = '0';  // also for -0
        return 1;
    }
    if (!std::isfinite(ms)) {
        // The same text as a workbook cell of that time holds.
        const std::string_view text = platform::workbook::NonFiniteText(ms);
        std::memcpy(out, text.data(), text.size());
        return text.size();
    }
    // Whole times, the usual case, need no digit search.
    if (std::fabs(ms) < 1e15 && ms == std::trunc(ms)) {
        return static_cast<size_t>(std::to_chars(out, out + kTimeTextMax, static_cast<int64_t>(ms)).ptr -
                                   out);
    }
    if (const auto m = SixDecimals(ms)) {
        return WriteSixDecimals(*m, out);
    }
    return WriteDigits(SignificantDigits(ms), out);
}

std::string FrameTimeText(double ms) {
    char buf[kTimeTextMax];
    return std::string(buf, FormatFrameTime(ms, buf));
}

double FrameTimeValue(double ms) {
    if (ms == 0 || !std::isfinite(ms) || (std::fabs(ms) < 1e15 && ms == std::trunc(ms)) || SixDecimals(ms)) {
        return ms == 0 ? 0.0 : ms;
    }
    double value = ms;
    SignificantDigits(ms, &value);
    return value;
}

size_t FormatIdentifier(int32_t id, int digits, char* out) {
    // Leading zeros by signed comparison with 0x10, 0x100, ...: a negative identifier is "below".
    int zeros = 0;
    int64_t limit = 0x10;
    for (int z = digits - 1; z > 0; --z, limit <<= 4) {
        if (id < limit) {
            zeros = z;
            break;
        }
    }
    char* o = out;
    for (int i = 0; i < zeros; ++i) {
        *o++ = '0';
    }
    char hex[8];
    const auto r = std::to_chars(hex, hex + sizeof hex, static_cast<uint32_t>(id), 16);
    for (const char* p = hex; p < r.ptr; ++p) {
        *o++ = (*p >= 'a') ? static_cast<char>(*p - 'a' + 'A') : *p;
    }
    return static_cast<size_t>(o - out);
}

size_t FormatDecimal(int32_t value, char* out) {
    return static_cast<size_t>(std::to_chars(out, out + 11, value).ptr - out);
}

namespace {

void Two(std::string& s, int v) {
    v = ((v % 100) + 100) % 100;
    s += static_cast<char>('0' + v / 10);
    s += static_cast<char>('0' + v % 10);
}

void Number(std::string& s, int v) {
    char buf[12];
    s.append(buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
}

}  // namespace

std::string HourStamp(const LocalTime& t) {
    std::string s;
    Two(s, t.year);
    Two(s, t.month);
    Two(s, t.day);
    Two(s, t.hour);
    return s;
}

std::string DateTimeText(const LocalTime& t) {
    std::string s;
    Number(s, t.year);
    s += '/';
    Two(s, t.month);
    s += '/';
    Two(s, t.day);
    s += ' ';
    Number(s, t.hour);
    s += ':';
    Two(s, t.minute);
    s += ':';
    Two(s, t.second);
    return s;
}

std::string FileNumberText(int number) {
    std::string s;
    if (number < 10) {
        s = "00";
    } else if (number < 100) {
        s = "0";
    }
    Number(s, number);
    return s;
}

int FileNumberFrom(std::string_view text) {
    int value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() || value < 1 ||
        value > 1000) {
        return 1;
    }
    return value;
}

}  // namespace logging
