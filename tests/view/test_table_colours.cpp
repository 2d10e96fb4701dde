// The colour rules of the standard table over many ticks: the changed-byte fade, the period column
// with its late, early and blackout colours and its wrap correction, and the byte markers.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "standard_rig.h"

using namespace view_test;

namespace {

// The first listed row begins at 34; byte k's digits at 40 + 3k; the period value at 69.
constexpr int32_t kByte1 = 43;
constexpr int32_t kPeriod = 69;

// The colour given to span (start, length) in the last tick, as "rgb(r,g,b)", or nullopt.
std::optional<std::string> TextColour(const StandardRig& rig, int32_t start, int32_t length) {
    for (const view::PaintOp& op : rig.ops) {
        if (op.layer == view::PaintOp::Layer::Text && op.start == start && op.length == length) {
            const std::string s = view::ToString(op);
            return s.substr(s.find("rgb"));
        }
    }
    return std::nullopt;
}

}  // namespace

// ---- changed bytes ---------------------------------------------------------------------------

// Byte 2 changes (A, B) and then repeats (B): full colour while the two latest frames differ, then a
// fade of one interval per tick, painted while the counter is above 0.
TEST(ChangedBytes, FadeOverTheHoldTime) {
    struct Step {
        int tick;  // ticks after the frame that repeats the value
        int32_t counter;
        std::optional<std::string> colour;
    };
    const std::vector<std::pair<int32_t, std::vector<Step>>> cases = {
        {60000,
         {{0, 60000, Red(255)},
          {1, 59970, Red(255)},
          {1000, 30000, Red(128)},
          {1996, 120, Red(1)},
          {1997, 90, Red(0)},
          {1999, 30, Red(0)},
          {2000, 0, std::nullopt},
          {2010, 0, std::nullopt}}},
        {1000, {{1, 970, Red(247)}, {33, 10, Red(3)}, {34, -20, std::nullopt}, {40, -20, std::nullopt}}},
    };
    for (const auto& [hold, steps] : cases) {
        StandardRig rig;
        rig.device.t_DataChangeColorTime = hold;
        rig.Store(0x001, 0, 2, {0x10, 0xA0});
        rig.Store(0x001, 100, 2, {0x10, 0xA1});
        rig.Ticks(3);  // held: the two latest frames differ at every tick
        EXPECT_EQ(TextColour(rig, kByte1 + 3, 2), Red(255));
        rig.Store(0x001, 200, 2, {0x10, 0xA1}, rig.zentrik.now);
        int done = 0;
        for (const Step& step : steps) {
            if (step.tick == 0) {
                EXPECT_EQ(rig.view_state.Row(1).bytes[1].counter, hold);
                continue;
            }
            rig.Ticks(step.tick - done);
            done = step.tick;
            EXPECT_EQ(rig.view_state.Row(1).bytes[1].counter, step.counter) << hold << " tick " << step.tick;
            EXPECT_EQ(TextColour(rig, kByte1 + 3, 2), step.colour) << hold << " tick " << step.tick;
            EXPECT_EQ(TextColour(rig, kByte1, 2), std::nullopt);  // byte 1 never changed
        }
    }
}

TEST(ChangedBytes, ChangeIsJudgedOnTheLatestTwoFramesAtEachTick) {
    StandardRig rig;
    rig.Store(0x001, 0, 1, {0xAA});
    rig.Tick();
    EXPECT_EQ(TextColour(rig, kByte1, 2), std::nullopt);  // a first frame is no change
    // A change repeated before the next tick is never seen.
    rig.Store(0x001, 100, 1, {0xBB});
    rig.Store(0x001, 200, 1, {0xBB});
    rig.Tick();
    EXPECT_EQ(TextColour(rig, kByte1, 2), std::nullopt);
    EXPECT_EQ(rig.view_state.Row(1).bytes[0].counter, 0);
    // A byte that changes and then falls silent stays in full colour.
    rig.Store(0x001, 300, 1, {0xCC});
    rig.Ticks(100);
    EXPECT_EQ(TextColour(rig, kByte1, 2), Red(255));
    EXPECT_EQ(rig.view_state.Row(1).bytes[0].counter, 60000);

    // A new connection resets the view state with the receive state: its first frame is no change.
    rig.rx.Param_ALL_Clear();
    rig.view_state.Param_ALL_Clear();
    rig.Store(0x001, 0, 1, {0x01});
    rig.Tick();
    EXPECT_TRUE(rig.ops.empty());
}

