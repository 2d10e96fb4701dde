// A frame log replayed through each of the three driver libraries, read the way the program reads it.
#include <chrono>
#include <thread>

#include "tests/drivers/driver_fixture.h"

namespace drivertest {
namespace {

// A frame as any of the libraries reports it, decoded with that library's own flag values.
struct Rx {
    uint32_t id = 0;
    bool ext = false;
    bool rtr = false;
    uint8_t dlc = 0;
    // Zeroed, so bytes beyond the length compare equal as long as a library leaves them at zero
    // too.
    std::array<uint8_t, 8> data{};
    // Compares all members, including all eight data bytes whatever the length is.
    bool operator==(const Rx&) const = default;
};

// Found by the test framework when a comparison fails. The length is converted to int because a
// uint8_t would be printed as a character.
void PrintTo(const Rx& rx, std::ostream* os) {
    *os << std::hex << rx.id << (rx.ext ? " ext" : "") << (rx.rtr ? " rtr" : "") << " [" << int(rx.dlc)
        << "]";
}

// One adapter of a kind, opened and on the bus.
class Receiver {
  public:
    // Needed because receivers are destroyed through a pointer to this base class.
    virtual ~Receiver() = default;
    // The bench constant of the library, by which tests look up this receiver's adapter in State
    // and set its faults.
    virtual int Kind() const = 0;
    // Takes 500 or 250. The Interface and Kvaser receivers treat every value other than 500 as
    // 250, so another rate needs changes there.
    virtual bool Open(int kbit) = 0;
    // 1 a frame, 0 none, -1 an error status.
    virtual int Read(Rx& rx) = 0;
    virtual void Close() = 0;
};

class CanusbReceiver : public Receiver {
  public:
    int Kind() const override { return BENCH_CANUSB; }
    bool Open(int kbit) override {
        // This library takes the rate as text in kbit/s, so 500 becomes "500". The serial must
        // match the one that Bench writes.
        handle_ =
            lib_.canusb_Open("TEST0001", std::to_string(kbit).c_str(), canusbdrv::CANUSB_ACCEPTANCE_CODE_ALL,
                             canusbdrv::CANUSB_ACCEPTANCE_MASK_ALL, canusbdrv::CANUSB_FLAG_TIMESTAMP);
        return handle_ >= 1;
    }
    int Read(Rx& rx) override {
        canusb_frame f{};
        const int r = lib_.canusb_Read(handle_, &f);
        // An empty queue has its own status and must be told apart first, or it would be taken for
        // an error.
        if (r == canusbdrv::ERROR_CANUSB_NO_MESSAGE) {
            return 0;
        }
        if (r != canusbdrv::ERROR_CANUSB_OK) {
            return -1;
        }
        // A flag bit other than extended or remote fails the test here, since the conversion to Rx
        // would silently drop it.
        EXPECT_EQ(f.flags & ~(canusbdrv::CANMSG_EXTENDED | canusbdrv::canMSG_RTR), 0);
        rx = {f.id,
              (f.flags & canusbdrv::CANMSG_EXTENDED) != 0,
              (f.flags & canusbdrv::canMSG_RTR) != 0,
              f.len,
              {}};
        std::copy(std::begin(f.data), std::end(f.data), rx.data.begin());
        return 1;
    }
    void Close() override { lib_.canusb_Close(handle_); }

