// The connection routines of the four windows and three adapter kinds, against the built driver
// libraries over a bench of the test's own: what reaches the receive state and the log, the
// refusals, Disconnect while frames keep coming, the buffer switch of the log writer and the loop
// that goes on while the writer's thread saves the files.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <sstream>
#include <thread>

#include "adapter_fakes.h"
#include "adapters/connection.h"
#include "adapters/driver_libraries.h"
#include "bench_binding.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "tests/support/csv_log.h"
#include "tests/support/files.h"
#include "tests/support/scripted_boxes.h"
#include "view/view_state.h"

namespace fs = std::filesystem;
using namespace adapters;
using testing_support::BenchControl;
using testing_support::FreshFolder;
using testing_support::kDrivers;
using testing_support::MemoryTextBox;
using testing_support::ScriptedBoxes;

namespace {

// Ends the connection (as Disconnect does) once `done` holds at an idle pass, or once the
// receive loop has pumped in the middle of a flood when `stop_on_flood` is set.
class DisconnectingPump : public platform::MessagePump {
  public:
    int32_t* rx_flag = nullptr;
    std::function<bool()> done;
    bool stop_on_flood = false;
    bool idle_waits = false;     // an idle pump waits its millisecond, for benches paced by the clock
    std::function<void()> each;  // at every pump
    int pumps_while_connected = 0;
    int idle_pumps = 0;
    void Pump() override {
        if (each) {
            each();
        }
        if (*rx_flag == 1) {
            ++pumps_while_connected;
        }
        if (stop_on_flood || (*rx_flag == 1 && done && done())) {
            *rx_flag = 0;
        }
    }
    void PumpIdle(int max_wait_ms) override {
        if (idle_waits) {
            std::this_thread::sleep_for(std::chrono::milliseconds(max_wait_ms));
        }
        ++idle_pumps;
        if ((done && done()) || idle_pumps > 200000) {
            *rx_flag = 0;
        }
    }
};

struct LogFrame {
    int32_t id;
    bool ext;
    bool rtr;
    std::vector<uint8_t> data;
};

// The traffic of the test bench, as a candump log.
const std::vector<LogFrame> kTraffic = {
    {0x123, false, false, {0x11, 0x22, 0x33}},
    {0x18FEF100, true, false, {1, 2, 3, 4, 5, 6, 7, 8}},
    {0x7FF, false, false, {0xFF}},
    {0x100, true, false, {0xAA}},
    {0x100, false, false, {0xBB, 0xCC}},
    {0x7E0, false, true, {}},
    {0x000, false, false, {}},
    {0x123, false, false, {0x99, 0x22, 0x33}},
    {0x1FFFFFFF, true, false, {0x42}},
    {0x150, false, false, {1, 2, 3, 4, 5, 6, 7, 8}},
};

std::string CandumpLog() {
    std::ostringstream log;
    int ms = 0;  // one frame a millisecond
    for (const LogFrame& f : kTraffic) {
        char head[64];
        std::snprintf(head, sizeof head, "(1700000000.%03d000) can0 %0*X#", ms, f.ext ? 8 : 3,
                      static_cast<unsigned>(f.id));
        log << head;
        if (f.rtr) {
            log << "R";
        }
        for (uint8_t b : f.data) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%02X", b);
            log << byte;
        }
        log << "\n";
        ++ms;
    }
    return log.str();
}

// Which frames a window keeps: data frames of its formats, remote frames never.
bool Kept(const LogFrame& f, WindowKind window) {
    const bool extended_window = window == WindowKind::FormBG_29 || window == WindowKind::FormBG2_29;
    return !f.rtr && (extended_window || (!f.ext && f.id <= 0x7FF));
}

// The csv rows (without the time) that the window logs of the traffic's frames that `kept` takes.
std::vector<std::string> ExpectedRows(WindowKind window, const std::function<bool(const LogFrame&)>& kept) {
    const bool extended_window = window == WindowKind::FormBG_29 || window == WindowKind::FormBG2_29;
    std::vector<std::string> expected;
    for (const LogFrame& f : kTraffic) {
        if (!kept(f)) {
            continue;
        }
        char row[64];
        if (extended_window) {
            std::snprintf(row, sizeof row, " %s , %08X , %zu", f.ext ? "*" : " ", static_cast<unsigned>(f.id),
                          f.data.size());
        } else {
            std::snprintf(row, sizeof row, " %03X , %zu", static_cast<unsigned>(f.id), f.data.size());
        }
        std::string line = row;
        for (size_t k = 0; k < f.data.size(); ++k) {  // " ,  01,02"
            char byte[8];
            std::snprintf(byte, sizeof byte, "%s%02X", k == 0 ? " ,  " : ",", f.data[k]);
            line += byte;
        }
        expected.push_back(line);
    }
    return expected;
}

// The data lines of a csv log as their fields, the time first.
std::vector<std::vector<std::string>> CsvFields(const fs::path& file) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : testing_support::CsvDataLines(file)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            const size_t a = cell.find_first_not_of(' ');
            const size_t b = cell.find_last_not_of(' ');
            fields.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        }
        rows.push_back(fields);
    }
    return rows;
}

