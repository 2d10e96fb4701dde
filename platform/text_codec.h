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
// Code points (as UTF-8 gives them) to UTF-8.
std::string Utf32ToUtf8(std::u32string_view code_points);

// The characters of a UTF-8 text that code page 932 cannot keep: those it has no code for, and
// those that come back from it as another character (U+301C WAVE DASH comes back as U+FF5E), each
// once, in the order of their first appearance; a byte that is not UTF-8 stands as U+FFFD. Empty
// when the text comes back from code page 932 as it is.
std::u32string Cp932Unkept(std::string_view utf8);

// Cuts a UTF-8 text so that its code page 932 form takes at most max_bytes bytes, on a character
// boundary. Returns the code page 932 bytes.
std::string Cp932CutToBytes(std::string_view utf8, size_t max_bytes);

}  // namespace platform
