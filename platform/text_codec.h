// Text conversions at the program's boundaries.
//
// Strings are UTF-8 in memory; the rich-text document and Qt use UTF-16; the files that other
// tools of a Japanese Windows setting read (settings, csv logs, text snapshots) use code page 932.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-8 to code page 932. A character that code page 932 cannot hold, and every byte that is not
// valid UTF-8, becomes "?".
std::string Utf8ToCp932(std::string_view utf8);

// Code page 932 to UTF-8. Bytes that are not valid code page 932 become U+FFFD.
std::string Cp932ToUtf8(std::string_view cp932);

// Code page 932 bytes of one UTF-16 code point sequence; "?" where it cannot be held.
std::string Utf16ToCp932(std::u16string_view utf16);

// UTF-8 <-> UTF-16. Invalid input (bad UTF-8 bytes, lone surrogates) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Cuts a UTF-8 text so that its code page 932 form takes at most max_bytes bytes, on a character
// boundary. Returns the code page 932 bytes.
std::string Cp932CutToBytes(std::string_view utf8, size_t max_bytes);

}  // namespace platform
