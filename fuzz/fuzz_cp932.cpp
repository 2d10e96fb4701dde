// The text conversions at the program's boundaries, with any bytes taken as code page 932, as UTF-8
// and as UTF-16 (config.dat texts, csv logs, RTF, the clipboard):
// - code page 932 to UTF-8 gives UTF-8, and whatever it read comes back through code page 932 (a
//   character that is not valid code page 932 reads as U+FFFD, which comes back as "?");
// - UTF-8 to code page 932 gives bytes that read back without U+FFFD and are written again the same;
// - the cut to a number of bytes is the longest start of those bytes that ends on a character;
// - UTF-8 and UTF-16 give each other back, invalid input as U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/text_codec.h"

namespace {

using fuzzsupport::Check;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool HasReplacement(std::string_view utf8) {
    return utf8.find(kReplacement) != std::string_view::npos;
}

std::string WithQuestionMarks(std::string utf8) {
    for (size_t at = utf8.find(kReplacement); at != std::string::npos; at = utf8.find(kReplacement, at)) {
        utf8.replace(at, kReplacement.size(), "?");
    }
    return utf8;
}

void CodePage932(std::string_view bytes) {
    const std::string text = platform::Cp932ToUtf8(bytes);
    Check(fuzzsupport::IsUtf8(text), "code page 932 reads as UTF-8");
    Check(platform::Cp932ToUtf8(platform::Utf8ToCp932(text)) == WithQuestionMarks(text),
          "text read from code page 932 comes back through it");
}

void Utf8(std::string_view bytes, size_t cut) {
    const std::string cp932 = platform::Utf8ToCp932(bytes);
    const std::string back = platform::Cp932ToUtf8(cp932);
    Check(!HasReplacement(back), "the code page 932 bytes of a text read back without U+FFFD");
    Check(platform::Utf8ToCp932(back) == cp932,
          "the code page 932 bytes of a text are written again the same");

    // The cut: a start of the bytes, no longer than asked, ending on a character, and the longest
    // such start (one byte more ends inside a character, or is too long).
    const std::string part = platform::Cp932CutToBytes(bytes, cut);
    Check(part.size() <= cut && cp932.compare(0, part.size(), part) == 0, "a cut is a start of the bytes");
    Check(!HasReplacement(platform::Cp932ToUtf8(part)), "a cut ends on a character");
    if (part.size() < cp932.size() && part.size() < cut) {
        const std::string one_more = cp932.substr(0, part.size() + 1);
        Check(HasReplacement(platform::Cp932ToUtf8(one_more)), "a cut is as long as it can be");
    }
}

void Utf16(std::string_view bytes) {
    // The bytes as UTF-8.
    const std::u16string units = platform::Utf8ToUtf16(bytes);
    const std::string utf8 = platform::Utf16ToUtf8(units);
    Check(fuzzsupport::IsUtf8(utf8), "UTF-16 gives UTF-8");
    Check(!fuzzsupport::IsUtf8(bytes) || utf8 == bytes, "UTF-8 comes back through UTF-16");
    Check(platform::Utf8ToUtf16(utf8) == units, "UTF-16 of UTF-8 comes back");

    // The bytes as UTF-16: lone surrogates read as U+FFFD, all else comes back.
    std::u16string any(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < any.size(); ++i) {
        any[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                       static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    const std::string from_any = platform::Utf16ToUtf8(any);
    Check(fuzzsupport::IsUtf8(from_any), "any UTF-16 gives UTF-8");
    std::u16string expected;
    for (size_t i = 0; i < any.size(); ++i) {
        const char16_t u = any[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < any.size() && any[i + 1] >= 0xDC00 &&
            any[i + 1] <= 0xDFFF) {
            expected += u;
            expected += any[++i];
        } else {
            expected += u >= 0xD800 && u <= 0xDFFF ? char16_t{0xFFFD} : u;
        }
    }
    Check(platform::Utf8ToUtf16(from_any) == expected, "UTF-16 comes back through UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CodePage932(bytes);
    Utf8(bytes, size == 0 ? 0 : data[0] % 2 == 0 ? size / 2 : data[0]);
    Utf16(bytes);
    return 0;
}
