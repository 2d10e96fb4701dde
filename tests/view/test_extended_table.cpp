// The frame of the extended table's tick: the table text in key order, the colour operations in
// their order, the message pumps, the hand-over and the re-arming of the timer.
#include <gtest/gtest.h>

#include <stdexcept>

#include "extended_rig.h"

using namespace view_test;

namespace {

const std::string kHeader = "E    ID    DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n";

}  // namespace

// One tick over a small bus: identifier 0 and both frames of 0x100 in key order, data lengths 0, 3,
// 8 and 9, a first frame, a changed byte on each 0x100 row, a late period, a blacked-out period with a
// fraction; an excluded key gets no row. The marker on 0x100 paints each of its two rows on that row's
// own bytes; a marker ending on byte 8 of a row of data length 9 runs over the period's blanks; a
// marker on byte 8 alone, one on the excluded key and a reversed one paint nothing.
TEST(ExtendedTick, GoldenTable) {
    ExtendedRig rig;
    settings::ELM327_Info& d = rig.device;
    SetExclusion(d, 0, 0x200, 0x2FF);
    rig.view_state.DisableID_Status_Buffer = "\r\n除外範囲： 200 ～ 2FF\r\n";
    SetMarker(d, 0, 0x100, 1, 2);  // default colour 243,179,255
    SetMarker(d, 1, 0x1FFFFFFF, 7, 8, 0x00FF00);
    SetMarker(d, 2, 0x1FFFFFFF, 8, 8, 0xFFFF00);
    SetMarker(d, 3, 0x250, 1, 1);
    SetMarker(d, 4, 0x100, 3, 2);  // reversed: off

    const double pc = 5000;  // the PC clock runs 5 s ahead of the frame times
    for (double t : {0.0, 100.0}) {
        rig.Store(0x100, kExt, t, 8, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, pc + t);
        rig.Store(0x000, kStd, t, 0, {}, pc + t);
        rig.Store(0x250, kExt, t, 1, {0x01}, pc + t);
        rig.Store(0x100, kStd, t, 3, {0x0A, 0xFF, 0x00}, pc + t);
    }
    rig.Store(0x1FFFFFFF, kExt, 0, 9, {1, 2, 3, 4, 5, 6, 7, 8}, pc);
    rig.Store(0x1FFFFFFF, kExt, 100.25, 9, {1, 2, 3, 4, 5, 6, 7, 8}, pc + 100.25);
    rig.zentrik.now = pc + 110;
    rig.Tick();

    rig.Store(0x000, kStd, 200, 0, {}, pc + 200);
    rig.Store(0x100, kStd, 200, 3, {0x0A, 0x10, 0x00}, pc + 200);  // byte 2 changes
    rig.Store(0x100, kExt, 350, 8, {0x11, 0x22, 0x34, 0x44, 0x55, 0x66, 0x77, 0x88},
              pc + 350);                                        // byte 3 changes, 250 ms after 100 ms
    rig.Store(0xABCDEF, kExt, 300, 2, {0xAB, 0xCD}, pc + 300);  // first frame
    rig.zentrik.now = pc + 360;  // 0x1FFFFFFF silent for 259.75 ms, above 250 % of 100.25 ms
    rig.Tick();

    EXPECT_EQ(rig.Text(), kHeader +                                                       // 0
                              "  00000000  0  " + Spaces(24) + "   100ms\r\n" +           // 41
                              "  00000100  3   0A 10 00" + Spaces(15) + "   100ms\r\n" +  // 90
                              "* 00000100  8   11 22 34 44 55 66 77 88   250ms\r\n" +     // 139
                              "* 00ABCDEF  2   AB CD" + Spaces(18) + "   ----ms\r\n" +    // 188
                              "* 1FFFFFFF  9   01 02 03 04 05 06 07   100.25ms\r\n" +     // 238
                              "\r\n除外範囲： 200 ～ 2FF\r\n");                           // 287
    EXPECT_EQ(rig.AllOps(), (std::vector<std::string>{
                                "text (109,2) rgb(255,0,0)",
                                "back (106,5) rgb(243,179,255)",
                                "text (161,2) rgb(255,0,0)",
                                "text (181,5) rgb(255,0,0)",
                                "back (155,5) rgb(243,179,255)",
                                "text (277,8) rgb(150,150,150)",
                                "back (272,5) rgb(0,255,0)",
                            }));

    // The main view received the hidden box's document, with both colour layers.
    EXPECT_TRUE(rig.main_view == rig.back);
    EXPECT_EQ(rig.main_view.ColorAt(109), 0x0000FFu);
    EXPECT_EQ(rig.main_view.BackAt(109), 0xFFB3F3u);
    EXPECT_EQ(rig.main_view.BackAt(275), 0x00FF00u);  // the first blank of the period column
    EXPECT_EQ(rig.main_view.ColorAt(0), platform::kAutoColor);

    // The marker's one span is the one the later row recorded; off markers record nothing.
    EXPECT_EQ(rig.view_state.Marker(0), (view::MarkerSpan{155, 5, 0}));
    EXPECT_EQ(rig.view_state.Marker(2), (view::MarkerSpan{0, 2, 0}));
    for (int32_t m : {3, 4}) {
        EXPECT_EQ(rig.view_state.Marker(m), view::MarkerSpan{}) << "marker " << m;
    }
    // Fades live in the key's data slot, whatever its place in the table.
    EXPECT_EQ(rig.Slot(0x100, kExt), 0);
    EXPECT_EQ(rig.view_state.Row(0).bytes[2], (view::CellSpan{161, 2, 60000}));
    EXPECT_EQ(rig.view_state.Row(0).period, (view::CellSpan{181, 5, 60000}));
    EXPECT_EQ(rig.hand_overs, 2);
    EXPECT_EQ(rig.refreshes, 0);   // neither extended window asks the view to repaint at once
    EXPECT_EQ(rig.pump.count, 2);  // key position 0 of each tick
    EXPECT_TRUE(rig.timer.Enabled());
}

