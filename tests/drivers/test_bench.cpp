// The bench itself: its configuration and frame logs, the traffic it plays, the shipped demonstration
// bench and the control functions.
#include <map>
#include <set>

#include "tests/drivers/driver_fixture.h"

namespace drivertest {
namespace {

using namespace canlib;

// One frame as canRead handed it out. ext is kept beside id because the same number can be both a
// standard and an extended identifier, and the tests below tell the two apart; ms is the frame's
// time stamp in milliseconds.
struct Received {
    uint32_t id = 0;
    bool ext = false;
    int64_t ms = 0;
    std::vector<uint8_t> data;
};

// Adds a reader to BenchTest, so that a test can load a bench as text and then look at the traffic
// through the Kvaser calls a program would use. The tests here compare identifiers, stamps and
// data bytes of what comes back.
class BenchConfigTest : public BenchTest {
  protected:
    // Reads up to n frames of Kvaser channel 0 (on the bus at 500 kbit/s) until it has none.
    std::vector<Received> Receive(std::size_t n) {
        Canlib& lib = CanlibLib();
        lib.canInitializeLibrary();
        // The channel is opened with init access because the next call sets the bit rate. The rate
        // has to match the rate=500 that the benches in these tests declare.
        const canHandle h = lib.canOpenChannel(0, canOPEN_REQUIRE_INIT_ACCESS);
        lib.canSetBusParams(h, canBITRATE_500K, 5, 2, 1, 1, 0);
        lib.canBusOn(h);
        std::vector<Received> got;
        int32_t id = 0;
        uint8_t data[8] = {};
        uint32_t dlc = 0, flag = 0, time = 0;
        // The count is tested before the read, so endless traffic stops at n without taking a
        // frame too many. Nothing waits here: the first status other than canOK ends the loop, so
        // at real pace only the frames already due are returned.
        while (got.size() < n && lib.canRead(h, &id, data, &dlc, &flag, &time) == canOK) {
            got.push_back({static_cast<uint32_t>(id), (flag & canMSG_EXT) != 0, time, {data, data + dlc}});
        }
        lib.canClose(h);
        return got;
    }
    static std::vector<int64_t> Stamps(const std::vector<Received>& frames) {
        std::vector<int64_t> stamps;
        for (const Received& f : frames) {
            stamps.push_back(f.ms);
        }
        return stamps;
    }
};

TEST_F(BenchConfigTest, MalformedLinesAreReportedWithTheirLineAndLeftOut) {
    // One bad line per case, with a fragment its message must contain. Several values lie just
    // past a limit: device=4294967296 is 2^32 and the Kvaser serial 18446744073709551616 is 2^64,
    // one more than 32 and 64 unsigned bits hold.
    const struct {
        std::string line;
        const char* problem;
    } cases[] = {
        {"frobnicate x=1", "unknown keyword 'frobnicate'"},
        {"=5", "must start with a keyword"},
        {"bus c", "needs rate="},
        {"bus c rate=fast", "bad setting rate=fast"},
        {"bus c rate=2000", "bad setting rate=2000"},
        {"bus b rate=250", "declared twice"},
        {"bus c! rate=250", "bus name"},
        {"gen nowhere id=100 period=10", "unknown bus 'nowhere'"},
        {"gen b id=800 period=10", "at most 7FF"},
        {"gen b id=100 period=0", "bad setting period=0"},
        {"gen b id=100", "needs id=<hex> and period="},
        {"gen b id=100 period=10 len=9", "bad setting len=9"},
        {"gen b id=100 period=10 len=1 data=01,02", "more data bytes than len=1"},
        {"gen b id=100 period=10 data=walk:9:1", "bad setting data="},
        {"gen b id=100 period=10 data=1,2,3,4,5,6,7,8,9", "bad setting data="},
        {"gen b id=100 period=10 data=1FF", "bad setting data="},
        {"gen b id=100 period=10 silent=5-3", "bad setting silent="},
        {"gen b id=100 period=10 silent=1-5/4", "bad setting silent="},
        {"gen b id=100 period=10 silent=3/40", "bad setting silent="},
        {"log b", "needs 2 word(s)"},
        {"log b x.log sometimes", "unexpected word 'sometimes'"},
        {"canusb version=x", "needs serial="},
        {"canusb serial=01234567890123456789012345678901", "bad setting serial="},
        {"canusb serial=A stamp=60000", "bad setting stamp=60000"},
        {"ifcan port=0", "bad setting port=0"},
        {"ifcan port=256", "bad setting port=256"},
        {"ifcan vendor=1", "needs port="},
        {"ifcan port=1 device=4294967296", "bad setting device="},
        {"kvaser name=\"" + std::string(64, 'n') + "\"", "bad setting name="},
        {"kvaser name=\"caf\xC3\xA9\"", "bad setting name="},
        {"kvaser name=\"open", "unterminated quote"},
        {"kvaser serial=18446744073709551616", "bad setting serial="},
        {"kvaser fault=open,explode", "bad setting fault="},
        {"kvaser colour=red", "bad setting colour=red"},
        {"kvaser bus=nowhere", "unknown bus 'nowhere'"},
        {"kvaser loose", "unexpected word 'loose'"},
        {"queue 0", "queue needs"},
        {"pace slow", "pace needs"},
        {std::string(2000, 'x'), "longer than 1024"},
        {"kvaser name=a\x01", "unprintable"},
    };
    for (const auto& c : cases) {
        // The bad line is placed third, between two good adapters, so the case shows both that the
        // reported line number is right and that loading goes on after the problem.
        const std::string text =
            "bus b rate=500\nkvaser name=first bus=b\n" + c.line + "\nkvaser name=last bus=b\n";
        EXPECT_EQ(bench_load_text(text.c_str(), dir_.Path().c_str()), 1) << c.line;
        const std::vector<std::string> problems = Problems();
        // Fatal on purpose: the checks below index problems[0], which does not exist when nothing
        // was reported.
        ASSERT_EQ(problems.size(), 1u) << c.line;
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // has to begin with the source and line number.
        EXPECT_EQ(problems[0].rfind("bench text:3: ", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        // Two adapters are the first and the last line. A count of 3 would mean that a faulty
        // kvaser line had still added its adapter; the sum below checks the same for the other two
        // kinds.
        EXPECT_EQ(bench_adapter_count(BENCH_KVASER), 2) << c.line;
        EXPECT_EQ(bench_adapter_count(BENCH_CANUSB) + bench_adapter_count(BENCH_IFCAN), 0) << c.line;
    }
}

// The program's search ends at a CANUSB serial of fewer than 7 characters: the bench keeps such an
// adapter, as a driver would report it, and warns on stderr that it will not be listed.
TEST_F(BenchConfigTest, ACanusbSerialTooShortToBeListedIsKeptWithAWarning) {
    // Capturing has to begin before the load, since the warning is written while the text is read.
    // The load still returns 0: a warning does not count as a problem.
    testing::internal::CaptureStderr();
    EXPECT_EQ(bench_load_text("canusb serial=ABC1234\ncanusb serial=ABC123\n", dir_.Path().c_str()), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.rfind("canbench: bench text:2: warning: serial ABC123 is shorter than 7 characters", 0),
              0u)
        << said;
    // ABC1234 has exactly 7 characters and must pass without a warning; ABC123 has 6 and is the
    // one named.
    EXPECT_EQ(said.find("ABC1234"), std::string::npos) << said;
    EXPECT_EQ(bench_adapter_count(BENCH_CANUSB), 2);
}

TEST_F(BenchConfigTest, MalformedLogLinesAreReportedAndLeftOut) {
    const std::string lines[] = {
        "(1.000000) can0 001#01",
        "1.000100 can0 002#02",                    // no parentheses
        "(1.000200) can0 003",                     // no '#'
        "(1.000300) can0 0004#04",                 // four digits
        "(1.000400) can0 800#05",                  // standard identifier above 7FF
        "(1.000500) can0 20000080#06",             // an error frame
        "(1.000600) can0 007#123",                 // odd digits
        "(1.000700) can0 008#000102030405060708",  // nine bytes
        "(1.000800) can0 009##011122",             // CAN FD
        "(1.000900) can0 00A#R9",                  // remote length above 8
        "(1.001000) can0 00B#0B X",                // unknown field after the frame
        "",                                        // blank lines are passed over
        "(0.500000) can0 00C#0C",                  // earlier than the line before: kept at that line's time
        "(1.002000) can0 00D#0D R",
    };
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    dir_.Write("mixed.log", text);
    EXPECT_EQ(
        bench_load_text("bus b rate=500 pace=fast\nlog b mixed.log\nkvaser bus=b\n", dir_.Path().c_str()),
        11);
    const std::vector<std::string> problems = Problems();
    const std::string file = (dir_.Path() / "mixed.log").string();
    const int bad_lines[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13};
    for (std::size_t i = 0; i < problems.size() && i < std::size(bad_lines); ++i) {
        EXPECT_EQ(problems[i].rfind(file + ":" + std::to_string(bad_lines[i]) + ": ", 0), 0u) << problems[i];
    }
    // Asks for more than the three good frames, so a rejected line that slipped through would show
    // up in the count.
    const std::vector<Received> got = Receive(10);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].id, 0x001u);
    EXPECT_EQ(got[1].id, 0x00Cu);
    // Stamps count from the first frame, so 1.000000 becomes 0 ms. The line before means the last
    // accepted one: had the rejected line at 1.001000 moved the clock, this frame would come at 1
    // ms.
    EXPECT_EQ(got[1].ms, 0) << "taken at the time of the line before";
    EXPECT_EQ(got[2].id, 0x00Du);
    EXPECT_EQ(got[2].ms, 2);
}

TEST_F(BenchConfigTest, AMissingOrUnreadableLogLeavesTheBusSilent) {
    EXPECT_EQ(
        bench_load_text("bus b rate=500 pace=fast\nlog b missing.log\nkvaser bus=b\n", dir_.Path().c_str()),
        1);
    ASSERT_EQ(Problems().size(), 1u);
    EXPECT_NE(Problems()[0].find("missing.log"), std::string::npos);
    EXPECT_TRUE(Receive(5).empty());

    std::string garbage;
    // A fixed pattern, so each run reads the same bytes. As 251 is prime and does not divide 7919,
    // every stretch of 251 bytes holds each value from 0 to 250 once, including one line feed (10)
    // and one zero byte.
    for (uint32_t i = 0; i < 300000; ++i) {
        garbage.push_back(static_cast<char>((i * 7919u) % 251u));
    }
    dir_.Write("garbage.log", garbage);
    const int problems =
        bench_load_text("bus b rate=500 pace=fast\nlog b garbage.log\nkvaser bus=b\n", dir_.Path().c_str());
    EXPECT_GT(problems, 0);
    // The garbage has about 1195 line feeds (300000 / 251), more than the 1000 problems allowed
    // here, so a reader that reported each bad line without a limit would fail.
    EXPECT_LE(problems, 1000);
    EXPECT_EQ(bench_adapter_count(BENCH_KVASER), 1);
}

TEST_F(BenchConfigTest, GeneratedBytesFollowTheirRules) {
    Load(
        "bus b rate=500 pace=fast\ngen b id=100 period=10 data=cnt:1:3,alt:5:9:2,ramp:1:3,7F,cnt:16\n"
        "kvaser bus=b\n");
    const std::vector<Received> got = Receive(5);
    // Each column follows one rule: cnt:1:3 counts 0 to 3 and wraps, alt:5:9:2 holds each value
    // for two frames, ramp:1:3 runs 1, 2, 3 and restarts, 7F stays. Plain bytes are hexadecimal
    // but rule arguments are decimal, so cnt:16 gives 0, 16, 32, 48, 64.
    const std::vector<std::vector<uint8_t>> want = {{0, 5, 1, 0x7F, 0},
                                                    {1, 5, 2, 0x7F, 16},
                                                    {2, 9, 3, 0x7F, 32},
                                                    {3, 9, 1, 0x7F, 48},
                                                    {0, 5, 2, 0x7F, 64}};
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].data, want[i]) << i;
    }
    EXPECT_EQ(Stamps(got), (std::vector<int64_t>{0, 10, 20, 30, 40}));

    Load("bus b rate=500 pace=fast\ngen b id=100 period=10 len=2 data=walk:10:12\nkvaser bus=b\n");
    const std::vector<Received> walk = Receive(300);
    ASSERT_EQ(walk.size(), 300u);
    bool moved = false;
    for (std::size_t i = 0; i < walk.size(); ++i) {
        ASSERT_EQ(walk[i].data.size(), 2u);
        EXPECT_GE(walk[i].data[0], 10);
        EXPECT_LE(walk[i].data[0], 12);
        EXPECT_EQ(walk[i].data[1], 0) << "a byte without a rule";
        // Neighbouring values may differ by at most 1. A byte that never changed would pass that
        // check and the range check too, hence the separate flag that it moved at least once.
        if (i > 0) {
            EXPECT_LE(std::abs(walk[i].data[0] - walk[i - 1].data[0]), 1);
            moved = moved || walk[i].data[0] != walk[i - 1].data[0];
        }
    }
    EXPECT_TRUE(moved);
}

