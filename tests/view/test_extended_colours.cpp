// The colour rules of the extended table over many ticks where they are its own: the period in the
// resolution of each window, the late test with its inclusive bounds, the value text per adapter
// kind, the blackout bound, fades kept by data slot while keys are inserted above, and colours that
// stay on their own row.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "extended_rig.h"

using namespace view_test;

namespace {

// The first listed row begins at 41: byte k's digits at 57 + 3(k - 1), the period value at 83.
constexpr int32_t kByte1 = 57;
constexpr int32_t kPeriod = 83;

std::string Op(const char* layer, int32_t start, int32_t length, const std::string& rgb) {
    return std::string(layer) + " (" + std::to_string(start) + "," + std::to_string(length) + ") " + rgb;
}

}  // namespace

// What the period column shows for the two windows: FormBG_29 to a ten-thousandth of a millisecond,
// FormBG2_29 to whole milliseconds, a half to even; a difference that rounds to 0 is no period
// (CANUSB shows "????"); differences beyond 32 bits stay whole numbers.
TEST(ExtendedPeriod, ResolutionOfTheTwoWindows) {
    struct Case {
        double difference;
        const char* formbg_29;
        const char* formbg2_29;
    };
    const Case cases[] = {
        {100, "100", "100"},        {99.5, "99.5", "100"},
        {100.5, "100.5", "100"},    {101.5, "101.5", "102"},
        {20.0012, "20.0012", "20"}, {0.25, "0.25", "????"},
        {0.4, "0.4", "????"},       {0.6, "0.6", "1"},
        {0.00004, "????", "????"},  {3e9 + 0.5, "3000000000.5", "3000000000"},
    };
    for (const Case& c : cases) {
        for (view::ExtendedForm form : {view::ExtendedForm::FormBG_29, view::ExtendedForm::FormBG2_29}) {
            ExtendedRig rig;
            rig.form = form;
            rig.Store(0x18DAF110, kExt, 1000, 0);
            rig.Store(0x18DAF110, kExt, 1000 + c.difference, 0);
            rig.Tick();
            const bool bg = form == view::ExtendedForm::FormBG_29;
            EXPECT_EQ(rig.Period(0x18DAF110, kExt),
                      std::string("   ") + (bg ? c.formbg_29 : c.formbg2_29) + "ms")
                << c.difference << (bg ? " FormBG_29" : " FormBG2_29");
        }
    }
}

// The late test against the period shown last (d): r = d / p * 100 is late at r >= 100 + R, and at
// r <= 100 - R once a period was shown; both bounds included. A first period is late only for
// R <= -100, where r = 0 meets the first bound.
TEST(ExtendedPeriod, LateBoundsAreInclusive) {
    struct Case {
        int32_t ratio;
        double last;  // 0: no period shown before
        double next;
        bool late;
    };
    const Case cases[] = {
        {30, 100, 76, true},       {30, 100, 77, false}, {30, 100, 143, true}, {30, 100, 142, false},
        {30, 100, 135, false},     {50, 150, 100, true}, {50, 50, 100, true},  {50, 100, 100, false},
        {30, 0, 500, false},       {-99, 0, 500, false}, {-100, 0, 500, true}, {-100, 100, 100, true},
        {30, 100, 99.9999, false},
    };
    for (const Case& c : cases) {
        ExtendedRig rig;
        rig.device.t_MsgLateColor_Ratio = c.ratio;
        double t = 0;
        rig.Store(0x123, kExt, t, 0, {}, t);
        if (c.last > 0) {
            t += c.last;
            rig.Store(0x123, kExt, t, 0, {}, t);
            rig.zentrik.now = t + 1;
            rig.Tick();
        }
        const int32_t counter_before = rig.ViewRow(0x123, kExt).period.counter;
        t += c.next;
        rig.Store(0x123, kExt, t, 0, {}, t);
        rig.zentrik.now = t + 1;
        rig.Tick();
        const std::string what =
            std::to_string(c.ratio) + ": " + std::to_string(c.last) + " -> " + std::to_string(c.next);
        EXPECT_EQ(rig.ViewRow(0x123, kExt).period.counter, c.late ? 60000 : counter_before) << what;
        const std::string value = rig.Period(0x123, kExt).substr(3);
        EXPECT_EQ(rig.RowOps(0x123, kExt),
                  c.late ? std::vector<std::string>{Op("text", kPeriod, static_cast<int32_t>(value.size()),
                                                       Red(255))}
                         : std::vector<std::string>{})
            << what;
        EXPECT_DOUBLE_EQ(rig.Record(0x123, kExt).ReceivedTime_Delta, c.next) << what;
    }
}

