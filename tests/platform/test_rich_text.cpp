/*
 * Checks a text document with coloured runs, a selection and a font. Selection edits follow one
 * pattern: select, set colours or replace, then compare the text, the selection and the runs. Runs
 * come in text order, cover the text without gaps, and join where neighbours have the same
 * colours, so each document has just one right list. Append and Slice work without the selection,
 * and the RTF test sends a whole document out and back in.
 */
#include "platform/rich_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Red sits in the lowest byte and blue in the highest of the three, so yellow, red plus green, is
// 0x00FFFF.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kYellow = 0x00FFFF;

// "0123456789", all default colours.
RichText Digits() {
    RichText doc;
    doc.SetText(u"0123456789");
    return doc;
}

TEST(RichText, SelectionIsClamped) {
    struct Case {
        int32_t start, length;
        int32_t want_start, want_length;
    };
    // The start is brought into 0 to 10 first, then the length is limited to what remains: 8,5
    // becomes 8,2. A negative start does not shorten the length, so -5,3 gives 0,3. With INT32_MAX
    // as start, adding the length would overflow 32 bits, so the limit cannot rest on that sum.
    const Case cases[] = {
        {3, 4, 3, 4},          {0, 10, 0, 10}, {-5, 3, 0, 3},  {8, 5, 8, 2},   {12, 1, 10, 0},
        {4, -1, 4, 0},         {10, 0, 10, 0}, {0, 99, 0, 10}, {-1, -1, 0, 0}, {INT32_MIN, INT32_MAX, 0, 10},
        {INT32_MAX, 1, 10, 0},
    };
    for (const Case& c : cases) {
        RichText doc = Digits();
        doc.Select(c.start, c.length);
        EXPECT_EQ(doc.SelStart(), c.want_start) << c.start << "," << c.length;
        EXPECT_EQ(doc.SelLength(), c.want_length) << c.start << "," << c.length;
    }
}

TEST(RichText, SelStartMakesAnInsertionPointAndSelLengthCountsFromIt) {
    RichText doc = Digits();
    doc.Select(2, 5);
    doc.SetSelStart(7);
    EXPECT_EQ(doc.SelStart(), 7);
    EXPECT_EQ(doc.SelLength(), 0);
    doc.SetSelLength(5);
    // From position 7 only three of the ten characters are left.
    EXPECT_EQ(doc.SelLength(), 3);
    doc.SetSelLength(-2);
    EXPECT_EQ(doc.SelLength(), 0);
    doc.SetSelStart(-3);
    EXPECT_EQ(doc.SelStart(), 0);
}

TEST(RichText, SelColorsTouchOnlyTheSelection) {
    RichText doc = Digits();
    doc.Select(2, 3);
    doc.SetSelColor(0x12345678);  // only 24 bits are a colour
    doc.Select(4, 3);
    doc.SetSelBackColor(kYellow);
    doc.Select(9, 0);
    doc.SetSelColor(kBlue);  // an empty selection changes nothing
    // Each run is start, length, text colour, background. The selections 2 to 4 and 4 to 6 overlap
    // at character 4 alone, which therefore has both colours and a run of its own.
    const std::vector<RichRun> want = {
        {0, 2, kAutoColor, kAutoColor}, {2, 2, 0x345678, kAutoColor},   {4, 1, 0x345678, kYellow},
        {5, 2, kAutoColor, kYellow},    {7, 3, kAutoColor, kAutoColor},
    };
    EXPECT_EQ(doc.Runs(), want);

    doc.Select(0, 10);
    doc.SetSelColor(kAutoColor);
    doc.SetSelBackColor(kAutoColor);
    // Once the colours are equal again, the five runs must join into one.
    EXPECT_EQ(doc.Runs(), (std::vector<RichRun>{{0, 10, kAutoColor, kAutoColor}}));
}

