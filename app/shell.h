// The main window's global state and the rules of its start-up, Connect, Disconnect and closing,
// without any window: the windows implement the small interfaces below.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "adapters/adapter_lists.h"
#include "adapters/connection.h"
#include "adapters/driver_libraries.h"
#include "adapters/kvaser_can.h"
#include "adapters/vendor_constants.h"
#include "platform/automation.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/rich_text.h"
#include "platform/text_box.h"
#include "settings/elm327_info.h"

namespace app {

// The public fields of the main window: the program's global state.
struct MainFields {
    settings::ELM327_Info device;
    int32_t RxFlag = 0;
    adapters::CANUSB CAN_u;
    adapters::CAN_DB CAN_d;
    adapters::InterfaceCAN IfCan_u;
    adapters::CAN_DB_Interface IfCan_d;
    adapters::KvaserCAN kvCan_u;
    adapters::CAN_DB_Kvaser kvCan_d;
    std::unique_ptr<platform::SpreadsheetApplication> objExcel;
    int32_t mouseCursor = 0;
    int32_t ApplicationOpenFlag = 0;
    // What the last connection left to say in the status box after it ended (its routine sets it):
    // a failed log file, a log folder that was replaced, frames the adapter lost. It stays in the
    // status box until the next Connect.
    std::string connection_notice;
};

// What start-up needs of the windows.
class StartupUi {
  public:
    virtual ~StartupUi() = default;
    virtual platform::MessageBoxes& Boxes() = 0;
    virtual platform::MessagePump& Pump() = 0;
    virtual platform::TextBox& DeviceInfoBox() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void InitViewMenuStates() = 0;
    // Shows the terms window with the caption, pumps while it is visible and unloads it.
    virtual void RunTermsWindow(const std::string& caption) = 0;
    virtual void ShowProgressWindow(const std::string& message) = 0;
    virtual void SetProgressMessage(const std::string& message) = 0;
    virtual void SetProgress(double fraction) = 0;
    virtual void HideProgressWindow() = 0;
    virtual void AddDeviceEntry(const std::string& text) = 0;
    // Selects the first entry, which raises the selection change (OnDeviceSelected).
    virtual void SelectFirstDevice() = 0;
    virtual void ImeColorSet() = 0;
    // Puts lglist.dat back into the view and scrolls it to its end.
    virtual void LoadSavedTable() = 0;
    virtual void SetComment(const std::string& comment) = 0;
    virtual void SetIdleButtons() = 0;
};

// Runs the start-up sequence. False when the program must end (a message has been shown where
// one is due); true when the main window is ready to be shown.
bool RunStartup(MainFields& f, adapters::DriverLibraries& drivers, StartupUi& ui,
                const std::filesystem::path& program_folder);

// The device selector's change handler: index is the selector's 0-based index.
void OnDeviceSelected(MainFields& f, adapters::DriverLibraries& drivers, platform::TextBox& info, int index);

// The hidden connection window that Connect uses for the settings.
adapters::WindowKind ChooseConnectionWindow(const settings::ELM327_Info& device);

// A connection routine of one window for one adapter kind. It returns when the connection has
// ended or was refused, with RxFlag 0, and connection_notice set; the Interface routines give a
// status.
using ConnectionRoutine = std::function<int32_t(MainFields&)>;
// Routines by window, then by adapter kind (1 CANUSB, 2 Interface, 3 Kvaser).
using ConnectionTable = std::array<std::array<ConnectionRoutine, 3>, 4>;

// What Connect needs of the windows.
class ConnectUi {
  public:
    virtual ~ConnectUi() = default;
    virtual platform::MessageBoxes& Boxes() = 0;
    // Locks (true) or unlocks (false) the controls that could change a setting; sets the two
    // buttons accordingly.
    virtual void SetConnectedLocks(bool locked) = 0;
    virtual void ShowCaution(bool shown) = 0;
    virtual std::string CommentText() const = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void FocusStatus() = 0;
    virtual void SetProtocol(const std::string& text) = 0;
};

// Makes a spreadsheet application object by program identifier (the factory of the platform by
// default; tests substitute their own).
using SpreadsheetFactory =
    std::function<std::unique_ptr<platform::SpreadsheetApplication>(const std::string&)>;

// Connect: locks, prepares the spreadsheet application, checks and stores the comment, runs the
// chosen routine, unlocks. Returns after the connection.
void Connect(MainFields& f, ConnectUi& ui, const ConnectionTable& routines,
             const SpreadsheetFactory& spreadsheets = platform::CreateSpreadsheet);

// Disconnect: asks the running routine to end.
void Disconnect(MainFields& f);

// The comment as Connect and closing store it: spaces at both ends removed, at most 50 characters.
std::string TrimmedComment(const std::string& text);

// Whether closing is refused: while connected, while the view is locked or FormBG's view timer runs.
bool ClosingRefused(const MainFields& f, bool view_locked, bool formbg_timer_enabled);

}  // namespace app

namespace app {

// What closing stores after a completed start-up: the comment, the table (lglist.dat) and, when
// the terms were accepted, the settings (config.dat). Returns the one message that names each file
// that could not be written and why; closing shows it and goes on.
std::optional<platform::MessageRequest> StoreAtClosing(MainFields& f, const std::string& comment_text,
                                                       const platform::RichText& view,
                                                       const std::filesystem::path& program_folder);

}  // namespace app