TEST(ExtendedTick, EmptyTableIsHeaderAndFooterWithoutPump) {
    ExtendedRig rig;
    rig.view_state.DisableID_Status_Buffer = "\r\nfooter\r\n";
    rig.Tick();
    EXPECT_EQ(rig.Text(), kHeader + "\r\nfooter\r\n");
    EXPECT_TRUE(rig.ops.empty());
    EXPECT_EQ(rig.pump.count, 0);
    EXPECT_EQ(rig.hand_overs, 1);
}

// Eight hex digits for every identifier, the mark only for an extended flag of exactly 1, the data
// length in as many digits as it needs.
TEST(ExtendedTick, RowHeads) {
    ExtendedRig rig;
    for (int32_t id : {0x0, 0xF, 0x10, 0x100, 0x7FF, 0xFFFFFFF, 0x10000000, 0x1FFFFFFF}) {
        rig.Store(id, kExt, 0, 1, {0xA5});
    }
    rig.Store(0x7FF, kStd, 0, 1, {0xA5});
    rig.Store(0x300, 2, 0, 1, {0xA5});  // a flag of 2 sorts after 1 and shows no mark
    rig.Store(0x300, kExt, 0, 1, {0xA5});
    rig.Store(0x400, kExt, 0, 10, {1, 2, 3, 4, 5, 6, 7, 8});
    rig.Store(0x401, kExt, 0, 255, {1, 2, 3, 4, 5, 6, 7, 8});
    rig.Tick();

    const std::string a5 = " A5" + Spaces(21) + "   ----ms";
    const std::vector<std::string> rows = {
        "* 00000000  1  " + a5,
        "* 0000000F  1  " + a5,
        "* 00000010  1  " + a5,
        "* 00000100  1  " + a5,
        "* 00000300  1  " + a5,
        "  00000300  1  " + a5,
        "* 00000400  10   01 02 03 04 05 06 07   ----ms",
        "* 00000401  255   01 02 03 04 05 06 07   ----ms",
        "  000007FF  1  " + a5,
        "* 000007FF  1  " + a5,
        "* 0FFFFFFF  1  " + a5,
        "* 10000000  1  " + a5,
        "* 1FFFFFFF  1  " + a5,
    };
    std::string table = kHeader;
    for (const std::string& row : rows) {
        table += row + "\r\n";
    }
    EXPECT_EQ(rig.Text(), table);
}