TEST(RichText, ReplaceSelectionInsertsOneFormatAndLeavesTheCaretAfterIt) {
    RichText doc;
    doc.SetText(u"Hello World");
    doc.Select(0, 5);
    doc.SetSelColor(kBlue);

    doc.Select(6, 5);
    doc.ReplaceSelection(u"CAN\r\n", kRed, kYellow);
    EXPECT_EQ(doc.Text(), u"Hello CAN\r\n");
    // Six characters before the insertion and five inserted, CR and LF counting as one each.
    EXPECT_EQ(doc.SelStart(), 11);
    EXPECT_EQ(doc.SelLength(), 0);

    doc.Select(5, 0);  // insert
    doc.ReplaceSelection(u",");
    doc.Select(0, 1);  // delete
    doc.ReplaceSelection(u"");
    EXPECT_EQ(doc.Text(), u"ello, CAN\r\n");
    EXPECT_EQ(doc.SelStart(), 0);
    // The comma was inserted without colours and takes the default ones, not the blue of the text
    // before it, so it joins the blank after it in one run.
    const std::vector<RichRun> want = {
        {0, 4, kBlue, kAutoColor}, {4, 2, kAutoColor, kAutoColor}, {6, 5, kRed, kYellow}};
    EXPECT_EQ(doc.Runs(), want);
}

TEST(RichText, AppendKeepsTheSelectionAndSetTextResetsEverything) {
    RichText doc;
    doc.Append(u"ab", kRed);
    doc.Select(1, 1);
    doc.Append(u"cd", kRed);  // same format: one run
    doc.Append(u"e", kRed, kYellow);
    EXPECT_EQ(doc.SelStart(), 1);
    EXPECT_EQ(doc.SelLength(), 1);
    EXPECT_EQ(doc.Runs(), (std::vector<RichRun>{{0, 4, kRed, kAutoColor}, {4, 1, kRed, kYellow}}));

    doc.SetText(u"xyz");
    EXPECT_EQ(doc.SelStart(), 0);
    EXPECT_EQ(doc.SelLength(), 0);
    EXPECT_EQ(doc.Runs(), (std::vector<RichRun>{{0, 3, kAutoColor, kAutoColor}}));
    doc.SetText(u"");
    // An empty text has no run at all, not one of length zero.
    EXPECT_TRUE(doc.Runs().empty());
}

TEST(RichText, SliceCopiesColoursAndFontAndIsClamped) {
    RichText doc;
    doc.SetFont(RichFont{"Courier New", 20, 0});
    doc.Append(u"abc", kRed);
    doc.Append(u"def", kBlue, kYellow);

    const RichText mid = doc.Slice(2, 2);
    EXPECT_EQ(mid.Text(), u"cd");
    EXPECT_EQ(mid.Font(), doc.Font());
    // The slice counts its runs from 0 again, and the run boundary at 3 in the document lies at 1
    // here.
    EXPECT_EQ(mid.Runs(), (std::vector<RichRun>{{0, 1, kRed, kAutoColor}, {1, 1, kBlue, kYellow}}));

    EXPECT_EQ(doc.Slice(-3, 100), doc);
    EXPECT_EQ(doc.Slice(4, -1).Length(), 0);
    EXPECT_EQ(doc.Slice(7, 2).Length(), 0);
}

TEST(RichText, TextRtfRoundTripsAndBadRtfLeavesTheDocument) {
    RichText doc;
    doc.Append(u"ＣＡＮ受信ログ\r\n", kRed);
    doc.Append(u"1A 2B", kAutoColor, kYellow);
    doc.Select(3, 2);

    // The target starts with other text and another selection, so anything that loading fails to
    // replace shows up.
    RichText copy = Digits();
    copy.Select(4, 4);
    ASSERT_TRUE(copy.SetTextRTF(doc.TextRTF()));
    // Equality leaves the selection out: doc still has 3,2 selected while copy is back at 0,0.
    EXPECT_EQ(copy, doc);
    EXPECT_EQ(copy.SelStart(), 0);
    EXPECT_EQ(copy.SelLength(), 0);

    copy.Select(2, 1);
    EXPECT_FALSE(copy.SetTextRTF("not rtf"));
    // A refused text must leave content and selection as they were, so nothing may be changed
    // before the input is known to be good.
    EXPECT_EQ(copy, doc);
    EXPECT_EQ(copy.SelStart(), 2);
    EXPECT_EQ(copy.SelLength(), 1);
}

}  // namespace
}  // namespace platform
