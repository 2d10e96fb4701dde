// The code page 932 side of the RTF writer and reader: lead and trail bytes, and the codes of single
// characters and the characters of codes, each looked up once per document.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::rtf_detail {

inline bool IsLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool IsTrailByte(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// The values of the 0x10000 keys of one kind, each looked up on first use: kUnknown marks a key not
// looked up yet.
template <typename Key, typename Value, Value kUnknown, Value (*Lookup)(Key)>
class LookupCache {
  public:
    Value Get(Key key) {
        if (cache_.empty()) {
            cache_.assign(0x10000, kUnknown);
        }
        Value& value = cache_[key];
        if (value == kUnknown) {
            value = Lookup(key);
        }
        return value;
    }

  private:
    std::vector<Value> cache_;
};

// The code page 932 code of a single character: the byte for a single-byte character, lead << 8 |
// trail for a double-byte one; 0 when code page 932 does not hold c (or gives another character back).
uint16_t Cp932Code(char16_t c);

// The character of a code page 932 code (as Cp932Code's), or 0 when the code is not a character of
// code page 932.
char16_t Cp932Char(uint16_t code);

// Code page 932 codes of single characters, looked up once per character and document.
using Cp932Encoder = LookupCache<char16_t, uint16_t, 0xFFFF, &Cp932Code>;

// Characters of code page 932 codes, looked up once per code and document.
using Cp932Decoder = LookupCache<uint16_t, char16_t, 1, &Cp932Char>;

}  // namespace platform::rtf_detail
