// The extended key table, and the time base with its worked examples.
#include <gtest/gtest.h>

#include <vector>

#include "adapters/receive_state.h"
#include "adapters/time_base.h"

using namespace adapters;

namespace {

struct Key {
    int32_t id;
    uint8_t flag;
    int32_t slot;
    bool operator==(const Key&) const = default;
};

// Lists the keys by position, up to the counter, with the slot each one holds, so that one
// comparison covers both the sort order and the slot numbers.
std::vector<Key> Keys(const CAN_ReadDB29& t) {
    std::vector<Key> keys;
    for (int32_t p = 0; p < t.CAN29_Received_ID_Counter; ++p) {
        keys.push_back({t.CAN29_Received_ID(p), t.CAN29_ExtendFlag(p), t.CAN29_ArrayNo(p)});
    }
    return keys;
}

// The library's functions as the time base calls them, its PC clock reading what the test sets.
class ZentrikWithSetClock : public platform::ZentrikApi {
  public:
    // Milliseconds; stands still until a test changes it, so elapsed times come out exact.
    double now = 0;
    int32_t ColorAttenuation(int32_t, int32_t, int32_t) override { return 0; }
    double zk_timeGetTime() override { return now; }
};

}  // namespace

TEST(ExtendedKeys, InsertKeepsKeyOrderAndGivesSlotsInOrderOfAppearance) {
    CAN_ReadDB29 t;
    // The result is the position at which the key was inserted, not its slot: the first three keys
    // each go to the front and return 0, although they receive slots 0, 1 and 2.
    EXPECT_EQ(Insert_CAN29_ID(t, 0x100, 1), 0);
    EXPECT_EQ(Insert_CAN29_ID(t, 0x100, 0), 0);  // a standard frame sorts first
    EXPECT_EQ(Insert_CAN29_ID(t, 0xFF, 1), 0);
    EXPECT_EQ(Insert_CAN29_ID(t, 0x1FFFFFFF, 1), 3);  // after all others: the count
    EXPECT_EQ(Insert_CAN29_ID(t, 0, 0), 0);
    // Sorted by identifier, then by flag. The third number is the slot, which stays with its key
    // while later inserts move the key along: 0x100 with flag 1 came first and still has slot 0,
    // though it now stands at position 3.
    EXPECT_EQ(Keys(t),
              (std::vector<Key>{{0, 0, 4}, {0xFF, 1, 2}, {0x100, 0, 1}, {0x100, 1, 0}, {0x1FFFFFFF, 1, 3}}));
    EXPECT_EQ(t.FindKey(0x100, 1), 3);
    EXPECT_EQ(t.FindKey(0x100, 0), 2);
    EXPECT_EQ(t.FindKey(0x101, 0), -1);
    // Identifier 0 is in the table with flag 0 only; the flag is part of the key, so this lookup
    // must miss.
    EXPECT_EQ(t.FindKey(0, 1), -1);
}

TEST(ExtendedKeys, AFullTableRefusesTheNextKeyAndChangesNothing) {
    CAN_ReadDB29 t;
    for (int32_t i = 0; i < 4001; ++i) {
        ASSERT_EQ(Insert_CAN29_ID(t, 4000 - i, 1), 0);  // decreasing: every insert shifts all keys
    }
    EXPECT_EQ(t.CAN29_Received_ID_Counter, 4001);
    // Identifier 0 was inserted last, so it stands at the front and has the last slot, 4000.
    // Identifier 4000 came first and has been pushed to the last position.
    EXPECT_EQ(t.CAN29_ArrayNo(0), 4000);
    EXPECT_EQ(Insert_CAN29_ID(t, 99999, 0), -1);
    EXPECT_EQ(t.CAN29_Received_ID_Counter, 4001);
    EXPECT_EQ(t.FindKey(4000, 1), 4000);
    EXPECT_THROW(t.Record(4001), std::out_of_range);
    t.Param_ALL_Clear();
    EXPECT_EQ(t.CAN29_Received_ID_Counter, 0);
    // The entries themselves are zeroed, not just the counter; the last position held identifier
    // 4000 before the clear.
    EXPECT_EQ(t.CAN29_Received_ID(4000), 0);
    EXPECT_EQ(Insert_CAN29_ID(t, 5, 0), 0);
}

TEST(StandardState, IdentifiersOutsideTheTableAreRefused) {
    CAN_ReadDB t;
    t.CAN11_Data(2047)[7] = 9;
    EXPECT_EQ(t.Record(2047).Data[7], 9);
    // 2047 is the highest 11-bit identifier, yet index 2048 can still be read; the refusal begins
    // at 2049.
    EXPECT_EQ(t.CAN11_Received(2048), 0);
    EXPECT_THROW(t.Record(2049), std::out_of_range);
    EXPECT_THROW(t.Record(-1), std::out_of_range);
    t.Param_ALL_Clear();
    EXPECT_EQ(t.Record(2047).Data[7], 0);
}

