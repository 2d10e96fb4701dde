// A driver library in front of a stand-in: each function passes the call to the function of the same
// name in the library file beside this one whose name is this one's with ".behind" appended. The
// build links one such library per set of functions it exports (its version script), so that a test
// can give the program a driver library that lacks some of the stand-in's functions.
#include <dlfcn.h>

#include <string>

#include "drivers/include/canlib.h"
#include "drivers/include/canusbdrv.h"
#include "drivers/include/ifcan.h"

namespace {

// The library behind, opened at the first call and closed when this one is unloaded, so that the
// bench it shares with the program goes away with the program's driver libraries.
struct Behind {
    void* handle = nullptr;
    ~Behind() {
        if (handle != nullptr) {
            dlclose(handle);
        }
    }
};
Behind behind;

void* Function(const char* name) {
    if (behind.handle == nullptr) {
        Dl_info self{};
        dladdr(reinterpret_cast<void*>(&Function), &self);
        behind.handle = dlopen((std::string(self.dli_fname) + ".behind").c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return behind.handle != nullptr ? dlsym(behind.handle, name) : nullptr;
}

template <typename F>
F* Next(const char* name) {
    return reinterpret_cast<F*>(Function(name));
}

}  // namespace

#define PASS(name) Next<decltype(::name)>(#name)

int canusb_getFirstAdapter(char* serial, int size) {
    return PASS(canusb_getFirstAdapter)(serial, size);
}
int canusb_getNextAdapter(char* serial, int size) {
    return PASS(canusb_getNextAdapter)(serial, size);
}
CANUSB_HANDLE canusb_Open(const char* serial, const char* bitrate, uint32_t code, uint32_t mask,
                          uint32_t flags) {
    return PASS(canusb_Open)(serial, bitrate, code, mask, flags);
}
int canusb_VersionInfo(CANUSB_HANDLE handle, char* version) {
    return PASS(canusb_VersionInfo)(handle, version);
}
int canusb_Read(CANUSB_HANDLE handle, canusb_frame* frame) {
    return PASS(canusb_Read)(handle, frame);
}
int canusb_Status(CANUSB_HANDLE handle) {
    return PASS(canusb_Status)(handle);
}
int canusb_Close(CANUSB_HANDLE handle) {
    return PASS(canusb_Close)(handle);
}

int32_t CanOpenPort(const char* port_name) {
    return PASS(CanOpenPort)(port_name);
}
int32_t CanGetPortInformation(int32_t handle, IfcanPortInformation* info) {
    return PASS(CanGetPortInformation)(handle, info);
}
int32_t CanGetConfig(int32_t handle, IfcanConfig* config) {
    return PASS(CanGetConfig)(handle, config);
}
int32_t CanSetConfig(int32_t handle, const IfcanConfig* config) {
    return PASS(CanSetConfig)(handle, config);
}
int32_t CanActivate(int32_t handle) {
    return PASS(CanActivate)(handle);
}
int32_t CanDeactivate(int32_t handle) {
    return PASS(CanDeactivate)(handle);
}
int32_t CanReceiveMessage(int32_t handle, IfcanMessage* messages, int32_t* count) {
    return PASS(CanReceiveMessage)(handle, messages, count);
}
int32_t CanGetEvent(int32_t handle, uint32_t* events) {
    return PASS(CanGetEvent)(handle, events);
}
int32_t CanClosePort(int32_t handle) {
    return PASS(CanClosePort)(handle);
}

void canInitializeLibrary(void) {
    PASS(canInitializeLibrary)();
}
canStatus canGetNumberOfChannels(int32_t* channel_count) {
    return PASS(canGetNumberOfChannels)(channel_count);
}
canHandle canOpenChannel(int32_t channel, int32_t flags) {
    return PASS(canOpenChannel)(channel, flags);
}
canStatus canGetChannelData(int32_t channel, int32_t item, void* buffer, std::size_t buffer_size) {
    return PASS(canGetChannelData)(channel, item, buffer, buffer_size);
}
canStatus canSetBusParams(canHandle handle, int32_t freq, uint32_t tseg1, uint32_t tseg2, uint32_t sjw,
                          uint32_t no_samp, uint32_t syncmode) {
    return PASS(canSetBusParams)(handle, freq, tseg1, tseg2, sjw, no_samp, syncmode);
}
canStatus canSetBusOutputControl(canHandle handle, uint32_t driver_type) {
    return PASS(canSetBusOutputControl)(handle, driver_type);
}
canStatus canBusOn(canHandle handle) {
    return PASS(canBusOn)(handle);
}
canStatus canBusOff(canHandle handle) {
    return PASS(canBusOff)(handle);
}
canStatus canRead(canHandle handle, int32_t* id, void* msg, uint32_t* dlc, uint32_t* flag, uint32_t* time) {
    return PASS(canRead)(handle, id, msg, dlc, flag, time);
}
canStatus canClose(canHandle handle) {
    return PASS(canClose)(handle);
}