// Data length 8 -> 4 while byte 6 fades: bytes 5 to 8 leave the row and keep their counters; when the
// length returns, the fade goes on from where it stopped.
TEST(ChangedBytes, MissingBytesFreezeTheirFade) {
    StandardRig rig;
    const Bytes a = {0, 0, 0, 0, 0, 0x11, 0, 0};
    const Bytes b = {0, 0, 0, 0, 0, 0x22, 0, 0};
    rig.Store(0x001, 0, 8, a);
    rig.Store(0x001, 100, 8, b);
    rig.Tick();
    rig.Store(0x001, 200, 8, b);
    rig.Ticks(10);
    const int32_t byte6 = kByte1 + 15;
    EXPECT_EQ(rig.view_state.Row(1).bytes[5].counter, 60000 - 300);

    rig.Store(0x001, 300, 4, b);  // all eight bytes are stored whatever the length
    rig.Ticks(5);
    EXPECT_EQ(rig.Row(1), "001  4   00 00 00 00" + std::string(12, ' ') + "   100ms");
    EXPECT_EQ(rig.view_state.Row(1).bytes[5].counter, 60000 - 300);
    EXPECT_EQ(TextColour(rig, byte6, 2), std::nullopt);

    rig.Store(0x001, 400, 8, b);
    rig.Tick();
    EXPECT_EQ(rig.view_state.Row(1).bytes[5].counter, 60000 - 330);
    EXPECT_EQ(TextColour(rig, byte6, 2), Red(254));
    // Data length 0: no byte cell is compared or painted.
    rig.Store(0x001, 500, 0, a);
    rig.Tick();
    EXPECT_EQ(rig.view_state.Row(1).bytes[5].counter, 60000 - 330);
}

// With the highlight off no byte is painted, yet the counters run as when it is on; periods and
// markers are painted all the same.
TEST(ChangedBytes, HighlightOffKeepsCountersRunning) {
    StandardRig on;
    StandardRig off;
    off.device.t_DataChangeColorEnable = 2;
    for (StandardRig* rig : {&on, &off}) {
        rig->device.t_MsgMarker_ON(0) = 1;
        rig->device.t_MsgMarkerID(0) = 1;
        rig->Store(0x001, 0, 1, {1});
        rig->Store(0x001, 100, 1, {2});
        rig->Tick();
        rig->Store(0x001, 200, 1, {2});
        rig->Ticks(3);
    }
    EXPECT_EQ(off.view_state.Row(1), on.view_state.Row(1));
    EXPECT_EQ(TextColour(on, kByte1, 2), Red(255));
    EXPECT_EQ(off.AllOps(), std::vector<std::string>{"back (43,2) rgb(243,179,255)"});
}

