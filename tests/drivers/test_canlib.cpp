// The Kvaser library: initialisation, channels, channel data, bus parameters, output modes, time
// stamps, overrun marks, handles and faults.
#include "tests/drivers/driver_fixture.h"

namespace drivertest {
namespace {

using namespace canlib;

// Exercises the Kvaser library through its bound functions, against benches of one to four
// channels. A test loads a bench, initialises the library and opens a channel by its index; the
// handle it gets then goes through bus parameters, output mode and bus on before frames can be
// read. Results are checked from two sides: the status each call returns, and the adapter state
// the bench holds. Faults come from the bench text or are switched on while a handle is open.
class CanlibTest : public BenchTest {
  protected:
    Canlib& lib_ = CanlibLib();
    // Opens a channel and puts it on the bus at 500 kbit/s in an output mode.
    canHandle Start(int32_t channel, uint32_t output = canDRIVER_NORMAL) {
        const canHandle h = lib_.canOpenChannel(channel, canOPEN_REQUIRE_INIT_ACCESS);
        // Only EXPECT can be used here, as the method returns a value. After a failed open the
        // calls below fail too and are reported one by one.
        EXPECT_GE(h, 0);
        EXPECT_EQ(lib_.canSetBusParams(h, canBITRATE_500K, 5, 2, 1, 1, 0), canOK);
        // Set before canBusOn, so the channel is in the wanted mode from its first frame.
        EXPECT_EQ(lib_.canSetBusOutputControl(h, output), canOK);
        EXPECT_EQ(lib_.canBusOn(h), canOK);
        return h;
    }
    canStatus Read(canHandle h, int32_t& id, uint32_t& flag, uint32_t& time) {
        // canRead needs room for 8 data bytes; they are dropped here because these tests look only
        // at identifier, flags and time.
        uint8_t data[8];
        uint32_t dlc = 0;
        return lib_.canRead(h, &id, data, &dlc, &flag, &time);
    }
};

TEST_F(CanlibTest, NothingWorksBeforeTheLibraryIsInitialised) {
    Load("kvaser name=a\n");
    // A value no count can have, so the check below shows that the refused call left it alone.
    int32_t n = -5;
    uint8_t buffer[8];
    EXPECT_EQ(lib_.canGetNumberOfChannels(&n), canERR_NOTINITIALIZED);
    EXPECT_EQ(n, -5);
    EXPECT_EQ(lib_.canOpenChannel(0, canOPEN_REQUIRE_INIT_ACCESS), canERR_NOTINITIALIZED);
    EXPECT_EQ(lib_.canGetChannelData(0, canCHANNELDATA_CARD_SERIAL_NO, buffer, 8), canERR_NOTINITIALIZED);
    lib_.canInitializeLibrary();
    EXPECT_EQ(lib_.canGetNumberOfChannels(&n), canOK);
    EXPECT_EQ(n, 1);
}

TEST_F(CanlibTest, ChannelsThatFailToOpenOrHaveNoName) {
    // Four channels, 0 to 3: a good one, one that fails to open, one with no name, and one whose
    // name cannot be read.
    Load(
        "kvaser name=\"Kvaser Leaf Light v2\"\nkvaser name=b fault=open\nkvaser\nkvaser name=d fault=name\n");
    lib_.canInitializeLibrary();
    const canHandle h0 = lib_.canOpenChannel(0, canOPEN_REQUIRE_INIT_ACCESS);
    EXPECT_EQ(h0, 0) << "handles count from 0";
    EXPECT_LT(lib_.canOpenChannel(1, canOPEN_REQUIRE_INIT_ACCESS), 0);
    EXPECT_LT(lib_.canOpenChannel(4, canOPEN_REQUIRE_INIT_ACCESS), 0) << "no such channel";
    EXPECT_LT(lib_.canOpenChannel(-1, canOPEN_REQUIRE_INIT_ACCESS), 0);
    // Channel 1 cannot be opened but still gives its name, as the query takes a channel and not a
    // handle. A missing name is an empty string with canOK, unlike the failed query on channel 3,
    // which leaves the buffer as it was.
    const struct {
        int32_t channel;
        canStatus status;
        std::string name;
    } names[] = {{0, canOK, "Kvaser Leaf Light v2"},
                 {1, canOK, "b"},
                 {2, canOK, ""},
                 {3, canERR_HARDWARE, "untouched"}};
    for (const auto& c : names) {
        char buffer[64] = "untouched";
        EXPECT_EQ(lib_.canGetChannelData(c.channel, canCHANNELDATA_CHANNEL_NAME, buffer, 64), c.status)
            << c.channel;
        EXPECT_EQ(std::string(buffer), c.name) << c.channel;
    }
    // The name has 20 characters and needs 21 bytes with its terminator.
    char small[4];
    EXPECT_EQ(lib_.canGetChannelData(0, canCHANNELDATA_CHANNEL_NAME, small, sizeof small),
              canERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lib_.canBusOff(h0), canOK) << "off the bus without having been on it";
    EXPECT_EQ(lib_.canClose(h0), canOK);
}

TEST_F(CanlibTest, CardDataComeAsLittleEndianHalves) {
    Load("kvaser serial=12345 upc=0x0007330130002428 firmware=0x0003000900000223 card=2 chan=1\n");
    lib_.canInitializeLibrary();
    const auto halves = [&](int32_t item) {
        // Filled with -1, so a half that the call does not write shows up as FFFFFFFF and not as a
        // plausible 0.
        int32_t buffer[2] = {-1, -1};
        EXPECT_EQ(lib_.canGetChannelData(0, item, buffer, 8), canOK) << item;
        return std::pair<uint32_t, uint32_t>(static_cast<uint32_t>(buffer[0]),
                                             static_cast<uint32_t>(buffer[1]));
    };
    EXPECT_EQ(halves(canCHANNELDATA_CARD_SERIAL_NO), std::make_pair(12345u, 0u));
    // The 64-bit number 0x0007330130002428 is split in the middle, and the lower half comes first
    // in memory.
    EXPECT_EQ(halves(canCHANNELDATA_CARD_UPC_NO), std::make_pair(0x30002428u, 0x00073301u));
    EXPECT_EQ(halves(canCHANNELDATA_CARD_FIRMWARE_REV), std::make_pair(0x00000223u, 0x00030009u));
    uint32_t number = 0;
    // This item is a single 32-bit number, so 4 bytes are enough; the UPC below needs 8.
    EXPECT_EQ(lib_.canGetChannelData(0, canCHANNELDATA_CHAN_NO_ON_CARD, &number, 4), canOK);
    EXPECT_EQ(number, 1u);
    uint8_t buffer[8] = {};
    EXPECT_EQ(lib_.canGetChannelData(0, canCHANNELDATA_CARD_UPC_NO, buffer, 4), canERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lib_.canGetChannelData(0, 99, buffer, 8), canERR_NOT_IMPLEMENTED);
    EXPECT_EQ(lib_.canGetChannelData(1, canCHANNELDATA_CARD_UPC_NO, buffer, 8), canERR_NOTFOUND);
    EXPECT_EQ(lib_.canGetChannelData(0, canCHANNELDATA_CARD_UPC_NO, nullptr, 8), canERR_PARAM);
    // Takes effect on the next call, with no need to load the bench again.
    bench_set_faults(BENCH_KVASER, 0, BENCH_FAULT_INFO);
    EXPECT_LT(lib_.canGetChannelData(0, canCHANNELDATA_CARD_SERIAL_NO, buffer, 8), 0);
}

TEST_F(CanlibTest, PredefinedBitRatesAndInitAccess) {
    Load("kvaser name=a\n");
    lib_.canInitializeLibrary();
    const canHandle h = lib_.canOpenChannel(0, canOPEN_REQUIRE_INIT_ACCESS);
    // Predefined codes and plain rates are both accepted, as the last row shows with 250000. The
    // state gives bits per second in either case.
    const struct {
        int32_t freq;
        int32_t bit_rate;
    } rates[] = {{canBITRATE_1M, 1000000},  {canBITRATE_500K, 500000}, {canBITRATE_250K, 250000},
                 {canBITRATE_125K, 125000}, {canBITRATE_100K, 100000}, {canBITRATE_50K, 50000},
                 {canBITRATE_10K, 10000},   {250000, 250000}};
    for (const auto& r : rates) {
        EXPECT_EQ(lib_.canSetBusParams(h, r.freq, 5, 2, 1, 1, 0), canOK) << r.freq;
        EXPECT_EQ(State(BENCH_KVASER, 0).bit_rate, r.bit_rate) << r.freq;
    }
    for (int32_t bad : {-10, 0, 999, 2000000}) {
        EXPECT_EQ(lib_.canSetBusParams(h, bad, 5, 2, 1, 1, 0), canERR_PARAM) << bad;
    }
    EXPECT_EQ(lib_.canSetBusOutputControl(h, 3), canERR_PARAM);

    // Only one handle at a time can hold init access to a channel. Others may open it without the
    // flag, but cannot change its bus parameters.
    EXPECT_EQ(lib_.canOpenChannel(0, canOPEN_REQUIRE_INIT_ACCESS), canERR_NO_ACCESS);
    const canHandle second = lib_.canOpenChannel(0, 0);
    ASSERT_GE(second, 0) << "a second handle without init access";
    EXPECT_EQ(lib_.canSetBusParams(second, canBITRATE_500K, 5, 2, 1, 1, 0), canERR_NO_ACCESS);
    // Closing the holder frees init access even though the second handle is still open.
    lib_.canClose(h);
    const canHandle third = lib_.canOpenChannel(0, canOPEN_REQUIRE_INIT_ACCESS);
    EXPECT_GE(third, 0) << "init access is free again";
    // Each fault is switched on just before the call it should hit, on a handle that was opened
    // without trouble.
    bench_set_faults(BENCH_KVASER, 0, BENCH_FAULT_CONFIG);
    EXPECT_LT(lib_.canSetBusParams(third, canBITRATE_500K, 5, 2, 1, 1, 0), 0);
    bench_set_faults(BENCH_KVASER, 0, BENCH_FAULT_SETUP);
    EXPECT_EQ(lib_.canSetBusOutputControl(third, canDRIVER_NORMAL), canERR_HARDWARE);
    bench_set_faults(BENCH_KVASER, 0, BENCH_FAULT_BUS_ON);
    EXPECT_EQ(lib_.canBusOn(third), canERR_HARDWARE);
    EXPECT_EQ(State(BENCH_KVASER, 0).on_bus, 0);
    lib_.canClose(second);
    lib_.canClose(third);
}

TEST_F(CanlibTest, SilentChannelsReceiveAndChannelsSwitchedOffDoNot) {
    Load("bus b rate=500 pace=fast\ngen b id=100 period=1 data=01\nkvaser name=a bus=b\n");
    lib_.canInitializeLibrary();
    // A silent channel receives and is marked listen-only. A channel switched off still goes on
    // the bus with canOK, but gets no frames.
    const struct {
        uint32_t output;
        canStatus status;
        int listen_only;
    } cases[] = {
        {canDRIVER_SILENT, canOK, 1}, {canDRIVER_NORMAL, canOK, 0}, {canDRIVER_OFF, canERR_NOMSG, 0}};
    for (const auto& c : cases) {
        const canHandle h = Start(0, c.output);
        int32_t id = 0;
        uint32_t flag = 0, time = 0;
        EXPECT_EQ(Read(h, id, flag, time), c.status) << c.output;
        EXPECT_EQ(State(BENCH_KVASER, 0).listen_only, c.listen_only);
        lib_.canBusOff(h);
        // The handle is still valid here, so the answer is that there is no message, not
        // canERR_INVHANDLE.
        EXPECT_EQ(Read(h, id, flag, time), canERR_NOMSG) << "off the bus";
        // The next round opens the channel with init access again, which would be refused while
        // this handle held it.
        lib_.canClose(h);
    }
}

TEST_F(CanlibTest, TimeStampsAreMillisecondsAndRunThroughTheSignBit) {
    // The frames lie 0, 1.9 and 2.0 ms after the first. Parts of a millisecond are cut off, so
    // they count as 0, 1 and 2.
    dir_.Write("t.log", "(10.000000) can0 001#\n(10.001900) can0 002#\n(10.002000) can0 003#\n");
    Load("bus b rate=500 pace=fast\nlog b t.log\nkvaser name=a bus=b stamp=2147483647\n");
    lib_.canInitializeLibrary();
    const canHandle h = Start(0);
    std::vector<int32_t> stamps;
    int32_t id = 0;
    uint32_t flag = 0, time = 0;
    while (Read(h, id, flag, time) == canOK) {
        stamps.push_back(static_cast<int32_t>(time));
    }
    // The counter starts at 2147483647, the highest signed value. One more sets the top bit and
    // reads as -2147483648, and two more as -2147483647. Rounding 1.9 up would have given the last
    // value twice.
    EXPECT_EQ(stamps, (std::vector<int32_t>{2147483647, -2147483648, -2147483647}));
    lib_.canClose(h);
}

TEST_F(CanlibTest, TheFrameAfterALossCarriesTheOverrunMark) {
    // Three frames fall due at the same moment and the queue holds two, so one is lost before the
    // first read.
    dir_.Write("burst.log", "(1.0) can0 001#\n(1.0) can0 002#\n(1.0) can0 003#\n");
    Load("bus b rate=500\nlog b burst.log\nkvaser name=a bus=b queue=2\n");
    lib_.canInitializeLibrary();
    const canHandle h = Start(0);
    int32_t id = 0;
    uint32_t flag = 0, time = 0;
    ASSERT_EQ(Read(h, id, flag, time), canOK);
    // The loss is reported once, on the first frame read after it; the next frame carries no mark.
    EXPECT_EQ(flag, canMSG_STD | canMSGERR_SW_OVERRUN);
    ASSERT_EQ(Read(h, id, flag, time), canOK);
    EXPECT_EQ(flag, canMSG_STD);
    EXPECT_EQ(Read(h, id, flag, time), canERR_NOMSG);
    lib_.canClose(h);
}

TEST_F(CanlibTest, BadHandlesAreRefused) {
    Load("kvaser name=a fault=close\n");
    lib_.canInitializeLibrary();
    const canHandle h = lib_.canOpenChannel(0, canOPEN_REQUIRE_INIT_ACCESS);
    // The error does not keep the handle alive: closing it a second time in the loop below gives
    // canERR_INVHANDLE.
    EXPECT_EQ(lib_.canClose(h), canERR_HARDWARE) << "a failing close";
    EXPECT_EQ(State(BENCH_KVASER, 0).open, 0) << "still closes the channel";
    int32_t id = 0;
    uint32_t flag = 0, time = 0;
    // A handle already closed, a negative one such as a failed open returns, and one that was
    // never given out.
    for (canHandle bad : {h, -1, 5}) {
        EXPECT_EQ(lib_.canSetBusParams(bad, canBITRATE_500K, 5, 2, 1, 1, 0), canERR_INVHANDLE);
        EXPECT_EQ(lib_.canSetBusOutputControl(bad, canDRIVER_NORMAL), canERR_INVHANDLE);
        EXPECT_EQ(lib_.canBusOn(bad), canERR_INVHANDLE);
        EXPECT_EQ(Read(bad, id, flag, time), canERR_INVHANDLE);
        EXPECT_EQ(lib_.canBusOff(bad), canERR_INVHANDLE);
        EXPECT_EQ(lib_.canClose(bad), canERR_INVHANDLE);
    }
}

}  // namespace
}  // namespace drivertest
