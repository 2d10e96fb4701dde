/*
 * Connects a hidden window to an adapter kind: each Open routine builds the steps of its kind and
 * runs a ReceiveLoop over the window, the port and those steps. The window kind, fixed at
 * construction, decides which frame store exists.
 */
#include "adapters/connection.h"

#include <memory>

#include "adapters/canusb/canusb_steps.h"
#include "adapters/interface/interface_steps.h"
#include "adapters/kvaser/kvaser_steps.h"
#include "adapters/receive_loop.h"

namespace adapters {
namespace {

// Same order as the rates in CanUsbSteps::Open, so 8 is "125k bps".
constexpr const char* kRateTexts[] = {"1M bps",  "800k bps", "500k bps", "250k bps", "100k bps",
                                      "50k bps", "20k bps",  "10k bps",  "125k bps"};

}  // namespace

std::string BitRateText(int32_t t_bitRate) {
    return t_bitRate >= 0 && t_bitRate <= 8 ? kRateTexts[t_bitRate] : std::string();
}

ConnectionWindow::ConnectionWindow(WindowKind kind, platform::ViewTimer& timer)
    : TimerBackView(timer), kind_(kind) {
    // Only one store is created and the other pointer stays null, so callers must check Extended()
    // before using Rx_CANDATA or Rx_CANDATA29.
    if (Extended()) {
        extended_ = std::make_unique<CAN_ReadDB29>();
    } else {
        standard_ = std::make_unique<CAN_ReadDB>();
    }
}

void ConnectionWindow::Open_CANUSB(MainWindowPort& port, CANUSB& CAN_u, CAN_DB& CAN_d, CanUsbApi& driver) {
    // A local object gives every connection fresh step state, and it outlives the loop that refers
    // to it.
    CanUsbSteps kind(CAN_u, CAN_d, driver);
    ReceiveLoop(*this, port, kind).Run();
}

int32_t ConnectionWindow::Open_InterfaceCAN(MainWindowPort& port, InterfaceCAN& IfCan_u,
                                            CAN_DB_Interface& IfCan_d, IfCanApi& driver) {
    InterfaceSteps kind(IfCan_u, IfCan_d, driver);
    return ReceiveLoop(*this, port, kind).Run();
}

void ConnectionWindow::Open_KvaserCAN(MainWindowPort& port, KvaserCAN& kvCan_u, CAN_DB_Kvaser& kvCan_d,
                                      CanlibApi& driver) {
    KvaserSteps kind(kvCan_u, kvCan_d, driver);
    ReceiveLoop(*this, port, kind).Run();
}

}  // namespace adapters