// The data lines of a csv log: identifier, mark and data bytes of each line, as text.
std::vector<std::string> CsvRows(const fs::path& file) {
    std::vector<std::string> rows;
    for (const std::string& line : testing_support::CsvDataLines(file)) {
        rows.push_back(line.substr(line.find(',') + 1));  // without the time
    }
    return rows;
}

std::vector<fs::path> Files(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == extension) {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The driver libraries of the program folder, each lacking the function named `lacks` among those a
// connection calls.
template <typename Library>
struct Lacking : Library {
    using Base = Library;
    Lacking(std::string function, const char* file)
        : Library(kDrivers), lacks(std::move(function)), file(file) {}
    void Lack(const char* function) const {
        if (lacks == function) {
            throw platform::DriverMissing(file, function, "no such function");
        }
    }
    std::string lacks;
    const char* file;
};
// The library's function, unless it is the one lacking.
#define LACKABLE(R, name, params, args) \
    R name params override {            \
        Lack(#name);                    \
        return Base::name args;         \
    }
struct LackingCanUsb : Lacking<CanUsbLibrary> {
    explicit LackingCanUsb(std::string f) : Lacking(std::move(f), kCanUsbLibraryFile) {}
    LACKABLE(CANUSB_HANDLE, canusb_Open, (const char* s, const char* r, uint32_t c, uint32_t m, uint32_t f),
             (s, r, c, m, f))
    LACKABLE(int, canusb_Read, (CANUSB_HANDLE h, canusb_frame* f), (h, f))
    LACKABLE(int, canusb_Close, (CANUSB_HANDLE h), (h))
};
struct LackingIfCan : Lacking<IfCanLibrary> {
    explicit LackingIfCan(std::string f) : Lacking(std::move(f), kIfCanLibraryFile) {}
    LACKABLE(int32_t, CanOpenPort, (const char* name), (name))
    LACKABLE(int32_t, CanGetConfig, (int32_t h, IfcanConfig* c), (h, c))
    LACKABLE(int32_t, CanSetConfig, (int32_t h, const IfcanConfig* c), (h, c))
    LACKABLE(int32_t, CanActivate, (int32_t h), (h))
    LACKABLE(int32_t, CanReceiveMessage, (int32_t h, IfcanMessage* m, int32_t* n), (h, m, n))
    LACKABLE(int32_t, CanDeactivate, (int32_t h), (h))
    LACKABLE(int32_t, CanClosePort, (int32_t h), (h))
};
struct LackingCanlib : Lacking<CanlibLibrary> {
    explicit LackingCanlib(std::string f) : Lacking(std::move(f), kCanlibLibraryFile) {}
    LACKABLE(canHandle, canOpenChannel, (int32_t channel, int32_t flags), (channel, flags))
    LACKABLE(canStatus, canSetBusParams,
             (canHandle h, int32_t f, uint32_t t1, uint32_t t2, uint32_t sjw, uint32_t n, uint32_t sync),
             (h, f, t1, t2, sjw, n, sync))
    LACKABLE(canStatus, canSetBusOutputControl, (canHandle h, uint32_t type), (h, type))
    LACKABLE(canStatus, canBusOn, (canHandle h), (h))
    LACKABLE(canStatus, canRead,
             (canHandle h, int32_t* id, void* m, uint32_t* dlc, uint32_t* flag, uint32_t* t),
             (h, id, m, dlc, flag, t))
    LACKABLE(canStatus, canBusOff, (canHandle h), (h))
    LACKABLE(canStatus, canClose, (canHandle h), (h))
};
#undef LACKABLE

class Connection : public ::testing::Test, protected testing_support::ResetAdapterObjects {
  protected:
    Connection() : drivers(kDrivers), zentrik(TESMARO_PROGRAM_DIR) {
        device.Param_ALL_Clear();
        CAN_d.CAN_USB_SelectSerial = "TEST0001";
        IfCan_d.Interface_CAN_FindCount = 1;
        IfCan_d.Interface_CAN_FindNo(1) = 4;
        IfCan_d.Interface_CAN_SelectNo = 1;
        kvCan_d.Kvaser_FindCount = 1;
        kvCan_d.Kvaser_DevChannel(0) = 0;
        kvCan_d.KvCAN_SelectNo = 1;
        device.t_LogSaveFormat = 2;
        device.t_LogSaveFilePath_mode = 0;
        pump.rx_flag = &RxFlag;
        env.pump = &pump;
        env.program_folder = logs;
    }
    ~Connection() override { bench.Reset(); }

    // A bench with one adapter of each kind on a 500 kbit/s bus replaying the traffic once.
    void LoadBench(const std::string& extra = "") {
        const fs::path log = logs / "traffic.log";
        std::ofstream(log) << CandumpLog();
        bench.Load("pace fast\nbus b rate=500\nlog b " + log.string() +
                   "\ncanusb serial=TEST0001 bus=b\nifcan port=4 bus=b\nkvaser name=K bus=b\n" + extra);
        drivers.canlib.canInitializeLibrary();
    }

    // A CANUSB adapter replaying `count` standard frames 0.1 ms apart once, with room for all of them.
    void LoadStandardFrames(int count) {
        const fs::path log = logs / "many.log";
        {
            std::ofstream out(log);
            for (int i = 0; i < count; ++i) {
                char line[64];
                std::snprintf(line, sizeof line, "(%.6f) can0 %03X#%02X\n", 1700000000.0 + i * 0.0001,
                              0x100 + i % 50, i & 0xFF);
                out << line;
            }
        }
        bench.Load("pace fast\nqueue " + std::to_string(count + 10000) + "\nbus b rate=500\nlog b " +
                   log.string() + "\ncanusb serial=TEST0001 bus=b\n");
    }

    // Runs the routine of one kind (1 CANUSB, 2 Interface, 3 Kvaser) in the window, with the
    // driver libraries of the program folder or with the given ones.
    int32_t Run(ConnectionWindow& w, int kind) {
        return Run(w, kind, drivers.canusb, drivers.ifcan, drivers.canlib);
    }
    int32_t Run(ConnectionWindow& w, int kind, CanUsbApi& canusb, IfCanApi& ifcan, CanlibApi& canlib) {
        RxFlag = 1;
        MainWindowPort port{RxFlag,   device, nullptr, status,  protocol, info,
                            selector, boxes,  pump,    zentrik, env};
        switch (kind) {
            case 1:
                w.Open_CANUSB(port, CAN_u, CAN_d, canusb);
                return 0;
            case 2:
                return w.Open_InterfaceCAN(port, IfCan_u, IfCan_d, ifcan);
            default:
                w.Open_KvaserCAN(port, kvCan_u, kvCan_d, canlib);
                return 0;
        }
    }

    // Runs each(kind, window, dir) for every adapter kind and window kind, with the log folder dir of
    // its own as the program folder.
    template <typename Each>
    void ForEveryKindAndWindow(Each each) {
        const WindowKind windows[] = {WindowKind::FormBG, WindowKind::FormBG_29, WindowKind::FormBG2,
                                      WindowKind::FormBG2_29};
        for (int kind = 1; kind <= 3; ++kind) {
            for (const WindowKind window : windows) {
                SCOPED_TRACE("kind " + std::to_string(kind) + " window " +
                             std::to_string(static_cast<int>(window)));
                const fs::path dir =
                    logs / (std::to_string(kind) + "-" + std::to_string(static_cast<int>(window)));
                fs::create_directories(dir);
                env.program_folder = dir;
                each(kind, window, dir);
            }
        }
    }

    // Stops when the adapter of the kind has handed out every frame of the traffic.
    void StopWhenDelivered(int kind, uint64_t frames) {
        pump.done = [this, kind, frames] { return bench.State(kind, 0).delivered >= frames; };
    }

    BenchControl bench;
    DriverLibraries drivers;
    platform::ZentrikLibrary zentrik;
    settings::ELM327_Info device;
    int32_t RxFlag = 0;
    MemoryTextBox status, protocol, info, selector;
    ScriptedBoxes boxes;
    DisconnectingPump pump;
    fs::path logs = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    logging::LogEnvironment env;
    platform::ManualViewTimer timer;
};

}  // namespace

TEST_F(Connection, EveryKindAndWindowKeepsItsFramesInTheReceiveStateAndTheLog) {
    ForEveryKindAndWindow([&](int kind, WindowKind window, const fs::path& dir) {
        LoadBench();
        ConnectionWindow w(window, timer);
        StopWhenDelivered(kind, kTraffic.size());
        EXPECT_EQ(Run(w, kind), 0);
        EXPECT_EQ(RxFlag, 0);
        EXPECT_FALSE(timer.Enabled());
        EXPECT_EQ(w.Rx_Vender(), kind);
        EXPECT_EQ(protocol.text, "500k bps");
        EXPECT_EQ(status.text, "終了処理中");
        EXPECT_EQ(bench.State(kind, 0).overruns, 0u);
        EXPECT_EQ(bench.State(kind, 0).open, 0);  // closed again

        const std::vector<fs::path> files = Files(dir, ".csv");
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(CsvRows(files[0]),
                  ExpectedRows(window, [&](const LogFrame& f) { return Kept(f, window); }));

        if (w.Extended()) {
            // Standard and extended 0x100 are two keys, the standard one first.
            CAN_ReadDB29& t = w.Rx_CANDATA29();
            const int32_t std100 = t.FindKey(0x100, 0);
            const int32_t ext100 = t.FindKey(0x100, 1);
            ASSERT_GE(std100, 0);
            EXPECT_EQ(ext100, std100 + 1);
            EXPECT_EQ(t.Record(t.CAN29_ArrayNo(ext100)).Data[0], 0xAA);
        } else {
            const ReceiveRecord& r = w.Rx_CANDATA().Record(0x123);
            EXPECT_EQ(r.Received, 1);
            EXPECT_EQ(r.DLC, 3);
            EXPECT_EQ(r.Data[0], 0x99);
            EXPECT_EQ(r.Data_old[0], 0x11);
            EXPECT_EQ(r.Data[1], 0x22);
            EXPECT_EQ(r.ReceivedTime - r.ReceivedTime_old, 7.0);  // 7 ms apart in the log
            EXPECT_EQ(w.Rx_CANDATA().Record(0).Received, 3);      // identifier 0 is stored too
            EXPECT_EQ(w.Rx_CANDATA().Record(0x7E0).Received, 0);  // a remote frame
        }
    });
}

TEST_F(Connection, FilteringWindowsDropExcludedFramesAndEveryKindAppliesTheFormatChoice) {
    device.t_Save_ID_DisableMode = 1;
    device.t_DisableID_ON(0) = 1;
    device.t_DisableID_Start(0) = 0x100;
    device.t_DisableID_End(0) = 0x123;  // drops 0x100 in both formats and 0x123, keeps 0x150
    for (int kind = 1; kind <= 3; ++kind) {
        LoadBench();
        ConnectionWindow w(WindowKind::FormBG2_29, timer);
        // The view states as the main window keeps them, reset at the connection's start.
        view::WindowViewStates views;
        w.ResetViewState = [&](const settings::ELM327_Info& d) { views.StartConnection(w.Extended(), d); };
        device.t_MsgFmtTyp = 1;  // extended frames only
        StopWhenDelivered(kind, kTraffic.size());
        Run(w, kind);
        CAN_ReadDB29& t = w.Rx_CANDATA29();
        EXPECT_EQ(t.FindKey(0x100, 1), -1) << kind;
        EXPECT_EQ(t.FindKey(0x123, 0), -1) << kind;
        EXPECT_GE(t.FindKey(0x18FEF100, 1), 0) << kind;
        EXPECT_EQ(t.FindKey(0x150, 0), -1) << kind;
        EXPECT_EQ(t.FindKey(0, 0), -1) << kind;
        EXPECT_EQ(views.View_CAN29.DisableID_Status_Buffer,
                  "\r\nメッセージ除外範囲 1： 100 ～ 123\r\n除外設定をログ出力にも適用\r\n");
    }
}

TEST_F(Connection, TheFormatChoiceFiltersTheExtendedTableOnly) {
    // "29ビットＣＡＮのみ" (1) leaves the standard table as it is; a value no dialog stores keeps
    // nothing in either filtering window.
    struct Case {
        WindowKind window;
        int32_t fmt;
        std::function<bool(const LogFrame&)> kept;
    };
    const auto standard = [](const LogFrame& f) { return !f.rtr && !f.ext; };
    const Case cases[] = {
        {WindowKind::FormBG2, 1, standard},
        {WindowKind::FormBG2, 2, [](const LogFrame&) { return false; }},
        {WindowKind::FormBG2_29, 0, [](const LogFrame& f) { return !f.rtr; }},
        {WindowKind::FormBG2_29, 1, [](const LogFrame& f) { return !f.rtr && f.ext; }},
        {WindowKind::FormBG2_29, 2, [](const LogFrame&) { return false; }},
    };
    for (int kind = 1; kind <= 3; ++kind) {
        for (const Case& c : cases) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " window " +
                         std::to_string(static_cast<int>(c.window)) + " fmt " + std::to_string(c.fmt));
            const fs::path dir =
                logs / (std::to_string(kind) + "-" + std::to_string(static_cast<int>(c.window)) + "-" +
                        std::to_string(c.fmt));
            fs::create_directories(dir);
            env.program_folder = dir;
            device.t_MsgFmtTyp = c.fmt;
            LoadBench();
            ConnectionWindow w(c.window, timer);
            StopWhenDelivered(kind, kTraffic.size());
            Run(w, kind);
            const std::vector<fs::path> files = Files(dir, ".csv");
            ASSERT_EQ(files.size(), 1u);
            const std::vector<std::string> expected = ExpectedRows(c.window, c.kept);
            EXPECT_EQ(CsvRows(files[0]), expected);
            EXPECT_EQ(w.frames_stored, expected.size());
        }
    }
}

