/*
 * Holds the sequences behind the main window: start-up, device choice, connecting and storing at
 * closing. They work on the shared MainFields and reach the window through the ui interfaces, so
 * the order of steps lies here and the drawing elsewhere. RunStartup sets ApplicationOpenFlag as
 * it succeeds, and StoreAtClosing does nothing without it. Connect keeps RxFlag at 1 while its
 * routine runs; ClosingRefused reads that flag and Disconnect clears it.
 */
#include "app/shell.h"

#include <algorithm>
#include <vector>

#include "adapters/discovery.h"
#include "app/environment_check.h"
#include "logging/log_folders.h"
#include "platform/text_codec.h"
#include "settings/setting_file.h"

namespace app {
namespace {

// Shows the message and nothing more; the caller ends start-up by returning false.
void Fatal(StartupUi& ui, const MainFields& f, const char* first_line) {
    ui.Boxes().Show({std::string(first_line) + "\r\nアプリケーションを終了します。",
                     f.device.Application_title, platform::MsgButtons::Ok, platform::MsgIcon::Critical,
                     platform::MsgAnswer::Ok});
}

// Runs one step of start-up; a step that fails is passed over and the sequence goes on.
template <typename Step>
void PassOver(Step step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

// Returns true when the main window may be used. On false the user must not be let in: the
// environment check failed, the terms were not accepted, no device was found or the chosen one
// reported an error.
bool RunStartup(MainFields& f, adapters::DriverLibraries& drivers, StartupUi& ui,
                const std::filesystem::path& program_folder) {
    f.RxFlag = 0;
    f.ApplicationOpenFlag = 0;
    f.device.Param_ALL_Clear();
    f.CAN_d.Param_ALL_Clear();
    f.CAN_u.Param_ALL_Clear();
    f.IfCan_d.Param_ALL_Clear();
    f.IfCan_u.Param_ALL_Clear();
    f.kvCan_d.Param_ALL_Clear();
    f.kvCan_u.Param_ALL_Clear();
    ui.InitViewMenuStates();
    ui.SetCaption(f.device.Application_title);

    // The value is a set of driver bits that decides below which searches run; anything under 1
    // ends start-up.
    const int32_t mask = Environment_Check(f.device, ui.Boxes(), program_folder);
    if (mask < 1) {
        return false;
    }
    PassOver([&] { settings::RemoveUnfinishedSaves(program_folder); });
    PassOver([&] { settings::Setting_Load(f.device, ui.Boxes(), program_folder); });

    // The window opens only while the setting is 0. The second test reads the setting again, so
    // any value but 1 ends start-up, whether it came from the window or was there before.
    if (f.device.t_TERMS_OF_USE == 0) {
        ui.RunTermsWindow(f.device.Application_title);
    }
    if (f.device.t_TERMS_OF_USE != 1) {
        Fatal(ui, f, "使用許諾契約書に同意しない場合、アプリケーションは使用できません。");
        return false;
    }

    platform::MessagePump& pump = ui.Pump();
    // The pump runs after each step because this function holds the thread; without it the
    // progress window would not be repainted.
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
    // A negative count would turn into a huge size_t, so it is raised to 0 first.
    const size_t canusb_entries = static_cast<size_t>(std::max(f.CAN_d.CAN_USB_FindCount, 0));
    for (size_t i = 0; i < entries.size(); ++i) {
        // The 0.60 mark falls between the CANUSB entries and the others. With 2 of 3 entries from
        // CANUSB it comes before the third; if all are from CANUSB the loop never meets this
        // index, and the test after it sets the mark.
        if (i == canusb_entries) {
            progress(0.60);
        }
        pump.Pump();
        ui.AddDeviceEntry(entries[i]);
    }
    if (entries.size() == canusb_entries) {
        progress(0.60);
    }
    progress(0.70);

    ui.SelectFirstDevice();
    f.device.t_CmbBOX_device_SelectNo = 1;
    // If the query throws, r stays 0 and start-up goes on; only a negative result ends it.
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
    PassOver([&] { ui.LoadSavedTable(); });

    ui.SetProgress(0.85);
    PassOver([&] { Access_InstallCheck(f.device); });
    pump.Pump();
    ui.SetProgress(0.90);
    PassOver([&] { Excel_InstallCheck(f.device); });
    pump.Pump();

    f.mouseCursor = 32649;  // the system hand cursor
    ui.SetComment(f.device.t_LogComment);
    // Set near the very end, so a start-up that was given up cannot overwrite the stored table and
    // settings at closing.
    f.ApplicationOpenFlag = 1;
    ui.SetIdleButtons();
    return true;
}

void OnDeviceSelected(MainFields& f, adapters::DriverLibraries& drivers, platform::TextBox& info, int index) {
    // The stored number counts from 1, so index 0 is device 1. Choosing the present device again
    // returns before it is queried once more.
    const auto position = static_cast<int16_t>(index + 1);
    if (f.device.t_CmbBOX_device_SelectNo == position) {
        return;
    }
    f.device.t_CmbBOX_device_SelectNo = position;
    PassOver([&] {
        adapters::Device_InfoView(f.device, f.CAN_u, f.CAN_d, f.IfCan_u, f.IfCan_d, f.kvCan_u, f.kvCan_d,
                                  drivers.canusb, drivers.canlib, info);
    });
}

// Either of the two settings picks a filtering window, and the value 128 picks its _29 form:
// t_MsgFmtTyp 1 with t_msgID_type 128 gives FormBG2_29.
adapters::WindowKind ChooseConnectionWindow(const settings::ELM327_Info& device) {
    const bool filtering = device.t_Save_ID_DisableMode == 1 || device.t_MsgFmtTyp == 1;
    const bool extended = device.t_msgID_type == 128;
    if (filtering) {
        return extended ? adapters::WindowKind::FormBG2_29 : adapters::WindowKind::FormBG2;
    }
    return extended ? adapters::WindowKind::FormBG_29 : adapters::WindowKind::FormBG;
}

// Strips blanks (U+0020) only, so tabs and full-width spaces stay. The limit is counted in UTF-16
// units, after stripping: 50 kana fit although they take 150 bytes in UTF-8.
std::string TrimmedComment(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(' ');
    std::u16string comment = platform::Utf8ToUtf16(text.substr(first, last - first + 1));
    if (comment.size() > 50) {
        comment.resize(50);
    }
    return platform::Utf16ToUtf8(comment);
}

// Runs a whole connection and returns after its routine has ended. A missing comment or an unknown
// vendor starts no routine but still passes through the steps at the end, which undo the locks and
// the caution.
void Connect(MainFields& f, ConnectUi& ui, const ConnectionTable& routines,
             const SpreadsheetFactory& spreadsheets) {
    const settings::ELM327_Info& d = f.device;
    // Worked out once, so the spreadsheet is closed at the end even if a setting has changed
    // meanwhile.
    const bool spreadsheet_logging =
        d.ExcelInstallCheck >= 1 && d.t_LogSave_Enable == 1 && d.t_LogSaveFormat == 1;

    ui.SetConnectedLocks(true);
    if (d.t_ViewCaution == 1) {
        ui.ShowCaution(true);
    }
    if (spreadsheet_logging) {
        // The values 1 and 2 name the one program to use; with 3, t_Excel_soft decides between
        // them.
        if (d.ExcelInstallCheck == 1 || (d.ExcelInstallCheck == 3 && d.t_Excel_soft == 1)) {
            f.objExcel = spreadsheets("Excel.Application");
        } else if (d.ExcelInstallCheck == 2 || (d.ExcelInstallCheck == 3 && d.t_Excel_soft == 2)) {
            f.objExcel = spreadsheets("Ket.Application");
        }
        if (f.objExcel) {
            f.objExcel->Visible = false;
            f.objExcel->ScreenUpdating = false;
            f.objExcel->Interactive = false;
            f.objExcel->DisplayAlerts = false;
        }
    }

    const std::string comment = TrimmedComment(ui.CommentText());
    if (comment.empty() && d.t_LogSave_subFolder == 1) {
        ui.Boxes().Show(
            {"「コメントをサブフォルダにして保存する」が有効になっています。\r\nコメントを記入して下さい。",
             d.Application_title, platform::MsgButtons::Ok, platform::MsgIcon::Critical,
             platform::MsgAnswer::Ok});
    } else {
        f.device.t_LogComment = comment;
        ui.SetStatus("通信初期処理中");
        ui.FocusStatus();
        const int32_t vender = d.t_select_Vender;
        if (vender >= 1 && vender <= 3) {
            f.RxFlag = 1;
            // Must come before the routine, which leaves its own notice here.
            f.connection_notice.clear();
            // The table is indexed by window kind, then by vendor from 0, so vendor 2 is column 1;
            // the range test above keeps the index valid. An empty entry counts as success.
            const ConnectionRoutine& routine =
                routines[static_cast<size_t>(ChooseConnectionWindow(d))][static_cast<size_t>(vender - 1)];
            const int32_t status = routine ? routine(f) : f.IfCan_u.IFCAN_ERROR_SUCCESS;
            f.RxFlag = 0;
            // The failure of the Interface routine, then what the connection left to say.
            std::string text = vender == 2 && status != f.IfCan_u.IFCAN_ERROR_SUCCESS
                                   ? f.IfCan_u.Get_Status_Message(status)
                                   : std::string();
            adapters::AppendStatusPart(text, f.connection_notice);
            ui.SetStatus(text);
        }
    }

    ui.SetProtocol("---");
    ui.SetConnectedLocks(false);
    ui.FocusStatus();
    ui.ShowCaution(false);
    if (spreadsheet_logging && f.objExcel) {
        // The spreadsheet gets its normal behaviour back before it is told to quit, and the object
        // is released last because Quit still needs it.
        f.objExcel->ScreenUpdating = true;
        f.objExcel->Interactive = true;
        f.objExcel->DisplayAlerts = true;
        f.objExcel->Quit();
        f.objExcel.reset();
    }
}

// Changes the flag alone; unlocking the window and closing the spreadsheet are left to Connect,
// once its routine has returned.
void Disconnect(MainFields& f) {
    f.RxFlag = 0;
}

bool ClosingRefused(const MainFields& f, bool view_locked, bool formbg_timer_enabled) {
    return view_locked || f.RxFlag == 1 || formbg_timer_enabled;
}

std::optional<platform::MessageRequest> StoreAtClosing(MainFields& f, const std::string& comment_text,
                                                       const platform::RichText& view,
                                                       const std::filesystem::path& program_folder) {
    if (f.ApplicationOpenFlag != 1) {
        return std::nullopt;
    }
    f.device.t_LogComment = TrimmedComment(comment_text);
    std::string failures;
    // Collects failures instead of stopping, so a table that could not be saved does not keep the
    // settings from being tried, and both messages share one box.
    const auto say = [&](const char* what, const char* file, platform::WriteOutcome outcome) {
        if (!outcome) {
            failures += std::string(failures.empty() ? "" : "\r\n") + what +
                        (program_folder / file).string() + " に保存できませんでした（" +
                        logging::FailureReason(outcome.error, program_folder) + "）。";
        }
    };
    say("表示中の表を ", settings::kLogListFileName, settings::LogList_Save(view, program_folder));
    // Without consent the settings are not written, while the table above is stored either way.
    if (f.device.t_TERMS_OF_USE == 1) {
        say("設定とコメントを ", settings::kConfigFileName, settings::Setting_Save(f.device, program_folder));
    }
    if (failures.empty()) {
        return std::nullopt;
    }
    return platform::MessageRequest{failures, f.device.Application_title, platform::MsgButtons::Ok,
                                    platform::MsgIcon::Critical, platform::MsgAnswer::Ok};
}

}  // namespace app