// What the cell shows for the three adapter kinds: CANUSB adds its wrap length to a negative
// difference, Kvaser does not, and the Interface board takes none and repeats the period shown last
// whenever its difference is not above 0; "----" only while no frame time was ever taken.
TEST(ExtendedPeriod, ValueTextPerAdapterKind) {
    const PeriodPerKind cases[] = {
        {"first frame", {}, {500}, {"----", "----", "----"}},
        {"first frame at time 0", {}, {0}, {"----", "----", "----"}},
        {"both frames at time 0", {}, {0, 0}, {"----", "0", "----"}},
        {"same time", {0, 100.25}, {100.25}, {"????", "100.25", "????"}},
        {"wrapped by 40 ms", {}, {1000, 960}, {"59960", "0", "????"}},
        {"wrapped after a period", {0, 100}, {90}, {"59990", "100", "????"}},
        {"back to a frame time of 0", {0, 100}, {0}, {"59900", "100", "????"}},
    };
    ExpectPeriodPerKind<ExtendedRig>(
        cases, [](ExtendedRig& rig, double t) { rig.Store(0x123, kStd, t, 0); },
        [](const ExtendedRig& rig) { return rig.Period(0x123, kStd); });
}

// A key at 100 ms counts as blacked out once its last frame is more than 250 % of that old on the PC
// clock. Its period then shows grey, also while its late colour still runs, and the late counter
// keeps falling at every tick; it stops at the bottom of its range instead of wrapping round.
TEST(ExtendedPeriod, BlackoutBoundAndFallingCounter) {
    for (view::ExtendedForm form : {view::ExtendedForm::FormBG_29, view::ExtendedForm::FormBG2_29}) {
        ExtendedRig rig;
        rig.form = form;
        rig.Store(0x123, kExt, 0, 0, {}, 10000);
        rig.Store(0x123, kExt, 100, 0, {}, 10100);
        rig.zentrik.now = 10110;
        rig.Tick();
        rig.Store(0x123, kExt, 300, 0, {}, 10300);  // 200 ms after 100 ms: late
        rig.zentrik.now = 10310;
        rig.Tick();
        EXPECT_EQ(rig.AllOps(), std::vector<std::string>{Op("text", kPeriod, 5, Red(255))});
        rig.zentrik.now = 10300 + 500;  // 250 %: not yet
        rig.Tick();
        EXPECT_EQ(rig.Record(0x123, kExt).BlackoutON, 0);
        EXPECT_EQ(rig.ViewRow(0x123, kExt).period.counter, 60000 - 30);
        rig.zentrik.now = 10300 + 501;
        rig.Tick();
        EXPECT_EQ(rig.Record(0x123, kExt).BlackoutON, 1);
        EXPECT_EQ(rig.AllOps(), std::vector<std::string>{Op("text", kPeriod, 5, "rgb(150,150,150)")});

        constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
        rig.ViewRow(0x123, kExt).period.counter = lowest + 40;
        rig.Ticks(3);
        EXPECT_EQ(rig.ViewRow(0x123, kExt).period.counter, lowest);
        EXPECT_EQ(rig.AllOps(), std::vector<std::string>{Op("text", kPeriod, 5, "rgb(150,150,150)")});

        // With the blackout colour off, a blacked-out period has no colour.
        rig.device.t_MsgBlackout_Enable = 0;
        rig.Tick();
        EXPECT_TRUE(rig.ops.empty());
    }
}

TEST(ExtendedPeriod, BlackoutAcrossThePcClockWrap) {
    ExpectSilenceAtTicks<ExtendedRig>(
        kSilenceAcrossTheWrap,
        [](ExtendedRig& rig, double t, double pc) { rig.Store(0x123, kExt, t, 0, {}, pc); },
        [](ExtendedRig& rig) { return rig.Record(0x123, kExt).BlackoutON; });
}

// Fades belong to the key's data slot: a key inserted above moves the row, and its fading byte and
// late period are drawn on the row's new place with the fade going on where it stood.
TEST(ExtendedPeriod, FadesFollowTheirKeyWhenKeysAreInsertedAbove) {
    ExtendedRig rig;
    rig.Store(0x500, kExt, 0, 1, {0x01});
    rig.Store(0x500, kExt, 100, 1, {0x02});
    rig.Tick();
    rig.Store(0x500, kExt, 300, 1, {0x02});  // late; byte 1 fades
    rig.Tick();
    EXPECT_EQ(rig.RowOps(0x500, kExt),
              (std::vector<std::string>{Op("text", kByte1, 2, Red(255)), Op("text", kPeriod, 5, Red(255))}));

    rig.Store(0x500, kStd, 0, 1, {0x07});  // sorts before (0x500, extended)
    rig.Store(0x100, kExt, 0, 1, {0x07});
    rig.Tick();
    const int32_t row = 41 + 2 * 50;  // below two rows of first frames
    EXPECT_EQ(rig.RowStart(0x500, kExt), row);
    EXPECT_EQ(rig.AllOps(), (std::vector<std::string>{Op("text", row + 16, 2, Red(255)),
                                                      Op("text", row + 42, 5, Red(255))}));
    EXPECT_EQ(rig.ViewRow(0x500, kExt).bytes[0], (view::CellSpan{row + 16, 2, 60000 - 60}));
    EXPECT_EQ(rig.ViewRow(0x500, kExt).period, (view::CellSpan{row + 42, 5, 60000 - 30}));
    EXPECT_EQ(rig.ViewRow(0x500, kStd), view::RowViewState{});
}