TEST_F(Connection, RefusalsShowTheirMessageAndLeaveRxFlagCleared) {
    LoadBench();
    struct Case {
        int kind;
        int32_t rate;
        bool refused;
    };
    const Case cases[] = {{1, 1, false}, {1, 6, false}, {1, 7, false}, {2, 1, true}, {2, 6, true},
                          {2, 7, true},  {2, 8, false}, {3, 1, true},  {3, 6, true}, {3, 7, false},
                          {1, 9, true},  {2, -1, true}, {3, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " rate " + std::to_string(c.rate));
        device.t_bitRate = c.rate;
        boxes.shown.clear();
        protocol.text = "---";
        ConnectionWindow w(WindowKind::FormBG, timer);
        pump.done = [] { return true; };
        EXPECT_EQ(Run(w, c.kind), 0);
        EXPECT_EQ(RxFlag, 0);
        if (c.refused) {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, "非対応の通信速度が選択されています。\r\n接続をを終了します。");
            EXPECT_EQ(protocol.text, "---");
        } else {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(protocol.text, BitRateText(c.rate));
        }
        EXPECT_FALSE(timer.Enabled());
    }
}

TEST_F(Connection, AnAdapterThatDoesNotOpenIsRefused) {
    for (int kind = 1; kind <= 3; ++kind) {
        LoadBench();
        bench.SetFaults(kind, 0, BENCH_FAULT_OPEN);
        bench.ClearJournal();
        boxes.shown.clear();
        ConnectionWindow w(WindowKind::FormBG, timer);
        const int32_t result = Run(w, kind);
        EXPECT_EQ(RxFlag, 0);
        ASSERT_EQ(boxes.shown.size(), 1u) << kind;
        EXPECT_EQ(boxes.shown[0].text, "機器が正常に動作していません。\r\n接続を終了します。");
        if (kind == 2) {
            // The port that did not open still goes through the configuration read and both closes.
            EXPECT_EQ(IfCan_d.Interface_CAN_Handle, "-1");
            const std::vector<std::string> calls = bench.Calls("Can");
            ASSERT_EQ(calls.size(), 5u);
            EXPECT_EQ(calls[0].rfind("CanOpenPort(\"IFCAN4\")", 0), 0u) << calls[0];
            EXPECT_EQ(calls[1].rfind("CanGetConfig(-1", 0), 0u) << calls[1];
            EXPECT_EQ(calls[2].rfind("CanClosePort(-1)", 0), 0u) << calls[2];
            EXPECT_EQ(calls[3].rfind("CanDeactivate(-1)", 0), 0u) << calls[3];
            EXPECT_EQ(calls[4].rfind("CanClosePort(-1)", 0), 0u) << calls[4];
            EXPECT_NE(result, 0);
            EXPECT_EQ(IfCan_u.Get_Status_Message(result), "The port tried to close before opening the port.");
        }
    }
}

