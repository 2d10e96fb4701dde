// The three vendor driver libraries of one program run, each bound from the drivers folder on its
// first call. The main window holds one of these and hands its members to the adapter routines.
#pragma once

#include <filesystem>

#include "adapters/canusb/canusb_driver.h"
#include "adapters/interface/ifcan_driver.h"
#include "adapters/kvaser/canlib_driver.h"
#include "platform/driver_library.h"

namespace adapters {

struct DriverLibraries {
    // By default drivers/ of the program folder.
    explicit DriverLibraries(const std::filesystem::path& drivers_folder = platform::DriversFolder())
        : canusb(drivers_folder), ifcan(drivers_folder), canlib(drivers_folder) {}

    CanUsbLibrary canusb;
    IfCanLibrary ifcan;
    CanlibLibrary canlib;
};

}  // namespace adapters
