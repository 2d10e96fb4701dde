// The Interface library: ports, port information, configuration, time stamps, handles and faults.
#include "tests/drivers/driver_fixture.h"

namespace drivertest {
namespace {

using namespace ifcan;

// Checks the Interface library on the simulated bench, from opening a port by name to closing it.
// A port goes through a fixed sequence: open, read the configuration, change and write it,
// activate, then receive; Start runs the part before receiving for tests that only need a working
// port. Load declares the ports and their traffic, bench_set_faults makes chosen steps fail, and
// State shows what the bench holds for a port. Handles are 1 or more, and -1 stands for a failed
// open.
class IfcanTest : public BenchTest {
  protected:
    Ifcan& lib_ = IfcanLib();
    // Opens, configures and activates a port; -1 when any step fails.
    int32_t Start(const char* port, uint32_t rate_code = CAN_BAUDRATE_500k, uint32_t mode = CAN_NORMAL_MODE) {
        const int32_t h = lib_.CanOpenPort(port);
        IfcanConfig config{};
        // The test for -1 comes first so that the configuration is never asked for with a failed
        // handle.
        if (h == -1 || lib_.CanGetConfig(h, &config) != IFCAN_ERROR_SUCCESS) {
            return -1;
        }
        // Changes just two fields of what the driver returned; the remaining fields go back as
        // they were read.
        config.ulMode = mode;
        config.ulBaudRate = rate_code;
        // The configuration has to be written before activation, because an active port answers a
        // write with IFCAN_ERROR_NOT_READY.
        if (lib_.CanSetConfig(h, &config) != IFCAN_ERROR_SUCCESS ||
            lib_.CanActivate(h) != IFCAN_ERROR_SUCCESS) {
            return -1;
        }
        return h;
    }
};

TEST_F(IfcanTest, OnlyTheDeclaredPortsOpen) {
    // Declared out of numeric order. The result below is still 2, 5 because the loop counts
    // upwards through the names.
    Load("ifcan port=5\nifcan port=2\n");
    std::vector<int> opened;
    for (int n = 1; n <= 255; ++n) {
        const int32_t h = lib_.CanOpenPort(("IFCAN" + std::to_string(n)).c_str());
        if (h != -1) {
            EXPECT_GE(h, 1);
            opened.push_back(n);
        }
        // The close is called even after a failed open, so 253 of the 255 rounds also check that
        // closing -1 gives IFCAN_ERROR_NOT_OPEN.
        EXPECT_EQ(lib_.CanClosePort(h), h == -1 ? IFCAN_ERROR_NOT_OPEN : IFCAN_ERROR_SUCCESS);
    }
    EXPECT_EQ(opened, (std::vector<int>{2, 5}));
    // The name must match exactly: a leading zero, lower case, a missing number, a trailing blank
    // and numbers outside 1 to 255 are all refused, although port 2 exists.
    for (const char* name :
         {"IFCAN02", "ifcan2", "IFCAN", "IFCAN2 ", "IFCAN0", "IFCAN256", "IFCAN1000", "COM2"}) {
        EXPECT_EQ(lib_.CanOpenPort(name), -1) << name;
    }
    EXPECT_EQ(lib_.CanOpenPort(nullptr), -1);
    const int32_t h = lib_.CanOpenPort("IFCAN2");
    EXPECT_EQ(lib_.CanOpenPort("IFCAN2"), -1) << "a port opens once";
    lib_.CanClosePort(h);
    // The journal lists library calls as text in call order. Its first two entries come from the
    // first round of the loop, where IFCAN1 is not declared: the open gives -1 and the close of -1
    // gives the not-open status.
    const std::vector<std::string> journal = Journal();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "CanOpenPort(\"IFCAN1\") -> -1");
    EXPECT_EQ(journal[1], "CanClosePort(-1) -> 0xC0000005");
}

TEST_F(IfcanTest, PortInformationAndItsFault) {
    Load(
        "ifcan port=3 vendor=0x1147 device=0x12F4 subsystem=0x209E revision=7 board=2 model=9 channel=4 "
        "layer=0\n");
    const int32_t h = lib_.CanOpenPort("IFCAN3");
    IfcanPortInformation info{};
    ASSERT_EQ(lib_.CanGetPortInformation(h, &info), IFCAN_ERROR_SUCCESS);
    // Nine 32-bit words in the order of the structure, the first being its own length: 9 * 4 = 36.
    // Comparing raw memory checks the field order and the absence of padding as well as the
    // values.
    const uint32_t want[9] = {36, 0x1147, 0x12F4, 0x209E, 7, 2, 9, 4, 0};
    EXPECT_EQ(std::memcmp(&info, want, sizeof want), 0);
    bench_set_faults(BENCH_IFCAN, 0, BENCH_FAULT_INFO);
    IfcanPortInformation untouched{};
    EXPECT_NE(lib_.CanGetPortInformation(h, &untouched), IFCAN_ERROR_SUCCESS);
    // The length is a field that a successful call fills with 36, so 0 shows that the failed call
    // left the structure alone.
    EXPECT_EQ(untouched.ulStructLength, 0u);
    lib_.CanClosePort(h);
}

TEST_F(IfcanTest, ConfigurationIsReadModifiedAndWrittenBack) {
    Load("bus b rate=125\ngen b id=100 period=1 data=01\nifcan port=1 bus=b\n");
    bench_set_fast(1);
    const int32_t h = lib_.CanOpenPort("IFCAN1");
    IfcanConfig config{};
    ASSERT_EQ(lib_.CanGetConfig(h, &config), IFCAN_ERROR_SUCCESS);
    // A freshly opened port reports normal mode and 500 kbit/s, although its bus runs at 125.
    EXPECT_EQ(config.ulMode, CAN_NORMAL_MODE);
    EXPECT_EQ(config.ulBaudRate, CAN_BAUDRATE_500k);
    // Works on a copy, since the configuration as first read is needed again for the refused
    // writes below.
    IfcanConfig changed = config;
    changed.ulMode = CAN_LISTEN_ONLY_MODE;
    changed.ulBaudRate = CAN_BAUDRATE_125k;
    ASSERT_EQ(lib_.CanSetConfig(h, &changed), IFCAN_ERROR_SUCCESS);
    IfcanConfig back{};
    lib_.CanGetConfig(h, &back);
    // Compares the whole structure, so a field lost on the way through the driver shows up even if
    // no test names it.
    EXPECT_EQ(std::memcmp(&back, &changed, sizeof back), 0) << "the driver's own fields come back as written";
    const bench_adapter_state state = State(BENCH_IFCAN, 0);
    EXPECT_EQ(state.bit_rate, 125000);
    EXPECT_EQ(state.listen_only, 1);

    // The port now has the rate of its bus, 125 kbit/s, which it needs in order to receive the
    // generated frame.
    ASSERT_EQ(lib_.CanActivate(h), IFCAN_ERROR_SUCCESS);
    IfcanMessage m{};
    int32_t count = 1;
    EXPECT_EQ(lib_.CanReceiveMessage(h, &m, &count), IFCAN_ERROR_SUCCESS) << "a listening port receives";
    EXPECT_EQ(lib_.CanSetConfig(h, &config), IFCAN_ERROR_NOT_READY)
        << "an active port keeps its configuration";
    // Without this the writes below would be refused because the port is active, not because of
    // the values under test.
    lib_.CanDeactivate(h);

    // Each row spoils one field of an otherwise good configuration. An unknown mode or rate code
    // is an invalid parameter, while the rate code with its top bit set gets the separate status
    // for an unsupported setting.
    const struct {
        uint32_t mode, rate;
        int32_t status;
    } bad[] = {{2, CAN_BAUDRATE_500k, IFCAN_ERROR_INVALID_PARAMETER},
               {CAN_NORMAL_MODE, 0x123, IFCAN_ERROR_INVALID_PARAMETER},
               {CAN_NORMAL_MODE, 0x80000000u | 0x1C, IFCAN_ERROR_NOT_SUPPORTED}};
    for (const auto& b : bad) {
        IfcanConfig c = config;
        c.ulMode = b.mode;
        c.ulBaudRate = b.rate;
        EXPECT_EQ(lib_.CanSetConfig(h, &c), b.status) << b.mode << " " << b.rate;
    }
    bench_set_faults(BENCH_IFCAN, 0, BENCH_FAULT_CONFIG);
    EXPECT_NE(lib_.CanGetConfig(h, &back), IFCAN_ERROR_SUCCESS);
    lib_.CanClosePort(h);
}

TEST_F(IfcanTest, EventsSayThatTheQueueRanOver) {
    dir_.Write("burst.log", "(1.0) can0 001#\n(1.0) can0 002#\n(1.0) can0 003#\n");
    Load("bus b rate=500\nlog b burst.log\nifcan port=1 bus=b queue=2\n");
    // Activating the port brings in the burst: three frames for a queue of two, so one is lost
    // before the first event call.
    const int32_t h = Start("IFCAN1");
    uint32_t events = 0;
    ASSERT_EQ(lib_.CanGetEvent(h, &events), IFCAN_ERROR_SUCCESS);
    EXPECT_EQ(events, CAN_EVENT_RXB_FULL | CAN_EVENT_DETECT_OVERRUN);
    lib_.CanGetEvent(h, &events);
    // Nothing has been read from the queue, so the full bit stays while the overrun bit was
    // cleared by the call before.
    EXPECT_EQ(events, CAN_EVENT_RXB_FULL) << "the overrun is said once";
    EXPECT_EQ(lib_.CanGetEvent(h, nullptr), IFCAN_ERROR_INVALID_PARAMETER);
    lib_.CanClosePort(h);
    EXPECT_EQ(lib_.CanGetEvent(h, &events), IFCAN_ERROR_INVALID_HANDLE);
}

TEST_F(IfcanTest, ConfigurationWriteAndActivationFaults) {
    Load("ifcan port=1 fault=setup,buson\n");
    // Shows that a comma-separated fault list in the text becomes a combination of fault bits.
    EXPECT_EQ(State(BENCH_IFCAN, 0).faults, BENCH_FAULT_SETUP | BENCH_FAULT_BUS_ON);
    // Setting faults replaces the earlier set. The activation fault is gone here, and later the
    // setup fault goes when the bus-on fault takes its place, which is why the same write then
    // succeeds.
    bench_set_faults(BENCH_IFCAN, 0, BENCH_FAULT_SETUP);
    const int32_t h = lib_.CanOpenPort("IFCAN1");
    IfcanConfig config{};
    ASSERT_EQ(lib_.CanGetConfig(h, &config), IFCAN_ERROR_SUCCESS);
    EXPECT_EQ(lib_.CanSetConfig(h, &config), IFCAN_ERROR_USBIO_FAILED);
    bench_set_faults(BENCH_IFCAN, 0, BENCH_FAULT_BUS_ON);
    EXPECT_EQ(lib_.CanSetConfig(h, &config), IFCAN_ERROR_SUCCESS);
    EXPECT_EQ(lib_.CanActivate(h), IFCAN_ERROR_USB_TIMEOUT);
    // A failed activation must not leave the port on the bus.
    EXPECT_EQ(State(BENCH_IFCAN, 0).on_bus, 0);
    lib_.CanClosePort(h);
}

TEST_F(IfcanTest, TimeStampsAreMicrosecondsThatRestartEvery429491Milliseconds) {
    dir_.Write("t.log",
               "(10.000000) can0 001#\n"
               "(10.000500) can0 002#\n"
               "(10.001000) can0 003#\n"
               "(11.000500) can0 004#\n");
    // The counter starts 1000 microseconds before its restart at 429491000. Frame 2 comes 500
    // later, at 429490500; frame 3 comes 1000 later and lands exactly on the restart, giving 0;
    // frame 4 comes 1000500 later and gives 430490500 - 429491000 = 999500.
    Load("bus b rate=500 pace=fast\nlog b t.log\nifcan port=1 bus=b stamp=429490000\n");
    const int32_t h = Start("IFCAN1");
    IfcanMessage m[8] = {};
    int32_t count = 8;
    ASSERT_EQ(lib_.CanReceiveMessage(h, m, &count), IFCAN_ERROR_SUCCESS);
    // As fast as read, the queue holds one frame at a time.
    std::vector<uint32_t> stamps;
    // The first batch was read above, so the body stores a batch before asking for the next one.
    do {
        for (int i = 0; i < count; ++i) {
            stamps.push_back(m[i].ulTimeStamp);
        }
        // The call overwrites count with the number of frames it delivered, so the room for 8 has
        // to be stated again before each read.
        count = 8;
    } while (lib_.CanReceiveMessage(h, m, &count) == IFCAN_ERROR_SUCCESS);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stamps, (std::vector<uint32_t>{429490000, 429490500, 0, 999500}));
    lib_.CanClosePort(h);
}

