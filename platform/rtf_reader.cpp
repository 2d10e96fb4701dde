// RTF reader.
//
// Bytes of text are read in code page 932 when the document's code page (\ansicpg, 932
// when missing) is 932 or the current font is a Shift JIS font (\fcharset128); otherwise as code page
// 1252. \page, \sect and \row end a paragraph like \par, and so does each \u13 and \u10 (a line end
// of the document is CR LF); \cell is a tab. Hidden text (\v) is dropped, as are control bytes
// other than tab. A document nested deeper than kRtfMaxDepth groups is not read at all; a truncated
// or unbalanced document gives what was read until its end.
#include "platform/rtf.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtf_code_page.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

using rtf_detail::Cp932Decoder;
using rtf_detail::IsLeadByte;
using rtf_detail::IsTrailByte;

// Code page 1252's characters for 0x80-0x9F; 0 where it has none.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Outside 0x80-0x9F a byte equals its Unicode value, so 0xE9 gives U+00E9. Inside, 0x80 gives
// U+20AC, while 0x81 has no character and gives U+FFFD.
char16_t Cp1252Char(uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) {
        const char16_t c = kCp1252High[b - 0x80];
        return c != 0 ? c : char16_t{0xFFFD};
    }
    return b;
}

// What a control word means to the reader. Several words may share one value: \page, \sect and
// \row are kPar, \nestcell is kCell. Words not in the table are kNone and change nothing.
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

// The comparison is strict, so a name listed twice fails as well as one out of order.
constexpr bool KeywordsSorted() {
    for (size_t i = 1; i < std::size(kKeywords); ++i) {
        if (!(kKeywords[i - 1].name < kKeywords[i].name)) {
            return false;
        }
    }
    return true;
}
// MakeKeywordIndex needs the names grouped by first letter in ascending order; a misplaced entry
// stops the build here.
static_assert(KeywordsSorted());

// Where the keywords of each first letter start in kKeywords (a 26-entry range table).
struct KeywordIndex {
    // Letter i owns the entries from first[i] up to, not including, first[i + 1]. The 27th element
    // closes the range of z.
    std::array<uint8_t, 27> first{};
};

// Walks the sorted table once; a letter without keywords gets an empty range. The seven names in a
// give first[0] = 0 and first[1] = 7, and first[26] is the size of the table.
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
// first[26] holds the entry count itself, so the count has to fit in a uint8_t.
static_assert(std::size(kKeywords) < 256);

// The word must not be empty, which ControlWord ensures by starting at a letter. Matching is
// case-sensitive: an upper-case first letter falls outside the 26 ranges and gives kNone.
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

// Limits on what one document can make the reader store. Input beyond a limit is still consumed,
// so parsing stays in step, but the excess is dropped.
constexpr size_t kMaxWordLetters = 32;
// Ten digits fit easily in the int64_t that collects them; ControlWord then clamps the result to
// int32_t.
constexpr int kMaxParamDigits = 10;
constexpr size_t kMaxFonts = 4096;
constexpr size_t kMaxFontName = 255;
constexpr size_t kMaxColors = 65536;
constexpr int kShiftJisCharset = 128;

// Where text goes: into the document, into the name of the current font, nowhere but with ';'
// ending a colour, or nowhere at all.
enum class Dest : uint8_t { kBody, kFontTable, kColorTable, kSkip };

// Formatting state; each group has its own copy.
struct State {
    // Being part of the group state, the destination ends with its group: the closing brace brings
    // back the one outside.
    Dest dest = Dest::kBody;
    bool hidden = false;
    int uc = 1;
    int32_t font = -1;  // -1: the default font (\deff)
    uint32_t color = kAutoColor;
    uint32_t back = kAutoColor;
};

// One font of the font table. Once a raw ';' has set name_done, further text no longer changes the
// name.
struct FontEntry {
    int32_t number = 0;
    int charset = -1;  // -1: not given
    std::u16string name;
    bool name_done = false;
};

// Read splits the input into braces, control tokens and text. Tokens go through Dispatch and bytes
// through TextByte to Emit, which sends characters to BodyChar or to a font name. BodyChar gathers
// a run of equal colours that FlushRun hands to the document. An object serves one Read, as Finish
// moves the document out, and the input must outlive it.
class RtfReader {
  public:
    explicit RtfReader(std::string_view in) : in_(in) {}

