// The frame of the standard table's tick: the table text, the rows it lists, the colour operations
// in their order, the message pumps, the hand-over and the re-arming of the timer.
#include <gtest/gtest.h>

#include "standard_rig.h"

using namespace view_test;

namespace {

const std::string kHeader = "ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n";

}  // namespace

// One tick over a small bus: steady rows of data length 0 and 3, a first frame, a late row with a
// changed byte under two overlapping markers, a blacked-out row; an excluded identifier is not
// listed; markers on unlisted rows, on a byte the row lacks, and with reversed bytes paint nothing.
TEST(StandardTick, GoldenTable) {
    StandardRig rig;
    settings::ELM327_Info& d = rig.device;
    SetExclusion(d, 0, 0x200, 0x2FF);
    rig.view_state.DisableID_Status_Buffer = "\r\n除外範囲： 200 ～ 2FF\r\n";
    SetMarker(d, 0, 0x7DF, 2, 4);  // default colour 243,179,255
    SetMarker(d, 1, 0x7DF, 3, 6, 0x00FF00);
    SetMarker(d, 2, 0x123, 2, 4, 0xFFFF00);
    SetMarker(d, 3, 0x250, 1, 2);  // excluded identifier
    SetMarker(d, 4, 0x456, 8, 8, 0xC0C0C0);
    SetMarker(d, 5, 0x7DF, 5, 4);  // reversed: off
    SetMarker(d, 6, 0x600, 1, 8);  // an identifier without frames
    SetMarker(d, 7, 0x001, 1, 1);  // the row has no byte 1

    const double pc = 5000;  // the PC clock runs 5 s ahead of the frame times
    for (double t : {0.0, 100.0}) {
        rig.Store(0x001, t, 0, {}, pc + t);
        rig.Store(0x123, t, 3, {0x0A, 0xFF, 0x00}, pc + t);
        rig.Store(0x250, t, 1, {0x01}, pc + t);
        rig.Store(0x7DF, t, 8, {0x02, 0x01, 0x0C}, pc + t);
        rig.Store(0x7FF, t, 1, {0xFF}, pc + t);
    }
    rig.zentrik.now = pc + 110;
    rig.Tick();  // every row shows 100 ms

    rig.Store(0x001, 200, 0, {}, pc + 200);
    rig.Store(0x123, 200, 3, {0x0A, 0x10, 0x00}, pc + 200);                                // byte 2 changes
    rig.Store(0x456, 300, 8, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, pc + 300);  // first frame
    rig.Store(0x7DF, 350, 8, {0x02, 0x01, 0x0D}, pc + 350);  // byte 3 changes, 250 ms after 100 ms
    rig.zentrik.now = pc + 360;                              // 0x7FF silent for 260 ms
    rig.Tick();

    EXPECT_EQ(rig.Text(), kHeader +                                                // 0
                              "001  0  " + Spaces(24) + "   100ms\r\n" +           // 34
                              "123  3   0A 10 00" + Spaces(15) + "   100ms\r\n" +  // 76
                              "456  8   11 22 33 44 55 66 77 88   ----ms\r\n" +    // 118
                              "7DF  8   02 01 0D 00 00 00 00 00   250ms\r\n" +     // 161
                              "7FF  1   FF" + Spaces(21) + "   100ms\r\n" +        // 203
                              "\r\n除外範囲： 200 ～ 2FF\r\n");                    // 245
    EXPECT_EQ(rig.AllOps(), (std::vector<std::string>{
                                "text (88,2) rgb(255,0,0)",
                                "back (88,8) rgb(0,255,255)",
                                "back (148,2) rgb(192,192,192)",
                                "text (176,2) rgb(255,0,0)",
                                "text (196,5) rgb(255,0,0)",
                                "back (173,8) rgb(243,179,255)",
                                "back (176,11) rgb(0,255,0)",
                                "text (238,5) rgb(150,150,150)",
                            }));

    // The main view received the hidden box's document, with both colour layers.
    EXPECT_TRUE(rig.main_view == rig.back);
    EXPECT_EQ(rig.main_view.ColorAt(176), 0x0000FFu);
    EXPECT_EQ(rig.main_view.BackAt(176), 0x00FF00u);  // the higher marker wins the overlap
    EXPECT_EQ(rig.main_view.BackAt(175), 0xFFB3F3u);
    EXPECT_EQ(rig.main_view.ColorAt(0), platform::kAutoColor);

    // Markers on rows that do not show their first byte still record their length; off ones nothing.
    EXPECT_EQ(rig.view_state.Marker(7), (view::MarkerSpan{0, 2, 0}));
    for (int32_t m : {3, 5, 6}) {
        EXPECT_EQ(rig.view_state.Marker(m), view::MarkerSpan{}) << "marker " << m;
    }
    EXPECT_EQ(rig.hand_overs, 2);
    EXPECT_EQ(rig.refreshes, 2);
    EXPECT_EQ(rig.pump.count, 10);
    EXPECT_TRUE(rig.timer.Enabled());
}

TEST(StandardTick, EmptyTableIsHeaderAndFooter) {
    StandardRig rig;
    rig.view_state.DisableID_Status_Buffer = "\r\nfooter\r\n";
    rig.Tick();
    EXPECT_EQ(rig.Text(), kHeader + "\r\nfooter\r\n");
    EXPECT_TRUE(rig.ops.empty());
    EXPECT_EQ(rig.pump.count, 5);
}

