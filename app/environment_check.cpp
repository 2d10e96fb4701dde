/*
 * Finds out what the program can work with: the library and drivers in its folder, and the Office
 * programs that can be created. Environment_Check either shows a critical message and returns -1
 * or returns a bit mask; the two install checks return nothing and leave their findings in the
 * device settings passed to them.
 */
#include "app/environment_check.h"

#include "platform/automation.h"
#include "platform/folders.h"
#include "platform/zentrik_api.h"

namespace app {

int32_t Environment_Check(const settings::ELM327_Info& device, platform::MessageBoxes& boxes,
                          const std::filesystem::path& program_folder) {
    const auto critical = [&](std::string text) {
        boxes.Show({std::move(text), device.Application_title, platform::MsgButtons::Ok,
                    platform::MsgIcon::Critical, platform::MsgAnswer::Ok});
        return -1;
    };
    const std::string zentrik = platform::kZentrikFileName;
    // A missing file and a failed binding end in the same message; the binding is tried just when
    // the file exists.
    if (!platform::FileExists(program_folder / zentrik) ||
        !platform::ZentrikLibrary(program_folder).BindAll()) {
        return critical(zentrik + " が見つかりません。\r\n" + zentrik +
                        " は同梱のものを使用してください。\r\nアプリケーションを終了します。");
    }
    const std::filesystem::path drivers = program_folder / "drivers";
    int32_t mask = 0;
    // Presence alone counts here; no driver is loaded. The bits don't overlap, so the sum still
    // tells the files apart: libcanusbdrv.so and libcanlib32.so give 1 + 4 = 5.
    for (const DriverLibrary& lib : kDriverLibraries) {
        if (platform::FileExists(drivers / lib.file)) {
            mask += lib.bit;
        }
    }
    if (mask == 0) {
        return critical("CANインタフェース用DLLが見つかりません。\r\n" +
                        (drivers / kDriverLibraries[0].file).string() +
                        "\r\nドライバがインストールされていません。\r\nアプリケーションを終了します。");
    }
    return mask;
}

}  // namespace app

namespace app {

void Access_InstallCheck(settings::ELM327_Info& device) {
    const std::unique_ptr<platform::AutomationObject> access = platform::CreateObject("Access.Application");
    device.AccessInstallCheck = access ? 1 : 0;
    if (access) {
        device.AccessInstallVersion = platform::VersionNumber(access->Version());
    }
}

void Excel_InstallCheck(settings::ELM327_Info& device) {
    device.ExcelInstallCheck = 0;
    if (const auto excel = platform::CreateObject("Excel.Application")) {
        device.ExcelInstallCheck = 1;
        device.ExcelInstallVersion = platform::VersionNumber(excel->Version());
    }
    if (platform::CreateObject("Ket.Application")) {
        // Has to follow the Excel test, whose 1 it reads: 0 stands for none, 1 for Excel alone, 2
        // for Ket alone, 3 for both.
        device.ExcelInstallCheck = device.ExcelInstallCheck == 1 ? 3 : 2;
    }
    if (device.ExcelInstallCheck == 0) {
        device.t_LogSaveFormat = 2;
    }
}

}  // namespace app