  private:
    Canusb& lib_ = CanusbLib();
    CANUSB_HANDLE handle_ = 0;
};

class IfcanReceiver : public Receiver {
  public:
    int Kind() const override { return BENCH_IFCAN; }
    bool Open(int kbit) override {
        // The port name has to match port=1 in the text made by Bench.
        handle_ = lib_.CanOpenPort("IFCAN1");
        IfcanConfig config{};
        if (handle_ == -1 || lib_.CanGetConfig(handle_, &config) != ifcan::IFCAN_ERROR_SUCCESS) {
            return false;
        }
        config.ulBaudRate = kbit == 500 ? ifcan::CAN_BAUDRATE_500k : ifcan::CAN_BAUDRATE_250k;
        // The write comes first and stops the chain if it fails, so a port is not activated with a
        // configuration that was refused.
        return lib_.CanSetConfig(handle_, &config) == ifcan::IFCAN_ERROR_SUCCESS &&
               lib_.CanActivate(handle_) == ifcan::IFCAN_ERROR_SUCCESS;
    }
    int Read(Rx& rx) override {
        IfcanMessage m{};
        // Room for one frame per call, to fit the one-frame contract of Read.
        int32_t count = 1;
        const int32_t st = lib_.CanReceiveMessage(handle_, &m, &count);
        if (st == ifcan::IFCAN_ERROR_BUFFER_IS_EMPTY) {
            EXPECT_EQ(count, 0);
            return 0;
        }
        if (st != ifcan::IFCAN_ERROR_SUCCESS) {
            return -1;
        }
        EXPECT_EQ(count, 1);
        EXPECT_EQ(m.ulFlags & ~ifcan::CAN_MSG_RTR, 0u);
        // The identifier uses the low 29 bits and the frame format is a flag in the same word.
        // Bits 29 and 30 belong to neither and have to be clear.
        EXPECT_EQ(m.ulId & 0x60000000u, 0u);
        // The mask takes the format flag off the identifier. An extended frame 0x100 and a
        // standard frame 0x100 thus get the same id and differ only in ext.
        rx = {m.ulId & 0x1FFFFFFFu,
              (m.ulId & ifcan::CAN_EXT_FRAME) != 0,
              (m.ulFlags & ifcan::CAN_MSG_RTR) != 0,
              static_cast<uint8_t>(m.ulDataLength),
              {}};
        std::copy(std::begin(m.data), std::end(m.data), rx.data.begin());
        return 1;
    }
    void Close() override {
        // The port leaves the bus before its handle is given up; the handle is no longer valid
        // after the close.
        lib_.CanDeactivate(handle_);
        lib_.CanClosePort(handle_);
    }

  private:
    Ifcan& lib_ = IfcanLib();
    int32_t handle_ = -1;
};

class CanlibReceiver : public Receiver {
  public:
    int Kind() const override { return BENCH_KVASER; }
    bool Open(int kbit) override {
        lib_.canInitializeLibrary();
        // Channel 0 is the single kvaser line in the text from Bench. Init access is demanded
        // because the next step sets the bit rate.
        handle_ = lib_.canOpenChannel(0, canlib::canOPEN_REQUIRE_INIT_ACCESS);
        // Handles of this library start at 0, unlike those of the other two. The order of the
        // chain matters: rate and driver mode are set before the channel goes on the bus, and a
        // failure skips the rest.
        return handle_ >= 0 &&
               lib_.canSetBusParams(handle_, kbit == 500 ? canlib::canBITRATE_500K : canlib::canBITRATE_250K,
                                    5, 2, 1, 1, 0) == canlib::canOK &&
               lib_.canSetBusOutputControl(handle_, canlib::canDRIVER_NORMAL) == canlib::canOK &&
               lib_.canBusOn(handle_) == canlib::canOK;
    }
    int Read(Rx& rx) override {
        int32_t id = 0;
        uint8_t data[8] = {};
        uint32_t dlc = 0, flag = 0, time = 0;
        const canStatus st = lib_.canRead(handle_, &id, data, &dlc, &flag, &time);
        if (st == canlib::canERR_NOMSG) {
            return 0;
        }
        if (st != canlib::canOK) {
            return -1;
        }
        const uint32_t format = flag & (canlib::canMSG_STD | canlib::canMSG_EXT);
        // The format is given by two separate bits, of which exactly one must be set; both or
        // neither would make ext meaningless.
        EXPECT_TRUE(format == canlib::canMSG_STD || format == canlib::canMSG_EXT) << flag;
        // The software overrun bit is let through because this library can mark frames with it
        // after the queue has run over, as happens in the overrun test. The frame itself is still
        // good.
        EXPECT_EQ(flag & ~(canlib::canMSG_STD | canlib::canMSG_EXT | canlib::canMSG_RTR |
                           canlib::canMSGERR_SW_OVERRUN),
                  0u);
        rx = {static_cast<uint32_t>(id),
              format == canlib::canMSG_EXT,
              (flag & canlib::canMSG_RTR) != 0,
              static_cast<uint8_t>(dlc),
              {}};
        std::copy(std::begin(data), std::end(data), rx.data.begin());
        return 1;
    }
    void Close() override {
        // Takes the channel off the bus while the handle can still be used.
        lib_.canBusOff(handle_);
        lib_.canClose(handle_);
    }