TEST_F(Connection, DisconnectIsSeenWhileTheQueueNeverRunsEmpty) {
    // A log of standard frames that loops without a gap, delivered as fast as it is read: every
    // read stores a frame, so only the pump between stored frames can see Disconnect.
    const fs::path log = logs / "standard.log";
    std::ofstream(log) << "(1700000000.000000) can0 123#11\n(1700000000.001000) can0 456#22\n";
    bench.Load("pace fast\nbus b rate=500\nlog b " + log.string() +
               " loop gap=0\ncanusb serial=TEST0001 bus=b\n");
    pump.stop_on_flood = true;
    ConnectionWindow w(WindowKind::FormBG, timer);
    Run(w, 1);
    EXPECT_EQ(RxFlag, 0);
    EXPECT_EQ(pump.pumps_while_connected, 1);  // the pump between stored frames, not an idle one
    EXPECT_GT(w.frames_stored, 1000u);
}

TEST_F(Connection, AFullBufferGoesToAFileAndDisconnectWritesTheRest) {
    // 20001 frames: one full file at once, then a header-only file at the end.
    LoadStandardFrames(20001);
    ConnectionWindow w(WindowKind::FormBG, timer);
    StopWhenDelivered(1, 20001);
    Run(w, 1);
    const std::vector<fs::path> files = Files(logs, ".csv");
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(CsvRows(files[0]).size(), 20001u);
    EXPECT_EQ(CsvRows(files[1]).size(), 0u);
    EXPECT_EQ(w.Excel_DB.Excel_DB_ArayyCh, 2);
}

