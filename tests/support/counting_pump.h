// A message pump that counts its pumps and remembers whether any came from another thread than
// the one that made it.
#pragma once

#include <thread>

#include "platform/message_pump.h"

namespace testing_support {

class CountingPump : public platform::MessagePump {
  public:
    int pumps = 0;
    bool pumped_elsewhere = false;
    void Pump() override {
        ++pumps;
        pumped_elsewhere = pumped_elsewhere || std::this_thread::get_id() != owner_;
    }

  private:
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace testing_support