TEST_F(BenchConfigTest, StartsCountsSilencesAndLoops) {
    dir_.Write("two.log", "(3.000000) can0 200#\n(3.005000) can0 201#\n");
    // Silences are given in seconds, stamps in milliseconds, and the end of a silence is outside
    // it: 0.02-0.04/0.1 drops 20 and 30, sends 40, and drops 120 and 130 in the next 100 ms.
    // Without an end the silence lasts. A looped log restarts gap after its last frame: 5 + 10 =
    // 15.
    const struct {
        std::string traffic;
        bool endless;
        std::vector<int64_t> stamps;
    } cases[] = {
        {"gen b id=100 period=10 start=5 count=4", false, {5, 15, 25, 35}},
        {"gen b id=100 period=10 silent=0.02-0.04/0.1",
         true,
         {0, 10, 40, 50, 60, 70, 80, 90, 100, 110, 140, 150}},
        {"gen b id=100 period=10 silent=0.03-", false, {0, 10, 20}},
        {"gen b id=100 period=10 silent=0.03", false, {0, 10, 20}},
        {"log b two.log loop gap=10", true, {0, 5, 15, 20, 30, 35}},
        {"log b two.log", false, {0, 5}},
        {"gen b id=100 period=10\ngen b id=101 period=15 start=1", true, {0, 1, 10, 16, 20, 30, 31}},
    };
    for (const auto& c : cases) {
        Load("bus b rate=500 pace=fast\n" + c.traffic + "\nkvaser bus=b\n");
        // Finite traffic must end where expected; traffic without end is looked at for a while.
        EXPECT_EQ(Stamps(Receive(c.stamps.size() + (c.endless ? 0 : 1))), c.stamps) << c.traffic;
    }
}

