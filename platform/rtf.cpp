// RTF writer and reader.
//
// Line ends. A paragraph mark is the one line end RTF has, so the writer turns every CR LF into
// \par, and a lone CR or a lone LF too (the document comes back with CR LF there). Like a rich-text
// control, the writer closes the last paragraph with one more \par, and the reader drops the last
// \par of a document when no text follows it. So a document without a final line end, one ending in
// CR LF and an empty one all come back as they were, and the text of a rich-text control's RTF has
// no extra line end. A line end has one format in RTF: the CR's colours apply to the LF after it.
//
// Colours. Text colours are \cf, backgrounds \highlight, both indexes into the colour table (0: auto),
// which lists the colours in the order of first use. \highlight is what rich-text controls write and
// read for a background; \cb is not written, as word processors do not show it. The reader takes
// \cb and \chcbpat as backgrounds too, the last one given winning.
//
// Characters. A character that code page 932 holds, and that reads back as the same character, is
// written as its bytes \'hh; any other non-ASCII character, every control character but tab, CR
// and LF, and each half of a surrogate pair is written as \uN? (with \uc1), so that every character
// of the document comes back.
//
// Reader. Bytes of text are read in code page 932 when the document's code page (\ansicpg, 932
// when missing) is 932 or the current font is a Shift JIS font (\fcharset128); otherwise as code page
// 1252. \page, \sect and \row end a paragraph like \par, and so does each \u13 and \u10 (a line end
// of the document is CR LF); \cell is a tab. Hidden text (\v) is dropped, as are control bytes
// other than tab. A document nested deeper than kRtfMaxDepth groups is not read at all; a truncated
// or unbalanced document gives what was read until its end.
#include "platform/rtf.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/text_codec.h"

namespace platform {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrailByte(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
bool IsSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Code page 932 codes of single characters, looked up once per character and document: the byte
// for a single-byte character, lead << 8 | trail for a double-byte one.
class Cp932Encoder {
  public:
    // The code of c, or 0 when code page 932 does not hold c (or gives another character back).
    uint16_t Code(char16_t c) {
        if (cache_.empty()) {
            cache_.assign(0x10000, kUnknown);
        }
        uint16_t& code = cache_[c];
        if (code == kUnknown) {
            code = Lookup(c);
        }
        return code;
    }

  private:
    static constexpr uint16_t kUnknown = 0xFFFF;

    static uint16_t Lookup(char16_t c) {
        const std::u16string_view one(&c, 1);
        const std::string bytes = Utf16ToCp932(one);
        uint16_t code = 0;
        if (bytes.size() == 1 && static_cast<uint8_t>(bytes[0]) >= 0x80 &&
            !IsLeadByte(static_cast<uint8_t>(bytes[0]))) {
            code = static_cast<uint8_t>(bytes[0]);
        } else if (bytes.size() == 2 && IsLeadByte(static_cast<uint8_t>(bytes[0])) &&
                   IsTrailByte(static_cast<uint8_t>(bytes[1]))) {
            code =
                static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) << 8 | static_cast<uint8_t>(bytes[1]));
        }
        if (code != 0 && Utf8ToUtf16(Cp932ToUtf8(bytes)) != one) {
            code = 0;
        }
        return code;
    }

    std::vector<uint16_t> cache_;
};

// Characters of code page 932 codes (as Cp932Encoder's), looked up once per code and document.
class Cp932Decoder {
  public:
    // The character, or 0 when the code is not a character of code page 932.
    char16_t Char(uint16_t code) {
        if (cache_.empty()) {
            cache_.assign(0x10000, kUnknown);
        }
        char16_t& c = cache_[code];
        if (c == kUnknown) {
            c = Lookup(code);
        }
        return c;
    }

  private:
    static constexpr char16_t kUnknown = 1;

    static char16_t Lookup(uint16_t code) {
        std::string bytes;
        if (code > 0xFF) {
            bytes += static_cast<char>(code >> 8);
        }
        bytes += static_cast<char>(code & 0xFF);
        const std::u16string u = Utf8ToUtf16(Cp932ToUtf8(bytes));
        return u.size() == 1 && u[0] != 0xFFFD && u[0] >= 0x80 ? u[0] : 0;
    }