    std::optional<RichText> Read() {
        size_t start = 0;
        while (start < in_.size() &&
               (in_[start] == ' ' || in_[start] == '\t' || in_[start] == '\r' || in_[start] == '\n')) {
            ++start;
        }
        // This test also ensures that the first byte parsed is an opening brace, so stack_ has an
        // entry before anything calls Cur().
        if (in_.substr(start, 5) != "{\\rtf") {
            return std::nullopt;
        }
        pos_ = start;
        // The depth limit caps the stack at this size, so it does not reallocate while parsing.
        stack_.reserve(kRtfMaxDepth);
        while (pos_ < in_.size()) {
            const auto c = static_cast<uint8_t>(in_[pos_]);
            if (c == '{') {
                ++pos_;
                // Done before the push, so the U+FFFD for an unfinished lead byte still belongs to
                // the outer group.
                FlushLead();
                skip_ = 0;
                // The outermost group counts: 200 groups may be open at once, and the 201st
                // refuses the whole document.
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
                    // Whatever follows the outermost group is not read.
                    break;
                }
            } else if (c == '\\') {
                ControlToken();
            } else if (c == '\r' || c == '\n') {
                // Raw line breaks are only layout of the file. They leave lead_ and skip_ alone,
                // so a double-byte character may be split across two lines.
                ++pos_;
            } else if (skip_ == 0 && lead_ == 0 && IsPlainText(c) && Cur().dest == Dest::kBody) {
                // A stretch of ASCII text: the same in both code pages.
                const size_t start = pos_;
                while (pos_ < in_.size() && IsPlainText(static_cast<uint8_t>(in_[pos_]))) {
                    ++pos_;
                }
                // The stretch holds at least the byte that was tested above, as BodyText requires.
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
        // Only a truncated document still has open groups here. After a complete one there is no
        // current state for FlushLead to use, and the last brace has flushed already.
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
            // Both digits must be present and valid, else only the \' is consumed and what follows
            // is read as text. For \'82 the value is 8 * 16 + 2 = 0x82.
            if (pos_ + 1 < in_.size()) {
                const int hi = HexValue(static_cast<uint8_t>(in_[pos_]));
                const int lo = HexValue(static_cast<uint8_t>(in_[pos_ + 1]));
                if (hi >= 0 && lo >= 0) {
                    value = hi * 16 + lo;
                    pos_ += 2;
                }
            }
            // The whole \'hh counts as one fallback character, malformed or not.
            if (skip_ > 0) {
                --skip_;
            } else if (value >= 0) {
                TextByte(static_cast<uint8_t>(value), false);
            }
            return;
        }
        // Each other control symbol also counts as one fallback character and then has no effect.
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
                // Marks the destination as one that readers may ignore; its text is dropped until
                // the group closes.
                Cur().dest = Dest::kSkip;
                break;
            case '\r':
            case '\n':
                FlushLead();
                // A backslash before a line break is a paragraph mark. With CR LF the CR makes the
                // mark and Read then ignores the LF, so there is one mark, not two.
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
                // The remaining letters are still consumed, so they do not turn up as text, but
                // the word is treated as unknown rather than matched by its first 32 letters.
                too_long = true;
            }
            ++pos_;
        }
        bool has_param = false;
        bool negative = false;
        int64_t param = 0;
        // A minus sign belongs to the parameter only when a digit follows; otherwise it stays in
        // the input as text.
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
        // One space ends the control word and is part of it. A second space is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') {
            ++pos_;
        }
        if (negative) {
            param = -param;
        }
        // An oversized parameter saturates: 9999999999 becomes 2147483647.
        const auto value = static_cast<int32_t>(std::clamp<int64_t>(param, INT32_MIN, INT32_MAX));
        const Kw kw = too_long ? Kw::kNone : FindKeyword(std::string_view(word, letters));
        // Comes before the skip_ test: even when \bin is itself a fallback character, its data
        // must be passed over, or its bytes would be parsed as RTF.
        if (kw == Kw::kBin) {
            // Binary data is never text; it is skipped whatever the destination.
            const size_t n = has_param && value > 0 ? static_cast<size_t>(value) : 0;
            // A count reaching past the end stops at the end, so pos_ never exceeds the input
            // size.
            pos_ += std::min(n, in_.size() - pos_);
        }
        // A control word, with its parameter and any binary data, is one fallback character and is
        // not carried out.
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // Flushed before the word takes effect, so the U+FFFD gets the old colours and
        // destination.
        FlushLead();
        Dispatch(kw, has_param, value);
    }

    // Formatting words change only the innermost group's state, so they end with that group. Code
    // page, default font, tables and text size belong to the whole document.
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
                // Every value but 932 selects 1252, and so does a missing parameter, which arrives
                // as 0.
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
                // Colour components count from here on; leftovers of an earlier table must not
                // enter the first entry.
                ResetColorEntry();
                break;
            case Kw::kF:
                // The same word has two uses: in the font table it starts an entry, in the body it
                // selects a font. Elsewhere it is ignored.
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
                // The document has a single text size: the first positive \fs in the body sets it
                // and later ones are ignored.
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
                    // Red is the low byte, so \red255\green128\blue0 gives 0x0080FF. Clearing the
                    // component first lets a repeated word replace the earlier value.
                    entry_color_ = (entry_color_ & ~(0xFFu << shift)) | (v << shift);
                    // Tells black, whose value is also 0, from an entry without components, which
                    // means the automatic colour.
                    entry_has_color_ = true;
                }
                break;
            case Kw::kCf:
                s.color = TableColor(value);
                break;
            case Kw::kCb:
            case Kw::kHighlight:
            case Kw::kChcbpat:
                // Index 0 means no background even when the table's first entry has a colour. For
                // \cf the table decides.
                s.back = value == 0 ? kAutoColor : TableColor(value);
                break;
            case Kw::kPlain:
                s.color = kAutoColor;
                s.back = kAutoColor;
                s.hidden = false;
                s.font = -1;
                break;
            case Kw::kV:
                // \v and \v1 hide text, \v0 shows it again.
                s.hidden = !has_param || value != 0;
                break;
            case Kw::kPar:
                Par();
                break;
            case Kw::kLine:
                // Written at once, not held back like a paragraph mark, so a \line at the end of
                // the document is kept.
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
                    // Set after the character and also when Emit dropped it, as the fallback is in
                    // the input either way.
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
        // Returning this early means a skipped destination never leaves a pending lead byte.
        if (dest == Dest::kSkip) {
            return;
        }
        // A control byte cannot be a trail byte, so it ends a pending lead byte; only the tab
        // yields a character.
        if (b < 0x20 || b == 0x7F) {
            FlushLead();
            if (b == '\t') {
                Emit('\t');
            }
            return;
        }
        // Only a raw ';' separates table entries; one written as \'3b is part of a font name. As
        // 0x3B is below the trail byte range, this test cannot cut a double-byte character in two.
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
        // No lead byte can be pending here: the code page changes only through control words and
        // braces, and both flush first.
        if (Codepage() != 932) {
            Emit(Cp1252Char(b));
            return;
        }
        if (lead_ != 0) {
            const uint8_t lead = lead_;
            lead_ = 0;
            if (IsTrailByte(b)) {
                if (const char16_t c = decoder_.Get(static_cast<uint16_t>(lead << 8 | b)); c != 0) {
                    Emit(c);
                    return;
                }
            }
            // The pair is not a character, so the lead byte alone becomes U+FFFD and b is then
            // read afresh, perhaps as a new lead byte. 0x82 0x20 gives U+FFFD and a space.
            Emit(0xFFFD);
        }
        if (IsLeadByte(b)) {
            lead_ = b;
        } else if (b < 0x80) {
            Emit(b);
        } else {
            // Covers the single-byte half-width katakana: 0xB1 gives U+FF71.
            const char16_t c = decoder_.Get(b);
            Emit(c != 0 ? c : char16_t{0xFFFD});
        }
    }

    // A lead byte whose trail byte did not come.
    void FlushLead() {
        if (lead_ != 0) {
            lead_ = 0;
            // Emit uses the current group's state, so callers flush before they change that state
            // or the stack.
            Emit(0xFFFD);
        }
    }

    // The code page of text bytes in the current destination.
    int Codepage() {
        // A font name is read by its own font's charset, so \fcharset affects only the part of the
        // name after it.
        if (Cur().dest == Dest::kFontTable) {
            const bool sjis = font_entry_ < fonts_.size() && fonts_[font_entry_].charset == kShiftJisCharset;
            return sjis ? 932 : doc_codepage_;
        }
        const int32_t font = Cur().font >= 0 ? Cur().font : deff_;
        // This runs for each text byte that needs a code page, so the last lookup is kept. Any
        // change to a font entry has to clear font_cache_valid_, or text would be decoded by the
        // old charset.
        if (!font_cache_valid_ || font != cached_font_) {
            const auto it = font_index_.find(font);
            cached_sjis_ = it != font_index_.end() && fonts_[it->second].charset == kShiftJisCharset;
            cached_font_ = font;
            font_cache_valid_ = true;
        }
        return cached_sjis_ ? 932 : doc_codepage_;
    }

    // Characters for the colour table or a skipped destination fall through both branches and
    // vanish.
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
        // Only one mark is held at a time. In "a\par\par}" the second \par writes the first as CR
        // LF and is itself held, then dropped at the end: the result is "a" and one CR LF.
        FlushPar();
        par_pending_ = true;
        // Saved now, as the colours may change before the mark is written.
        par_color_ = s.color;
        par_back_ = s.back;
    }

    void FlushPar() {
        if (par_pending_) {
            // Cleared before the calls below: BodyChar calls back here while a mark is pending,
            // and the two would recurse without end.
            par_pending_ = false;
            BodyChar('\r', par_color_, par_back_);
            BodyChar('\n', par_color_, par_back_);
        }
    }

    void BodyChar(char16_t c, uint32_t color, uint32_t back) {
        if (par_pending_) {
            FlushPar();
        }
        // run_ holds text of one colour pair only, so it is handed over before the pair changes.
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
        // The first character goes through BodyChar, which writes a pending mark and switches the
        // run's colours. The rest share those colours and can be appended directly. The text must
        // not be empty.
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

    // Starts an entry, which later \fcharset and name text fill through font_entry_. That is an
    // index because fonts_ may reallocate as it grows.
    void BeginFont(int32_t number) {
        FontEntry entry;
        entry.number = number;
        font_entry_ = fonts_.size();  // past the end: a font beyond kMaxFonts is not kept
        if (const auto it = font_index_.find(number); it != font_index_.end()) {
            font_entry_ = it->second;
            // A number defined again replaces the whole entry, name and charset included, and
            // keeps its place.
            fonts_[font_entry_] = std::move(entry);
        } else if (fonts_.size() < kMaxFonts) {
            font_index_.emplace(number, fonts_.size());
            fonts_.push_back(std::move(entry));
        }
        // The replaced entry may be the one whose charset is cached.
        font_cache_valid_ = false;
    }

    // An index outside the table gives the automatic colour, and so does any colour used before
    // the table has been read.
    uint32_t TableColor(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < colors_.size() ? colors_[index] : kAutoColor;
    }

    void ResetColorEntry() {
        entry_color_ = 0;
        entry_has_color_ = false;
    }

    void EndColorEntry() {
        if (colors_.size() < kMaxColors) {
            // An entry without components is stored too, as it takes up an index: in
            // "\colortbl;\red255;" index 0 is automatic and index 1 is red.
            colors_.push_back(entry_has_color_ ? entry_color_ : kAutoColor);
        }
        ResetColorEntry();
    }

    // A paragraph mark still pending is deliberately not written; this is how the last \par is
    // dropped.
    RichText Finish() {
        FlushRun();
        RichFont font;
        const FontEntry* f = nullptr;
        // The default font names the document's font. When \deff points to no entry, the first
        // font of the table serves, and without a table the name stays as RichFont sets it.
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
    // 0 when no lead byte waits; lead bytes start at 0x81, so 0 cannot be one.
    uint8_t lead_ = 0;
    Cp932Decoder decoder_;
    int doc_codepage_ = 932;
    int32_t deff_ = 0;

    std::vector<FontEntry> fonts_;
    std::unordered_map<int32_t, size_t> font_index_;
    // Starts out of range, so the bounds checks ignore a charset or name that comes before the
    // first \f.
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

// The size is checked before anything is parsed, so oversized input costs nothing.
std::optional<RichText> ReadRtf(std::string_view rtf, size_t max_input_bytes) {
    if (rtf.size() > max_input_bytes) {
        return std::nullopt;
    }
    return RtfReader(rtf).Read();
}

}  // namespace platform
