// What every frame of the simulated bench is: at most 8 data bytes and none past its length (none at
// all in a remote frame), an identifier of 11 bits, or of 29 bits when it is extended.
#pragma once

#include "drivers/bench/traffic.h"

namespace fuzzcheck {

inline bool WellFormed(const canbench::Frame& f) {
    if (f.dlc > 8 || f.id > (f.extended ? 0x1FFFFFFFu : 0x7FFu)) {
        return false;
    }
    for (int i = f.remote ? 0 : f.dlc; i < 8; ++i) {
        if (f.data[i] != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace fuzzcheck
