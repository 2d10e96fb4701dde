// The start-up sequence and the device selector's change handler, without any window: the main
// window implements StartupUi.
#pragma once

#include <filesystem>
#include <string>

#include "adapters/driver_libraries.h"
#include "app/main_fields.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/text_box.h"
#include "settings/loglist_file.h"

namespace app {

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
    virtual settings::LogListLoad LoadSavedTable() = 0;
    virtual void SetComment(const std::string& comment) = 0;
    virtual void SetIdleButtons() = 0;
};

// Runs the start-up sequence. False when the program must end (a message has been shown where
// one is due); true when the main window is ready to be shown.
bool RunStartup(MainFields& f, adapters::DriverLibraries& drivers, StartupUi& ui,
                const std::filesystem::path& program_folder);

// The device selector's change handler: index is the selector's 0-based index.
void OnDeviceSelected(MainFields& f, adapters::DriverLibraries& drivers, platform::TextBox& info, int index);

}  // namespace app