TEST(TimeBase, AdapterStampsWithWrapAndRatio) {
    ZentrikWithSetClock clock;
    struct Step {
        double stamp;
        double total_1, base_after, last_after, total_half;
    };
    // CANUSB, wrap 60000: the worked example, with the ratio 1.0 and 0.5.
    const Step steps[] = {{59000, 0, 59000, 0, 0},
                          {59900, 900, 59000, 900, 450},
                          {200, 1200, 0, 200, 600},
                          {1200, 2200, 0, 1200, 1100}};
    TimeBase one;
    TimeBase half;
    for (const Step& s : steps) {
        Time_Accumulate(0, one, s.stamp, 60000, 1.0, clock);
        Time_Accumulate(0, half, s.stamp, 60000, 0.5, clock);
        EXPECT_EQ(one.Total_Time, s.total_1) << s.stamp;
        EXPECT_EQ(one.Base_Time, s.base_after) << s.stamp;
        EXPECT_EQ(one.Last_Offset, s.last_after) << s.stamp;
        EXPECT_EQ(half.Total_Time, s.total_half) << s.stamp;
    }
    Time_Accumulate(0, one, 1200, 60000, 1.0, clock);  // an equal stamp is no wrap
    EXPECT_EQ(one.Total_Time, 2200);
}

TEST(TimeBase, NegativeFirstStampsStillStartTheTimeBase) {
    ZentrikWithSetClock clock;
    // -1.0 is also what Base_Time holds before any stamp has arrived, so a first stamp of that
    // value must still count as a start. From -5 the later stamps are 5 and 20, which give 10 and
    // 25.
    for (const double first : {-1.0, -2147483648.0, -5.0}) {
        TimeBase b;
        Time_Accumulate(0, b, first, 0, 1.0, clock);
        EXPECT_EQ(b.Total_Time, 0);
        Time_Accumulate(0, b, first + 10, 0, 1.0, clock);
        EXPECT_EQ(b.Total_Time, 10) << first;
        Time_Accumulate(0, b, first + 25, 0, 1.0, clock);
        EXPECT_EQ(b.Total_Time, 25) << first;
    }
}

// A counter that goes round never sends the time back: the Kvaser stamp (unsigned 32-bit
// milliseconds) through 2^31 and 2^32, and the PC clock through 2^32 after 49.7 days, each from a
// first reading anywhere in its range.
TEST(TimeBase, TimesOnlyRiseWhenA32BitCounterGoesRound) {
    ZentrikWithSetClock clock;
    const double range = 4294967296.0;
    struct Case {
        int32_t mode;
        std::vector<double> readings;
        std::vector<double> times;
    };
    // The first row passes 2^31, which is no wrap: 2147483648 - 2147482000 = 1648. The second
    // passes 2^32: 296 ms remain from 4294967000 to the end of the range, so reading 0 gives 296
    // and 705 gives 1001. The third starts at 0 and repeats a reading without adding time. The
    // last does the same wrap on the PC clock: 296 + 4 = 300.
    const Case cases[] = {
        {0, {2147482000, 2147483647, 2147483648.0, 2147484000.0}, {0, 1647, 1648, 2000}},
        {0, {4294967000.0, 4294967295.0, 0, 705}, {0, 295, 296, 1001}},
        {0, {0, 10, 10}, {0, 10, 10}},
        {1, {4294967000.0, 4294967295.0, 4, 1004}, {0, 295, 300, 1300}},
    };
    for (const Case& c : cases) {
        TimeBase b;
        for (size_t i = 0; i < c.readings.size(); ++i) {
            // The reading goes to both the clock and the stamp, so one loop serves mode 0, which
            // uses the stamp, and mode 1, which uses the clock.
            clock.now = c.readings[i];
            Time_Accumulate(c.mode, b, c.readings[i], range, 1.0, clock);
            EXPECT_EQ(b.Total_Time, c.times[i]) << "mode " << c.mode << " reading " << c.readings[i];
        }
    }
    // Ties the program's own constant to the range used above; with another value the PC clock
    // would wrap at the wrong point.
    EXPECT_EQ(kPcClockRange, range);
}

TEST(TimeBase, PcClockAndOtherModes) {
    ZentrikWithSetClock clock;
    TimeBase b;
    for (const auto& [reading, total] : {std::pair{5000000.0, 0.0}, {5000250.0, 250.0}, {5000400.0, 400.0}}) {
        clock.now = reading;
        Time_Accumulate(1, b, 123456, 60000, 0.5, clock);  // stamp, wrap and ratio play no part
        EXPECT_EQ(b.Total_Time, total);
    }
    EXPECT_EQ(b.Base_Time, 5000000.0);
    TimeBase other;
    Time_Accumulate(2, other, 100, 60000, 1.0, clock);
    // A mode other than 0 and 1 does not even start the time base: it keeps its initial -1 and the
    // total stays 0.
    EXPECT_EQ(other.Base_Time, -1.0);
    EXPECT_EQ(other.Total_Time, 0);
}
