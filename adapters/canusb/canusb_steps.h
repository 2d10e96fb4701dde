// The connection steps of a CANUSB adapter: open at the chosen rate with time stamps, read one frame
// at a time, ask the adapter's status for lost frames, close.
#pragma once

#include <cstdint>
#include <string>

#include "adapters/canusb/canusb_constants.h"
#include "adapters/canusb/canusb_driver.h"
#include "adapters/canusb/canusb_list.h"
#include "adapters/kind_steps.h"

namespace adapters {

// The CANUSB kind's steps for the selected adapter (CAN_USB_SelectSerial of the list); the handle is
// kept as the list's CAN_USB_Handle.
class CanUsbSteps : public KindSteps {
  public:
    // The adapter is closed after the closing status and before the final log.
    CanUsbSteps(CANUSB& u, CAN_DB& d, CanUsbApi& driver)
        : KindSteps({CloseStep::ReleaseTimerResolution, CloseStep::ShowClosingStatus, CloseStep::CloseAdapter,
                     CloseStep::WriteFinalLog, CloseStep::StopViewTimer}),
          u_(u),
          d_(d),
          driver_(driver),
          reports_losses_(driver.HasStatus()) {}
    int32_t Vender() const override { return 1; }
    bool Open(MainWindowPort& port) override;
    ReadOutcome Read(Frame& f, bool extended) override;
    uint64_t TakeLossReports() override;
    double WrapValue() const override { return kCanusbStampRange; }
    bool AdapterOpen() const override { return opened_; }
    void CloseAdapter() override;

  private:
    CANUSB& u_;
    CAN_DB& d_;
    CanUsbApi& driver_;
    const bool reports_losses_;
    bool opened_ = false;
    canusb_frame record_{};
};

}  // namespace adapters
