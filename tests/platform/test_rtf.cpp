#include "platform/rtf.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "tests/support/unrtf.h"

namespace platform {
namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kBlack = 0x000000;  // a colour, not kAutoColor

struct Piece {
    std::u16string text;
    uint32_t color = kAutoColor;
    uint32_t back = kAutoColor;
};

RichText MakeDoc(const std::vector<Piece>& pieces) {
    RichText doc;
    for (const Piece& p : pieces) {
        doc.Append(p.text, p.color, p.back);
    }
    return doc;
}

// A table as the views render it: Japanese headers, coloured cells and backgrounds, characters that
// code page 932 does not hold, and RTF's own special characters.
RichText TableDoc() {
    return MakeDoc({
        {u"ＣＡＮ受信ログ ～ ｶﾀｶﾅ\r\n", kRed},
        {u"ID   DLC  Data\r\n"},
        {u"123", kBlue},  // digits right after a colour change
        {u"  8    "},
        {u"1A", kAutoColor, kYellow},
        {u" "},
        {u"FF", kBlack, kGreen},
        {u"\r\n", kGreen},
        {u"{braces} \\back\\slash\\\tEUR € emoji 😀\r\n", kBlue, kBlack},
        {u"last line", kRed, kRed},
    });
}

std::string ToUtf8(const std::u16string& s) {
    return Utf16ToUtf8(s);
}

TEST(RtfWriter, WritesCodePage932WithFontAndColourTables) {
    const std::string rtf = WriteRtf(TableDoc());
    const std::string head =
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1041{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset128 "
        "\\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;"
        "\\red0\\green0\\blue0;\\red0\\green255\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs18\\cf1\\'82\\'62\\'82\\'60\\'82\\'6d\\'8e\\'f3\\'90\\'4d";
    EXPECT_EQ(rtf.substr(0, head.size()), head);
    for (const char* part : {
             "\\cf2 123\\cf0   8    \\highlight3 1A\\highlight0  \\cf4\\highlight5 "
             "FF\\cf5\\highlight0\\par\r\n",
             "\\cf2\\highlight4\\{braces\\} \\\\back\\\\slash\\\\\\tab EUR \\u8364? emoji "
             "\\u-10179?\\u-8704?\\par",
             "\\'81\\'60 \\'b6\\'c0\\'b6\\'c5\\par",
             "last line\\par\r\n}",
         }) {
        EXPECT_NE(rtf.find(part), std::string::npos) << part;
    }
}

TEST(Rtf, RoundTripGivesBackTextColoursAndFont) {
    RichText other_font = MakeDoc({{u"Courier ", kRed}, {u"ＭＳ"}});
    other_font.SetFont(RichFont{"Courier New; ＭＳ {x} \\ ☃", 20, 0});
    const RichText docs[] = {
        TableDoc(),
        MakeDoc({{u"ends in a line end\r\n", kRed}}),
        MakeDoc({}),
        MakeDoc({{u"\r\n"}}),
        MakeDoc({{u"\r\n\r\n", kBlue, kYellow}}),
        MakeDoc({{u"0123"}, {u" 4", kRed}}),  // text that starts with digits and spaces
        MakeDoc({{u" x ", kAutoColor, kBlue}}),
        MakeDoc({{std::u16string(u"ctl \x01\x1f\x7f lone \xD800 \xDC00 nul ") + u'\0', kGreen}}),
        other_font,
    };
    for (const RichText& doc : docs) {
        const std::string rtf = WriteRtf(doc);
        const std::optional<RichText> back = ReadRtf(rtf);
        ASSERT_TRUE(back) << rtf;
        EXPECT_EQ(ToUtf8(back->Text()), ToUtf8(doc.Text())) << rtf;
        EXPECT_EQ(back->Runs(), doc.Runs()) << rtf;
        EXPECT_EQ(back->Font(), doc.Font()) << rtf;
        EXPECT_EQ(*back, doc) << rtf;
    }
}

TEST(Rtf, LoneCrAndLfBecomeCrLf) {
    const std::optional<RichText> back = ReadRtf(WriteRtf(MakeDoc({{u"a\rb\nc\r\r\n\n"}})));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Text(), u"a\r\nb\r\nc\r\n\r\n\r\n");
}

// unrtf reads our RTF on its own terms.
std::string UnrtfHtmlText(const std::string& rtf) {
    const auto path =
        std::filesystem::temp_directory_path() / ("tesmaro_test_rtf_" + std::to_string(::getpid()) + ".rtf");
    struct Remover {
        std::filesystem::path path;
        ~Remover() { std::filesystem::remove(path); }
    } remover{path};
    std::ofstream(path, std::ios::binary) << rtf;
    return testing_support::UnrtfText(path);
}

TEST(RtfWriter, UnrtfReadsTheText) {
    const std::string text = UnrtfHtmlText(WriteRtf(TableDoc()));
    for (const char* want : {"ＣＡＮ受信ログ ～ ｶﾀｶﾅ\n", "\nID DLC Data\n123 8 1A FF\n",
                             "{braces} \\back\\slash\\ EUR € emoji 😀\n", "\nlast line"}) {
        EXPECT_NE(text.find(want), std::string::npos) << want << "\nin:\n" << text;
    }
}

// As a word processor puts it on the clipboard: several fonts, styles, a generator, Unicode with
// fallbacks, code page 932 pairs, backgrounds as \highlight and \cb, \plain and nested groups.
TEST(RtfReader, ReadsAWordProcessorsDocument) {
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\nouicompat\\deflang1033\\deflangfe1041"
        "{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}"
        "{\\f1\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman{\\*\\falt Times};}"
        "{\\f2\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}{\\stylesheet{\\s0 Normal;}{\\*\\cs10 Default Paragraph Font;}}"
        "{\\info{\\title Log}{\\author me}}\r\n"
        "\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\f0\\fs20\\lang1041 \\cf1 ID\\cf0  \\'8e\\'f3\\'90\r\n"
        "\\'4d {\\cf2\\highlight3 blue on yellow {\\b bold}\\plain  plain }\\cb3 back\\par\r\n"
        "{\\f1 caf\\u233?\\uc2\\u12354\\'82\\'a0 end}\\tab\\cf9 x\\par\r\n"
        "}\r\n";
    const std::optional<RichText> doc = ReadRtf(rtf);
    ASSERT_TRUE(doc);
    EXPECT_EQ(ToUtf8(doc->Text()), "ID 受信 blue on yellow bold plain back\r\ncaféあ end\tx");
    const std::vector<RichRun> want = {
        {0, 2, kRed, kAutoColor},        {2, 4, kAutoColor, kAutoColor}, {6, 19, kBlue, kYellow},
        {25, 7, kAutoColor, kAutoColor}, {32, 17, kAutoColor, kYellow},
    };
    EXPECT_EQ(doc->Runs(), want);
    EXPECT_EQ(doc->Font(), (RichFont{"ＭＳ ゴシック", 20, 128}));
}

TEST(RtfReader, TextAndEncodings) {
    struct Case {
        const char* body;  // between "{\rtf1" and "}"
        const char* want;  // UTF-8
    };
    const Case cases[] = {
        // Line ends: \par and \line are CR LF, the document's last \par is dropped.
        {"a\\par b\\line c\\par", "a\r\nb\r\nc"},
        {"a\\par\\par", "a\r\n"},
        {"\\par", ""},
        {"a\\line", "a\r\n"},
        {"a\r\nb\\\nc", "ab\r\nc"},  // CR LF in the file are ignored; backslash LF is \par
        // \u13 and \u10 are each a \par: the document has no lone CR or LF.
        {"a\\u13?b\\u10?c\\u13?\\u10?d\\u10?", "a\r\nb\r\nc\r\n\r\nd"},
        // Symbols.
        {"x\\tab y\\~z\\_w\\-v\\{\\}\\\\", "x\ty\u00A0z\u2011wv{}\\"},
        // Unicode: negative values, fallbacks skipped by \uc, the space after the number.
        {"\\u-3?\\u8364 ?\\uc2\\u12354\\'82\\'a0x\\uc0\\u65x", "\uFFFD€あxAx"},
        {"{\\uc3\\u8364 ab}cd", "€cd"},  // a group end stops the fallback
        // Code page 932: pairs as two \'hh, as \'hh and a raw byte, as raw bytes; 0x5C trails.
        {"\\'82\\'60\\'82a\x82\x60\\'95\\\\\\'95\\'5c", "ＡＢＡ表表"},
        {"\\'b6\\'c0\\'b6\\'c5", "ｶﾀｶﾅ"},
        {"\\'82}", "\uFFFD"},      // a lead byte without its trail
        {"\\'82\\par", "\uFFFD"},  // ... and the \par is the last
        {"\\'82\\'20", "\uFFFD "},
        // Other code pages: 1252, but a Shift JIS font still reads code page 932.
        {"\\ansicpg1252 \\'e9\\'80\\'81", "é€\uFFFD"},
        {"\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset128 Gothic;}}\\f1\\'82\\'a0\\f0\\'e9", "あé"},
        // Skipped: \* destinations, known destinations, \bin data, hidden text.
        {"a{\\*\\unknown b{c}}d{\\info{\\title t}}e{\\pict\\bin3 }}}}f{\\fldinst HYPERLINK}g", "adefg"},
        {"a{\\v hidden\\'82\\'a0\\par}b\\v c\\v0 d", "abd"},
        {"{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}", "link"},
        // Unknown, overlong and odd control words are ignored, not shown.
        {"a\\foo12 b\\abcdefghijklmnopqrstuvwxyzabcdefghijklmn c\\cf99999999999999999 d\\x-y", "abcd-y"},
        {"a\\'4", "a4"},  // a broken \' takes nothing with it
    };
    for (const Case& c : cases) {
        const std::string rtf = std::string("{\\rtf1 ") + c.body + "}";
        const std::optional<RichText> doc = ReadRtf(rtf);
        ASSERT_TRUE(doc) << rtf;
        EXPECT_EQ(ToUtf8(doc->Text()), c.want) << rtf;
    }
}

TEST(RtfReader, FontFromTheFontTable) {
    struct Case {
        const char* rtf;
        RichFont want;
    };
    const Case cases[] = {
        // \deff's font; its name in its own charset; the first \fs.
        {"{\\rtf1\\ansicpg1252\\deff1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c;}{\\f1\\fcharset0 Caf\\'e9;}}"
         "\\fs30 x\\fs40 y}",
         {"Café", 30, 0}},
        // No \deff font: the first one; a Shift JIS name in a code page 1252 document.
        {"{\\rtf1\\ansicpg1252{\\fonttbl{\\f2\\fcharset128 \\'82\\'6c\\'82\\'72;}}x}", {"ＭＳ", 24, 128}},
        // Entries without braces and without a charset; no \fs gives RTF's 12 points.
        {"{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1 Times;}x}", {"Helvetica", 24, 0}},
        {"{\\rtf1 x}", {RichFont().name, 24, RichFont().charset}},
    };
    for (const Case& c : cases) {
        const std::optional<RichText> doc = ReadRtf(c.rtf);
        ASSERT_TRUE(doc) << c.rtf;
        EXPECT_EQ(doc->Font(), c.want) << c.rtf;
    }
}

TEST(RtfReader, ColoursAndBackgrounds) {
    const std::optional<RichText> doc = ReadRtf(
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;;\\green255;}"
        "a\\cf1 b\\cf2 c\\cf3 d\\cf4 e\\cf1\\cb3 f\\chcbpat1 g\\highlight0 h\\cb1\\plain i}");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Text(), u"abcdefghi");
    const std::vector<RichRun> want = {
        {0, 1, kAutoColor, kAutoColor},  // a
        {1, 1, kRed, kAutoColor},        // b
        {2, 1, kAutoColor, kAutoColor},  // c: an empty entry is auto
        {3, 1, kGreen, kAutoColor},      // d
        {4, 1, kAutoColor, kAutoColor},  // e: beyond the table
        {5, 1, kRed, kGreen},            // f
        {6, 1, kRed, kRed},              // g
        {7, 1, kRed, kAutoColor},        // h
        {8, 1, kAutoColor, kAutoColor},  // i
    };
    EXPECT_EQ(doc->Runs(), want);
}

