// The Interface CAN driver library (libIFCan.so) as the program calls it. IfCanApi is what the
// routines use; IfCanLibrary binds each function by name from the file on its first call and raises
// platform::DriverMissing when the library or the function is not there.
#pragma once

#include <cstdint>
#include <filesystem>

#include "drivers/include/ifcan.h"
#include "platform/driver_library.h"

namespace adapters {

inline constexpr const char* kIfCanLibraryFile = "libIFCan.so";

class IfCanApi {
  public:
    virtual ~IfCanApi() = default;
    virtual int32_t CanOpenPort(const char* port_name) = 0;
    virtual int32_t CanGetPortInformation(int32_t handle, IfcanPortInformation* info) = 0;
    virtual int32_t CanGetConfig(int32_t handle, IfcanConfig* config) = 0;
    virtual int32_t CanSetConfig(int32_t handle, const IfcanConfig* config) = 0;
    virtual int32_t CanActivate(int32_t handle) = 0;
    virtual int32_t CanDeactivate(int32_t handle) = 0;
    virtual int32_t CanReceiveMessage(int32_t handle, IfcanMessage* messages, int32_t* count) = 0;
    // Only reports what the port lost, and only some libraries have it: see HasGetEvent.
    virtual int32_t CanGetEvent(int32_t handle, uint32_t* events) = 0;
    virtual int32_t CanClosePort(int32_t handle) = 0;
    // Whether the library has CanGetEvent.
    virtual bool HasGetEvent() { return true; }
};

class IfCanLibrary : public IfCanApi {
  public:
    // The library file in the given drivers folder.
    explicit IfCanLibrary(const std::filesystem::path& drivers_folder)
        : library_(drivers_folder / kIfCanLibraryFile) {}

    int32_t CanOpenPort(const char* port_name) override { return open_port_(port_name); }
    int32_t CanGetPortInformation(int32_t handle, IfcanPortInformation* info) override {
        return get_port_information_(handle, info);
    }
    int32_t CanGetConfig(int32_t handle, IfcanConfig* config) override { return get_config_(handle, config); }
    int32_t CanSetConfig(int32_t handle, const IfcanConfig* config) override {
        return set_config_(handle, config);
    }
    int32_t CanActivate(int32_t handle) override { return activate_(handle); }
    int32_t CanDeactivate(int32_t handle) override { return deactivate_(handle); }
    int32_t CanReceiveMessage(int32_t handle, IfcanMessage* messages, int32_t* count) override {
        return receive_message_(handle, messages, count);
    }
    int32_t CanGetEvent(int32_t handle, uint32_t* events) override { return get_event_(handle, events); }
    int32_t CanClosePort(int32_t handle) override { return close_port_(handle); }
    bool HasGetEvent() override { return get_event_.Present(); }

  private:
    platform::DriverLibrary library_;
    platform::DriverFunction<decltype(::CanOpenPort)> open_port_{library_, "CanOpenPort"};
    platform::DriverFunction<decltype(::CanGetPortInformation)> get_port_information_{
        library_, "CanGetPortInformation"};
    platform::DriverFunction<decltype(::CanGetConfig)> get_config_{library_, "CanGetConfig"};
    platform::DriverFunction<decltype(::CanSetConfig)> set_config_{library_, "CanSetConfig"};
    platform::DriverFunction<decltype(::CanActivate)> activate_{library_, "CanActivate"};
    platform::DriverFunction<decltype(::CanDeactivate)> deactivate_{library_, "CanDeactivate"};
    platform::DriverFunction<decltype(::CanReceiveMessage)> receive_message_{library_, "CanReceiveMessage"};
    platform::DriverFunction<decltype(::CanGetEvent)> get_event_{library_, "CanGetEvent"};
    platform::DriverFunction<decltype(::CanClosePort)> close_port_{library_, "CanClosePort"};
};

}  // namespace adapters
