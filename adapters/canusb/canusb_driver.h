// The CANUSB driver library (libcanusbdrv.so) as the program calls it. CanUsbApi is what the
// routines use; CanUsbLibrary binds each function by name from the file on its first call and
// raises platform::DriverMissing when the library or the function is not there.
#pragma once

#include <filesystem>

#include "drivers/include/canusbdrv.h"
#include "platform/driver_library.h"

namespace adapters {

inline constexpr const char* kCanUsbLibraryFile = "libcanusbdrv.so";

class CanUsbApi {
  public:
    virtual ~CanUsbApi() = default;
    virtual int canusb_getFirstAdapter(char* serial, int size) = 0;
    virtual int canusb_getNextAdapter(char* serial, int size) = 0;
    virtual CANUSB_HANDLE canusb_Open(const char* serial, const char* bitrate, uint32_t acceptance_code,
                                      uint32_t acceptance_mask, uint32_t flags) = 0;
    // version: CANUSB_VERSION_SIZE bytes.
    virtual int canusb_VersionInfo(CANUSB_HANDLE handle, char* version) = 0;
    virtual int canusb_Read(CANUSB_HANDLE handle, canusb_frame* frame) = 0;
    // Only reports what the adapter lost, and only some libraries have it: see HasStatus.
    virtual int canusb_Status(CANUSB_HANDLE handle) = 0;
    virtual int canusb_Close(CANUSB_HANDLE handle) = 0;
    // Whether the library has canusb_Status.
    virtual bool HasStatus() { return true; }
};

class CanUsbLibrary : public CanUsbApi {
  public:
    // The library file in the given drivers folder.
    explicit CanUsbLibrary(const std::filesystem::path& drivers_folder)
        : library_(drivers_folder / kCanUsbLibraryFile) {}

    int canusb_getFirstAdapter(char* serial, int size) override { return get_first_(serial, size); }
    int canusb_getNextAdapter(char* serial, int size) override { return get_next_(serial, size); }
    CANUSB_HANDLE canusb_Open(const char* serial, const char* bitrate, uint32_t acceptance_code,
                              uint32_t acceptance_mask, uint32_t flags) override {
        return open_(serial, bitrate, acceptance_code, acceptance_mask, flags);
    }
    int canusb_VersionInfo(CANUSB_HANDLE handle, char* version) override {
        return version_info_(handle, version);
    }
    int canusb_Read(CANUSB_HANDLE handle, canusb_frame* frame) override { return read_(handle, frame); }
    int canusb_Status(CANUSB_HANDLE handle) override { return status_(handle); }
    int canusb_Close(CANUSB_HANDLE handle) override { return close_(handle); }
    bool HasStatus() override { return status_.Present(); }

  private:
    platform::DriverLibrary library_;
    platform::DriverFunction<decltype(::canusb_getFirstAdapter)> get_first_{library_,
                                                                            "canusb_getFirstAdapter"};
    platform::DriverFunction<decltype(::canusb_getNextAdapter)> get_next_{library_, "canusb_getNextAdapter"};
    platform::DriverFunction<decltype(::canusb_Open)> open_{library_, "canusb_Open"};
    platform::DriverFunction<decltype(::canusb_VersionInfo)> version_info_{library_, "canusb_VersionInfo"};
    platform::DriverFunction<decltype(::canusb_Read)> read_{library_, "canusb_Read"};
    platform::DriverFunction<decltype(::canusb_Status)> status_{library_, "canusb_Status"};
    platform::DriverFunction<decltype(::canusb_Close)> close_{library_, "canusb_Close"};
};

}  // namespace adapters
