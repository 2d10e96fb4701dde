// The csv lines of logged frames, written straight into one buffer with the digits taken from
// tables of character pairs.
#include "logging/csv_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "logging/log_text.h"

namespace logging {
namespace {

// "00" to "99" and "00" to "FF" as character pairs, for the digits of the csv lines.
struct DigitPairs {
    char decimal[200];
    char hex[512];
};
constexpr DigitPairs kPairs = [] {
    DigitPairs p{};
    constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 100; ++i) {
        p.decimal[2 * i] = static_cast<char>('0' + i / 10);
        p.decimal[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    for (int i = 0; i < 256; ++i) {
        p.hex[2 * i] = kHex[i >> 4];
        p.hex[2 * i + 1] = kHex[i & 0xF];
    }
    return p;
}();

// Writes v in decimal so that it ends just before `end`; returns where it starts.
char* DecimalBackward(uint64_t v, char* end) {
    while (v >= 100) {
        end -= 2;
        std::memcpy(end, &kPairs.decimal[(v % 100) * 2], 2);
        v /= 100;
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, &kPairs.decimal[v * 2], 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

char* Put(char* o, std::string_view s) {
    std::memcpy(o, s.data(), s.size());
    return o + s.size();
}

// The longest line: a time of 32, the mark, 15 identifier digits, 11 length digits and 8 bytes.
constexpr size_t kMaxCsvLine = 128;

// Writes the csv line of a frame, CR LF included, and returns its end.
char* CsvLine(const LoggedFrame& row, char* o) {
    // The time, right-aligned in 10 characters; whole times, the usual case, directly.
    char time[kTimeTextMax];
    char* const time_end = time + kTimeTextMax;
    const char* t = time;
    size_t n;
    if (row.time >= 0 && row.time < 1e15 &&
        row.time == static_cast<double>(static_cast<uint64_t>(row.time))) {
        t = DecimalBackward(static_cast<uint64_t>(row.time), time_end);
        n = static_cast<size_t>(time_end - t);
    } else {
        n = FormatFrameTime(row.time, time);
    }
    if (n < 10) {
        std::memset(o, ' ', 10 - n);
        o += 10 - n;
    }
    o = Put(o, std::string_view(t, n));
    o = Put(o, " , ");
    if (row.digits == 8) {
        o = Put(o, row.mark ? "* , " : "  , ");
    }
    if (row.id >= 0 && (row.digits == 8 || row.id < 0x1000)) {
        // Exactly as many digits as the table has.
        auto v = static_cast<uint32_t>(row.id);
        for (int i = row.digits - 1; i >= 0; --i, v >>= 4) {
            o[i] = kPairs.hex[(v & 0xF) * 2 + 1];
        }
        o += row.digits;
    } else {
        o += FormatIdentifier(row.id, row.digits, o);
    }
    o = Put(o, " , ");
    if (row.dlc >= 0 && row.dlc <= 9) {
        *o++ = static_cast<char>('0' + row.dlc);
    } else {
        o += FormatDecimal(row.dlc, o);
    }
    const int bytes = std::min(row.dlc, 8);
    for (int k = 0; k < bytes; ++k) {
        o = k == 0 ? Put(o, " ,  ") : Put(o, ",");
        std::memcpy(o, &kPairs.hex[static_cast<size_t>(row.data[k]) * 2], 2);
        o += 2;
    }
    return Put(o, "\r\n");
}

}  // namespace

// The lines of a text buffer, in code page 932 (they are ASCII).
std::string CsvLines(std::span<const LoggedFrame> rows) {
    std::string text(rows.size() * kMaxCsvLine, '\0');
    char* o = text.data();
    for (const LoggedFrame& row : rows) {
        o = CsvLine(row, o);
    }
    text.resize(static_cast<size_t>(o - text.data()));
    return text;
}

}  // namespace logging