TEST_F(BenchConfigTest, ABusTakesFourThousandGeneratorsAndDeliversEachOne) {
    // Every standard identifier and as many extended ones: the whole 11-bit table without a log.
    std::string text = "bus b rate=500 pace=fast\n";
    char line[80];
    for (int id = 0; id <= 0x7FF; ++id) {
        std::snprintf(line, sizeof line, "gen b id=%03X period=100 data=cnt\n", id);
        text += line;
        // Multiplying by 0x10000 spreads the identifiers over the extended range: the largest,
        // 7FF0000, still fits in 29 bits. Identifier 0 occurs in both formats.
        std::snprintf(line, sizeof line, "gen b id=%08X ext period=100 len=1\n", id * 0x10000);
        text += line;
    }
    text += "gen b id=123 period=100\nkvaser bus=b\n";
    EXPECT_EQ(bench_load_text(text.c_str(), dir_.Path().c_str()), 1);
    const std::vector<std::string> problems = Problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "bench text:4098: more than 4096 generators on bus 'b'");

    // Two full rounds: with a period of 100 ms each generator is due at 0 and again at 100.
    const std::vector<Received> got = Receive(2 * 4096);
    ASSERT_EQ(got.size(), 2u * 4096);
    std::map<std::pair<uint32_t, bool>, std::vector<int64_t>> times;
    for (const Received& f : got) {
        times[{f.id, f.ext}].push_back(f.ms);
    }
    // This must come before the lookups below, because operator[] on a map adds an entry for a
    // missing key and would change the size being checked.
    ASSERT_EQ(times.size(), 4096u);
    const std::vector<int64_t> twice = {0, 100};
    for (uint32_t id = 0; id <= 0x7FF; ++id) {
        EXPECT_EQ(times[std::make_pair(id, false)], twice) << id;
        EXPECT_EQ(times[std::make_pair(id * 0x10000, true)], twice) << id;
    }
}

