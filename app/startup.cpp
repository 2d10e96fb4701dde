/*
 * Takes the program from cleared state to a ready main window in one fixed sequence, and answers
 * later changes of the device selector. RunStartup checks the environment, loads the settings,
 * settles the terms, searches the adapter kinds whose driver bits are set, fills the selector and
 * restores the saved table. Steps inside PassOver may throw a std::exception without stopping it;
 * a mask below 1, refused terms, no device or a failing device end it with false.
 */
#include "app/startup.h"

#include <algorithm>
#include <new>
#include <vector>

#include "adapters/discovery.h"
#include "app/environment_check.h"
#include "settings/setting_file.h"

namespace app {
namespace {

// Only shows the message; the caller must still return false.
void Fatal(StartupUi& ui, const MainFields& f, const char* first_line) {
    ui.Boxes().Show({std::string(first_line) + "\r\nアプリケーションを終了します。",
                     f.device.Application_title, platform::MsgButtons::Ok, platform::MsgIcon::Critical,
                     platform::MsgAnswer::Ok});
}

// Runs one step of start-up; a step that fails is passed over and the sequence goes on.
template <typename Step>
void PassOver(Step step) {
    // What the step changed before it threw stays changed.
    try {
        step();
    } catch (const std::exception&) {
    }
}

// Puts lglist.dat back into the view. A file too large to load is said, and kept: closing does not
// replace it with the view.
void PutBackSavedTable(MainFields& f, StartupUi& ui, const std::filesystem::path& program_folder) {
    // Stays PassedOver when loading throws for another reason, so that failure ends quietly with
    // keep_saved_table unset.
    settings::LogListLoad loaded = settings::LogListLoad::PassedOver;
    try {
        loaded = ui.LoadSavedTable();
    } catch (const std::bad_alloc&) {
        // This handler must stand first, since bad_alloc is itself a std::exception.
        loaded = settings::LogListLoad::TooLarge;
    } catch (const std::exception&) {
    }
    if (loaded != settings::LogListLoad::TooLarge) {
        return;
    }
    f.keep_saved_table = true;
    ui.Boxes().Show(
        {"保存されている表 " + (program_folder / settings::kLogListFileName).string() +
             " は大きすぎるため読み込めませんでした。\r\nこのファイルはそのまま残し、終了時にも上書"
             "きしません。",
         f.device.Application_title, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation,
         platform::MsgAnswer::Ok});
}

}  // namespace

bool RunStartup(MainFields& f, adapters::DriverLibraries& drivers, StartupUi& ui,
                const std::filesystem::path& program_folder) {
    f.RxFlag = 0;
    f.ApplicationOpenFlag = 0;
    f.device.Param_ALL_Clear();
    f.ClearAll();
    ui.InitViewMenuStates();
    ui.SetCaption(f.device.Application_title);

    const int32_t mask = Environment_Check(f.device, ui.Boxes(), program_folder);
    if (mask < 1) {
        return false;
    }
    PassOver([&] { settings::RemoveUnfinishedSaves(program_folder); });
    PassOver([&] { settings::Setting_Load(f.device, ui.Boxes(), program_folder); });

    // Only 0 asks. The field is read again afterwards and anything but 1 ends the program, so a
    // stored 2 is refused without asking.
    if (f.device.t_TERMS_OF_USE == 0) {
        ui.RunTermsWindow(f.device.Application_title);
    }
    if (f.device.t_TERMS_OF_USE != 1) {
        Fatal(ui, f, "使用許諾契約書に同意しない場合、アプリケーションは使用できません。");
        return false;
    }

    platform::MessagePump& pump = ui.Pump();
    // Pumping lets the window repaint between steps that run on this thread.
    const auto progress = [&](double fraction) {
        ui.SetProgress(fraction);
        pump.Pump();
    };
    ui.ShowProgressWindow("デバイスの初期処理中");
    progress(0.15);
    if (mask & kDriverCanUsb) {
        PassOver([&] { adapters::CANUSB_FindDevice(f.device, f.CAN_d, drivers.canusb, pump); });
    }
    progress(0.30);
    if (mask & kDriverInterface) {
        PassOver([&] { adapters::Interface_FindDevice(f.device, f.IfCan_u, f.IfCan_d, drivers.ifcan); });
    }
    progress(0.40);
    if (mask & kDriverKvaser) {
        PassOver([&] { adapters::Kvaser_FindDevice(f.device, f.kvCan_u, f.kvCan_d, drivers.canlib, pump); });
    }
    ui.SetProgress(0.45);
    ui.SetProgressMessage("検索結果の判断処理中");
    pump.Pump();

    if (f.CAN_d.CAN_USB_FindCount < 1 && f.IfCan_d.Interface_CAN_FindCount < 1 &&
        f.kvCan_d.Kvaser_FindCount < 1) {
        Fatal(ui, f, "デバイスが見つかりません。");
        return false;
    }
    const std::vector<std::string> entries = adapters::DeviceSelectorEntries(f.CAN_d, f.IfCan_d, f.kvCan_d);
    // A negative count would turn into a huge size_t.
    const size_t canusb_entries = static_cast<size_t>(std::max(f.CAN_d.CAN_USB_FindCount, 0));
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i == canusb_entries) {
            progress(0.60);
        }
        pump.Pump();
        ui.AddDeviceEntry(entries[i]);
    }
    // With 2 CANUSB entries and 1 other, the loop reports 0.60 at i = 2; with the 2 alone it ends
    // before that, so the step is made up here.
    if (entries.size() == canusb_entries) {
        progress(0.60);
    }
    progress(0.70);

    ui.SelectFirstDevice();
    f.device.t_CmbBOX_device_SelectNo = 1;
    // The selection handler drops this result and skips the query if 1 was already set, so the
    // device is queried here. If the call throws, r stays 0 and start-up goes on.
    int32_t r = 0;
    PassOver([&] {
        r = adapters::Device_InfoView(f.device, f.CAN_u, f.CAN_d, f.IfCan_u, f.IfCan_d, f.kvCan_u, f.kvCan_d,
                                      drivers.canusb, drivers.canlib, ui.DeviceInfoBox());
    });
    progress(0.80);
    if (r < 0) {
        Fatal(ui, f, "機器が正常に動作していません。");
        return false;
    }
    ui.HideProgressWindow();
    ui.ImeColorSet();
    PutBackSavedTable(f, ui, program_folder);

    ui.SetProgress(0.85);
    PassOver([&] { Access_InstallCheck(f.device); });
    pump.Pump();
    ui.SetProgress(0.90);
    PassOver([&] { Excel_InstallCheck(f.device); });
    pump.Pump();

    f.mouseCursor = 32649;  // the system hand cursor
    ui.SetComment(f.device.t_LogComment);
    // Stays 0 on each early return, so 1 marks a start-up that ran to its end.
    f.ApplicationOpenFlag = 1;
    ui.SetIdleButtons();
    return true;
}

void OnDeviceSelected(MainFields& f, adapters::DriverLibraries& drivers, platform::TextBox& info, int index) {
    // The selector counts from 0, the stored number from 1; an index of -1 becomes 0.
    const auto position = static_cast<int16_t>(index + 1);
    if (f.device.t_CmbBOX_device_SelectNo == position) {
        return;
    }
    // Recorded before the query, so choosing the same entry again after a failed query does not
    // repeat it.
    f.device.t_CmbBOX_device_SelectNo = position;
    PassOver([&] {
        adapters::Device_InfoView(f.device, f.CAN_u, f.CAN_d, f.IfCan_u, f.IfCan_d, f.kvCan_u, f.kvCan_d,
                                  drivers.canusb, drivers.canlib, info);
    });
}

}  // namespace app