    std::vector<char16_t> cache_;
};

// Code page 1252's characters for 0x80-0x9F; 0 where it has none.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t Cp1252Char(uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) {
        const char16_t c = kCp1252High[b - 0x80];
        return c != 0 ? c : char16_t{0xFFFD};
    }
    return b;
}

// ---------------------------------------------------------------------------------------------
// Writer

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
            if (const uint16_t code = encoder_.Code(c); code != 0) {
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

// ---------------------------------------------------------------------------------------------
// Reader

enum class Kw : uint8_t {
    kNone,
    kSkip,  // a destination whose content is not text of the document
    kAnsicpg,
    kBin,
    kBlue,
    kBullet,
    kCb,
    kCell,
    kCf,
    kChcbpat,
    kColortbl,
    kDeff,
    kEmdash,
    kEmspace,
    kEndash,
    kEnspace,
    kF,
    kFcharset,
    kFonttbl,
    kFs,
    kGreen,
    kHighlight,
    kLdblquote,
    kLine,
    kLquote,
    kPar,
    kPlain,
    kQmspace,
    kRdblquote,
    kRed,
    kRquote,
    kTab,
    kU,
    kUc,
    kV,
    kZwj,
    kZwnj,
};

struct KeywordEntry {
    std::string_view name;
    Kw kw;
};

// Sorted by name.
constexpr KeywordEntry kKeywords[] = {
    {"annotation", Kw::kSkip},
    {"ansicpg", Kw::kAnsicpg},
    {"atnauthor", Kw::kSkip},
    {"atndate", Kw::kSkip},
    {"atnid", Kw::kSkip},
    {"atnref", Kw::kSkip},
    {"author", Kw::kSkip},
    {"background", Kw::kSkip},
    {"bin", Kw::kBin},
    {"bkmkend", Kw::kSkip},
    {"bkmkstart", Kw::kSkip},
    {"blue", Kw::kBlue},
    {"bullet", Kw::kBullet},
    {"buptim", Kw::kSkip},
    {"category", Kw::kSkip},
    {"cb", Kw::kCb},
    {"cell", Kw::kCell},
    {"cf", Kw::kCf},
    {"chcbpat", Kw::kChcbpat},
    {"colorschememapping", Kw::kSkip},
    {"colortbl", Kw::kColortbl},
    {"comment", Kw::kSkip},
    {"company", Kw::kSkip},
    {"creatim", Kw::kSkip},
    {"datafield", Kw::kSkip},
    {"datastore", Kw::kSkip},
    {"deff", Kw::kDeff},
    {"do", Kw::kSkip},
    {"doccomm", Kw::kSkip},
    {"docvar", Kw::kSkip},
    {"emdash", Kw::kEmdash},
    {"emspace", Kw::kEmspace},
    {"endash", Kw::kEndash},
    {"enspace", Kw::kEnspace},
    {"f", Kw::kF},
    {"falt", Kw::kSkip},
    {"fcharset", Kw::kFcharset},
    {"filetbl", Kw::kSkip},
    {"fldinst", Kw::kSkip},
    {"fonttbl", Kw::kFonttbl},
    {"footer", Kw::kSkip},
    {"footerf", Kw::kSkip},
    {"footerl", Kw::kSkip},
    {"footerr", Kw::kSkip},
    {"footnote", Kw::kSkip},
    {"fs", Kw::kFs},
    {"ftncn", Kw::kSkip},
    {"ftnsep", Kw::kSkip},
    {"ftnsepc", Kw::kSkip},
    {"generator", Kw::kSkip},
    {"green", Kw::kGreen},
    {"header", Kw::kSkip},
    {"headerf", Kw::kSkip},
    {"headerl", Kw::kSkip},
    {"headerr", Kw::kSkip},
    {"highlight", Kw::kHighlight},
    {"info", Kw::kSkip},
    {"keywords", Kw::kSkip},
    {"latentstyles", Kw::kSkip},
    {"ldblquote", Kw::kLdblquote},
    {"line", Kw::kLine},
    {"listoverridetable", Kw::kSkip},
    {"listtable", Kw::kSkip},
    {"lquote", Kw::kLquote},
    {"manager", Kw::kSkip},
    {"nestcell", Kw::kCell},
    {"nonshppict", Kw::kSkip},
    {"objdata", Kw::kSkip},
    {"object", Kw::kSkip},
    {"operator", Kw::kSkip},
    {"page", Kw::kPar},
    {"panose", Kw::kSkip},
    {"par", Kw::kPar},
    {"pgdsctbl", Kw::kSkip},
    {"pict", Kw::kSkip},
    {"plain", Kw::kPlain},
    {"printim", Kw::kSkip},
    {"private", Kw::kSkip},
    {"protusertbl", Kw::kSkip},
    {"qmspace", Kw::kQmspace},
    {"rdblquote", Kw::kRdblquote},
    {"red", Kw::kRed},
    {"revtbl", Kw::kSkip},
    {"revtim", Kw::kSkip},
    {"row", Kw::kPar},
    {"rquote", Kw::kRquote},
    {"rsidtbl", Kw::kSkip},
    {"sect", Kw::kPar},
    {"shp", Kw::kSkip},
    {"shpinst", Kw::kSkip},
    {"shppict", Kw::kSkip},
    {"shprslt", Kw::kSkip},
    {"stylesheet", Kw::kSkip},
    {"subject", Kw::kSkip},
    {"tab", Kw::kTab},
    {"tc", Kw::kSkip},
    {"template", Kw::kSkip},
    {"themedata", Kw::kSkip},
    {"title", Kw::kSkip},
    {"txe", Kw::kSkip},
    {"u", Kw::kU},
    {"uc", Kw::kUc},
    {"userprops", Kw::kSkip},
    {"v", Kw::kV},
    {"wgrffmtfilter", Kw::kSkip},
    {"xe", Kw::kSkip},
    {"xmlnstbl", Kw::kSkip},
    {"zwj", Kw::kZwj},
    {"zwnj", Kw::kZwnj},
};

constexpr bool KeywordsSorted() {
    for (size_t i = 1; i < std::size(kKeywords); ++i) {
        if (!(kKeywords[i - 1].name < kKeywords[i].name)) {
            return false;
        }
    }
    return true;
}
static_assert(KeywordsSorted());

// Where the keywords of each first letter start in kKeywords (a 26-entry range table).
struct KeywordIndex {
    std::array<uint8_t, 27> first{};
};

constexpr KeywordIndex MakeKeywordIndex() {
    KeywordIndex index;
    size_t k = 0;
    for (int letter = 0; letter <= 26; ++letter) {
        while (k < std::size(kKeywords) && kKeywords[k].name[0] - 'a' < letter) {
            ++k;
        }
        index.first[letter] = static_cast<uint8_t>(k);
    }
    return index;
}

constexpr KeywordIndex kKeywordIndex = MakeKeywordIndex();
static_assert(std::size(kKeywords) < 256);

Kw FindKeyword(std::string_view word) {
    const int letter = word[0] - 'a';
    if (letter < 0 || letter >= 26) {
        return Kw::kNone;
    }
    for (size_t k = kKeywordIndex.first[letter]; k < kKeywordIndex.first[letter + 1]; ++k) {
        if (kKeywords[k].name == word) {
            return kKeywords[k].kw;
        }
    }
    return Kw::kNone;
}

constexpr size_t kMaxWordLetters = 32;
constexpr int kMaxParamDigits = 10;
constexpr size_t kMaxFonts = 4096;
constexpr size_t kMaxFontName = 255;
constexpr size_t kMaxColors = 65536;
constexpr int kShiftJisCharset = 128;

enum class Dest : uint8_t { kBody, kFontTable, kColorTable, kSkip };

// Formatting state; each group has its own copy.
struct State {
    Dest dest = Dest::kBody;
    bool hidden = false;
    int uc = 1;
    int32_t font = -1;  // -1: the default font (\deff)
    uint32_t color = kAutoColor;
    uint32_t back = kAutoColor;
};

struct FontEntry {
    int32_t number = 0;
    int charset = -1;  // -1: not given
    std::u16string name;
    bool name_done = false;
};

class RtfReader {
  public:
    explicit RtfReader(std::string_view in) : in_(in) {}

    std::optional<RichText> Read() {
        size_t start = 0;
        while (start < in_.size() &&
               (in_[start] == ' ' || in_[start] == '\t' || in_[start] == '\r' || in_[start] == '\n')) {
            ++start;
        }
        if (in_.substr(start, 5) != "{\\rtf") {
            return std::nullopt;
        }
        pos_ = start;
        stack_.reserve(kRtfMaxDepth);
        while (pos_ < in_.size()) {
            const auto c = static_cast<uint8_t>(in_[pos_]);
            if (c == '{') {
                ++pos_;
                FlushLead();
                skip_ = 0;
                if (stack_.size() >= static_cast<size_t>(kRtfMaxDepth)) {
                    return std::nullopt;
                }
                stack_.push_back(stack_.empty() ? State{} : stack_.back());
            } else if (c == '}') {
                ++pos_;
                FlushLead();
                skip_ = 0;
                stack_.pop_back();
                if (stack_.empty()) {
                    break;
                }
            } else if (c == '\\') {
                ControlToken();
            } else if (c == '\r' || c == '\n') {
                ++pos_;
            } else if (skip_ == 0 && lead_ == 0 && IsPlainText(c) && Cur().dest == Dest::kBody) {
                // A stretch of ASCII text: the same in both code pages.
                const size_t start = pos_;
                while (pos_ < in_.size() && IsPlainText(static_cast<uint8_t>(in_[pos_]))) {
                    ++pos_;
                }
                BodyText(in_.substr(start, pos_ - start));
            } else {
                ++pos_;
                if (skip_ > 0) {
                    --skip_;
                } else {
                    TextByte(c, true);
                }
            }
        }
        if (!stack_.empty()) {
            FlushLead();
        }
        return Finish();
    }

  private:
    State& Cur() { return stack_.back(); }

    static bool IsPlainText(uint8_t c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}'; }
    static bool IsLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
    static int HexValue(uint8_t c) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    }

    // At a backslash.
    void ControlToken() {
        ++pos_;
        if (pos_ >= in_.size()) {
            return;
        }
        const auto c = static_cast<uint8_t>(in_[pos_]);
        if (IsLetter(c)) {
            ControlWord();
            return;
        }
        ++pos_;
        if (c == '\'') {
            int value = -1;
            if (pos_ + 1 < in_.size()) {
                const int hi = HexValue(static_cast<uint8_t>(in_[pos_]));
                const int lo = HexValue(static_cast<uint8_t>(in_[pos_ + 1]));
                if (hi >= 0 && lo >= 0) {
                    value = hi * 16 + lo;
                    pos_ += 2;
                }
            }
            if (skip_ > 0) {
                --skip_;
            } else if (value >= 0) {
                TextByte(static_cast<uint8_t>(value), false);
            }
            return;
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        switch (c) {
            case '\\':
            case '{':
            case '}':
                TextByte(c, false);
                break;
            case '~':
                FlushLead();
                Emit(0x00A0);
                break;
            case '_':
                FlushLead();
                Emit(0x2011);
                break;
            case '*':
                FlushLead();
                Cur().dest = Dest::kSkip;
                break;
            case '\r':
            case '\n':
                FlushLead();
                Par();
                break;
            default:  // \- (optional hyphen), \| \: and the unknown
                FlushLead();
                break;
        }
    }

    // At the first letter of a control word.
    void ControlWord() {
        char word[kMaxWordLetters];
        size_t letters = 0;
        bool too_long = false;
        while (pos_ < in_.size() && IsLetter(static_cast<uint8_t>(in_[pos_]))) {
            if (letters < kMaxWordLetters) {
                word[letters++] = in_[pos_];
            } else {
                too_long = true;
            }
            ++pos_;
        }
        bool has_param = false;
        bool negative = false;
        int64_t param = 0;
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(static_cast<uint8_t>(in_[pos_ + 1]))) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < in_.size() && IsDigit(static_cast<uint8_t>(in_[pos_]))) {
            if (digits < kMaxParamDigits) {
                param = param * 10 + (in_[pos_] - '0');
                ++digits;
            }
            has_param = true;
            ++pos_;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') {
            ++pos_;
        }
        if (negative) {
            param = -param;
        }
        const auto value = static_cast<int32_t>(std::clamp<int64_t>(param, INT32_MIN, INT32_MAX));
        const Kw kw = too_long ? Kw::kNone : FindKeyword(std::string_view(word, letters));
        if (kw == Kw::kBin) {
            // Binary data is never text; it is skipped whatever the destination.
            const size_t n = has_param && value > 0 ? static_cast<size_t>(value) : 0;
            pos_ += std::min(n, in_.size() - pos_);
        }
        if (skip_ > 0) {
            --skip_;
            return;
        }
        FlushLead();
        Dispatch(kw, has_param, value);
    }

    void Dispatch(Kw kw, bool has_param, int32_t value) {
        State& s = Cur();
        switch (kw) {
            case Kw::kNone:
            case Kw::kBin:
                break;
            case Kw::kSkip:
                s.dest = Dest::kSkip;
                break;
            case Kw::kAnsicpg:
                doc_codepage_ = value == 932 ? 932 : 1252;
                break;
            case Kw::kDeff:
                deff_ = value;
                font_cache_valid_ = false;
                break;
            case Kw::kFonttbl:
                s.dest = Dest::kFontTable;
                break;
            case Kw::kColortbl:
                s.dest = Dest::kColorTable;
                ResetColorEntry();
                break;
            case Kw::kF:
                if (s.dest == Dest::kFontTable) {
                    BeginFont(value);
                } else if (s.dest == Dest::kBody) {
                    s.font = value;
                }
                break;
            case Kw::kFcharset:
                if (s.dest == Dest::kFontTable && font_entry_ < fonts_.size() && value >= 0 && value <= 255) {
                    fonts_[font_entry_].charset = value;
                    font_cache_valid_ = false;
                }
                break;
            case Kw::kFs:
                if (s.dest == Dest::kBody && half_points_ == 0 && value > 0) {
                    half_points_ = value;
                }
                break;
            case Kw::kRed:
            case Kw::kGreen:
            case Kw::kBlue:
                if (s.dest == Dest::kColorTable) {
                    const auto v = static_cast<uint32_t>(std::clamp(value, 0, 255));
                    const int shift = kw == Kw::kRed ? 0 : kw == Kw::kGreen ? 8 : 16;
                    entry_color_ = (entry_color_ & ~(0xFFu << shift)) | (v << shift);
                    entry_has_color_ = true;
                }
                break;
            case Kw::kCf:
                s.color = TableColor(value);
                break;
            case Kw::kCb:
            case Kw::kHighlight:
            case Kw::kChcbpat:
                s.back = value == 0 ? kAutoColor : TableColor(value);
                break;
            case Kw::kPlain:
                s.color = kAutoColor;
                s.back = kAutoColor;
                s.hidden = false;
                s.font = -1;
                break;
            case Kw::kV:
                s.hidden = !has_param || value != 0;
                break;
            case Kw::kPar:
                Par();
                break;
            case Kw::kLine:
                Emit('\r');
                Emit('\n');
                break;
            case Kw::kTab:
            case Kw::kCell:
                Emit('\t');
                break;
            case Kw::kUc:
                if (has_param && value >= 0) {
                    s.uc = std::min(value, 255);
                }
                break;
            case Kw::kU:
                if (has_param) {
                    if (value == '\r' || value == '\n') {
                        Par();  // a line end of the document is CR LF
                    } else {
                        Emit(value >= -32768 && value <= 65535 ? static_cast<char16_t>(value)
                                                               : char16_t{0xFFFD});
                    }
                    skip_ = s.uc;
                }
                break;
            case Kw::kBullet:
                Emit(0x2022);
                break;
            case Kw::kEmdash:
                Emit(0x2014);
                break;
            case Kw::kEndash:
                Emit(0x2013);
                break;
            case Kw::kEmspace:
                Emit(0x2003);
                break;
            case Kw::kEnspace:
                Emit(0x2002);
                break;
            case Kw::kQmspace:
                Emit(0x2005);
                break;
            case Kw::kLquote:
                Emit(0x2018);
                break;
            case Kw::kRquote:
                Emit(0x2019);
                break;
            case Kw::kLdblquote:
                Emit(0x201C);
                break;
            case Kw::kRdblquote:
                Emit(0x201D);
                break;
            case Kw::kZwj:
                Emit(0x200D);
                break;
            case Kw::kZwnj:
                Emit(0x200C);
                break;
        }
    }

    // A byte of text: raw in the file, or from \'hh or \\ \{ \}.
    void TextByte(uint8_t b, bool raw) {
        const Dest dest = Cur().dest;
        if (dest == Dest::kSkip) {
            return;
        }
        if (b < 0x20 || b == 0x7F) {
            FlushLead();
            if (b == '\t') {
                Emit('\t');
            }
            return;
        }
        if (raw && b == ';' && dest != Dest::kBody) {
            FlushLead();
            if (dest == Dest::kColorTable) {
                EndColorEntry();
            } else if (font_entry_ < fonts_.size()) {
                fonts_[font_entry_].name_done = true;
            }
            return;
        }
        if (dest == Dest::kColorTable) {
            return;
        }
        if (Codepage() != 932) {
            Emit(Cp1252Char(b));
            return;
        }
        if (lead_ != 0) {
            const uint8_t lead = lead_;
            lead_ = 0;
            if (IsTrailByte(b)) {
                if (const char16_t c = decoder_.Char(static_cast<uint16_t>(lead << 8 | b)); c != 0) {
                    Emit(c);
                    return;
                }
            }
            Emit(0xFFFD);
        }
        if (IsLeadByte(b)) {
            lead_ = b;
        } else if (b < 0x80) {
            Emit(b);
        } else {
            const char16_t c = decoder_.Char(b);
            Emit(c != 0 ? c : char16_t{0xFFFD});
        }
    }

    // A lead byte whose trail byte did not come.
    void FlushLead() {
        if (lead_ != 0) {
            lead_ = 0;
            Emit(0xFFFD);
        }
    }

    // The code page of text bytes in the current destination.
    int Codepage() {
        if (Cur().dest == Dest::kFontTable) {
            const bool sjis = font_entry_ < fonts_.size() && fonts_[font_entry_].charset == kShiftJisCharset;
            return sjis ? 932 : doc_codepage_;
        }
        const int32_t font = Cur().font >= 0 ? Cur().font : deff_;
        if (!font_cache_valid_ || font != cached_font_) {
            const auto it = font_index_.find(font);
            cached_sjis_ = it != font_index_.end() && fonts_[it->second].charset == kShiftJisCharset;
            cached_font_ = font;
            font_cache_valid_ = true;
        }
        return cached_sjis_ ? 932 : doc_codepage_;
    }

    void Emit(char16_t c) {
        const State& s = Cur();
        if (s.dest == Dest::kBody) {
            if (!s.hidden) {
                BodyChar(c, s.color, s.back);
            }
        } else if (s.dest == Dest::kFontTable) {
            if (font_entry_ < fonts_.size()) {
                FontEntry& f = fonts_[font_entry_];
                if (!f.name_done && f.name.size() < kMaxFontName && c >= 0x20) {
                    f.name += c;
                }
            }
        }
    }

    // A paragraph mark; held back until text follows it, so that the last one is dropped.
    void Par() {
        const State& s = Cur();
        if (s.dest != Dest::kBody || s.hidden) {
            return;
        }
        FlushPar();
        par_pending_ = true;
        par_color_ = s.color;
        par_back_ = s.back;
    }

    void FlushPar() {
        if (par_pending_) {
            par_pending_ = false;
            BodyChar('\r', par_color_, par_back_);
            BodyChar('\n', par_color_, par_back_);
        }
    }

    void BodyChar(char16_t c, uint32_t color, uint32_t back) {
        if (par_pending_) {
            FlushPar();
        }
        if (color != run_color_ || back != run_back_) {
            FlushRun();
            run_color_ = color;
            run_back_ = back;
        }
        run_ += c;
    }

    void BodyText(std::string_view ascii) {
        const State& s = Cur();
        if (s.hidden) {
            return;
        }
        BodyChar(static_cast<uint8_t>(ascii[0]), s.color, s.back);
        for (char c : ascii.substr(1)) {
            run_ += static_cast<char16_t>(c);
        }
    }

    void FlushRun() {
        if (!run_.empty()) {
            doc_.Append(run_, run_color_, run_back_);
            run_.clear();
        }
    }

    void BeginFont(int32_t number) {
        FontEntry entry;
        entry.number = number;
        font_entry_ = fonts_.size();  // past the end: a font beyond kMaxFonts is not kept
        if (const auto it = font_index_.find(number); it != font_index_.end()) {
            font_entry_ = it->second;
            fonts_[font_entry_] = std::move(entry);
        } else if (fonts_.size() < kMaxFonts) {
            font_index_.emplace(number, fonts_.size());
            fonts_.push_back(std::move(entry));
        }
        font_cache_valid_ = false;
    }

    uint32_t TableColor(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < colors_.size() ? colors_[index] : kAutoColor;
    }

    void ResetColorEntry() {
        entry_color_ = 0;
        entry_has_color_ = false;
    }

    void EndColorEntry() {
        if (colors_.size() < kMaxColors) {
            colors_.push_back(entry_has_color_ ? entry_color_ : kAutoColor);
        }
        ResetColorEntry();
    }

    RichText Finish() {
        FlushRun();
        RichFont font;
        const FontEntry* f = nullptr;
        if (const auto it = font_index_.find(deff_); it != font_index_.end()) {
            f = &fonts_[it->second];
        } else if (!fonts_.empty()) {
            f = &fonts_.front();
        }
        if (f != nullptr) {
            font.name = Utf16ToUtf8(f->name);
            font.charset = f->charset >= 0 ? f->charset : 0;
        }
        font.half_points = half_points_ > 0 ? half_points_ : 24;  // RTF's default: 12 points
        doc_.SetFont(std::move(font));
        return std::move(doc_);
    }

    std::string_view in_;
    size_t pos_ = 0;
    std::vector<State> stack_;
    int skip_ = 0;  // fallback characters after \u still to skip
    uint8_t lead_ = 0;
    Cp932Decoder decoder_;
    int doc_codepage_ = 932;
    int32_t deff_ = 0;

    std::vector<FontEntry> fonts_;
    std::unordered_map<int32_t, size_t> font_index_;
    size_t font_entry_ = SIZE_MAX;  // the entry the font table is at
    bool font_cache_valid_ = false;
    int32_t cached_font_ = 0;
    bool cached_sjis_ = false;
    int half_points_ = 0;

    std::vector<uint32_t> colors_;
    uint32_t entry_color_ = 0;
    bool entry_has_color_ = false;

    RichText doc_;
    std::u16string run_;
    uint32_t run_color_ = kAutoColor;
    uint32_t run_back_ = kAutoColor;
    bool par_pending_ = false;
    uint32_t par_color_ = kAutoColor;
    uint32_t par_back_ = kAutoColor;
};

}  // namespace

std::string WriteRtf(const RichText& doc) {
    return RtfWriter(doc).Write();
}

std::optional<RichText> ReadRtf(std::string_view rtf, size_t max_input_bytes) {
    if (rtf.size() > max_input_bytes) {
        return std::nullopt;
    }
    return RtfReader(rtf).Read();
}

}  // namespace platform
