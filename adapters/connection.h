// The four hidden connection windows and their connection routines. Every routine runs one receive
// loop (adapters/receive_loop.h): the window decides how frames are stored (standard table by
// identifier, extended table by key) and whether excluded identifiers are dropped; the adapter kind
// (its KindSteps, adapters/kind_steps.h) decides how the adapter is opened, read, accepted, stamped
// and closed, and in which order the closing steps run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "adapters/canusb/canusb_constants.h"
#include "adapters/canusb/canusb_driver.h"
#include "adapters/canusb/canusb_list.h"
#include "adapters/connection_status.h"
#include "adapters/interface/ifcan_driver.h"
#include "adapters/interface/interface_constants.h"
#include "adapters/interface/interface_list.h"
#include "adapters/kvaser/canlib_driver.h"
#include "adapters/kvaser/kvaser_constants.h"
#include "adapters/kvaser/kvaser_list.h"
#include "adapters/main_window_port.h"
#include "adapters/receive_state.h"
#include "logging/excel_output_db.h"
#include "platform/rich_text.h"
#include "platform/view_timer.h"

namespace adapters {

enum class WindowKind { FormBG, FormBG_29, FormBG2, FormBG2_29 };

// The rate text of t_bitRate 0 to 8 ("1M bps" ...), empty for any other value.
std::string BitRateText(int32_t t_bitRate);

// One hidden connection window: its receive state, log writer, adapter kind of the latest connection
// and view timer, and the hook that resets its view state, which the main window keeps.
class ConnectionWindow {
  public:
    ConnectionWindow(WindowKind kind, platform::ViewTimer& timer);

    WindowKind Kind() const { return kind_; }
    bool Extended() const { return kind_ == WindowKind::FormBG_29 || kind_ == WindowKind::FormBG2_29; }
    bool Filtering() const { return kind_ == WindowKind::FormBG2 || kind_ == WindowKind::FormBG2_29; }

    void Open_CANUSB(MainWindowPort& port, CANUSB& CAN_u, CAN_DB& CAN_d, CanUsbApi& driver);
    int32_t Open_InterfaceCAN(MainWindowPort& port, InterfaceCAN& IfCan_u, CAN_DB_Interface& IfCan_d,
                              IfCanApi& driver);
    void Open_KvaserCAN(MainWindowPort& port, KvaserCAN& kvCan_u, CAN_DB_Kvaser& kvCan_d, CanlibApi& driver);

    // The receive state of the standard windows (FormBG, FormBG2) or of the extended ones.
    CAN_ReadDB& Rx_CANDATA() { return *standard_; }
    CAN_ReadDB29& Rx_CANDATA29() { return *extended_; }
    // Called by the receive loop at the start of every connection, right after it has emptied the
    // receive state and before the adapter is opened: whoever keeps the window's view state resets it
    // there. None: there is no view state to reset.
    std::function<void(const settings::ELM327_Info& device)> ResetViewState;
    logging::Excel_OutputDB Excel_DB;
    platform::ViewTimer& TimerBackView;
    platform::RichText RTB_MainView_Back;
    int32_t Rx_Vender() const { return rx_vender_; }

    // The frames the last connection stored and logged, and the times its receive loop waited for
    // the log writer (which was too far behind).
    uint64_t frames_stored = 0;
    uint64_t frames_logged = 0;
    uint64_t log_waits = 0;
    // What the last connection left to say in the status box once it has ended (notices of the log
    // writer, frames the adapter lost, waits for the log writer, a full key table); empty when all
    // went well.
    std::string Notice;

  private:
    friend class ReceiveLoop;
    WindowKind kind_;
    int32_t rx_vender_ = 0;
    std::unique_ptr<CAN_ReadDB> standard_;
    std::unique_ptr<CAN_ReadDB29> extended_;
};

}  // namespace adapters
