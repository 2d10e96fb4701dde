// "Pump the window messages once": lets timers, buttons and repaints run in the middle of a long
// routine on the one user-interface thread. The Qt form processes pending events; tests count calls.
#pragma once

namespace platform {

class MessagePump {
public:
    virtual ~MessagePump() = default;
    virtual void Pump() = 0;
};

// A pump that does nothing, for routines run where no window exists.
class NoMessagePump : public MessagePump {
public:
    void Pump() override {}
};

}  // namespace platform
