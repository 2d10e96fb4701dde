// "Raise the timer resolution to 1 ms" for the length of a connection. Linux timers are not bound
// to a system tick; what bounds their precision is the thread's timer slack, so this makes sure the
// slack is at most 1 ms and gives the old value back at the end.
#pragma once

namespace platform {

class TimerResolution {
  public:
    TimerResolution();
    ~TimerResolution();
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;

  private:
    long previous_slack_ns_ = -1;
};

}  // namespace platform
