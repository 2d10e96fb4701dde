// The receive loop at full speed: frames per second through read, acceptance, store and the log
// buffer, against the built CANUSB driver library on a bench that delivers as fast as it is read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "adapters/connection.h"
#include "adapters/driver_libraries.h"
#include "drivers/bench/bench_control.h"
#include "platform/driver_library.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDrivers = fs::path(TESMARO_PROGRAM_DIR) / "drivers";

class NullBox : public platform::TextBox {
  public:
    std::string Text() const override { return {}; }
    void SetText(const std::string&) override {}
};

// Answers Ok at once, so a message raised during a connection cannot hold up the measured run.
class NullBoxes : public platform::MessageBoxes {
  public:
    platform::MsgAnswer Show(const platform::MessageRequest&) override { return platform::MsgAnswer::Ok; }
};

// Ends the connection once the window has stored enough frames; notes the longest time the
// window went without a pump, which bounds how long Disconnect waits.
class StopPump : public platform::MessagePump {
  public:
    // Both pointers are borrowed and read unchecked on each pump, so they must be set before the
    // first connection and outlive it.
    int32_t* rx_flag = nullptr;
    const adapters::ConnectionWindow* window = nullptr;
    // Compared only when the loop pumps, so a connection can end with more frames stored than
    // this; Run therefore adds up the real count.
    uint64_t target = 0;
    double longest_gap_ms = 0;
    void Pump() override { Check(); }
    void PumpIdle(int) override { Check(); }

  private:
    void Check() {
        const auto now = std::chrono::steady_clock::now();
        // A gap counts only while connected and after an earlier pump. The first pump of a
        // connection finds last_ at zero and just sets the starting point.
        if (*rx_flag == 1 && last_.time_since_epoch().count() != 0) {
            longest_gap_ms =
                std::max(longest_gap_ms, std::chrono::duration<double, std::milli>(now - last_).count());
        }
        last_ = now;
        if (window->frames_stored >= target) {
            *rx_flag = 0;
            // Back to zero, so that the time between two connections is not taken for a gap.
            last_ = {};
        }
    }
    std::chrono::steady_clock::time_point last_{};
};

// A log_format of 0 switches log saving off; any other value is passed on as the save format. Each
// iteration is one whole connection, from raising rx_flag until the pump clears it.
void Run(benchmark::State& state, adapters::WindowKind kind, int32_t log_format) {
    const fs::path dir = fs::temp_directory_path() / ("tesmaro-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        // The inner block closes the stream, so the whole file is on disk before the bench is told
        // to load it.
        std::ofstream log(dir / "flood.log");
        for (int i = 0; i < 2000; ++i) {
            char line[80];
            std::snprintf(line, sizeof line, "(%d.%06d) can0 %03X#%02X%02X%02X%02X%02X%02X%02X%02X\n",
                          1700000000 + i / 1000, (i % 1000) * 1000, 0x100 + i % 64, i & 0xFF, 1, 2, 3, 4, 5,
                          6, i >> 8);
            line[sizeof line - 1] = 0;
            log << line;
        }
    }
    platform::DriverLibrary bench(kDrivers / "libcanbench.so");
    platform::DriverFunction<decltype(::bench_load_text)> load(bench, "bench_load_text");
    // The log has 2000 lines against a target of 1,000,000 stored frames, so it must repeat at
    // least 500 times. The serial here has to match CAN_USB_SelectSerial below.
    const std::string conf = "pace fast\nqueue 100000\nbus b rate=500\nlog b " +
                             (dir / "flood.log").string() + " loop gap=0\ncanusb serial=BENCH001 bus=b\n";
    load(conf.c_str(), nullptr);

    adapters::DriverLibraries drivers(kDrivers);
    platform::ZentrikLibrary zentrik(TESMARO_PROGRAM_DIR);
    settings::ELM327_Info device;
    device.t_LogSave_Enable = log_format == 0 ? 0 : 1;
    device.t_LogSaveFormat = log_format == 0 ? 2 : log_format;
    device.t_LogSaveFilePath_mode = 0;
    adapters::CANUSB CAN_u;
    CAN_u.Param_ALL_Clear();
    adapters::CAN_DB CAN_d;
    CAN_d.Param_ALL_Clear();
    CAN_d.CAN_USB_SelectSerial = "BENCH001";
    int32_t rx_flag = 0;
    NullBox box;
    NullBoxes boxes;
    platform::ManualViewTimer timer;
    adapters::ConnectionWindow window(kind, timer);
    StopPump pump;
    pump.rx_flag = &rx_flag;
    pump.window = &window;
    pump.target = 1'000'000;
    logging::LogEnvironment env;
    env.program_folder = dir;
    uint64_t frames = 0;
    for (auto _ : state) {
        // The pump left the flag at 0 when it ended the previous connection.
        rx_flag = 1;
        adapters::MainWindowPort port{rx_flag, device, nullptr, box,     box, box,
                                      box,     boxes,  pump,    zentrik, env};
        window.Open_CANUSB(port, CAN_u, CAN_d, drivers.canusb);
        frames += window.frames_stored;
    }
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // The maximum over all iterations, since the pump keeps it from one connection to the next.
    state.counters["longest_pump_gap_ms"] = pump.longest_gap_ms;
    fs::remove_all(dir);
}

void BM_ReceiveStandardNoLog(benchmark::State& state) {
    Run(state, adapters::WindowKind::FormBG, 0);
}
void BM_ReceiveStandardCsv(benchmark::State& state) {
    Run(state, adapters::WindowKind::FormBG, 2);
}
void BM_ReceiveExtendedCsv(benchmark::State& state) {
    Run(state, adapters::WindowKind::FormBG_29, 2);
}

// The count is fixed because a single iteration already stores a million frames.
BENCHMARK(BM_ReceiveStandardNoLog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReceiveStandardCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReceiveExtendedCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