TEST(RtfReader, RejectsWhatIsNotRtfOrTooDeep) {
    for (const char* not_rtf :
         {"", "hello", "{\\rt", "{rtf1}", "\\rtf1", "x{\\rtf1 a}", "\xEF\xBB\xBF{\\rtf1 a}"}) {
        EXPECT_FALSE(ReadRtf(not_rtf)) << not_rtf;
    }
    EXPECT_TRUE(ReadRtf(" \r\n\t{\\rtf1 a}"));
    EXPECT_TRUE(ReadRtf("{\\rtf1 unbalanced {\\cf1 and truncated"));

    const auto nested = [](int depth) {
        return "{\\rtf1" + std::string(static_cast<size_t>(depth - 1), '{') + "x" +
               std::string(static_cast<size_t>(depth), '}');
    };
    const std::optional<RichText> deepest = ReadRtf(nested(kRtfMaxDepth));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->Text(), u"x");
    EXPECT_FALSE(ReadRtf(nested(kRtfMaxDepth + 1)));
    EXPECT_FALSE(ReadRtf("{\\rtf1" + std::string(1'000'000, '{')));

    std::string huge(kRtfMaxInputBytes + 1, ' ');
    huge.replace(0, 7, "{\\rtf1}");
    EXPECT_FALSE(ReadRtf(huge));
}

