// RTF writer.
//
// Characters. A character that code page 932 holds, and that reads back as the same character, is
// written as its bytes \'hh; any other non-ASCII character, every control character but tab, CR
// and LF, and each half of a surrogate pair is written as \uN? (with \uc1), so that every character
// of the document comes back.
#include "platform/rtf.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtf_code_page.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

using rtf_detail::Cp932Encoder;

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// The writer puts bytes straight into a buffer with room made ahead for a whole run.
class RtfWriter {
  public:
    explicit RtfWriter(const RichText& doc) : doc_(doc) {}

    std::string Write() {
        const RichFont& font = doc_.Font();
        std::string out;
        Body(out);

        std::string head =
            "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1041{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset";
        AppendNumber(head, font.charset);
        head += ' ';
        const std::u16string name = Utf8ToUtf16(font.name);
        const size_t at = head.size();
        head.resize(at + name.size() * kMaxCharBytes);
        char* p = head.data() + at;
        need_delimiter_ = false;
        for (char16_t c : name) {
            p = c == ';' ? PutHex(p, ';') : PutChar(p, c);  // a raw ';' would end the name
        }
        head.resize(static_cast<size_t>(p - head.data()));
        head += ";}}\r\n{\\colortbl ;";
        for (uint32_t c : colors_) {
            head += "\\red";
            AppendNumber(head, c & 0xFF);
            head += "\\green";
            AppendNumber(head, (c >> 8) & 0xFF);
            head += "\\blue";
            AppendNumber(head, (c >> 16) & 0xFF);
            head += ';';
        }
        head += "}\r\n\\viewkind4\\uc1\\pard\\f0\\fs";
        AppendNumber(head, font.half_points);

        out.insert(0, head);
        out += "\\par\r\n}\r\n";
        return out;
    }

  private:
    static constexpr size_t kMaxCharBytes = 9;   // \u-12345?
    static constexpr size_t kMaxWordBytes = 21;  // \highlight4294967295

    template <typename T>
    static void AppendNumber(std::string& out, T value) {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, value);
        out.append(buf, r.ptr);
    }

    static char* PutLiteral(char* p, std::string_view s) {
        std::copy(s.begin(), s.end(), p);
        return p + s.size();
    }

    void Body(std::string& out) {
        const char16_t* text = doc_.Text().data();
        const size_t n = doc_.Text().size();
        size_t used = 0;
        uint32_t color = kAutoColor;
        uint32_t back = kAutoColor;
        need_delimiter_ = true;  // after \fsN
        size_t i = 0;
        for (const RichRun& run : doc_.Runs()) {
            const auto end = static_cast<size_t>(run.start + run.length);
            if (i >= end) {
                continue;  // only the LF of a CR LF, written with the CR
            }
            const size_t room = 2 * kMaxWordBytes + (end - i) * kMaxCharBytes;
            if (out.size() - used < room) {
                out.resize(std::max(out.size() * 2, used + room));
            }
            char* const first = out.data();
            char* p = first + used;
            if (run.color != color) {
                color = run.color;
                p = PutWord(p, "\\cf", ColorIndex(color));
            }
            if (run.back != back) {
                back = run.back;
                p = PutWord(p, "\\highlight", ColorIndex(back));
            }
            for (; i < end; ++i) {
                const char16_t c = text[i];
                if (c == '\r' || c == '\n') {
                    if (c == '\r' && i + 1 < n && text[i + 1] == '\n') {
                        ++i;
                    }
                    p = PutLiteral(p, "\\par\r\n");
                    need_delimiter_ = false;
                } else {
                    p = PutChar(p, c);
                }
            }
            used = static_cast<size_t>(p - first);
        }
        out.resize(used);
    }

    // The colour's entry in the colour table, added on first use; 0 for kAutoColor.
    uint32_t ColorIndex(uint32_t color) {
        if (color == kAutoColor) {
            return 0;
        }
        // Documents mostly use a handful of colours; a short table is searched in place.
        const size_t n = std::min(colors_.size(), kLinearColors);
        for (size_t i = 0; i < n; ++i) {
            if (colors_[i] == color) {
                return static_cast<uint32_t>(i + 1);
            }
        }
        const auto [it, added] = color_index_.try_emplace(color, static_cast<uint32_t>(colors_.size() + 1));
        if (added) {
            colors_.push_back(color);
        }
        return it->second;
    }

    static constexpr size_t kLinearColors = 16;

    char* PutWord(char* p, std::string_view word, uint32_t number) {
        p = PutLiteral(p, word);
        need_delimiter_ = true;
        return std::to_chars(p, p + 10, number).ptr;
    }

    // Writes at most kMaxCharBytes.
    char* PutChar(char* p, char16_t c) {
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\\' || c == '{' || c == '}') {
                *p++ = '\\';
            } else if (need_delimiter_) {
                *p++ = ' ';
            }
            *p++ = static_cast<char>(c);
            need_delimiter_ = false;
            return p;
        }
        if (c == '\t') {
            need_delimiter_ = true;
            return PutLiteral(p, "\\tab");
        }
        if (c >= 0x80 && !IsSurrogate(c)) {
            if (const uint16_t code = encoder_.Get(c); code != 0) {
                if (code > 0xFF) {
                    p = PutHex(p, static_cast<uint8_t>(code >> 8));
                }
                return PutHex(p, static_cast<uint8_t>(code & 0xFF));
            }
        }
        // \uN with N the signed 16-bit value, and "?" for readers without Unicode (\uc1).
        p = PutLiteral(p, "\\u");
        p = std::to_chars(p, p + 6, static_cast<int16_t>(c)).ptr;
        *p++ = '?';
        need_delimiter_ = false;
        return p;
    }

    char* PutHex(char* p, uint8_t b) {
        *p++ = '\\';
        *p++ = '\'';
        *p++ = kHexDigits[b >> 4];
        *p++ = kHexDigits[b & 0xF];
        need_delimiter_ = false;
        return p;
    }

    const RichText& doc_;
    bool need_delimiter_ = false;  // the last thing written is a control word without its delimiter
    Cp932Encoder encoder_;
    std::vector<uint32_t> colors_;
    std::unordered_map<uint32_t, uint32_t> color_index_;
};

}  // namespace

std::string WriteRtf(const RichText& doc) {
    return RtfWriter(doc).Write();
}

}  // namespace platform
