// What the table rigs share: the real colour fade of libzentrik.so with a settable PC clock, a
// message pump that counts its calls, and the dump of colour operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_pump.h"
#include "platform/zentrik_api.h"
#include "view/colour_pass.h"

namespace view_test {

class ClockedZentrik : public platform::ZentrikApi {
  public:
    int32_t ColorAttenuation(int32_t color, int32_t numerator, int32_t denominator) override {
        return library_.ColorAttenuation(color, numerator, denominator);
    }
    double zk_timeGetTime() override { return now; }

    double now = 0;

  private:
    platform::ZentrikLibrary library_{TESMARO_PROGRAM_DIR};
};

class ProbePump : public platform::MessagePump {
  public:
    void Pump() override {
        ++count;
        if (on_pump) {
            on_pump(count);
        }
    }
    int count = 0;
    std::function<void(int)> on_pump;
};

using Bytes = std::array<uint8_t, 8>;

inline std::vector<std::string> Dump(const std::vector<view::PaintOp>& ops) {
    std::vector<std::string> out;
    for (const view::PaintOp& op : ops) {
        out.push_back(view::ToString(op));
    }
    return out;
}

}  // namespace view_test
