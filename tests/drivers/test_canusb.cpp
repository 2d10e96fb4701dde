// The CANUSB library: adapter list, open, version, time stamps, handles and faults.
#include "tests/drivers/driver_fixture.h"

namespace drivertest {
namespace {

using namespace canusbdrv;

// Runs the CANUSB library against a simulated bench. A test first passes Load a text that declares
// buses, traffic logs and adapters, then calls the library through lib_ and compares its results
// with values worked out from that text. State reads the bench's own view of an adapter by kind
// and position in the text, so effects the library does not return can be checked too. A handle
// from Open is good until it is closed or another Load replaces the bench, and an adapter has to
// be closed before it can be opened again.
class CanusbTest : public BenchTest {
  protected:
    Canusb& lib_ = CanusbLib();
    // Returns the raw result without checking it, because several tests expect the open to fail. A
    // usable handle is 1 or more; anything lower means that no adapter was opened.
    CANUSB_HANDLE Open(const char* serial, const char* rate = "500", uint32_t flags = CANUSB_FLAG_TIMESTAMP) {
        return lib_.canusb_Open(serial, rate, CANUSB_ACCEPTANCE_CODE_ALL, CANUSB_ACCEPTANCE_MASK_ALL, flags);
    }
};

TEST_F(CanusbTest, ListsThirtyOneAdaptersInOrderThenEnds) {
    std::string text;
    for (int i = 1; i <= 31; ++i) {
        text += "canusb serial=LW" + std::to_string(100000 + i) + "\n";
    }
    Load(text);
    char buffer[64];
    std::vector<std::string> serials;
    int r = lib_.canusb_getFirstAdapter(buffer, 32);
    // The cap of 40 lies above the 31 declared adapters, so a list that never ends fails on the
    // size check below instead of looping forever.
    while (r > 0 && serials.size() < 40) {
        // A positive result is the total number of adapters, the same on every call, not the
        // number left. The end of the list is therefore told by 0.
        EXPECT_EQ(r, 31);
        serials.emplace_back(buffer);
        r = lib_.canusb_getNextAdapter(buffer, 32);
    }
    EXPECT_EQ(r, 0);
    ASSERT_EQ(serials.size(), 31u);
    EXPECT_EQ(serials.front(), "LW100001");
    EXPECT_EQ(serials.back(), "LW100031");
    // A new list starts from the first adapter again.
    EXPECT_EQ(lib_.canusb_getFirstAdapter(buffer, 32), 31);
    EXPECT_STREQ(buffer, "LW100001");
}

TEST_F(CanusbTest, WritesOnlyTheSerialAndItsNul) {
    // The first serial has 12 characters and takes 13 bytes with its NUL, so the size of 12 passed
    // further down is one byte short.
    Load("canusb serial=LONGSERIAL01\ncanusb serial=SHORT\n");
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_GT(lib_.canusb_getFirstAdapter(buffer, 32), 0);
    ASSERT_GT(lib_.canusb_getNextAdapter(buffer, 32), 0);
    // The long serial filled bytes 0 to 12. SHORT and its NUL then replace bytes 0 to 5, leaving
    // RIAL01 in bytes 6 to 11. The explicit length of 12 keeps the comparison from stopping at the
    // NUL in the middle.
    EXPECT_EQ(std::string(buffer, 12), std::string("SHORT\0RIAL01", 12))
        << "the rest of the buffer is untouched";
    // Byte 12 holds the NUL of the longer serial, so byte 13 is the first that neither call may
    // have written.
    EXPECT_EQ(buffer[13], 'x');
    // Too small a buffer, or none, is refused without writing.
    EXPECT_EQ(lib_.canusb_getFirstAdapter(buffer, 12), ERROR_CANUSB_INVALID_PARAM);
    EXPECT_EQ(lib_.canusb_getFirstAdapter(nullptr, 32), ERROR_CANUSB_INVALID_PARAM);
    // A bench without adapters is an empty list, 0, and not a parameter error.
    Load("");
    EXPECT_EQ(lib_.canusb_getFirstAdapter(buffer, 32), 0);
}

TEST_F(CanusbTest, OpensByRateTextAndSerial) {
    // The order matters for the open without a serial at the end: the middle adapter refuses to
    // open, so a search has to step over it.
    Load("canusb serial=AAAA0001\ncanusb serial=AAAA0002 fault=open\ncanusb serial=AAAA0003\n");
    const struct {
        const char* rate;
        int32_t bit_rate;
    } rates[] = {{"1000", 1000000}, {"800", 800000}, {"500", 500000}, {"250", 250000}, {"125", 125000},
                 {"100", 100000},   {"50", 50000},   {"20", 20000},   {"10", 10000}};
    // The same adapter serves every rate, which works only because each round closes its handle
    // before the next open.
    for (const auto& r : rates) {
        const CANUSB_HANDLE h = Open("AAAA0001", r.rate);
        ASSERT_GE(h, 1) << r.rate;
        EXPECT_EQ(State(BENCH_CANUSB, 0).bit_rate, r.bit_rate);
        EXPECT_EQ(lib_.canusb_Close(h), ERROR_CANUSB_OK);
    }
    // The list type is spelled out because nullptr and string literals together do not deduce to
    // one element type.
    for (const char* bad : std::initializer_list<const char*>{"", "1M", "500k", "5", nullptr}) {
        EXPECT_LT(Open("AAAA0001", bad), 1) << (bad ? bad : "null");
    }
    EXPECT_LT(Open("NOSUCH01"), 1);
    EXPECT_LT(Open("AAAA0002"), 1) << "an adapter switched to fail";
    const CANUSB_HANDLE h = Open("AAAA0001");
    EXPECT_LT(Open("AAAA0001"), 1) << "an adapter opens once";
    // With no serial the search passes AAAA0001, which is still open, and AAAA0002, which fails to
    // open. It ends at AAAA0003, position 2 counted from 0.
    const CANUSB_HANDLE first_free = Open(nullptr);
    ASSERT_GE(first_free, 1);
    EXPECT_NE(first_free, h);
    EXPECT_EQ(State(BENCH_CANUSB, 2).open, 1) << "no serial: the first adapter that opens";
    lib_.canusb_Close(h);
    lib_.canusb_Close(first_free);
}

TEST_F(CanusbTest, VersionTextAndItsFault) {
    Load("canusb serial=AAAA0001 version=\"V1013 N0235\"\n");
    const CANUSB_HANDLE h = Open("AAAA0001");
    char version[64] = {};
    EXPECT_EQ(lib_.canusb_VersionInfo(h, version), ERROR_CANUSB_OK);
    EXPECT_STREQ(version, "V1013 N0235");
    bench_set_faults(BENCH_CANUSB, 0, BENCH_FAULT_INFO);
    // Starts zeroed, so an empty string after the failing call shows that no text was stored.
    char untouched[64] = {};
    EXPECT_LT(lib_.canusb_VersionInfo(h, untouched), 1);
    EXPECT_STREQ(untouched, "");
    EXPECT_EQ(lib_.canusb_Close(h), ERROR_CANUSB_OK);
}

TEST_F(CanusbTest, TimeStampsAreMillisecondsThatRestartEvery60000) {
    dir_.Write("t.log",
               "(10.000000) can0 001#\n"
               "(10.010000) can0 002#\n"
               "(10.012500) can0 003#\n"
               "(10.100000) can0 004#\n");
    // The first frame is stamped 59990 and the others follow by their distance in the log: 10 ms
    // later gives 60000, which becomes 0; 12.5 ms gives 60002.5, cut to 2; 100 ms gives 60090,
    // which becomes 90.
    Load("bus b rate=500 pace=fast\nlog b t.log\ncanusb serial=AAAA0001 bus=b stamp=59990\n");
    // Opens, reads until a status other than OK, and closes. Each open plays the log from its
    // start, so both calls below get the same four frames.
    const auto stamps = [&](uint32_t flags) {
        const CANUSB_HANDLE h = Open("AAAA0001", "500", flags);
        std::vector<uint32_t> got;
        canusb_frame f{};
        while (lib_.canusb_Read(h, &f) == ERROR_CANUSB_OK) {
            got.push_back(f.timestamp);
        }
        lib_.canusb_Close(h);
        return got;
    };
    EXPECT_EQ(stamps(CANUSB_FLAG_TIMESTAMP), (std::vector<uint32_t>{59990, 0, 2, 90}));
    EXPECT_EQ(stamps(0), (std::vector<uint32_t>{0, 0, 0, 0})) << "without the time-stamp flag";
}

TEST_F(CanusbTest, QueueReplaceKeepsTheNewestFrames) {
    dir_.Write("burst.log",
               "(1.0) can0 001#\n(1.0) can0 002#\n(1.0) can0 003#\n(1.0) can0 004#\n(1.0) can0 005#\n");
    // Five frames with one time stamp meet a queue of two. Without the replace flag the first two
    // stay and later ones are dropped; with it, older frames make room and 4 and 5 remain.
    Load("bus b rate=500\nlog b burst.log\ncanusb serial=AAAA0001 bus=b queue=2\n");
    const struct {
        uint32_t flags;
        std::vector<uint32_t> ids;
    } cases[] = {{CANUSB_FLAG_TIMESTAMP, {1, 2}},
                 {CANUSB_FLAG_TIMESTAMP | CANUSB_FLAG_QUEUE_REPLACE, {4, 5}}};
    for (const auto& c : cases) {
        const CANUSB_HANDLE h = Open("AAAA0001", "500", c.flags);
        std::vector<uint32_t> ids;
        canusb_frame f{};
        while (lib_.canusb_Read(h, &f) == ERROR_CANUSB_OK) {
            ids.push_back(f.id);
        }
        lib_.canusb_Close(h);
        EXPECT_EQ(ids, c.ids) << c.flags;
    }
    // Each open loses 5 - 2 = 3 frames. The count carries on over close and reopen, so two rounds
    // give 6.
    EXPECT_EQ(State(BENCH_CANUSB, 0).overruns, 6u);
}

TEST_F(CanusbTest, StatusSaysThatTheQueueRanOver) {
    dir_.Write("burst.log", "(1.0) can0 001#\n(1.0) can0 002#\n(1.0) can0 003#\n");
    Load("bus b rate=500\nlog b burst.log\ncanusb serial=AAAA0001 bus=b queue=2\n");
    const CANUSB_HANDLE h = Open("AAAA0001", "500", CANUSB_FLAG_TIMESTAMP);
    // Three frames for two places leave the queue full and one frame lost. Asking for the status
    // clears the overrun bit but not the full bit, which follows the queue itself.
    EXPECT_EQ(lib_.canusb_Status(h), CANSTATUS_RECEIVE_FIFO_FULL | CANSTATUS_DATA_OVERRUN);
    EXPECT_EQ(lib_.canusb_Status(h), CANSTATUS_RECEIVE_FIFO_FULL) << "the overrun is said once";
    canusb_frame f{};
    ASSERT_EQ(lib_.canusb_Read(h, &f), ERROR_CANUSB_OK);
    // One read leaves one frame in a queue of two, so it is no longer full.
    EXPECT_EQ(lib_.canusb_Status(h), 0);
    lib_.canusb_Close(h);
    EXPECT_EQ(lib_.canusb_Status(h), ERROR_CANUSB_NOT_OPEN);
}

TEST_F(CanusbTest, BadHandlesAreRefused) {
    Load("canusb serial=AAAA0001 fault=close\n");
    const CANUSB_HANDLE h = Open("AAAA0001");
    ASSERT_GE(h, 1);
    EXPECT_LT(lib_.canusb_Close(h), 1) << "a failing close";
    EXPECT_EQ(State(BENCH_CANUSB, 0).open, 0) << "still closes the adapter";
    canusb_frame f{};
    char text[64];
    // Tries the handle just closed along with values never given out. The failed close still
    // retired h, so a second close reports not open.
    for (CANUSB_HANDLE bad : {h, 0, -1, 99}) {
        EXPECT_EQ(lib_.canusb_Read(bad, &f), ERROR_CANUSB_NOT_OPEN);
        EXPECT_EQ(lib_.canusb_VersionInfo(bad, text), ERROR_CANUSB_NOT_OPEN);
        EXPECT_EQ(lib_.canusb_Close(bad), ERROR_CANUSB_NOT_OPEN);
    }
    const CANUSB_HANDLE again = Open("AAAA0001");
    EXPECT_GE(again, 1);
    // The handle is good here, so the null frame is what gets reported.
    EXPECT_EQ(lib_.canusb_Read(again, nullptr), ERROR_CANUSB_INVALID_PARAM);
    // A new bench detaches every adapter of the old one.
    Load("canusb serial=AAAA0001\n");
    // The new bench has an adapter with the same serial, but that does not bring the old handle
    // back to life.
    EXPECT_EQ(lib_.canusb_Read(again, &f), ERROR_CANUSB_NOT_OPEN);
}

}  // namespace
}  // namespace drivertest
