// The connection steps of a Kvaser channel: open the channel, set the bus parameters and output
// mode, go on the bus, read one frame at a time (its overrun marks are the lost-frame reports), go off
// the bus and close.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "adapters/kind_steps.h"
#include "adapters/kvaser/canlib_driver.h"
#include "adapters/kvaser/kvaser_constants.h"
#include "adapters/kvaser/kvaser_list.h"

namespace adapters {

// The Kvaser kind's steps for the selected channel (KvCAN_SelectNo - 1 of the list); the handle is
// kept as the list's KvCAN_Handle.
class KvaserSteps : public KindSteps {
  public:
    // The channel is closed first, before the closing status.
    KvaserSteps(KvaserCAN& u, CAN_DB_Kvaser& d, CanlibApi& driver)
        : KindSteps({CloseStep::ReleaseTimerResolution, CloseStep::CloseAdapter, CloseStep::ShowClosingStatus,
                     CloseStep::WriteFinalLog, CloseStep::StopViewTimer}),
          u_(u),
          d_(d),
          driver_(driver) {}
    int32_t Vender() const override { return 3; }
    bool Open(MainWindowPort& port) override;
    bool Configure(MainWindowPort& port) override;
    bool GoOnBus() override { return Succeeded("canBusOn", driver_.canBusOn(handle_)); }
    ReadOutcome Read(Frame& f, bool extended) override;
    uint64_t TakeLossReports() override { return std::exchange(loss_reports_, 0); }
    double WrapValue() const override { return kKvaserStampRange; }
    bool AdapterOpen() const override { return handle_ >= 0; }
    void CloseAdapter() override;

  private:
    bool Succeeded(const char* call, canStatus status);

    KvaserCAN& u_;
    CAN_DB_Kvaser& d_;
    CanlibApi& driver_;
    canHandle handle_ = -1;
    int32_t rate_ = 0;
    int32_t id_ = 0;
    std::array<uint8_t, 8> data_{};
    uint32_t dlc_ = 0;
    uint32_t flag_ = 0;
    uint32_t time_ = 0;
    uint64_t loss_reports_ = 0;
};

}  // namespace adapters
