// Lines of a candump frame log: any line is parsed or refused with a reason, never a crash, and a
// parsed frame is within the limits of a CAN frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "drivers/bench/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        int64_t time_us = 0;
        canbench::Frame frame;
        std::string error;
        if (canbench::ParseLogLine(line, time_us, frame, error)) {
            if (frame.dlc > 8 || frame.id > (frame.extended ? 0x1FFFFFFFu : 0x7FFu)) {
                std::abort();
            }
        } else if (error.empty()) {
            std::abort();  // a refused line always says why
        }
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return 0;
}