TEST_F(IfcanTest, OneCallReadsSeveralWaitingFrames) {
    dir_.Write("burst.log", "(1.0) can0 001#\n(1.0) can0 002#\n(1.0) can0 003#\n");
    Load("bus b rate=500\nlog b burst.log\nifcan port=1 bus=b\n");
    const int32_t h = Start("IFCAN1");
    IfcanMessage m[5] = {};
    // On the way in count is the room in the array, on the way out the number of frames stored: 5
    // becomes 3 here.
    int32_t count = 5;
    ASSERT_EQ(lib_.CanReceiveMessage(h, m, &count), IFCAN_ERROR_SUCCESS);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(m[2].ulId, 3u);
    // Counts frames, not calls: one call delivered three.
    EXPECT_EQ(State(BENCH_IFCAN, 0).delivered, 3u);
    // Asking for no frames is a parameter error, not a successful read of nothing.
    count = 0;
    EXPECT_EQ(lib_.CanReceiveMessage(h, m, &count), IFCAN_ERROR_INVALID_PARAMETER);
    lib_.CanClosePort(h);
}

TEST_F(IfcanTest, BadHandlesAndFailingCloseAreReported) {
    Load("ifcan port=1 fault=close\n");
    IfcanPortInformation info{};
    IfcanConfig config{};
    IfcanMessage m{};
    int32_t count = 1;
    for (int32_t bad : {-1, 0, 77}) {
        EXPECT_EQ(lib_.CanGetPortInformation(bad, &info), IFCAN_ERROR_INVALID_HANDLE);
        EXPECT_EQ(lib_.CanGetConfig(bad, &config), IFCAN_ERROR_INVALID_HANDLE);
        EXPECT_EQ(lib_.CanSetConfig(bad, &config), IFCAN_ERROR_INVALID_HANDLE);
        EXPECT_EQ(lib_.CanActivate(bad), IFCAN_ERROR_INVALID_HANDLE);
        EXPECT_EQ(lib_.CanReceiveMessage(bad, &m, &count), IFCAN_ERROR_INVALID_HANDLE);
        EXPECT_EQ(lib_.CanDeactivate(bad), IFCAN_ERROR_INVALID_HANDLE);
        // Closing is the one call here that answers a bad handle with the not-open status instead
        // of the invalid-handle one.
        EXPECT_EQ(lib_.CanClosePort(bad), IFCAN_ERROR_NOT_OPEN);
    }
    const int32_t h = lib_.CanOpenPort("IFCAN1");
    EXPECT_EQ(lib_.CanReceiveMessage(h, &m, &count), IFCAN_ERROR_NOT_READY) << "not active yet";
    // The close reports its fault but still releases the port, as the bench state shows next.
    EXPECT_EQ(lib_.CanClosePort(h), IFCAN_ERROR_USBIO_FAILED);
    EXPECT_EQ(State(BENCH_IFCAN, 0).open, 0);
    // Takes the place of the close fault. The port is free by now, so the failing open comes from
    // this fault and not from a port still in use.
    bench_set_faults(BENCH_IFCAN, 0, BENCH_FAULT_OPEN);
    EXPECT_EQ(lib_.CanOpenPort("IFCAN1"), -1);
}

}  // namespace
}  // namespace drivertest