TEST_F(BenchConfigTest, PaceComesFromTheBusTheBenchOrTheSwitch) {
    dir_.Write("far.log", "(0.000000) can0 001#\n(60.000000) can0 002#\n");
    // The log's second frame lies 60 s after the first, so one frame means real pace and two mean
    // fast. A pace on the bus line overrides the one for the bench, and the switch overrides both:
    // 0 forces real, 1 forces fast, -1 leaves the choice to the text.
    const struct {
        const char* bench;
        int fast;
        std::size_t frames;
    } cases[] = {
        {"bus b rate=500\n", -1, 1},
        {"bus b rate=500 pace=fast\n", -1, 2},
        {"pace fast\nbus b rate=500\n", -1, 2},
        {"pace fast\nbus b rate=500 pace=real\n", -1, 1},
        {"bus b rate=500 pace=fast\n", 0, 1},
        {"bus b rate=500\n", 1, 2},
    };
    for (const auto& c : cases) {
        Load(std::string(c.bench) + "log b far.log\nkvaser bus=b\n");
        bench_set_fast(c.fast);
        EXPECT_EQ(Receive(5).size(), c.frames) << c.bench << " switch " << c.fast;
    }
}

TEST_F(BenchConfigTest, TheShippedBenchIsAVehicleBusWithOneAdapterOfEachKind) {
    bench_reset();
    EXPECT_EQ(bench_problem_count(), 0) << ::testing::PrintToString(Problems());
    ASSERT_EQ(bench_adapter_count(BENCH_CANUSB), 1);
    ASSERT_EQ(bench_adapter_count(BENCH_IFCAN), 1);
    ASSERT_EQ(bench_adapter_count(BENCH_KVASER), 1);
    for (int kind : {BENCH_CANUSB, BENCH_IFCAN, BENCH_KVASER}) {
        EXPECT_EQ(State(kind, 0).bus_rate, 500000);
    }
    char serial[64] = {};
    ASSERT_GT(CanusbLib().canusb_getFirstAdapter(serial, 32), 0);
    // More than 6 characters, since a shorter serial would not be listed by the program, as the
    // warning test above describes.
    EXPECT_GT(std::strlen(serial), 6u);

    // 45 s of traffic, as fast as read.
    bench_set_fast(1);
    const std::vector<Received> got = Receive(200000);
    ASSERT_FALSE(got.empty());
    std::map<std::pair<uint32_t, bool>, std::vector<int64_t>> times;
    for (const Received& f : got) {
        // Stops at the first frame past 45 s, which relies on frames arriving in time order. The
        // 200000 requested above is only an upper bound on the read.
        if (f.ms > 45000) {
            break;
        }
        times[{f.id, f.ext}].push_back(f.ms);
    }
    EXPECT_GE(times.size(), 55u);
    EXPECT_LE(times.size(), 70u);
    std::size_t extended = 0;
    int64_t shortest = INT64_MAX, longest = 0;
    for (const auto& [key, t] : times) {
        extended += key.second ? 1 : 0;
        // The gap between the second and third frame serves as an identifier's period, so it needs
        // three stamps; identifiers seen less often are left out of shortest and longest.
        if (t.size() > 2) {
            shortest = std::min(shortest, t[2] - t[1]);
            longest = std::max(longest, t[2] - t[1]);
        }
    }
    EXPECT_GE(extended, 5u);
    EXPECT_EQ(shortest, 10);
    EXPECT_GE(longest, 1000);
    // 3B0 stops from 20 s to 25 s of the bench and comes back.
    const std::vector<int64_t>& stops = times[{0x3B0, false}];
    std::size_t before = 0, during = 0, after = 0;
    // The pause is half open like the silences above: a frame at 20000 would count as during, one
    // at 25000 as after.
    for (int64_t t : stops) {
        (t < 20000 ? before : t < 25000 ? during : after) += 1;
    }
    EXPECT_GT(before, 100u);
    EXPECT_EQ(during, 0u);
    EXPECT_GT(after, 100u);
    // The data bytes change.
    const std::vector<Received> again = Receive(2000);
    // A set keeps each distinct payload once, so its size tells how many different contents
    // identifier 0C4 carried, however many frames were read.
    std::set<std::vector<uint8_t>> seen;
    for (const Received& f : again) {
        if (f.id == 0x0C4 && !f.ext) {
            seen.insert(f.data);
        }
    }
    EXPECT_GT(seen.size(), 10u);
}

