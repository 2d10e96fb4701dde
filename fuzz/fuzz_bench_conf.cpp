// A bench configuration as a user may write it: any text loads without a crash, and the adapters
// it gives can be opened and read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "drivers/bench/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    canbench::Bench bench;
    canbench::Problems problems;
    canbench::LoadConfig(text, "bench.conf", "/nonexistent-folder", bench, problems);
    for (int k = 0; k < canbench::kKinds; ++k) {
        const auto kind = static_cast<canbench::Kind>(k);
        const size_t adapters = bench.Adapters(kind).size();
        for (size_t i = 0; i < adapters && i < 4; ++i) {
            const int handle = bench.Open(kind, static_cast<int>(i), 1);
            if (handle < 1) {
                continue;
            }
            bench.GoOnBus(kind, handle);
            canbench::Frame frame;
            for (int n = 0; n < 64; ++n) {
                bench.Read(kind, handle, frame);
            }
            bench.GoOffBus(kind, handle);
            bench.Close(kind, handle);
        }
    }
    return 0;
}
