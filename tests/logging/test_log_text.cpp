/*
 * Checks the text helpers behind the logs: frame times, identifiers, file name stamps and numbers,
 * and folder names made from a comment. The tests feed values to free functions and compare exact
 * results, so they share no state and can run in any order. All but the last use small tables of
 * fixed cases; the last runs a large generated spread, with std::to_chars as the reference for the
 * text and std::from_chars for the number behind it.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <vector>

#include "logging/log_folders.h"
#include "logging/log_text.h"

using namespace logging;

TEST(LogText, FrameTimesInTheGeneralNumberFormat) {
    struct Case {
        double ms;
        const char* text;
    };
    // Plain digits reach from 0.0001 to 999999999999999; 1e15 and 0.000015 take an exponent with a
    // capital E, a sign and two digits. 123456789.1234567 has 16 significant digits, so the last
    // one is rounded away and the text ends in 457. Negative zero loses its sign.
    const Case cases[] = {
        {1500, "1500"},
        {1512.75, "1512.75"},
        {0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},  // 0.30000000000000004: at most 15 significant digits
        {1.0 / 3, "0.333333333333333"},
        {1234567.125, "1234567.125"},
        {1234.567, "1234.567"},
        {0.000123, "0.000123"},
        {999999999.999999, "999999999.999999"},
        {123456789.1234567, "123456789.123457"},
        {1000000000, "1000000000"},
        {123456789012.3456, "123456789012.346"},
        {999999999999999, "999999999999999"},
        {1e15, "1E+15"},
        {1.5e16, "1.5E+16"},
        {0.0001, "0.0001"},
        {0.000015, "1.5E-05"},
        {-20.5, "-20.5"},
        // A time that is not finite still makes one readable csv field.
        {std::nan(""), "NaN"},
        {HUGE_VAL, "Infinity"},
        {-HUGE_VAL, "-Infinity"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameTimeText(c.ms), c.text) << c.ms;
    }
    // The workbook keeps the number that the text reads.
    EXPECT_EQ(FrameTimeValue(0.1 + 0.2), 0.3);
    EXPECT_EQ(FrameTimeValue(1512.75), 1512.75);
    EXPECT_EQ(FrameTimeValue(1.0 / 3), 0.333333333333333);
}

TEST(LogText, IdentifiersGetLeadingZerosBySignedComparison) {
    struct Case {
        int32_t id;
        int digits;
        const char* text;
    };
    // An identifier wider than the asked digits is not cut: 0x1ABC stays 1ABC. A negative one
    // compares as smaller than every limit, so it gets the digits - 1 zeros of a one-digit value
    // ahead of its eight hex digits: -1 with 3 digits is 00 and then FFFFFFFF.
    const Case cases[] = {
        {0xF, 3, "00F"},           {0xFF, 3, "0FF"},           {0x100, 3, "100"},
        {0x7FF, 3, "7FF"},         {0x1ABC, 3, "1ABC"},        {0, 8, "00000000"},
        {0xFFFFFF, 8, "00FFFFFF"}, {0xFFFFFFF, 8, "0FFFFFFF"}, {0x1FFFFFFF, 8, "1FFFFFFF"},
        {-1, 3, "00FFFFFFFF"},     {-1, 8, "0000000FFFFFFFF"},
    };
    for (const Case& c : cases) {
        // The longest case, -1 with 8 digits, takes 15 characters: seven zeros and eight digits.
        // The return value tells where the text ends, so no terminator is needed.
        char buf[16];
        EXPECT_EQ(std::string(buf, FormatIdentifier(c.id, c.digits, buf)), c.text) << c.id;
    }
}

TEST(LogText, FileNameStampsNumbersAndDateText) {
    // Two digits each of year, month, day and hour. Minutes and seconds are dropped, so two times
    // within one hour give the same stamp.
    EXPECT_EQ(HourStamp({2024, 5, 16, 13, 59, 10}), "24051613");
    EXPECT_EQ(HourStamp({2031, 12, 1, 0, 0, 0}), "31120100");
    EXPECT_EQ(DateTimeText({2024, 5, 16, 13, 59, 10}), "2024/05/16 13:59:10");
    // The hour has no leading zero, while month, day, minute and second do.
    EXPECT_EQ(DateTimeText({2024, 5, 16, 9, 5, 3}), "2024/05/16 9:05:03");

    const std::pair<int, const char*> numbers[] = {{1, "001"}, {99, "099"}, {100, "100"}, {1000, "1000"}};
    for (const auto& [n, text] : numbers) {
        EXPECT_EQ(FileNumberText(n), text);
    }
    // An empty or unreadable number text goes on at 1.
    const std::pair<const char*, int> texts[] = {{"002", 2}, {"1000", 1000}, {"", 1},     {"abc", 1},
                                                 {"12x", 1}, {"0", 1},       {"1001", 1}, {"-3", 1}};
    // Only a text that is a number from 1 to 1000 as a whole is taken: 12x, 0 and 1001 all give 1.
    for (const auto& [text, n] : texts) {
        EXPECT_EQ(FileNumberFrom(text), n) << text;
    }
}

TEST(LogText, CommentBecomesAFolderName) {
    struct Case {
        std::string comment;
        std::optional<std::string> name;
    };
    // Characters such as / and * become full-width ones, a tab becomes two ideographic spaces and
    // a quote one plain space; CR, LF and NUL are dropped. The result is tested after that, so a
    // comment of line ends alone gives no name. The NUL case passes its length, as a plain literal
    // would end at the NUL.
    const Case cases[] = {
        {"bench A/B", "bench A／B"},    {"a:b*c?", "a：b＊c？"}, {"x\ty", "x　　y"},
        {"say \"hi\"", "say  hi "},     {"\\<>|", "￥＜＞｜"},   {"line\r\nbreak", "linebreak"},
        {std::string("a\0b", 3), "ab"}, {".", std::nullopt},     {"..", std::nullopt},
        {"\r\n", std::nullopt},         {"...", "..."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SubFolderNameFor(c.comment), c.name) << c.comment;
    }
    // Cut to 255 bytes on a character boundary: "a" and 98 ideographic spaces of 3 bytes each.
    const auto cut = SubFolderNameFor("a" + std::string(49, '\t'));
    ASSERT_TRUE(cut);
    // Uncut, the name would have 1 + 98 * 3 = 295 bytes. 84 spaces make 253; one more would make
    // 256.
    EXPECT_EQ(cut->size(), 1u + 84 * 3);
    EXPECT_EQ(
        *cut, "a" + [] {
            std::string s;
            for (int i = 0; i < 84; ++i) {
                s += "\u3000";
            }
            return s;
        }());
}

// The digits of a time are those of rounding to 15 significant digits (halves to even): checked
// against the standard library's correctly rounded formatting over a spread of values, running
// sums as the receive time makes them among them.
TEST(LogText, FrameTimesRoundLikeTheStandardLibrary) {
    std::vector<double> values;
    // The fixed seed gives the same values on each run, so a failure can be repeated. It must not
    // be zero, because the shifts and xors would then yield zero for ever.
    uint64_t x = 88172645463325252u;
    for (int i = 0; i < 200000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // The shift leaves 53 bits, which a double holds exactly, and the divisor is 2 to the
        // 53rd, so unit is at least 0 and below 1. The scales below run from 1e-4 to 1e14.
        const double unit = static_cast<double>(x >> 11) / 9007199254740992.0;
        values.push_back(unit * std::pow(10.0, i % 19 - 4));
    }
    double total = 0;
    for (int i = 0; i < 50000; ++i) {
        values.push_back(total += 0.37);
        // Steps of 1e-15 from 1.0 change the 16th significant digit, the first one that has to be
        // rounded away.
        values.push_back(1.0 + i * 1e-15);
    }
    // Exact halves of the 15th digit.
    for (double tie : {100000000000000.5, 100000000000001.5, 12345678901234.25, 12345678901234.75}) {
        // Halves and quarters are exact in binary, so these are true ties: 12345678901234.25 lies
        // midway between .2 and .3 and goes to the even .2.
        values.push_back(tie);
    }
    values.push_back(0.5e-4 + 1e-4);
    values.push_back(999999999999999.4);
    values.push_back(9999999999999.995);
    values.push_back(0.000999999999999999);
    for (double v : values) {
        // Outside this range std::to_chars writes exponents with a small e, unlike the E expected
        // here, so only plain digits are compared. Zero is skipped too.
        if (v < 1e-4 || v >= 1e15) {
            continue;
        }
        char expected[64];
        const auto r = std::to_chars(expected, expected + sizeof expected, v, std::chars_format::general, 15);
        // std::to_chars writes no terminator; r.ptr marks the end, here and for the reading below.
        ASSERT_EQ(FrameTimeText(v), std::string(expected, r.ptr)) << std::hexfloat << v;
        double read = 0;
        std::from_chars(expected, r.ptr, read);
        ASSERT_EQ(FrameTimeValue(v), read) << std::hexfloat << v;
    }
}
