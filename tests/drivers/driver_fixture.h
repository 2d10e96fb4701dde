// Loads the driver libraries from the program folder the way the program does (by file name, with
// dlopen) and sets up test benches through the bench's control API.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drivers/bench/bench_control.h"
#include "drivers/include/canlib.h"
#include "drivers/include/canusbdrv.h"
#include "drivers/include/ifcan.h"

namespace drivertest {

// Opens the driver libraries at run time and gives the tests typed function pointers into them,
// one shared instance per library. A test loads a bench text through the fixture, calls the
// drivers through those pointers, then reads back what the bench noted as problems, journal
// entries and adapter state. The bench is shared by the whole process, so the fixture resets it
// after each test.
class Library {
  public:
    explicit Library(const char* file) {
        const std::string path = std::string(TESMARO_DRIVERS_DIR) + "/" + file;
        // RTLD_NOW resolves the library's references here, so a missing one fails at load and not
        // in the middle of a test.
        handle_.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
        if (!handle_) {
            // ADD_FAILURE records the failure and lets the constructor go on, since the ASSERT
            // macros cannot be used in a constructor. The handle stays null.
            ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
        }
    }
    bool Loaded() const { return handle_ != nullptr; }
    // Null stands for both a library that did not load and a name it does not export.
    void* Symbol(const char* name) const { return handle_ ? dlsym(handle_.get(), name) : nullptr; }