// One pump before the row test of every key position that is a multiple of 400, listed or not.
TEST(ExtendedTick, PumpsAtEveryFourHundredthKeyPosition) {
    for (auto [keys, pumps] : {std::pair{1, 1}, {400, 1}, {401, 2}, {800, 2}, {801, 3}, {4001, 11}}) {
        ExtendedRig rig;
        SetExclusion(rig.device, 0, 0, 0xFFFF);  // every other key is excluded
        for (int32_t k = 0; k < keys; ++k) {
            rig.Store(k % 2 == 0 ? k : 0x10000 + k, kExt, 0, 0);
        }
        rig.Tick();
        EXPECT_EQ(rig.pump.count, pumps) << keys << " keys";
    }

    // The pump comes before the row test: a frame stored in the pump at position 400 shows in the row
    // of the key at 400, not in that of the key at 399, which is already written.
    ExtendedRig rig;
    for (int32_t k = 0; k < 401; ++k) {
        rig.Store(0x1000 + k, kExt, 0, 0);
    }
    rig.pump.on_pump = [&](int n) {
        if (n == 2) {
            rig.Store(0x1000 + 399, kExt, 100, 1, {0x99});
            rig.Store(0x1000 + 400, kExt, 100, 1, {0x99});
        }
    };
    rig.Tick();
    EXPECT_EQ(rig.Row(0x1000 + 399, kExt), "* 0000118F  0  " + Spaces(24) + "   ----ms");
    EXPECT_EQ(rig.Row(0x1000 + 400, kExt), "* 00001190  1   99" + Spaces(21) + "   100ms");
}

// Disconnect inside a pump: the whole table is still written, coloured and handed over, and the
// timer stays off. A tick that fails part way leaves by its exception, with the timer on again while
// the connection runs.
TEST(ExtendedTick, RearmsOnlyWhileConnected) {
    for (int32_t flag : {1, 0, 2}) {
        ExtendedRig rig;
        rig.Store(0x100, kExt, 0, 1, {1});
        rig.Store(0x100, kExt, 100, 1, {2});
        rig.pump.on_pump = [&](int) { rig.RxFlag = flag; };
        rig.Tick();
        EXPECT_EQ(rig.timer.Enabled(), flag == 1);
        EXPECT_EQ(rig.hand_overs, 1);
        EXPECT_EQ(rig.RowOps(0x100, kExt), std::vector<std::string>{"text (57,2) rgb(255,0,0)"});
        // One key: the tick pumps once, before it.
        ExpectFailingTicksRearm<ExtendedRig>(flag, 1, [](ExtendedRig& rig) { rig.Store(0x100, kExt, 0, 0); });
    }
}

// The view state covers data slots 0 to 4000 and marker numbers 0 to 7, and the reset clears them all.
TEST(ExtendedViewState, ResetClearsEverySlot) {
    view::CAN_ViewDB29 state;
    state.DisableID_Status_Buffer = "x";
    state.Row(4000).period = {1, 2, -3};
    state.Row(0).bytes[7] = {4, 5, -6};
    state.Marker(7) = {7, 8, 9};
    EXPECT_EQ(state.Row(4000).period.counter, -3);
    EXPECT_THROW(state.Row(4001), std::out_of_range);
    EXPECT_THROW(state.Marker(8), std::out_of_range);
    state.Param_ALL_Clear();
    EXPECT_EQ(state.DisableID_Status_Buffer, "");
    EXPECT_EQ(state.Row(4000), view::RowViewState{});
    EXPECT_EQ(state.Row(0), view::RowViewState{});
    EXPECT_EQ(state.Marker(7), view::MarkerSpan{});
}
