// A window's 30 ms view timer, as the logic switches it. The Qt form fires the window's tick on the
// user-interface thread, only inside message pumps.
#pragma once

namespace platform {

class ViewTimer {
  public:
    virtual ~ViewTimer() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool Enabled() const = 0;
};

// A timer that only remembers its switch, for windows without a display.
class ManualViewTimer : public ViewTimer {
  public:
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool Enabled() const override { return enabled_; }

  private:
    bool enabled_ = false;
};

}  // namespace platform