// Every input must give a bounded result and no crash; run under a sanitizer to catch the rest.
TEST(RtfReader, SurvivesTruncatedAndMutatedInput) {
    // Our own document with more of what the reader handles before its end.
    std::string valid = WriteRtf(TableDoc());
    valid.insert(valid.rfind('}'),
                 "{\\fonttbl{\\f1\\fcharset128{\\*\\panose 1}\\'82\\'6c;}}\\uc2\\u-3\\'82\\'a0"
                 "{\\*\\x{\\pict\\bin5 abc}}}}\\'95\\\\\\cf1\\cb2\\v hidden\\v0\\par");
    for (size_t n = 0; n <= valid.size(); ++n) {
        const std::optional<RichText> doc = ReadRtf(std::string_view(valid).substr(0, n));
        ASSERT_EQ(doc.has_value(), n >= 5) << n;
        if (doc) {
            ASSERT_LE(static_cast<size_t>(doc->Length()), n);
        }
    }

    std::mt19937 rng(20240611);
    const std::string tokens[] = {
        "{",          "}",    "\\",    "\\'",  "\\'8",      "\\u",        "\\u-", "\\uc9",         "\\bin",
        "\\bin99999", "\\*",  "\\par", "\\cf", "\\fonttbl", "\\colortbl", "\\f",  "\\fcharset128", "\\v",
        ";",          "\x82", "\xFF",  "\r\n", "9",         "-"};
    for (int i = 0; i < 3000; ++i) {
        std::string s = valid;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % (s.size() + 1);
            switch (rng() % 4) {
                case 0:
                    s.insert(at, tokens[rng() % std::size(tokens)]);
                    break;
                case 1:
                    s.erase(at, rng() % 16);
                    break;
                case 2:
                    if (at < s.size()) {
                        s[at] = static_cast<char>(rng());
                    }
                    break;
                default:
                    s.insert(at, std::string(rng() % 8, static_cast<char>(rng())));
                    break;
            }
        }
        if (i % 4 == 0) {  // random bytes behind a valid start
            s = "{\\rtf1 ";
            for (size_t k = rng() % 512; k > 0; --k) {
                s += static_cast<char>(rng());
            }
        }
        const std::optional<RichText> doc = ReadRtf(s);
        if (doc) {
            ASSERT_LE(static_cast<size_t>(doc->Length()), s.size());
            ASSERT_LE(doc->Font().name.size(), s.size() * 3);
        }
    }
}

}  // namespace
}  // namespace platform
