// The code page 932 side of the RTF writer and reader.
#include "platform/rtf_code_page.h"

#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace platform::rtf_detail {

// The bytes count only when converting them back gives c again, so a best-fit or replacement
// result yields 0. ASCII yields 0 as well, as its byte is below 0x80. U+3042 becomes 0x82 0xA0 and
// returns 0x82A0.
uint16_t Cp932Code(char16_t c) {
    const std::u16string_view one(&c, 1);
    const std::string bytes = Utf16ToCp932(one);
    uint16_t code = 0;
    if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) >= 0x80 &&
        !IsLeadByte(static_cast<uint8_t>(bytes[0]))) {
        code = static_cast<uint8_t>(bytes[0]);
    } else if (bytes.size() == 2 && IsLeadByte(static_cast<uint8_t>(bytes[0])) &&
               IsTrailByte(static_cast<uint8_t>(bytes[1]))) {
        code = static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 | static_cast<uint8_t>(bytes[1]));
    }
    if (code != 0 && Utf8ToUtf16(Cp932ToUtf8(bytes)) != one) {
        code = 0;
    }
    return code;
}

// A code above 0xFF is split into lead and trail byte, lead first. A result that is not one UTF-16
// unit, is U+FFFD or is ASCII gives 0.
char16_t Cp932Char(uint16_t code) {
    std::string bytes;
    if (code > 0xFF) {
        bytes += static_cast<char>(code >> 8);
    }
    bytes += static_cast<char>(code & 0xFF);
    const std::u16string u = Utf8ToUtf16(Cp932ToUtf8(bytes));
    return u.size() == 1 && u[0] != 0xFFFD && u[0] >= 0x80 ? u[0] : 0;
}

}  // namespace platform::rtf_detail
