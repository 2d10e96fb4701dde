#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "view/string_builder.h"

using view::StringBuilder;

TEST(StringBuilder, EmptyAppendAllocatesNothing) {
    StringBuilder b;
    b.Append(u"");
    EXPECT_EQ(b.mTextLength, 0);
    EXPECT_EQ(b.Capacity(), 0u);
    EXPECT_EQ(b.Text(), u"");
}

TEST(StringBuilder, GrowsByWholeChunksAndWritesPiecesAcrossTheOldEnd) {
    StringBuilder b;
    b.Append(u"x");
    EXPECT_EQ(b.Capacity(), size_t{StringBuilder::kChunkSize});
    EXPECT_EQ(b.Text(), u"x");

    // Fill the free room exactly: no growth.
    b.Append(std::u16string(StringBuilder::kChunkSize - 1, u'a'));
    EXPECT_EQ(b.Capacity(), size_t{StringBuilder::kChunkSize});
    // One more piece crosses into a second chunk and lands whole.
    b.Append(u"XYZ");
    EXPECT_EQ(b.Capacity(), 2u * StringBuilder::kChunkSize);
    EXPECT_EQ(b.mTextLength, StringBuilder::kChunkSize + 3);
    EXPECT_EQ(b.View().substr(StringBuilder::kChunkSize - 1), u"aXYZ");

    // A piece longer than the free room plus one chunk still lands whole.
    StringBuilder big;
    big.Append(std::u16string(3 * StringBuilder::kChunkSize + 5, u'b'));
    EXPECT_EQ(big.Capacity(), 4u * StringBuilder::kChunkSize);
    EXPECT_EQ(big.mTextLength, 3 * StringBuilder::kChunkSize + 5);
}

TEST(StringBuilder, PositionsCountCrLfAsTwoAndNulsComeBack) {
    StringBuilder b;
    b.Append(u"ab");
    b.Append(u"\r\n");
    b.AppendAscii("cde");
    EXPECT_EQ(b.mTextLength, 7);
    b.Append(std::u16string(u"n\0l", 3));
    EXPECT_EQ(b.Text(), std::u16string(u"ab\r\ncden\0l", 10));
    EXPECT_EQ(b.Text(), b.Text());  // reading does not change the builder

    b.AllClear();
    EXPECT_EQ(b.mTextLength, 0);
    EXPECT_EQ(b.Capacity(), 0u);
    b.Append(u"新");
    EXPECT_EQ(b.Text(), u"新");
}

// A tick hands its text to the hidden box: the same characters in the same buffer, and the builder
// starts again from nothing.
TEST(StringBuilder, TakeHandsTheTextOverWithoutACopy) {
    StringBuilder b;
    b.Append(u"ID\r\n");
    b.AppendAscii("7DF");
    const char16_t* at = b.View().data();
    const std::u16string text = std::move(b).Take();
    EXPECT_EQ(text, u"ID\r\n7DF");
    EXPECT_EQ(text.data(), at);

    EXPECT_EQ(b.mTextLength, 0);
    EXPECT_EQ(b.Capacity(), 0u);
    EXPECT_EQ(b.Text(), u"");
    b.Append(u"x");
    EXPECT_EQ(b.Capacity(), size_t{StringBuilder::kChunkSize});
    EXPECT_EQ(b.Text(), u"x");
}