TEST_F(Connection, TheLoopNeverWaitsForTheLogWriterAndTheEndWaitsForEveryFile) {
    // Three full buffers and seven frames while the log writer cannot finish a single file: the
    // loop receives them all, Disconnect lets the writer go on, and the routine returns with every
    // file written.
    const int kFrames = 3 * 20001 + 7;
    LoadStandardFrames(kFrames);
    std::latch held_up(1);
    std::atomic<bool> let_go = false;
    env.file_hook = [&held_up](const std::string&) {
        held_up.wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // and slow after that
    };
    ConnectionWindow w(WindowKind::FormBG, timer);
    pump.done = [&] {
        const bool all = bench.State(1, 0).delivered >= static_cast<uint64_t>(kFrames);
        if (all && !let_go.exchange(true)) {
            held_up.count_down();
        }
        return all;
    };
    Run(w, 1);
    const std::vector<fs::path> files = Files(logs, ".csv");
    ASSERT_EQ(files.size(), 4u);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(CsvRows(files[i]).size(), i < 3 ? 20001u : 7u) << files[i];
    }
    EXPECT_EQ(bench.State(1, 0).overruns, 0u);
    EXPECT_EQ(w.log_waits, 0u);
    EXPECT_EQ(w.Notice, "");
    EXPECT_EQ(status.text, "終了処理中");
}