  private:
    // unique_ptr cannot delete a void pointer by itself. It calls the closer only for a handle
    // that is not null.
    struct Closer {
        void operator()(void* handle) const { dlclose(handle); }
    };
    std::unique_ptr<void, Closer> handle_;
};

// The functions of one library, bound by name.
#define DRIVERTEST_BIND(lib, name) name = reinterpret_cast<decltype(&::name)>(lib.Symbol(#name))

struct Canusb {
    // Initialised before the constructor body runs, so the binding below finds the library already
    // open.
    Library lib{"libcanusbdrv.so"};
    // The type comes from the declaration in the driver header. The operand of decltype is not
    // evaluated, so the test needs no link to the function itself.
    decltype(&::canusb_getFirstAdapter) canusb_getFirstAdapter;
    decltype(&::canusb_getNextAdapter) canusb_getNextAdapter;
    decltype(&::canusb_Open) canusb_Open;
    decltype(&::canusb_VersionInfo) canusb_VersionInfo;
    decltype(&::canusb_Read) canusb_Read;
    decltype(&::canusb_Status) canusb_Status;
    decltype(&::canusb_Close) canusb_Close;
    Canusb() {
        DRIVERTEST_BIND(lib, canusb_getFirstAdapter);
        DRIVERTEST_BIND(lib, canusb_getNextAdapter);
        DRIVERTEST_BIND(lib, canusb_Open);
        DRIVERTEST_BIND(lib, canusb_VersionInfo);
        DRIVERTEST_BIND(lib, canusb_Read);
        DRIVERTEST_BIND(lib, canusb_Status);
        DRIVERTEST_BIND(lib, canusb_Close);
    }
};

struct Ifcan {
    Library lib{"libIFCan.so"};
    decltype(&::CanOpenPort) CanOpenPort;
    decltype(&::CanGetPortInformation) CanGetPortInformation;
    decltype(&::CanClosePort) CanClosePort;
    decltype(&::CanGetConfig) CanGetConfig;
    decltype(&::CanSetConfig) CanSetConfig;
    decltype(&::CanActivate) CanActivate;
    decltype(&::CanReceiveMessage) CanReceiveMessage;
    decltype(&::CanGetEvent) CanGetEvent;
    decltype(&::CanDeactivate) CanDeactivate;
    Ifcan() {
        DRIVERTEST_BIND(lib, CanOpenPort);
        DRIVERTEST_BIND(lib, CanGetPortInformation);
        DRIVERTEST_BIND(lib, CanClosePort);
        DRIVERTEST_BIND(lib, CanGetConfig);
        DRIVERTEST_BIND(lib, CanSetConfig);
        DRIVERTEST_BIND(lib, CanActivate);
        DRIVERTEST_BIND(lib, CanReceiveMessage);
        DRIVERTEST_BIND(lib, CanGetEvent);
        DRIVERTEST_BIND(lib, CanDeactivate);
    }
};

struct Canlib {
    Library lib{"libcanlib32.so"};
    decltype(&::canInitializeLibrary) canInitializeLibrary;
    decltype(&::canGetNumberOfChannels) canGetNumberOfChannels;
    decltype(&::canOpenChannel) canOpenChannel;
    decltype(&::canGetChannelData) canGetChannelData;
    decltype(&::canSetBusParams) canSetBusParams;
    decltype(&::canSetBusOutputControl) canSetBusOutputControl;
    decltype(&::canBusOn) canBusOn;
    decltype(&::canRead) canRead;
    decltype(&::canBusOff) canBusOff;
    decltype(&::canClose) canClose;
    Canlib() {
        DRIVERTEST_BIND(lib, canInitializeLibrary);
        DRIVERTEST_BIND(lib, canGetNumberOfChannels);
        DRIVERTEST_BIND(lib, canOpenChannel);
        DRIVERTEST_BIND(lib, canGetChannelData);
        DRIVERTEST_BIND(lib, canSetBusParams);
        DRIVERTEST_BIND(lib, canSetBusOutputControl);
        DRIVERTEST_BIND(lib, canBusOn);
        DRIVERTEST_BIND(lib, canRead);
        DRIVERTEST_BIND(lib, canBusOff);
        DRIVERTEST_BIND(lib, canClose);
    }
};

// The libraries stay loaded for the whole test program, as in the program.
inline Canusb& CanusbLib() {
    // Loaded at the first call. The function is inline, so the test files share this one object.
    static Canusb lib;
    return lib;
}
inline Ifcan& IfcanLib() {
    static Ifcan lib;
    return lib;
}
inline Canlib& CanlibLib() {
    static Canlib lib;
    return lib;
}

inline std::vector<std::string> Problems() {
    std::vector<std::string> list;
    for (int i = 0; i < bench_problem_count(); ++i) {
        // A longer text is cut to 511 characters and a terminator.
        char text[512];
        bench_problem(i, text, sizeof text);
        list.emplace_back(text);
    }
    return list;
}

inline std::vector<std::string> Journal() {
    std::vector<std::string> list;
    for (int i = 0; i < bench_journal_count(); ++i) {
        char text[512];
        bench_journal_entry(i, text, sizeof text);
        list.emplace_back(text);
    }
    return list;
}

inline bench_adapter_state State(int kind, int index) {
    bench_adapter_state state{};
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The state is
    // zeroed first, so fields the call leaves alone read as 0.
    EXPECT_EQ(bench_get_state(kind, index, &state), 0);
    return state;
}

// A folder of its own for traffic files, removed at the end.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tesmaro-drivers-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the writable buffer. If it
        // fails, path_ stays empty.
        if (mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        // The overload with an error code does not throw for a file system error, which matters in
        // a destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a bench reads it.
        std::ofstream(path_ / name, std::ios::binary) << text;
    }

  private:
    std::filesystem::path path_;
};

// Every test starts from a bench of its own and leaves the default one behind.
class BenchTest : public ::testing::Test {
  protected:
    // With -1 the bench text decides the pace; 0 and 1 override it.
    void SetUp() override { bench_set_fast(-1); }
    void TearDown() override {
        bench_set_fast(-1);
        bench_reset();
    }
    // Loads a bench that must be free of problems.
    void Load(const std::string& text) {
        // A failed ASSERT leaves only Load, and the calling test goes on. Log names in the text
        // are looked up in the test's own folder.
        ASSERT_EQ(bench_load_text(text.c_str(), dir_.Path().c_str()), 0)
            << ::testing::PrintToString(Problems());
    }
    // A new fixture object is made for each test, so the folder is new too. It goes after TearDown
    // has reset the bench.
    TempDir dir_;
};

}  // namespace drivertest