TEST_F(BenchConfigTest, ControlFunctionsRefuseWhatIsNotThere) {
    Load("kvaser name=a\n");
    bench_adapter_state state{};
    // Only adapter 0 exists, so index 1 is the first one out of range.
    EXPECT_EQ(bench_set_faults(BENCH_KVASER, 1, BENCH_FAULT_OPEN), -1);
    EXPECT_EQ(bench_set_faults(7, 0, BENCH_FAULT_OPEN), -1);
    EXPECT_EQ(bench_get_state(BENCH_KVASER, -1, &state), -1);
    EXPECT_EQ(bench_get_state(BENCH_KVASER, 0, nullptr), -1);
    EXPECT_EQ(bench_adapter_count(0), 0);
    char text[8];
    EXPECT_EQ(bench_problem(0, text, sizeof text), -1);
    EXPECT_EQ(bench_journal_entry(0, text, sizeof text), -1);

    EXPECT_EQ(bench_load_text("bogus line here", nullptr), 1);
    // The return value is the length of the whole message, not of what was copied. The 8-byte
    // buffer receives 7 characters and the terminating zero, so a caller can recognise a cut text
    // by comparing the two.
    const int length = bench_problem(0, text, sizeof text);
    EXPECT_GT(length, 7);
    EXPECT_EQ(std::strlen(text), 7u) << "cut to the buffer";
    // A null text is accepted as an empty bench: no problems and no adapters.
    EXPECT_EQ(bench_load_text(nullptr, nullptr), 0);
    EXPECT_EQ(bench_adapter_count(BENCH_KVASER), 0);

    // Loading again gives the journal check a fresh start, so that the list below holds just the
    // three calls that follow.
    Load("kvaser name=a\n");
    CanlibLib().canInitializeLibrary();
    // The handle returned by the open goes straight into the close. The journal shows it as 0 in
    // both entries and prints the open flag as its number, 0x00000080.
    CanlibLib().canClose(CanlibLib().canOpenChannel(0, canOPEN_REQUIRE_INIT_ACCESS));
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{"canInitializeLibrary()", "canOpenChannel(0, 0x00000080) -> 0",
                                        "canClose(0) -> 0"}));
    bench_journal_clear();
    EXPECT_EQ(bench_journal_count(), 0);
}

}  // namespace
}  // namespace drivertest