// A change colour and a late colour that are not pure red fade in every channel alike: yellow
// through darker yellows, white through greys, the changed byte and the late period side by side.
TEST(FadingColours, YellowAndWhiteKeepTheirHue) {
    const auto rgb = [](uint32_t colour, int v) {
        const auto part = [&](int shift) { return std::to_string((colour >> shift & 0xFF) != 0 ? v : 0); };
        return "rgb(" + part(0) + "," + part(8) + "," + part(16) + ")";
    };
    constexpr uint32_t kYellow = 0x00FFFF;
    constexpr uint32_t kWhite = 0xFFFFFF;
    for (const auto& [change, late] : {std::pair{kYellow, kWhite}, {kWhite, kYellow}}) {
        StandardRig rig;  // the PC clock stands still: no blackout
        rig.device.t_DataChangeColor = static_cast<int32_t>(change);
        rig.device.t_MsgLateColor = static_cast<int32_t>(late);
        rig.Store(0x001, 0, 1, {0x10});
        rig.Store(0x001, 100, 1, {0x10});
        rig.Tick();
        rig.Store(0x001, 300, 1, {0x20});  // a changed byte, 200 ms after 100 ms: late
        rig.Tick();
        EXPECT_EQ(TextColour(rig, kByte1, 2), rgb(change, 255));
        EXPECT_EQ(TextColour(rig, kPeriod, 5), rgb(late, 255));
        rig.Store(0x001, 500, 1, {0x20});  // both begin to fade at the next tick
        int done = -1;
        for (const auto& [tick, counter, v] : {std::tuple{0, 59970, 255},
                                               {499, 45000, 191},
                                               {999, 30000, 128},
                                               {1995, 120, 1},
                                               {1996, 90, 0}}) {
            for (; done < tick; ++done) {
                rig.Tick();
            }
            ASSERT_EQ(rig.view_state.Row(1).bytes[0].counter, counter);
            ASSERT_EQ(rig.view_state.Row(1).period.counter, counter);
            EXPECT_EQ(TextColour(rig, kByte1, 2), rgb(change, v)) << counter;
            EXPECT_EQ(TextColour(rig, kPeriod, 5), rgb(late, v)) << counter;
        }
    }
}

// ---- period column ---------------------------------------------------------------------------

// The late test against the period shown last: x = last / new * 100 is late at x <= 100 - R and
// early at x >= 100 + R; the first period after "----" is never either.
TEST(PeriodColumn, LateAndEarlyBounds) {
    struct Case {
        int32_t ratio;
        double last;
        double next;
        bool coloured;
    };
    const Case cases[] = {
        {30, 100, 143, true},  {30, 100, 142, false},    {30, 100, 77, false},  {30, 100, 76, true},
        {50, 100, 200, true},  {50, 150, 100, true},     {50, 100, 199, false}, {100, 100, 50, true},
        {100, 100, 51, false}, {100, 100, 10000, false}, {30, 0, 500, false},
    };
    for (const Case& c : cases) {
        StandardRig rig;
        rig.device.t_MsgLateColor_Ratio = c.ratio;
        double t = 0;
        rig.Store(0x001, t, 0, {}, t);
        if (c.last > 0) {
            t += c.last;
            rig.Store(0x001, t, 0, {}, t);
            rig.zentrik.now = t + 1;
            rig.Tick();
        }
        t += c.next;
        rig.Store(0x001, t, 0, {}, t);
        rig.zentrik.now = t + 1;
        rig.Tick();
        const std::string what =
            std::to_string(c.ratio) + ": " + std::to_string(c.last) + " -> " + std::to_string(c.next);
        const std::string value = std::to_string(static_cast<int>(c.next)) + "ms";
        EXPECT_EQ(rig.Row(1).substr(32), "   " + value) << what;
        EXPECT_EQ(TextColour(rig, kPeriod, static_cast<int32_t>(value.size())),
                  c.coloured ? std::optional(Red(255)) : std::nullopt)
            << what;
        EXPECT_EQ(rig.view_state.Row(1).period.counter, c.coloured ? 60000 : 0) << what;
        EXPECT_EQ(rig.rx.Record(1).ReceivedTime_Delta, c.next) << what;
    }
}