  private:
    Canlib& lib_ = CanlibLib();
    canHandle handle_ = -1;
};

std::unique_ptr<Receiver> MakeReceiver(int kind) {
    switch (kind) {
        case BENCH_CANUSB:
            return std::make_unique<CanusbReceiver>();
        case BENCH_IFCAN:
            return std::make_unique<IfcanReceiver>();
        // Stands for BENCH_KVASER, the remaining value in the suite's parameter list. A new kind
        // needs its own case, or it would silently get this receiver.
        default:
            return std::make_unique<CanlibReceiver>();
    }
}

// One adapter of each kind on one bus.
std::string Bench(const std::string& traffic, const std::string& adapter_settings = "") {
    // The settings are added to all three adapter lines, so "queue=4" limits each library alike.
    // Every kind has one adapter, which is why the tests look at position 0. The bus is fixed at
    // 500 kbit/s.
    return "bus b rate=500\n" + traffic + "\ncanusb serial=TEST0001 bus=b " + adapter_settings +
           "\nifcan port=1 bus=b " + adapter_settings + "\nkvaser name=k bus=b " + adapter_settings + "\n";
}

// The parameter is the bench constant of a library, so each test below runs once per library with
// the same log and the same expectations.
class Replay : public BenchTest, public ::testing::WithParamInterface<int> {
  protected:
    std::unique_ptr<Receiver> rx_ = MakeReceiver(GetParam());
};

TEST_P(Replay, DeliversIdentifiersFlagsAndDataOfTheLog) {
    // The number of digits decides the format: 00000100 is an extended frame and 100 a standard
    // one, with the same identifier. R marks a remote frame, and R4 gives it a length of 4 without
    // data. The last line shows that another interface name, dots between bytes and a trailing
    // letter are accepted.
    dir_.Write("frames.log",
               "(1700000000.000000) can0 123#1122334455667788\n"
               "(1700000000.001000) can0 000#\n"
               "(1700000000.002000) can0 1FFFFFFF#A5\n"
               "(1700000000.003000) can0 00000100#0102\n"
               "(1700000000.004000) can0 100#0304\n"
               "(1700000000.005000) can0 7FF#R\n"
               "(1700000000.006000) can0 12345678#R4\n"
               "(1700000000.007000) can1 321#AA.BB.CC T\n");
    Load(Bench("log b frames.log"));
    // The loop below ends at the first read without a frame, so it relies on frames being ready
    // without waiting for the 1 ms steps of the log.
    bench_set_fast(1);
    ASSERT_TRUE(rx_->Open(500));
    std::vector<Rx> got;
    Rx rx;
    // The limit of 20 is well above the eight frames, so repeated or surplus frames end up in the
    // list and fail the comparison.
    for (int i = 0; i < 20 && rx_->Read(rx) == 1; ++i) {
        got.push_back(rx);
    }
    rx_->Close();
    const std::vector<Rx> want = {
        {0x123, false, false, 8, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
        {0x000, false, false, 0, {}},
        {0x1FFFFFFF, true, false, 1, {0xA5}},
        {0x100, true, false, 2, {0x01, 0x02}},
        {0x100, false, false, 2, {0x03, 0x04}},
        {0x7FF, false, true, 0, {}},
        {0x12345678, true, true, 4, {}},
        {0x321, false, false, 3, {0xAA, 0xBB, 0xCC}},
    };
    EXPECT_EQ(got, want);
    // The bench keeps its counters after the adapter is closed.
    EXPECT_EQ(State(rx_->Kind(), 0).delivered, want.size());
}

TEST_P(Replay, IsPacedByTheTimeStampsOfTheLog) {
    dir_.Write("paced.log",
               "(100.000000) can0 001#01\n"
               "(100.400000) can0 002#02\n"
               "(100.800000) can0 003#03\n");
    Load(Bench("log b paced.log"));
    // Taken before the open, so the measured time is never shorter than the time since the adapter
    // went on the bus. A slow open therefore cannot make a punctual frame look early.
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(rx_->Open(500));
    Rx rx;
    // The first frame sets the zero point of the log and is due at once; 100.4 and 100.8 then mean
    // 400 and 800 ms later.
    ASSERT_EQ(rx_->Read(rx), 1);
    EXPECT_EQ(rx.id, 1u);
    EXPECT_EQ(rx_->Read(rx), 0) << "the later frames are not there yet";

    const std::chrono::milliseconds offsets[] = {std::chrono::milliseconds(400),
                                                 std::chrono::milliseconds(800)};
    uint32_t next = 2;
    // Only earliness is an error, as a busy machine may delay a frame. The generous limit just
    // keeps a missing frame from hanging the test.
    const auto deadline = opened + std::chrono::seconds(20);
    while (next <= 3 && std::chrono::steady_clock::now() < deadline) {
        if (rx_->Read(rx) != 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        EXPECT_EQ(rx.id, next);
        // Frame 2 uses entry 0, 400 ms, and frame 3 uses entry 1, 800 ms.
        EXPECT_GE(std::chrono::steady_clock::now() - opened, offsets[next - 2])
            << "frame " << next << " came early";
        ++next;
    }
    // The counter moves past 3 only after both later frames were read, so it stops at 2 or 3 if
    // the deadline passes first.
    EXPECT_EQ(next, 4u) << "not every frame arrived";
    rx_->Close();
}

TEST_P(Replay, FramesBeyondTheQueueAreCountedAsOverruns) {
    std::string log;
    for (int i = 0; i < 20; ++i) {
        // The decimal counter is placed in the log as hexadecimal text: 10 gives "010#10", which
        // is read as identifier 0x010 with the data byte 0x10. All twenty frames share one time
        // stamp and so arrive together.
        log += "(5.000000) can0 0" + std::to_string(10 + i) + "#" + std::to_string(10 + i) + "\n";
    }
    dir_.Write("burst.log", log);
    Load(Bench("log b burst.log", "queue=4"));
    ASSERT_TRUE(rx_->Open(500));
    std::vector<uint32_t> ids;
    Rx rx;
    // Goes on after empty reads and makes more reads than there are frames, so a frame wrongly
    // kept beyond the queue would be noticed.
    for (int i = 0; i < 30; ++i) {
        if (rx_->Read(rx) == 1) {
            ids.push_back(rx.id);
        }
    }
    rx_->Close();
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x010, 0x011, 0x012, 0x013}))
        << "the queue keeps the oldest frames";
    const bench_adapter_state state = State(rx_->Kind(), 0);
    // Of the 20 frames 4 found a place, which leaves 20 - 4 = 16 lost.
    EXPECT_EQ(state.overruns, 16u);
    EXPECT_EQ(state.delivered, 4u);
}

TEST_P(Replay, AnAdapterAtAnotherBitRateReceivesNothing) {
    Load(Bench("gen b id=100 period=1 data=01"));
    bench_set_fast(1);
    Rx rx;
    // The bus runs at 500, so the open at 250 succeeds but no frame can be received.
    ASSERT_TRUE(rx_->Open(250));
    for (int i = 0; i < 10; ++i) {
        // A wrong rate looks like a silent bus, 0, and not like an error, -1.
        EXPECT_EQ(rx_->Read(rx), 0);
    }
    rx_->Close();
    EXPECT_EQ(State(rx_->Kind(), 0).bit_rate, 250000);
    // The same receiver opens again at the right rate. A frame now shows that the silence came
    // from the rate and not from missing traffic.
    ASSERT_TRUE(rx_->Open(500));
    EXPECT_EQ(rx_->Read(rx), 1);
    rx_->Close();
}

TEST_P(Replay, ReadFaultsGiveAnErrorOrNothingUntilSwitchedOff) {
    Load(Bench("gen b id=100 period=1 data=01"));
    bench_set_fast(1);
    ASSERT_TRUE(rx_->Open(500));
    Rx rx;
    // Each call replaces the previous faults: first reads fail, then they find nothing, and 0
    // switches the faults off.
    ASSERT_EQ(bench_set_faults(rx_->Kind(), 0, BENCH_FAULT_READ), 0);
    EXPECT_EQ(rx_->Read(rx), -1);
    ASSERT_EQ(bench_set_faults(rx_->Kind(), 0, BENCH_FAULT_MUTE), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rx_->Read(rx), 0);
    }
    ASSERT_EQ(bench_set_faults(rx_->Kind(), 0, 0), 0);
    // The adapter stayed open through the faults and receives again without being reopened.
    EXPECT_EQ(rx_->Read(rx), 1);
    rx_->Close();
    // Failed and empty reads count as well: 1 with the read fault, 5 while mute and 1 good one
    // make 7.
    EXPECT_EQ(State(rx_->Kind(), 0).reads, 7u);
}

INSTANTIATE_TEST_SUITE_P(EachLibrary, Replay, ::testing::Values(BENCH_CANUSB, BENCH_IFCAN, BENCH_KVASER),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Gives the test names a readable ending instead of a number. The
                             // framework accepts only unique names made of letters, digits and
                             // underscores.
                             return info.param == BENCH_CANUSB  ? "Canusb"
                                    : info.param == BENCH_IFCAN ? "Ifcan"
                                                                : "Kvaser";
                         });

}  // namespace
}  // namespace drivertest
