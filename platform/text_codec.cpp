/*
 * Converts text between UTF-8, UTF-16, UTF-32 and code page 932. The code page 932 directions go
 * through iconv in Convert, where a callback picks the replacement for bad input and how far to
 * skip; the Unicode directions are computed by hand with the helpers below. UTF-16 reaches code
 * page 932 by way of UTF-8. Bad input does not stop a conversion: it is replaced and the rest goes
 * on. No state is kept between calls, as each Convert opens its own iconv descriptor.
 */
#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// iconv_open reports failure as (iconv_t)-1, not as null. It is turned into an empty handle here,
// since otherwise the handle would count as open and pass -1 to iconv_close.
IconvHandle OpenIconv(const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return nullptr;
    }
    return IconvHandle(cd);
}

// Length of the UTF-8 sequence that starts at s[0], or 0 when it is not a valid sequence.
size_t Utf8SequenceLength(std::string_view s) {
    // Reads s[0] unchecked, so the text must not be empty.
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t n;
    char32_t cp;
    if (b0 < 0x80) {
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n) {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Smallest code point that needs n bytes, indexed by n. It rejects overlong forms: C0 AF
    // decodes to 0x2F, below the 0x80 that two bytes require, so the result is 0. Surrogates and
    // values above 0x10FFFF are refused as well.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

// The code point of one valid UTF-8 sequence.
char32_t CodePoint(std::string_view sequence) {
    // Checks nothing itself: the view must be exactly the bytes that Utf8SequenceLength accepted,
    // as its size selects the mask for the first byte.
    const auto b0 = static_cast<unsigned char>(sequence[0]);
    const size_t n = sequence.size();
    char32_t cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (size_t i = 1; i < n; ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    }
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Runs iconv over the whole input. When a character cannot be converted, on_error is told the
// remaining input, returns how many input bytes to skip and appends its replacement itself.
template <typename OnError>
std::string Convert(const char* to, const char* from, std::string_view in, OnError on_error) {
    std::string out;
    // When iconv does not offer the conversion, the result is an empty string, which looks the
    // same as empty input to the caller.
    IconvHandle cd = OpenIconv(to, from);
    if (!cd) {
        return out;
    }
    out.reserve(in.size() + in.size() / 2 + 16);
    char buf[4096];
    while (!in.empty()) {
        char* src = const_cast<char*>(in.data());
        size_t src_left = in.size();
        char* dst = buf;
        size_t dst_left = sizeof buf;
        const size_t r = iconv(static_cast<iconv_t>(cd.get()), &src, &src_left, &dst, &dst_left);
        // Saved at once, because the append below may allocate and change errno.
        const int err = errno;
        out.append(buf, static_cast<size_t>(dst - buf));
        // iconv moves past what it converted even when it fails, so `in` now starts at the first
        // byte not yet handled.
        in.remove_prefix(in.size() - src_left);
        // E2BIG only means that buf is full; the next round carries on with the rest. After a
        // success `in` is empty and the loop ends.
        if (r != static_cast<size_t>(-1) || err == E2BIG) {
            continue;
        }
        // EILSEQ or EINVAL: an unconvertible or incomplete character at the front of `in`.
        const size_t skip = on_error(in, out);
        // At least one byte is dropped so that the loop always advances, and never more than is
        // left.
        in.remove_prefix(skip < 1 ? 1 : (skip > in.size() ? in.size() : skip));
    }
    return out;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
    // ASCII is the same in both; most texts (logs) are ASCII.
    bool ascii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        return std::string(utf8);
    }
    return Convert("CP932", "UTF-8", utf8, [](std::string_view rest, std::string& out) {
        out += '?';
        const size_t n = Utf8SequenceLength(rest);
        return n == 0 ? size_t{1} : n;
    });
}

std::string Cp932ToUtf8(std::string_view cp932) {
    return Convert("UTF-8", "CP932", cp932, [](std::string_view, std::string& out) {
        AppendUtf8(out, kReplacement);
        return size_t{1};
    });
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const size_t n = Utf8SequenceLength(utf8);
        if (n == 0) {
            out += static_cast<char16_t>(kReplacement);
            utf8.remove_prefix(1);
            continue;
        }
        char32_t cp = CodePoint(utf8.substr(0, n));
        if (cp >= 0x10000) {
            // Surrogate pair: U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give D83D
            // and its lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        utf8.remove_prefix(n);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // The size test comes before the look at the next unit, so a high surrogate at the very
        // end falls to the branch below and becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf32ToUtf8(std::u32string_view code_points) {
    // Values are encoded without a range check, so surrogates or numbers above 0x10FFFF must not
    // be passed in.
    std::string out;
    for (const char32_t cp : code_points) {
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf16ToCp932(std::u16string_view utf16) {
    return Utf8ToCp932(Utf16ToUtf8(utf16));
}

std::u32string Cp932Unkept(std::string_view utf8) {
    std::u32string unkept;
    while (!utf8.empty()) {
        const size_t n = Utf8SequenceLength(utf8);
        const std::string_view character = utf8.substr(0, n == 0 ? 1 : n);
        utf8.remove_prefix(character.size());
        // ASCII is the same in both.
        if (n == 1 || (n != 0 && Cp932ToUtf8(Utf8ToCp932(character)) == character)) {
            continue;
        }
        // A character without a code lands here too: it became "?", which does not compare equal
        // to the original.
        const char32_t cp = n == 0 ? kReplacement : CodePoint(character);
        if (unkept.find(cp) == std::u32string::npos) {
            unkept += cp;
        }
    }
    return unkept;
}

std::string Cp932CutToBytes(std::string_view utf8, size_t max_bytes) {
    std::string bytes = Utf8ToCp932(utf8);
    if (bytes.size() <= max_bytes) {
        return bytes;
    }
    // Walk the code page 932 characters: a lead byte 0x81-0x9F or 0xE0-0xFC takes a trail byte.
    size_t cut = 0;
    // The walk has to start at the front, since a trail byte can have the same value as a lead
    // byte and a position in the middle does not tell which it is. With two double-byte characters
    // and max_bytes 3, cut stops at 2, because 2 + 2 exceeds 3.
    while (cut < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[cut]);
        const size_t n = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
        if (cut + n > max_bytes) {
            break;
        }
        cut += n;
    }
    bytes.resize(cut);
    return bytes;
}

}  // namespace platform