// Frames every 100 ms on a clock in step with the ticks; one 150 ms gap is late, the return to
// 100 ms early, and the red of that return fades out over 2000 ticks. A gap of 140 ms is not late,
// but the return after it is early.
TEST(PeriodColumn, WorkedLateFade) {
    StandardRig rig;
    double next_frame = 1000;
    const auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            rig.zentrik.now += view::kViewTimerInterval;
            while (next_frame <= rig.zentrik.now) {
                rig.Store(0x001, next_frame, 0, {}, next_frame);
                next_frame += 100;
            }
            rig.Tick();
        }
    };
    const auto run_until = [&](const std::string& cell) {
        for (int i = 0; i < 10 && rig.Row(1).substr(32) != cell; ++i) {
            run(1);
        }
        ASSERT_EQ(rig.Row(1).substr(32), cell);
    };
    rig.zentrik.now = 990;
    run(20);
    EXPECT_EQ(rig.Row(1).substr(32), "   100ms");
    EXPECT_TRUE(rig.ops.empty());

    next_frame += 50;  // one frame 150 ms after the one before
    run_until("   150ms");
    EXPECT_EQ(TextColour(rig, kPeriod, 5), Red(255));
    run_until("   100ms");
    EXPECT_EQ(rig.view_state.Row(1).period.counter, 60000);  // early: set again
    run(1000);
    EXPECT_EQ(rig.view_state.Row(1).period.counter, 30000);
    EXPECT_EQ(TextColour(rig, kPeriod, 5), Red(128));
    run(1000);
    EXPECT_EQ(rig.view_state.Row(1).period.counter, 0);
    EXPECT_TRUE(rig.ops.empty());

    next_frame += 40;  // 140 ms: not late
    run_until("   140ms");
    EXPECT_TRUE(rig.ops.empty());
    run_until("   100ms");
    EXPECT_EQ(TextColour(rig, kPeriod, 5), Red(255));
}

// An identifier running at 100 ms counts as blacked out once its last frame is more than 250 ms old
// on the PC clock; its period goes on showing in grey while the late counter keeps falling, and
// frames that return clear it at once.
TEST(PeriodColumn, BlackoutBoundAndReturn) {
    StandardRig rig;
    rig.Store(0x001, 0, 0, {}, 10000);
    rig.Store(0x001, 100, 0, {}, 10100);
    rig.zentrik.now = 10110;
    rig.Tick();               // Delta 100
    rig.zentrik.now = 10350;  // 250 ms: not yet
    rig.Tick();
    EXPECT_EQ(rig.rx.Record(1).BlackoutON, 0);
    EXPECT_TRUE(rig.ops.empty());
    rig.zentrik.now = 10351;  // 251 ms
    rig.Tick();
    EXPECT_EQ(rig.rx.Record(1).BlackoutON, 1);
    EXPECT_EQ(rig.AllOps(), std::vector<std::string>{"text (69,5) rgb(150,150,150)"});
    EXPECT_EQ(rig.view_state.Row(1).period.counter, -30);
    rig.Ticks(2);
    EXPECT_EQ(rig.view_state.Row(1).period.counter, -90);

    // Back 5000 ms after the last frame: late in full red, then 100 ms later early.
    rig.Store(0x001, 5100, 0, {}, 15100);
    rig.zentrik.now = 15110;
    rig.Tick();
    EXPECT_EQ(rig.rx.Record(1).BlackoutON, 0);
    EXPECT_EQ(rig.AllOps(), std::vector<std::string>{"text (69,6) rgb(255,0,0)"});
    rig.Store(0x001, 5200, 0, {}, 15200);
    rig.zentrik.now = 15210;
    rig.Tick();
    EXPECT_EQ(rig.AllOps(), std::vector<std::string>{"text (69,5) rgb(255,0,0)"});
}

TEST(PeriodColumn, BlackoutAcrossThePcClockWrap) {
    ExpectSilenceAtTicks<StandardRig>(
        kSilenceAcrossTheWrap, [](StandardRig& rig, double t, double pc) { rig.Store(0x001, t, 0, {}, pc); },
        [](StandardRig& rig) { return rig.rx.Record(1).BlackoutON; });
}