// A period that is not shown as a number (a placeholder, or the Interface board's repeated period)
// leaves its counter standing, yet its colour is drawn on this tick's cell of its own row: after a
// key is inserted above, no colour lands on the row that now holds the old place.
TEST(ExtendedPeriod, ColourOfAnUnchangedPeriodStaysOnItsOwnRow) {
    struct Case {
        const char* what;
        int32_t kind;
        std::optional<int32_t> counter_before;  // set by hand before the checked tick
        double silence;                         // PC time since the last frame at the checked tick
        const char* shown;
        std::string colour;
        int32_t counter;
    };
    const std::string grey = "rgb(150,150,150)";
    const Case cases[] = {
        {"late, then the same time", 1, {}, 10, "????", Red(255), 60000},
        {"late, then the same time, blacked out", 1, {}, 1000, "????", grey, 60000},
        {"the same time, blacked out, no late colour", 1, 0, 1000, "????", grey, 0},
        {"Interface: late, then the same time", 2, {}, 10, "200", Red(255), 60000 - 30},
        {"Interface: the same time, blacked out", 2, {}, 1000, "200", grey, 60000 - 30},
        {"Interface: the same time, blacked out, no late colour", 2, -20, 1000, "200", grey, -20},
    };
    for (const Case& c : cases) {
        ExtendedRig rig;
        rig.Kind(c.kind);
        rig.Store(0x500, kExt, 0, 0, {}, 0);
        rig.Store(0x500, kExt, 100, 0, {}, 100);
        rig.zentrik.now = 110;
        rig.Tick();
        rig.Store(0x500, kExt, 300, 0, {}, 300);  // late
        rig.zentrik.now = 310;
        rig.Tick();
        EXPECT_EQ(rig.AllOps(), std::vector<std::string>{Op("text", kPeriod, 5, Red(255))}) << c.what;

        rig.Store(0x100, kStd, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8}, 300);  // sorts above
        rig.Store(0x500, kExt, 300, 0, {}, 300);                      // the same frame time again
        if (c.counter_before) {
            rig.ViewRow(0x500, kExt).period.counter = *c.counter_before;
        }
        rig.zentrik.now = 300 + c.silence;
        rig.Tick();
        const int32_t value_at = 41 + 50 + 42;
        const std::string shown = std::string(c.shown) + "ms";
        const auto length = static_cast<int32_t>(shown.size());
        EXPECT_EQ(rig.Period(0x500, kExt), "   " + shown) << c.what;
        EXPECT_EQ(rig.AllOps(), std::vector<std::string>{Op("text", value_at, length, c.colour)}) << c.what;
        EXPECT_EQ(rig.ViewRow(0x500, kExt).period, (view::CellSpan{value_at, length, c.counter})) << c.what;
        EXPECT_TRUE(rig.RowOps(0x100, kStd).empty()) << c.what;
    }
}

// An identifier's standard and extended frames are two rows with fades of their own; a marker on the
// identifier paints each row that shows its first byte, on that row's bytes.
TEST(ExtendedMarkers, BothFramesOfAnIdentifier) {
    struct Case {
        uint8_t std_dlc;
        uint8_t ext_dlc;
        std::vector<std::string> ops;
    };
    const std::string back = "rgb(243,179,255)";
    const int32_t std_row = 41;
    const int32_t ext_row = 41 + 49;
    const Case cases[] = {
        {8,
         8,
         {Op("text", std_row + 16, 2, Red(255)), Op("back", std_row + 22, 8, back),
          Op("back", ext_row + 22, 8, back)}},
        {2, 8, {Op("text", std_row + 16, 2, Red(255)), Op("back", ext_row + 22, 8, back)}},
        {8,
         9,
         {Op("text", std_row + 16, 2, Red(255)), Op("back", std_row + 22, 8, back),
          Op("back", ext_row + 22, 8, back)}},
        {3, 0, {Op("text", std_row + 16, 2, Red(255)), Op("back", std_row + 22, 8, back)}},
    };
    for (const Case& c : cases) {
        ExtendedRig rig;
        rig.device.t_MsgMarker_ON(5) = 1;
        rig.device.t_MsgMarkerID(5) = 0x7E8;
        rig.device.t_MsgMarkerStartByte(5) = 3;
        rig.device.t_MsgMarkerEndByte(5) = 5;
        rig.Store(0x7E8, kExt, 0, c.ext_dlc, {1, 2, 3, 4, 5, 6, 7, 8});
        rig.Store(0x7E8, kStd, 0, c.std_dlc, {1, 2, 3, 4, 5, 6, 7, 8});
        rig.Store(0x7E8, kStd, 100, c.std_dlc, {9, 2, 3, 4, 5, 6, 7, 8});
        rig.Tick();
        const std::string what = std::to_string(c.std_dlc) + "/" + std::to_string(c.ext_dlc);
        EXPECT_EQ(rig.AllOps(), c.ops) << what;
        EXPECT_EQ(rig.ViewRow(0x7E8, kStd).bytes[0].counter, 60000) << what;
        EXPECT_EQ(rig.ViewRow(0x7E8, kExt).bytes[0].counter, 0) << what;
    }
}
