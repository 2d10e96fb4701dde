#include <gtest/gtest.h>

#include "platform/text_codec.h"

using namespace platform;

TEST(TextCodec, Cp932RoundTripsJapaneseAndKeepsAscii) {
    struct Case {
        std::string utf8;
        std::string cp932;
    };
    const Case cases[] = {
        {"", ""},
        {"ID,DLC\r\n", "ID,DLC\r\n"},
        {"～", "\x81\x60"},  // full-width tilde (U+FF5E)
        {"ＣＡＮ受信ログ", std::string("\x82\x62\x82\x60\x82\x6d\x8e\xf3\x90\x4d\x83\x8d\x83\x4f")},
        {"ｱ", "\xb1"},  // half-width katakana is one byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
        EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    }
    EXPECT_EQ(Utf8ToCp932("ＣＡＮ受信ログ").size(), 14u);
}

TEST(TextCodec, WhatCp932CannotHoldBecomesQuestionMark) {
    EXPECT_EQ(Utf8ToCp932("a€b😀c"), "a?b?c");
    EXPECT_EQ(Utf8ToCp932("x\xff\xfey"), "x??y");  // not UTF-8 at all
    EXPECT_EQ(Utf8ToCp932("\xe3\x81"), "??");      // cut sequence
}

TEST(TextCodec, InvalidCp932BecomesReplacementCharacter) {
    EXPECT_EQ(Cp932ToUtf8("A\x82"), "A\xEF\xBF\xBD");  // lead byte without trail
    EXPECT_EQ(Cp932ToUtf8("\xa0Z"), "\xEF\xBF\xBDZ");  // undefined byte
}

TEST(TextCodec, Utf16ConversionsHandleSurrogatesAndBadInput) {
    EXPECT_EQ(Utf8ToUtf16("A～😀"), u"A～😀");
    EXPECT_EQ(Utf16ToUtf8(u"A～😀"), "A～😀");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToUtf16("\xc0\x80"), u"\xFFFD\xFFFD");  // overlong NUL
    EXPECT_EQ(Utf16ToCp932(u"除外～"), Utf8ToCp932("除外～"));
}

TEST(TextCodec, CutToBytesStopsOnACharacterBoundary) {
    EXPECT_EQ(Cp932CutToBytes("aＣＡ", 3), "a\x82\x62");
    EXPECT_EQ(Cp932CutToBytes("aＣＡ", 4), "a\x82\x62");
    EXPECT_EQ(Cp932CutToBytes("aＣＡ", 5), "a\x82\x62\x82\x60");
    EXPECT_EQ(Cp932CutToBytes("abc", 0), "");
}

TEST(TextCodec, Cp932UnkeptNamesWhatDoesNotComeBackAsItWas) {
    struct Case {
        std::string utf8;
        std::u32string unkept;
    };
    const Case cases[] = {
        {"", U""},
        {"/home/user/logs ~\\", U""},
        {"/home/ユーザー/ログ　ＣＡＮ ｶﾅ～①ⅰ纊", U""},  // kana, kanji, full-width, the vendor rows
        {"Données été", U"é"},
        {"Ärger über Öl", U"ÄüÖ"},
        {"a€b😀c€", U"€😀"},
        {"\u301C", U"\u301C"},  // WAVE DASH comes back as FULLWIDTH TILDE
        {"\u2016\u2212", U"\u2016\u2212"},
        {"\u00A5", U"\u00A5"},   // YEN SIGN comes back as a backslash
        {"e\u0301", U"\u0301"},  // a combining accent
        {"x\xff y\xe3\x81", U"\uFFFD"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp932Unkept(c.utf8), c.unkept) << c.utf8;
        // What it names is exactly what a round trip through code page 932 changes.
        EXPECT_EQ(c.unkept.empty(), Cp932ToUtf8(Utf8ToCp932(c.utf8)) == c.utf8) << c.utf8;
    }
}