// A late colour that still fades gives way to the blackout colour; with the late colour off the
// counter still runs, and with the blackout colour off a blacked-out period has no colour.
TEST(PeriodColumn, LateAndBlackoutEnables) {
    struct Case {
        int32_t late_enable;
        int32_t blackout_enable;
        std::vector<std::string> late_tick;
        std::vector<std::string> silent_tick;
    };
    const Case cases[] = {
        {1, 1, {"text (69,5) rgb(255,0,0)"}, {"text (69,5) rgb(150,150,150)"}},
        {0, 1, {}, {"text (69,5) rgb(150,150,150)"}},
        {1, 0, {"text (69,5) rgb(255,0,0)"}, {}},
    };
    for (const Case& c : cases) {
        StandardRig rig;
        rig.device.t_MsgLateColorEnable = c.late_enable;
        rig.device.t_MsgBlackout_Enable = c.blackout_enable;
        rig.Store(0x001, 0, 0, {}, 0);
        rig.Store(0x001, 100, 0, {}, 100);
        rig.zentrik.now = 101;
        rig.Tick();
        rig.Store(0x001, 300, 0, {}, 300);  // 200 ms: late
        rig.zentrik.now = 301;
        rig.Tick();
        EXPECT_EQ(rig.AllOps(), c.late_tick);
        EXPECT_EQ(rig.view_state.Row(1).period.counter, 60000);
        rig.zentrik.now = 300 + 501;  // silent for more than 250 % of 200 ms
        rig.Tick();
        EXPECT_EQ(rig.AllOps(), c.silent_tick);
        EXPECT_EQ(rig.view_state.Row(1).period.counter, 60000 - 30);
    }
}

// What the cell shows for the three adapter kinds: the wrap correction of a negative difference,
// the placeholders, Interface's repetition of the period shown last, and the rounding.
TEST(PeriodColumn, ValueTextPerAdapterKind) {
    const PeriodPerKind cases[] = {
        {"first frame", {}, {500}, {"----", "----", "----"}},
        {"both frames at time 0", {}, {0, 0}, {"----", "0", "----"}},
        {"same rounded time", {0, 100}, {100.2}, {"????", "100", "????"}},
        {"wrapped by 40 ms", {}, {1000, 960}, {"59960", "429451", "????"}},
        {"a half to even, down", {}, {0, 100.5}, {"100", "100", "100"}},
        {"a half to even, up", {}, {0, 101.5}, {"102", "102", "102"}},
        {"beyond 32 bits", {}, {0, 3e9}, {"3000000000", "3000000000", "3000000000"}},
    };
    ExpectPeriodPerKind<StandardRig>(
        cases, [](StandardRig& rig, double t) { rig.Store(0x001, t, 0); },
        [](const StandardRig& rig) { return rig.Row(1).substr(32); });
}

// A placeholder or repeated period whose late colour still runs carries the span on this tick's
// text (6 characters for "????ms") and keeps fading; the next real period is judged against the
// period shown before.
TEST(PeriodColumn, PlaceholderKeepsTheFadeOnItsOwnText) {
    for (int32_t kind : {1, 2}) {
        StandardRig rig;
        rig.Kind(kind);
        rig.Store(0x001, 0, 0);
        rig.Store(0x001, 100, 0);
        rig.Tick();
        rig.Store(0x001, 300, 0);  // late
        rig.Tick();
        rig.Store(0x001, 300.3, 0);  // same rounded time
        rig.Tick();
        const int32_t length = kind == 1 ? 6 : 5;  // "????ms" or "200ms"
        EXPECT_EQ(TextColour(rig, kPeriod, length), Red(255)) << kind;
        EXPECT_EQ(rig.view_state.Row(1).period.counter, 60000 - 30) << kind;
        EXPECT_EQ(rig.rx.Record(1).ReceivedTime_Delta, 200) << kind;
        rig.Store(0x001, 500.3, 0);  // 200 ms again: not late
        rig.Tick();
        EXPECT_EQ(rig.view_state.Row(1).period.counter, 60000 - 60) << kind;
    }
}

// The late counter of a blacked-out period falls at every tick; at the bottom of its range it stays
// there instead of wrapping round to a high value that would paint the late colour.
TEST(PeriodColumn, BlackoutCounterSaturates) {
    StandardRig rig;
    rig.Store(0x001, 0, 0, {}, 0);
    rig.Store(0x001, 100, 0, {}, 100);
    rig.zentrik.now = 110;
    rig.Tick();
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    rig.view_state.Row(1).period.counter = lowest + 40;
    rig.zentrik.now = 1000;
    rig.Tick();
    EXPECT_EQ(rig.view_state.Row(1).period.counter, lowest + 10);
    for (int i = 0; i < 3; ++i) {
        rig.Tick();
        EXPECT_EQ(rig.view_state.Row(1).period.counter, lowest);
        EXPECT_EQ(rig.AllOps(), std::vector<std::string>{"text (69,5) rgb(150,150,150)"});
    }
}

