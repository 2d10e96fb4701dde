// Connect and Disconnect without any window: the choice of the hidden connection window, the
// routines by window and adapter kind, and the comment as it is stored. The main window implements
// ConnectUi.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "adapters/connection.h"
#include "app/main_fields.h"
#include "platform/automation.h"
#include "platform/message_box.h"
#include "settings/elm327_info.h"

namespace app {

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

}  // namespace app