TEST_F(Connection, AHandOverBeyondTheLogWritersBoundWaitsAndIsSaidWhileItLasts) {
    // The writer is held up until the loop has handed it one buffer more than it may hold, and
    // again with the last file of the connection.
    const uint64_t kBound = logging::Excel_OutputDB::kMaxBehind;
    const fs::path log = logs / "standard.log";
    std::ofstream(log) << "(1700000000.000000) can0 123#11\n(1700000000.001000) can0 456#22\n";
    bench.Load("pace fast\nbus b rate=500\nlog b " + log.string() +
               " loop gap=0\ncanusb serial=TEST0001 bus=b\n");
    std::latch receiving_wait(1);
    std::latch closing_wait(1);
    std::atomic<uint64_t> files = 0;
    env.file_hook = [&](const std::string&) {
        receiving_wait.wait();
        if (++files == kBound + 2) {
            closing_wait.wait();
        }
    };
    env.write_all = [](int, std::string_view) { return true; };  // the contents do not matter here
    ConnectionWindow w(WindowKind::FormBG, timer);
    std::string while_receiving, after_disconnect, while_closing;
    pump.each = [&] {
        // Only the waits pump while the writer is held up.
        if (RxFlag == 1 && w.frames_logged >= (kBound + 1) * logging::Excel_OutputDB::kRows) {
            while_receiving = status.text;
            RxFlag = 0;  // Disconnect, while the loop still waits
        } else if (RxFlag == 0 && after_disconnect.empty()) {
            after_disconnect = status.text;
            receiving_wait.count_down();
        } else if (RxFlag == 0 && files == kBound + 2 && while_closing.empty()) {
            while_closing = status.text;
            closing_wait.count_down();
        }
    };
    Run(w, 1);
    const std::string waiting =
        "ログファイルの保存が追いつかないため受信を止めています（保存待ち 64 ファイル）";
    EXPECT_EQ(while_receiving, waiting);
    EXPECT_EQ(after_disconnect, waiting);
    EXPECT_EQ(while_closing,
              "ログの保存待ちで受信が止まりました（1 回）　終了処理中（ログファイルの保存待ち 1 ファイル）");
    EXPECT_EQ(w.log_waits, 1u);
    EXPECT_EQ(w.Notice, "ログの保存待ちで受信が止まりました（1 回）");
    EXPECT_EQ(status.text, w.Notice + "　終了処理中");
    EXPECT_EQ(Files(logs, ".csv").size(), kBound + 2);
}

TEST_F(Connection, TheShippedBenchFloodedThroughEveryWindowLosesNothing) {
    const std::string shipped =
        platform::ReadFileBytes(fs::path(TESMARO_PROGRAM_DIR) / "drivers/bench.conf", 1 << 20).value_or("");
    CAN_d.CAN_USB_SelectSerial = "LW5K3Q8F";
    IfCan_d.Interface_CAN_FindNo(1) = 1;
    bench.SetFast(1);
    ForEveryKindAndWindow([&](int kind, WindowKind window, const fs::path& dir) {
        bench.Load(shipped);
        drivers.canlib.canInitializeLibrary();
        ConnectionWindow w(window, timer);
        pump.done = [&w] { return w.frames_logged >= 25000; };
        Run(w, kind);
        EXPECT_EQ(bench.State(kind, 0).overruns, 0u);
        EXPECT_GE(bench.State(kind, 0).delivered, w.frames_logged);

        // Every logged frame is in the files once, in order of time; the last row of each
        // identifier is what the receive state holds.
        std::vector<std::vector<std::string>> rows;
        for (const fs::path& file : Files(dir, ".csv")) {
            auto part = CsvFields(file);
            rows.insert(rows.end(), part.begin(), part.end());
        }
        ASSERT_EQ(rows.size(), w.frames_logged);
        double last_time = -1;
        std::map<std::string, std::vector<std::string>> last_row;
        for (const auto& r : rows) {
            const double t = std::stod(r[0]);
            EXPECT_GE(t, last_time);
            last_time = t;
            last_row[w.Extended() ? r[1] + r[2] : r[1]] = r;
        }
        const size_t id_field = w.Extended() ? 2 : 1;
        for (const auto& [key, r] : last_row) {
            const int32_t id = static_cast<int32_t>(std::stoul(r[id_field], nullptr, 16));
            const ReceiveRecord& rec = w.Extended() ? w.Rx_CANDATA29().Record(w.Rx_CANDATA29().CAN29_ArrayNo(
                                                          w.Rx_CANDATA29().FindKey(id, r[1] == "*" ? 1 : 0)))
                                                    : w.Rx_CANDATA().Record(id);
            EXPECT_EQ(std::to_string(rec.DLC), r[id_field + 1]) << key;
            for (size_t k = 0; k < rec.DLC && k < 8; ++k) {
                EXPECT_EQ(std::stoul(r[id_field + 2 + k], nullptr, 16), rec.Data[k]) << key << " byte " << k;
            }
        }
    });
    bench.SetFast(-1);
}

TEST_F(Connection, AFrameTheWindowDoesNotTakeIsPumpedWithoutWaiting) {
    // Only a read that finds no frame may wait for the next event; the three extended frames and
    // the remote frame of the traffic are rejected by a standard window with a plain pump each.
    LoadBench();
    ConnectionWindow w(WindowKind::FormBG, timer);
    StopWhenDelivered(1, kTraffic.size());
    Run(w, 1);
    EXPECT_EQ(pump.pumps_while_connected, 4);
    EXPECT_GE(pump.idle_pumps, 1);
}

