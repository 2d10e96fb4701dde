// The Kvaser CANlib driver library (libcanlib32.so) as the program calls it. CanlibApi is what the
// routines use; CanlibLibrary binds each function by name from the file on its first call and raises
// platform::DriverMissing when the library or the function is not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "drivers/include/canlib.h"
#include "platform/driver_library.h"

namespace adapters {

inline constexpr const char* kCanlibLibraryFile = "libcanlib32.so";

class CanlibApi {
  public:
    virtual ~CanlibApi() = default;
    virtual void canInitializeLibrary() = 0;
    virtual canStatus canGetNumberOfChannels(int32_t* channel_count) = 0;
    virtual canHandle canOpenChannel(int32_t channel, int32_t flags) = 0;
    virtual canStatus canGetChannelData(int32_t channel, int32_t item, void* buffer,
                                        std::size_t buffer_size) = 0;
    virtual canStatus canSetBusParams(canHandle handle, int32_t freq, uint32_t tseg1, uint32_t tseg2,
                                      uint32_t sjw, uint32_t no_samp, uint32_t syncmode) = 0;
    virtual canStatus canSetBusOutputControl(canHandle handle, uint32_t driver_type) = 0;
    virtual canStatus canBusOn(canHandle handle) = 0;
    virtual canStatus canBusOff(canHandle handle) = 0;
    virtual canStatus canRead(canHandle handle, int32_t* id, void* msg, uint32_t* dlc, uint32_t* flag,
                              uint32_t* time) = 0;
    virtual canStatus canClose(canHandle handle) = 0;
};

class CanlibLibrary : public CanlibApi {
  public:
    // The library file in the given drivers folder.
    explicit CanlibLibrary(const std::filesystem::path& drivers_folder)
        : library_(drivers_folder / kCanlibLibraryFile) {}

    void canInitializeLibrary() override { initialize_library_(); }
    canStatus canGetNumberOfChannels(int32_t* channel_count) override {
        return get_number_of_channels_(channel_count);
    }
    canHandle canOpenChannel(int32_t channel, int32_t flags) override {
        return open_channel_(channel, flags);
    }
    canStatus canGetChannelData(int32_t channel, int32_t item, void* buffer,
                                std::size_t buffer_size) override {
        return get_channel_data_(channel, item, buffer, buffer_size);
    }
    canStatus canSetBusParams(canHandle handle, int32_t freq, uint32_t tseg1, uint32_t tseg2, uint32_t sjw,
                              uint32_t no_samp, uint32_t syncmode) override {
        return set_bus_params_(handle, freq, tseg1, tseg2, sjw, no_samp, syncmode);
    }
    canStatus canSetBusOutputControl(canHandle handle, uint32_t driver_type) override {
        return set_bus_output_control_(handle, driver_type);
    }
    canStatus canBusOn(canHandle handle) override { return bus_on_(handle); }
    canStatus canBusOff(canHandle handle) override { return bus_off_(handle); }
    canStatus canRead(canHandle handle, int32_t* id, void* msg, uint32_t* dlc, uint32_t* flag,
                      uint32_t* time) override {
        return read_(handle, id, msg, dlc, flag, time);
    }
    canStatus canClose(canHandle handle) override { return close_(handle); }

  private:
    platform::DriverLibrary library_;
    platform::DriverFunction<decltype(::canInitializeLibrary)> initialize_library_{library_,
                                                                                   "canInitializeLibrary"};
    platform::DriverFunction<decltype(::canGetNumberOfChannels)> get_number_of_channels_{
        library_, "canGetNumberOfChannels"};
    platform::DriverFunction<decltype(::canOpenChannel)> open_channel_{library_, "canOpenChannel"};
    platform::DriverFunction<decltype(::canGetChannelData)> get_channel_data_{library_, "canGetChannelData"};
    platform::DriverFunction<decltype(::canSetBusParams)> set_bus_params_{library_, "canSetBusParams"};
    platform::DriverFunction<decltype(::canSetBusOutputControl)> set_bus_output_control_{
        library_, "canSetBusOutputControl"};
    platform::DriverFunction<decltype(::canBusOn)> bus_on_{library_, "canBusOn"};
    platform::DriverFunction<decltype(::canBusOff)> bus_off_{library_, "canBusOff"};
    platform::DriverFunction<decltype(::canRead)> read_{library_, "canRead"};
    platform::DriverFunction<decltype(::canClose)> close_{library_, "canClose"};
};

}  // namespace adapters
