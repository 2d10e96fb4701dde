/*
 * Tests the ranges that exclude identifiers: the hex text of an identifier, the check of one
 * identifier against the enabled rows, and the footer text that lists those rows. Row fills one
 * row of a settings object through its switch, start and end. Each test begins with a fresh object
 * and then adds rows to it, so later expectations also rest on the rows set earlier.
 */
#include <gtest/gtest.h>

#include "settings/opt_function1.h"

using namespace settings;

namespace {
void Row(ELM327_Info& d, int16_t i, int32_t on, int32_t start, int32_t end) {
    d.t_DisableID_ON(i) = on;
    d.t_DisableID_Start(i) = start;
    d.t_DisableID_End(i) = end;
}
}  // namespace

TEST(Exclusion, ShortIdText) {
    // Zero stays a bare "0"; other values are padded to three digits, so 15 gives 00F, and longer
    // ones keep all their digits.
    const std::pair<int32_t, const char*> cases[] = {
        {0, "0"},           {1, "001"},     {15, "00F"},
        {16, "010"},        {255, "0FF"},   {256, "100"},
        {0x7FF, "7FF"},     {0xABC, "ABC"}, {0x1FFFFFFF, "1FFFFFFF"},
        {-1, "00FFFFFFFF"},
    };
    for (const auto& [v, text] : cases) {
        EXPECT_EQ(ShortIdText(v), text) << v;
    }
}

TEST(Exclusion, CheckUsesEnabledRowsWithBothBoundsIncluded) {
    ELM327_Info d;
    // Identifier 0 lies inside the default range 0 to 0, so only the switch being off keeps it
    // from matching.
    for (int32_t id : {0, 1, 0x7FF, 0x1FFFFFFF}) {
        EXPECT_EQ(DisableID_Check(id, d), 0);
    }
    Row(d, 0, 1, 0, 0);  // identifier 0 alone
    Row(d, 3, 1, 0x200, 0x2FF);
    Row(d, 5, 2, 0x400, 0x4FF);  // any value but 1 is off
    Row(d, 6, 1, 0x600, 0x500);  // reversed: matches nothing
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 1},     {1, 0},     {0x1FF, 0}, {0x200, 1}, {0x250, 1},
        {0x2FF, 1}, {0x300, 0}, {0x450, 0}, {0x550, 0}, {-5, 0},
    };
    for (const auto& [id, excluded] : cases) {
        EXPECT_EQ(DisableID_Check(id, d), excluded) << std::hex << id;
    }
    Row(d, 7, 1, 0, 0x1FFFFFFF);
    EXPECT_EQ(DisableID_Check(0x1FFFFFFF, d), 1);
    EXPECT_EQ(DisableID_Check(0x123, d), 1);
}

TEST(Exclusion, FooterWorkedExampleAndEmptyCases) {
    ELM327_Info d;
    d.t_Save_ID_DisableMode = 1;
    EXPECT_EQ(DisableID_StatusText(d), "");  // no row: nothing, not even the log line

    // The footer counts rows from 1, so row 1 appears as 2.
    Row(d, 1, 1, 0x100, 0x1FF);
    Row(d, 3, 1, 0x5, 0x20);
    Row(d, 4, 2, 0x5, 0x20);
    EXPECT_EQ(DisableID_StatusText(d),
              "\r\n"
              "メッセージ除外範囲 2： 100 ～ 1FF\r\n"
              "メッセージ除外範囲 4： 005 ～ 020\r\n"
              "除外設定をログ出力にも適用\r\n");

    d.t_Save_ID_DisableMode = 2;  // only exactly 1 adds the log line
    Row(d, 7, 1, 0, 0);
    EXPECT_EQ(DisableID_StatusText(d),
              "\r\n"
              "メッセージ除外範囲 2： 100 ～ 1FF\r\n"
              "メッセージ除外範囲 4： 005 ～ 020\r\n"
              "メッセージ除外範囲 8： 0 ～ 0\r\n");
}
