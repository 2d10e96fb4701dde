// The connection steps of an Interface port: open the port and read its configuration, set the rate
// and mode and activate it on the bus, read one message at a time, ask its events for lost frames,
// deactivate and close. The routine's result is the last close status, or the status of the step
// that failed.
#pragma once

#include <cstdint>
#include <string>

#include "adapters/interface/ifcan_driver.h"
#include "adapters/interface/interface_constants.h"
#include "adapters/interface/interface_list.h"
#include "adapters/kind_steps.h"

namespace adapters {

// The Interface kind's steps for the selected port (Interface_CAN_SelectNo of the list); the handle
// is kept as the list's Interface_CAN_Handle.
class InterfaceSteps : public KindSteps {
  public:
    // The port is closed last, after the view timer has stopped.
    InterfaceSteps(InterfaceCAN& u, CAN_DB_Interface& d, IfCanApi& driver)
        : KindSteps({CloseStep::ReleaseTimerResolution, CloseStep::ShowClosingStatus,
                     CloseStep::WriteFinalLog, CloseStep::StopViewTimer, CloseStep::CloseAdapter}),
          u_(u),
          d_(d),
          driver_(driver),
          reports_losses_(driver.HasGetEvent()) {}
    int32_t Vender() const override { return 2; }
    std::string HardwareText(MainWindowPort& port) const override { return port.TB_ODB_Hard_Version.Text(); }
    bool Open(MainWindowPort& port) override;
    bool GoOnBus() override;
    ReadOutcome Read(Frame& f, bool extended) override;
    uint64_t TakeLossReports() override;
    double WrapValue() const override { return kInterfaceStampRange; }
    bool AdapterOpen() const override { return handle_ != -1; }
    void CloseAdapter() override;

  private:
    InterfaceCAN& u_;
    CAN_DB_Interface& d_;
    IfCanApi& driver_;
    const bool reports_losses_;
    int32_t handle_ = -1;
    IfcanConfig config_{};
    IfcanMessage message_{};
};

}  // namespace adapters