// ---- markers -----------------------------------------------------------------------------------

// Marker spans on the first row (at 34): from the first digit of the first byte over the cells up
// to the last digit (or blank) of the last byte. A marker whose first byte the row lacks is not
// painted but records its length; one that is not on, or whose bytes are out of order or outside
// 1..8, takes part in nothing.
TEST(Markers, SpansAndValidity) {
    struct Case {
        int32_t on;
        int32_t first;
        int32_t last;
        uint8_t dlc;
        view::MarkerSpan span;
        std::vector<std::string> ops;
    };
    const std::string back = "rgb(243,179,255)";
    const Case cases[] = {
        {1, 2, 4, 8, {46, 8, 0}, {"back (46,8) " + back}},
        {1, 1, 8, 8, {43, 23, 0}, {"back (43,23) " + back}},
        {1, 8, 8, 8, {64, 2, 0}, {"back (64,2) " + back}},
        {1, 2, 4, 3, {46, 8, 0}, {"back (46,8) " + back}},
        {1, 8, 8, 9, {0, 2, 0}, {}},
        {1, 2, 4, 1, {0, 8, 0}, {}},
        {1, 1, 1, 0, {0, 2, 0}, {}},
        {2, 1, 1, 8, {}, {}},
        {1, 5, 4, 8, {}, {}},
        {1, 0, 2, 8, {}, {}},
        {1, 9, 9, 8, {}, {}},
        {1, 7, 9, 8, {}, {}},
        {1, -3, 2, 8, {}, {}},
    };
    for (const Case& c : cases) {
        StandardRig rig;
        rig.device.t_MsgMarker_ON(3) = c.on;
        rig.device.t_MsgMarkerID(3) = 0x001;
        rig.device.t_MsgMarkerStartByte(3) = c.first;
        rig.device.t_MsgMarkerEndByte(3) = c.last;
        rig.Store(0x001, 0, c.dlc, {1, 2, 3, 4, 5, 6, 7, 8});
        rig.Tick();
        const std::string what = "on " + std::to_string(c.on) + " bytes " + std::to_string(c.first) + ".." +
                                 std::to_string(c.last) + " dlc " + std::to_string(c.dlc);
        EXPECT_EQ(rig.view_state.Marker(3), c.span) << what;
        EXPECT_EQ(rig.AllOps(), c.ops) << what;
    }
}

// Two markers with the same first byte share the start; the background of a marker stays on a
// changed byte, under its fading text colour and after the fade has ended.
TEST(Markers, SharedStartAndChangedBytes) {
    StandardRig rig;
    rig.device.t_DataChangeColorTime = 30;  // a highlight of one tick
    for (int16_t m : {0, 1}) {
        rig.device.t_MsgMarker_ON(m) = 1;
        rig.device.t_MsgMarkerID(m) = 0x001;
        rig.device.t_MsgMarkerStartByte(m) = 1;
        rig.device.t_MsgMarkerEndByte(m) = static_cast<int32_t>(m + 1);
    }
    rig.device.t_MsgMarkerColor(1) = 0x00FF00;
    rig.Store(0x001, 0, 2, {1, 2});
    rig.Store(0x001, 100, 2, {9, 2});
    rig.Tick();
    EXPECT_EQ(rig.AllOps(),
              (std::vector<std::string>{"text (43,2) rgb(255,0,0)", "back (43,2) rgb(243,179,255)",
                                        "back (43,5) rgb(0,255,0)"}));
    EXPECT_EQ(rig.main_view.ColorAt(43), 0x0000FFu);
    EXPECT_EQ(rig.main_view.BackAt(43), 0x00FF00u);
    rig.Store(0x001, 200, 2, {9, 2});
    rig.Tick();  // the counter falls to 0
    EXPECT_EQ(rig.AllOps(),
              (std::vector<std::string>{"back (43,2) rgb(243,179,255)", "back (43,5) rgb(0,255,0)"}));
}