// Identifier 0 (network management in CANopen) is a row like any other: first in the table, with
// its markers, and hidden by an exclusion range that holds it.
TEST(StandardTick, IdentifierZeroIsListedWithItsMarkersAndExclusions) {
    StandardRig rig;
    SetMarker(rig.device, 0, 0x000, 1, 2, 0xC0C0C0);
    rig.Store(0x000, 0, 2, {0x01, 0x81});
    rig.Store(0x001, 0, 1, {0x05});
    rig.Tick();
    EXPECT_EQ(rig.Text(), kHeader + "000  2   01 81" + Spaces(18) + "   ----ms\r\n" + "001  1   05" +
                              Spaces(21) + "   ----ms\r\n");
    EXPECT_EQ(rig.AllOps(), (std::vector<std::string>{"back (43,5) rgb(192,192,192)"}));

    SetExclusion(rig.device, 0, 0x000, 0x000);
    rig.Tick();
    EXPECT_EQ(rig.Text(), kHeader + "001  1   05" + Spaces(21) + "   ----ms\r\n");
    EXPECT_TRUE(rig.ops.empty());
}

TEST(StandardTick, IdentifierAndDataLengthCells) {
    StandardRig rig;
    for (int32_t id : {1, 10, 15, 16, 255, 256, 2047}) {
        rig.Store(id, 0, 2, {0x00, 0x0A});
    }
    rig.Store(0x300, 0, 3, {0x10, 0xFF, 0x0A});
    for (auto [id, dlc] : {std::pair{0x309, 9}, {0x30F, 15}, {0x3FF, 255}}) {
        rig.Store(id, 0, static_cast<uint8_t>(dlc), {1, 2, 3, 4, 5, 6, 7, 8});
    }
    rig.Tick();
    const std::vector<std::pair<int32_t, std::string>> rows = {
        {1, "001  2   00 0A" + Spaces(18) + "   ----ms"},
        {10, "00A  2   00 0A" + Spaces(18) + "   ----ms"},
        {15, "00F  2   00 0A" + Spaces(18) + "   ----ms"},
        {16, "010  2   00 0A" + Spaces(18) + "   ----ms"},
        {255, "0FF  2   00 0A" + Spaces(18) + "   ----ms"},
        {256, "100  2   00 0A" + Spaces(18) + "   ----ms"},
        {2047, "7FF  2   00 0A" + Spaces(18) + "   ----ms"},
        {0x300, "300  3   10 FF 0A" + Spaces(15) + "   ----ms"},
        // Above 8: bytes 1 to 7 and no blanks.
        {0x309, "309  9   01 02 03 04 05 06 07   ----ms"},
        {0x30F, "30F  15   01 02 03 04 05 06 07   ----ms"},
        {0x3FF, "3FF  255   01 02 03 04 05 06 07   ----ms"},
    };
    for (const auto& [id, text] : rows) {
        EXPECT_EQ(rig.Row(id), text) << "identifier " << id;
    }
}

// One pump before the row test of each of 400, 800, ..., 2000: a frame that "arrives" in the pump
// at identifier n is listed when it is n itself, never when it is n - 1.
TEST(StandardTick, PumpsFiveTimesBeforeTheRowTestOfEveryFourHundredth) {
    StandardRig rig;
    rig.pump.on_pump = [&](int n) {
        rig.Store(400 * n - 1, 0, 0);
        rig.Store(400 * n, 0, 0);
    };
    rig.Store(399, 0, 0);  // present before the tick as well: the pump does not disturb it
    rig.Tick();
    EXPECT_EQ(rig.pump.count, 5);
    EXPECT_NE(rig.RowStart(399), -1);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_NE(rig.RowStart(400 * n), -1) << 400 * n;
        if (n > 1) {
            EXPECT_EQ(rig.RowStart(400 * n - 1), -1) << 400 * n - 1;
        }
    }
}

// Disconnect inside a pump: the whole table is still written, coloured and handed over, and the
// timer stays off. A tick that starts after the flag fell does the same.
TEST(StandardTick, RearmsOnlyWhileConnected) {
    for (int disconnect_at_pump : {0, 2}) {
        StandardRig rig;
        rig.Store(0x001, 0, 1, {1});
        rig.Store(0x001, 100, 1, {2});
        rig.Store(0x7FF, 0, 0);
        if (disconnect_at_pump == 0) {
            rig.RxFlag = 0;
        }
        rig.pump.on_pump = [&](int n) {
            if (n == disconnect_at_pump) {
                rig.RxFlag = 0;
            }
        };
        rig.Tick();
        EXPECT_FALSE(rig.timer.Enabled());
        EXPECT_EQ(rig.hand_overs, 1);
        EXPECT_NE(rig.RowStart(0x7FF), -1);
        EXPECT_EQ(rig.RowOps(0x001), std::vector<std::string>{"text (43,2) rgb(255,0,0)"});
    }

    StandardRig rig;
    rig.RxFlag = 2;  // only exactly 1 re-arms
    rig.Tick();
    EXPECT_FALSE(rig.timer.Enabled());
}

// A tick that fails part way leaves by its exception, with the timer on again while the connection
// runs.
TEST(StandardTick, FailingTickRearmsWhileConnected) {
    for (int32_t flag : {1, 0}) {
        ExpectFailingTicksRearm<StandardRig>(flag, 3, [](StandardRig&) {});
    }
}

TEST(StandardTick, OnlyFormBGRefreshesTheMainView) {
    StandardRig bg;
    StandardRig bg2;
    bg2.form = view::StandardForm::FormBG2;
    for (StandardRig* rig : {&bg, &bg2}) {
        rig->Store(0x123, 0, 2, {1, 2});
        rig->Store(0x123, 100.5, 2, {1, 3});
        rig->Tick();
    }
    EXPECT_EQ(bg.refreshes, 1);
    EXPECT_EQ(bg2.refreshes, 0);
    EXPECT_EQ(bg2.hand_overs, 1);
    EXPECT_EQ(bg.Text(), bg2.Text());
    EXPECT_EQ(bg.ops, bg2.ops);
}
