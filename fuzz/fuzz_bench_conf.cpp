// A bench configuration as a user may write it: any text loads without a crash, and the adapters
// it gives can be opened, put on their bus at its bit rate and read, every frame they receive being
// a CAN frame. It lies in the folder of the shipped bench, so that its log lines find the shipped
// frame log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "drivers/bench/bench_control.h"
#include "drivers/bench/config.h"
#include "fuzz/can_frame_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bench_set_fast(1);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    canbench::Bench bench;
    canbench::Problems problems;
    canbench::LoadConfig(text, "bench.conf", TESMARO_DRIVERS_DIR, bench, problems);
    for (int k = 0; k < canbench::kKinds; ++k) {
        const auto kind = static_cast<canbench::Kind>(k);
        const size_t adapters = bench.Adapters(kind).size();
        for (size_t i = 0; i < adapters && i < 4; ++i) {
            const int handle = bench.Open(kind, static_cast<int>(i), 1);
            if (handle < 1) {
                continue;
            }
            canbench::Adapter& adapter = bench.Adapters(kind)[i];
            adapter.bit_rate = adapter.bus ? adapter.bus->rate : 0;
            adapter.mode = 1;
            bench.GoOnBus(kind, handle);
            canbench::Frame frame;
            for (int n = 0; n < 64; ++n) {
                if (bench.Read(kind, handle, frame) == canbench::ReadResult::frame &&
                    !fuzzcheck::WellFormed(frame)) {
                    std::abort();
                }
            }
            bench.GoOffBus(kind, handle);
            bench.Close(kind, handle);
        }
    }
    return 0;
}