TEST_F(Connection, FailingReadsAreReportedInTheStatusUntilFramesComeAgain) {
    const char* errors[] = {"受信エラー（canusb_Read -3）", "受信エラー（USB communicate failed.）",
                            "受信エラー（canRead -15）"};
    for (int kind = 1; kind <= 3; ++kind) {
        LoadBench();
        bench.SetFaults(kind, 0, BENCH_FAULT_READ);
        ConnectionWindow w(WindowKind::FormBG, timer);
        std::vector<std::string> statuses;
        pump.done = [&] {
            statuses.push_back(status.text);
            if (statuses.size() == 5) {
                bench.SetFaults(kind, 0, 0);  // the adapter answers again
            }
            return bench.State(kind, 0).delivered >= kTraffic.size();
        };
        Run(w, kind);
        ASSERT_GE(statuses.size(), 6u) << kind;
        EXPECT_EQ(statuses[1], errors[kind - 1]) << kind;
        EXPECT_EQ(statuses.back(), "通信中　ログ出力(csv)") << kind;
        EXPECT_EQ(w.Rx_CANDATA().Record(0x123).Received, 1) << kind;
    }
}

TEST_F(Connection, AFrameAfterAnOverrunIsKeptAndTheLossesAreSaid) {
    // Five bursts of 30 frames into a queue of 10, 100 ms apart: 20 of each burst are lost before
    // they reach the program; every frame that is delivered is stored and logged, the first one
    // after each loss too, and the status box says that frames were lost.
    const fs::path log = logs / "bursts.log";
    {
        std::ofstream out(log);
        for (int burst = 0; burst < 5; ++burst) {
            for (int i = 0; i < 30; ++i) {
                char line[64];
                std::snprintf(line, sizeof line, "(1700000000.%03d000) can0 %03X#%02X\n", burst * 100,
                              0x100 + i, burst);
                out << line;
            }
        }
    }
    pump.idle_waits = true;
    for (int kind = 1; kind <= 3; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        bench.Load("bus b rate=500\nlog b " + log.string() + "\ncanusb serial=TEST0001 bus=b queue=10\n" +
                   "ifcan port=4 bus=b queue=10\nkvaser name=K bus=b queue=10\n");
        drivers.canlib.canInitializeLibrary();
        ConnectionWindow w(WindowKind::FormBG, timer);
        std::vector<std::string> statuses;
        pump.done = [&] {
            statuses.push_back(status.text);
            return bench.State(kind, 0).delivered + bench.State(kind, 0).overruns >= 150;
        };
        Run(w, kind);
        ASSERT_EQ(bench.State(kind, 0).overruns, 100u);
        EXPECT_EQ(w.frames_stored, 50u);
        EXPECT_EQ(w.frames_logged, 50u);
        EXPECT_NE(w.Notice.find("受信バッファのあふれでフレームが失われました（"), std::string::npos)
            << w.Notice;
        if (kind == 3) {
            EXPECT_EQ(w.Notice, "受信バッファのあふれでフレームが失われました（5 回）");  // one mark a burst
        }
        EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const std::string& s) {
            return s.find("フレームが失われました") != std::string::npos &&
                   s.find("通信中") != std::string::npos;
        })) << "said while connected";
    }
}

