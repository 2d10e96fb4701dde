// A program folder of a test's own: a copy of the built libzentrik.so and of the chosen driver
// libraries, with a bench.conf written by the test. Each test uses one folder: the driver libraries
// of one process share the first bench they load.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "tests/support/files.h"

namespace testing_support {

inline constexpr const char* kAllDrivers[] = {"libcanusbdrv.so", "libIFCan.so", "libcanlib32.so"};

inline std::filesystem::path MakeProgramFolder(const std::string& name, const std::string& bench,
                                               std::initializer_list<const char*> drivers = {
                                                   "libcanusbdrv.so", "libIFCan.so", "libcanlib32.so"}) {
    namespace fs = std::filesystem;
    const fs::path built = TESMARO_PROGRAM_DIR;
    const fs::path dir = FreshFolder(name);
    fs::copy_file(built / "libzentrik.so", dir / "libzentrik.so");
    fs::create_directories(dir / "drivers");
    fs::copy_file(built / "drivers/libcanbench.so", dir / "drivers/libcanbench.so");
    for (const char* lib : drivers) {
        fs::copy_file(built / "drivers" / lib, dir / "drivers" / lib);
    }
    std::ofstream(dir / "drivers/bench.conf") << bench;
    return dir;
}

// One adapter of each kind on a quiet 500 kbit/s bus.
inline constexpr const char* kOneOfEach =
    "bus quiet rate=500\n"
    "canusb serial=ABC12345 version=\"V1.0 CANUSB\" bus=quiet\n"
    "ifcan port=3 device=0x12F3 subsystem=0x2094 revision=2 channel=1 layer=1 bus=quiet\n"
    "kvaser name=\"Kvaser Test\" serial=12345 upc=0x0007330130002428 firmware=0x0003000900000223 bus=quiet\n";

}  // namespace testing_support
