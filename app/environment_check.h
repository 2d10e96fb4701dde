// The start-up check of the program folder: libzentrik.so with its two exports beside the program,
// and at least one vendor driver library in drivers/.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/message_box.h"
#include "settings/elm327_info.h"

namespace app {

inline constexpr int32_t kDriverCanUsb = 1;
inline constexpr int32_t kDriverInterface = 2;
inline constexpr int32_t kDriverKvaser = 4;

// The driver libraries, in the order their bits are tested.
struct DriverLibrary {
    int32_t bit;
    const char* file;
};
inline constexpr DriverLibrary kDriverLibraries[] = {
    {kDriverCanUsb, "libcanusbdrv.so"},
    {kDriverInterface, "libIFCan.so"},
    {kDriverKvaser, "libcanlib32.so"},
};

// The mask of driver libraries found (1 to 7), or -1 after a critical message.
int32_t Environment_Check(const settings::ELM327_Info& device, platform::MessageBoxes& boxes,
                          const std::filesystem::path& program_folder);

}  // namespace app

namespace app {

// Office detection: the database program and the spreadsheet programs that can be created as
// automation objects; comma-separated logs are forced when no spreadsheet program exists.
void Access_InstallCheck(settings::ELM327_Info& device);
void Excel_InstallCheck(settings::ELM327_Info& device);

}  // namespace app
