// The rows of a table tick's text. A row is assembled in place and appended to the tick's text
// builder at once; every span is the text's length taken right before the text it covers is
// appended, so it is a position in the hidden rich-text box once the whole text is set there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "view/string_builder.h"

namespace view {

// The two upper-case hex digits of every byte value, those of byte b at 2 * b.
inline constexpr std::array<char16_t, 512> kHexPairs = [] {
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::array<char16_t, 512> pairs{};
    for (size_t b = 0; b < 256; ++b) {
        pairs[2 * b] = digits[b >> 4];
        pairs[2 * b + 1] = digits[b & 0xF];
    }
    return pairs;
}();

// One row's text, assembled in place and appended to the table's builder at once. Position() is
// where the next character lands in the table text, so spans are taken from it.
class RowText {
  public:
    static constexpr size_t kCapacity = 128;  // a row of either table is well under 100 characters

    explicit RowText(const StringBuilder& table) : base_(table.mTextLength) {}

    int32_t Position() const { return base_ + static_cast<int32_t>(n_); }
    void Put(std::string_view ascii) {
        char16_t* out = Claim(ascii.size());
        // These are a few characters long: a plain loop beats a call to memmove.
        for (const char c : ascii) {
            *out++ = static_cast<char16_t>(c);
        }
    }
    // A literal: its length is known here, so the copy unrolls.
    template <size_t N>
    void Put(const char (&ascii)[N]) {
        Put(std::string_view(ascii, N - 1));
    }
    // The low Digits hex digits of value, upper case, with leading zeros.
    template <int Digits>
    void PutHex(uint32_t value) {
        char16_t* out = Claim(Digits);
        int shift = 4 * Digits;
        if constexpr (Digits % 2 == 1) {
            shift -= 4;
            *out++ = kHexPairs[2 * ((value >> shift) & 0xF) + 1];
        }
        while (shift > 0) {
            shift -= 8;
            PutHexPair(out, static_cast<uint8_t>(value >> shift));
            out += 2;
        }
    }
    // The two hex digits of a byte at out.
    static void PutHexPair(char16_t* out, uint8_t value) {
        std::memcpy(out, &kHexPairs[2 * size_t{value}], 2 * sizeof(char16_t));
    }
    // A data length: one to three decimal digits.
    void PutDecimal(uint8_t value) {
        if (value < 10) {
            *Claim(1) = static_cast<char16_t>(u'0' + value);
        } else if (value < 100) {
            char16_t* out = Claim(2);
            out[0] = static_cast<char16_t>(u'0' + value / 10);
            out[1] = static_cast<char16_t>(u'0' + value % 10);
        } else {
            char16_t* out = Claim(3);
            out[0] = static_cast<char16_t>(u'0' + value / 100);
            out[1] = static_cast<char16_t>(u'0' + value / 10 % 10);
            out[2] = static_cast<char16_t>(u'0' + value % 10);
        }
    }
    std::u16string_view View() const { return {chars_.data(), n_}; }
    void AppendTo(StringBuilder& table) const { table.Append(View()); }

    // Takes room for the next n characters, for the caller to fill. A row never comes near the
    // capacity; one that would throws std::length_error.
    char16_t* Claim(size_t n) {
        if (n > kCapacity - n_) {
            throw std::length_error("table row");
        }
        char16_t* at = chars_.data() + n_;
        n_ += n;
        return at;
    }

  private:
    int32_t base_;
    size_t n_ = 0;
    std::array<char16_t, kCapacity> chars_;
};

}  // namespace view
