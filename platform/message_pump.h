// "Pump the window messages once": lets timers, buttons and repaints run in the middle of a long
// routine on the one user-interface thread. The Qt form processes pending events; tests count calls.
#pragma once

namespace platform {

class MessagePump {
  public:
    virtual ~MessagePump() = default;
    virtual void Pump() = 0;
    // The same when there is nothing else to do (a read found no frame): the pump may then wait for
    // the next event, at most max_wait_ms, so that an idle loop does not spin.
    virtual void PumpIdle(int max_wait_ms) {
        (void)max_wait_ms;
        Pump();
    }
};

// A pump that does nothing, for routines run where no window exists.
class NoMessagePump : public MessagePump {
  public:
    void Pump() override {}
};

}  // namespace platform
