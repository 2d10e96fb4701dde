// The texts of the log files: frame times, identifiers, data bytes, the hour stamp and number of a
// file name and the date text of a file. All of them are ASCII and formatted without the locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace logging {

// A local date and time, as the clock of the file output reads it.
struct LocalTime {
    int year = 2000;  // four digits
    int month = 1;    // 1 to 12
    int day = 1;      // 1 to 31
    int hour = 0;     // 0 to 23
    int minute = 0;
    int second = 0;
    bool operator==(const LocalTime&) const = default;
};

// Room for the longest frame time text ("-1.23456789012345E-308").
inline constexpr size_t kTimeTextMax = 32;

// Writes a frame time (ms) in the general number format and returns its length: the digits without
// thousands separators and, only when there is a fraction, a point and the fraction's digits, with
// at most 15 significant digits ("1500", "1512.75", "0.1"). Values of 1E+15 and more, or below
// 1E-04, are written with an exponent ("1E+15", "1.5E-05"). A time that is not finite is written
// "NaN", "Infinity" or "-Infinity".
size_t FormatFrameTime(double ms, char* out);
std::string FrameTimeText(double ms);

// The number that the frame time text reads, as a spreadsheet stores the time cell.
double FrameTimeValue(double ms);

// The identifier in upper-case hexadecimal, with leading zeros to `digits` (3 or 8) chosen by
// signed comparison; a negative identifier gets all the zeros and its 32-bit two's complement.
// Returns the length written (at most 15).
size_t FormatIdentifier(int32_t id, int digits, char* out);

// A data byte as two upper-case hexadecimal digits.
inline void FormatByte(uint8_t b, char* out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out[0] = kHex[b >> 4];
    out[1] = kHex[b & 0xF];
}

// A whole number in decimal; returns the length (at most 11).
size_t FormatDecimal(int32_t value, char* out);

// "yymmddhh": two-digit year, month, day and hour.
std::string HourStamp(const LocalTime& t);

// The date and time as the Japanese regional format writes it: "2024/05/16 13:59:10",
// "2024/05/16 9:05:03" (the hour without a leading zero).
std::string DateTimeText(const LocalTime& t);

// The last number of a log file name in an hour, and of a comment sub-folder's name.
inline constexpr int kLastFileNumber = 1000;

// The number of a log file name: "001" to "999", then "1000".
std::string FileNumberText(int number);

// The file number that a number text gives; nothing usable (empty, not a number, outside 1 to 1000)
// gives 1.
int FileNumberFrom(std::string_view text);

}  // namespace logging
