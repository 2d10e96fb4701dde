/*
 * Lowers the calling thread's timer slack to 1 ms if it is larger; the destructor restores it and
 * so must run on the same thread.
 */
#include "platform/timer_resolution.h"

#include <sys/prctl.h>

namespace platform {

namespace {
constexpr long kOneMillisecondNs = 1'000'000;
}

TimerResolution::TimerResolution() {
    const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (slack > kOneMillisecondNs && prctl(PR_SET_TIMERSLACK, kOneMillisecondNs, 0, 0, 0) == 0) {
        previous_slack_ns_ = slack;
    }
}

TimerResolution::~TimerResolution() {
    // Still -1 when the constructor changed nothing.
    if (previous_slack_ns_ > 0) {
        prctl(PR_SET_TIMERSLACK, previous_slack_ns_, 0, 0, 0);
    }
}

}  // namespace platform