TEST_F(Connection, AnAdapterThatRefusesItsSetupIsRefusedAndClosed) {
    struct Case {
        int kind;
        uint32_t fault;
        const char* status;  // Interface: the English text Connect shows; Kvaser: the notice
    };
    const Case cases[] = {
        {2, BENCH_FAULT_CONFIG, "USB communicate failed."},
        {2, BENCH_FAULT_SETUP, "USB communicate failed."},
        {2, BENCH_FAULT_BUS_ON, "USB communicate Timeout."},
        {3, BENCH_FAULT_CONFIG, "接続できませんでした（canSetBusParams -15）"},
        {3, BENCH_FAULT_SETUP, "接続できませんでした（canSetBusOutputControl -15）"},
        {3, BENCH_FAULT_BUS_ON, "接続できませんでした（canBusOn -15）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " fault " + std::to_string(c.fault));
        LoadBench();
        bench.SetFaults(c.kind, 0, c.fault);
        boxes.shown.clear();
        ConnectionWindow w(WindowKind::FormBG, timer);
        const int32_t result = Run(w, c.kind);
        EXPECT_EQ(RxFlag, 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "機器が正常に動作していません。\r\n接続を終了します。");
        EXPECT_FALSE(timer.Enabled());
        EXPECT_EQ(bench.State(c.kind, 0).open, 0);  // closed again
        EXPECT_EQ(bench.State(c.kind, 0).on_bus, 0);
        EXPECT_EQ(bench.State(c.kind, 0).reads, 0u);
        if (c.kind == 2) {
            EXPECT_EQ(IfCan_u.Get_Status_Message(result), c.status);
        } else {
            EXPECT_EQ(w.Notice, c.status);
        }
    }
}

TEST_F(Connection, AFunctionTheDriverLibraryLacksEndsTheConnectionAsAFailingAdapterDoes) {
    // A start step that lacks its function refuses the connection and closes what opened; a
    // function lacking once frames are coming ends the connection as Disconnect does, every closing
    // call that is there made and the last log file written.
    enum Stage { kStart, kRead, kClose };
    struct Case {
        int kind;
        const char* lacks;
        Stage stage;
        bool closed;  // the adapter is closed afterwards
    };
    const Case cases[] = {
        {1, "canusb_Open", kStart, true},
        {1, "canusb_Read", kRead, true},
        {1, "canusb_Close", kClose, false},
        {2, "CanOpenPort", kStart, true},
        {2, "CanGetConfig", kStart, true},
        {2, "CanSetConfig", kStart, true},
        {2, "CanActivate", kStart, true},
        {2, "CanReceiveMessage", kRead, true},
        {2, "CanDeactivate", kClose, true},
        {2, "CanClosePort", kClose, false},
        {3, "canOpenChannel", kStart, true},
        {3, "canSetBusParams", kStart, true},
        {3, "canSetBusOutputControl", kStart, true},
        {3, "canBusOn", kStart, true},
        {3, "canRead", kRead, true},
        {3, "canBusOff", kClose, true},
        {3, "canClose", kClose, false},
    };
    const size_t kept = ExpectedRows(WindowKind::FormBG, [](const LogFrame& f) {
                            return Kept(f, WindowKind::FormBG);
                        }).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lacks);
        const fs::path dir = logs / c.lacks;
        fs::create_directories(dir);
        env.program_folder = dir;
        LoadBench();
        LackingCanUsb canusb(c.kind == 1 ? c.lacks : "");
        LackingIfCan ifcan(c.kind == 2 ? c.lacks : "");
        LackingCanlib canlib(c.kind == 3 ? c.lacks : "");
        boxes.shown.clear();
        ConnectionWindow w(WindowKind::FormBG, timer);
        StopWhenDelivered(c.kind, kTraffic.size());
        Run(w, c.kind, canusb, ifcan, canlib);
        EXPECT_EQ(RxFlag, 0);
        EXPECT_FALSE(timer.Enabled());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "機器が正常に動作していません。\r\n接続を終了します。");
        const char* file = c.kind == 1 ? canusb.file : c.kind == 2 ? ifcan.file : canlib.file;
        const std::string missing = std::string(file) + " に " + c.lacks + " がありません";
        EXPECT_EQ(w.Notice,
                  (c.stage == kStart ? "接続できませんでした（" : "接続を終了しました（") + missing + "）");
        EXPECT_EQ(bench.State(c.kind, 0).open, c.closed ? 0 : 1);
        EXPECT_EQ(w.frames_logged, c.stage == kClose ? kept : 0u);
        EXPECT_EQ(Files(dir, ".csv").size(), c.stage == kStart ? 0u : 1u);
    }
}

TEST_F(Connection, FrameTimesOnlyRiseWhenTheAdapterCounterGoesRound) {
    // The traffic's frames are 1 ms apart; each kind's counter starts just before it goes round
    // (the Kvaser one also just before 2^31, where a signed reading turns negative).
    const fs::path log = logs / "traffic.log";
    std::ofstream(log) << CandumpLog();
    const std::pair<int, std::string> cases[] = {
        {1, "canusb serial=TEST0001 bus=b stamp=59995"},
        {2, "ifcan port=4 bus=b stamp=429490995"},
        {3, "kvaser name=K bus=b stamp=2147483643"},
        {3, "kvaser name=K bus=b stamp=4294967291"},
    };
    for (const auto& [kind, adapter] : cases) {
        SCOPED_TRACE(adapter);
        bench.Load("pace fast\nbus b rate=500\nlog b " + log.string() + "\n" + adapter + "\n");
        drivers.canlib.canInitializeLibrary();
        const fs::path dir = logs / adapter.substr(adapter.rfind('=') + 1);
        fs::create_directories(dir);
        env.program_folder = dir;
        ConnectionWindow w(WindowKind::FormBG_29, timer);
        StopWhenDelivered(kind, kTraffic.size());
        Run(w, kind);
        std::vector<double> expected, times;
        for (size_t i = 0; i < kTraffic.size(); ++i) {
            if (Kept(kTraffic[i], WindowKind::FormBG_29)) {
                expected.push_back(static_cast<double>(i));
            }
        }
        for (const fs::path& file : Files(dir, ".csv")) {
            for (const auto& row : CsvFields(file)) {
                times.push_back(std::stod(row[0]));
            }
        }
        EXPECT_EQ(times, expected);
    }
}

TEST_F(Connection, AFullKeyTableIsSaidAndItsFramesAreStillLogged) {
    const fs::path log = logs / "many-keys.log";
    {
        std::ofstream out(log);
        for (int i = 0; i < 4003; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "(1700000000.000000) can0 %08X#01\n", 0x10000 + i);
            out << line;
        }
    }
    bench.Load("pace fast\nbus b rate=500\nlog b " + log.string() + "\ncanusb serial=TEST0001 bus=b\n");
    ConnectionWindow w(WindowKind::FormBG_29, timer);
    StopWhenDelivered(1, 4003);
    Run(w, 1);
    EXPECT_EQ(w.Rx_CANDATA29().CAN29_Received_ID_Counter, 4001);
    EXPECT_EQ(w.frames_logged, 4003u);
    EXPECT_EQ(w.Notice, "ID数が上限の4001に達したため、新しいIDは表示せずログにのみ記録しています");
    EXPECT_EQ(status.text, w.Notice + "　終了処理中");
}
