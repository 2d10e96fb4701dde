// In-memory stand-ins for the three driver interfaces, the device-information box and the message
// pump, for the cases that a bench cannot produce: calls counted one by one, texts without their NUL,
// functions missing in the middle of a routine.
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "adapters/adapter_objects.h"
#include "adapters/canusb/canusb_driver.h"
#include "adapters/interface/ifcan_driver.h"
#include "adapters/kvaser/canlib_driver.h"
#include "platform/driver_library.h"
#include "tests/support/counting_pump.h"
#include "tests/support/memory_text_box.h"

namespace testing_support {

// The main window's adapter objects, reset as start-up resets them.
struct ResetAdapterObjects : adapters::AdapterObjects {
    // As the base of a fixture this runs before the fixture's own constructor body, so values set
    // there, such as the serial number Connection selects, survive the reset.
    ResetAdapterObjects() { ClearAll(); }
};

[[noreturn]] inline void Missing(const char* function) {
    // The same exception type as the Lacking wrappers of test_connection.cpp throw, so a routine
    // meets a missing function here without a library that lacks it.
    throw platform::DriverMissing("fake", function, "no such function");
}

// Attached adapters by serial number; each listing call writes the next one.
class FakeCanUsb : public adapters::CanUsbApi {
  public:
    std::vector<std::string> serials;
    bool nul_terminated = true;  // false: the serial's bytes only, as a careless driver writes them
    std::string version = "V1.0";
    int version_result = 1;
    bool version_missing = false;
    int open_result = 7;
    int close_result = 1;

    // Counts canusb_getNextAdapter only; the call that starts a listing is not included.
    int next_calls = 0;
    std::vector<std::string> opened;  // serial number and rate of each open, in order
    std::vector<int> closed;

    int canusb_getFirstAdapter(char* serial, int size) override {
        // Rewinds the shared cursor, so a second listing starts again at the first serial number.
        next_ = 0;
        return Write(serial, size);
    }
    int canusb_getNextAdapter(char* serial, int size) override {
        ++next_calls;
        return Write(serial, size);
    }
    CANUSB_HANDLE canusb_Open(const char* serial, const char* rate, uint32_t, uint32_t, uint32_t) override {
        // Recorded before the result is known, so an open that open_result makes fail is listed
        // too.
        opened.push_back(std::string(serial) + "@" + rate);
        return open_result;
    }
    int canusb_VersionInfo(CANUSB_HANDLE, char* buffer) override {
        if (version_missing) {
            Missing("canusb_VersionInfo");
        }
        // Copies the characters without a NUL: "V1.0" writes four bytes and leaves the rest of the
        // buffer as the caller prepared it.
        std::memcpy(buffer, version.data(), std::min<size_t>(version.size(), canusbdrv::CANUSB_VERSION_SIZE));
        return version_result;
    }
    int canusb_Read(CANUSB_HANDLE, canusb_frame*) override { return -7; }
    int canusb_Status(CANUSB_HANDLE) override { return 0; }
    int canusb_Close(CANUSB_HANDLE handle) override {
        closed.push_back(handle);
        return close_result;
    }

  private:
    // Returns the total number of adapters, not the index. With two serials the calls give 2, 2
    // and then 0, and the last one leaves the buffer untouched.
    int Write(char* buffer, int size) {
        if (next_ >= serials.size()) {
            return 0;
        }
        const std::string& s = serials[next_++];
        const size_t n = std::min(s.size(), static_cast<size_t>(size));
        std::memcpy(buffer, s.data(), n);
        // A serial that fills the whole buffer gets no NUL even when nul_terminated is set,
        // because there is no room for it.
        if (nul_terminated && n < static_cast<size_t>(size)) {
            buffer[n] = '\0';
        }
        return static_cast<int>(serials.size());
    }
    size_t next_ = 0;
};

// Ports by number; a port in info_fails opens but its information read fails.
class FakeIfCan : public adapters::IfCanApi {
  public:
    std::map<int, IfcanPortInformation> ports;
    std::vector<int> info_fails;
    bool information_missing = false;
    std::vector<int32_t> closed;

    int32_t CanOpenPort(const char* name) override {
        // Skips a five-character prefix, so "IFCAN4" gives port 4 and handle 104. The name must
        // have at least five characters.
        const int n = std::atoi(name + 5);
        return ports.count(n) ? 100 + n : -1;
    }
    int32_t CanGetPortInformation(int32_t handle, IfcanPortInformation* info) override {
        if (information_missing) {
            Missing("CanGetPortInformation");
        }
        // Undoes the offset added by CanOpenPort: handle 104 is port 4 again.
        const int n = handle - 100;
        // Tested before the port is looked up, so a failing read leaves info unwritten. For other
        // handles ports.at throws std::out_of_range when the port is not in the map.
        if (std::find(info_fails.begin(), info_fails.end(), n) != info_fails.end()) {
            // The top bit is set, so the result is negative as an int32_t (-1073741815).
            return static_cast<int32_t>(0xC0000009u);
        }
        *info = ports.at(n);
        return 0;
    }
    int32_t CanGetConfig(int32_t, IfcanConfig*) override { return 0; }
    int32_t CanSetConfig(int32_t, const IfcanConfig*) override { return 0; }
    int32_t CanActivate(int32_t) override { return 0; }
    int32_t CanDeactivate(int32_t) override { return 0; }
    // Reports success but writes neither the message nor the count; both keep what the caller put
    // there.
    int32_t CanReceiveMessage(int32_t, IfcanMessage*, int32_t*) override { return 0; }
    int32_t CanGetEvent(int32_t, uint32_t* events) override {
        *events = 0;
        return 0;
    }
    int32_t CanClosePort(int32_t handle) override {
        closed.push_back(handle);
        return 0;
    }
};

// Channels by number with their name and 64-bit card data.
class FakeCanlib : public adapters::CanlibApi {
  public:
    struct Channel {
        bool opens = true;
        std::string name;
        int name_status = 0;
        uint64_t serial = 0, firmware = 0, upc = 0;
        int data_status = 0;
    };
    std::vector<Channel> channels;
    bool open_missing = false;

    // Two separate lists: each keeps its own order, but not which of canBusOff and canClose came
    // first.
    std::vector<canHandle> bus_off, closed;
    std::vector<int32_t> data_items;

    void canInitializeLibrary() override {}
    canStatus canGetNumberOfChannels(int32_t* count) override {
        *count = static_cast<int32_t>(channels.size());
        return 0;
    }
    canHandle canOpenChannel(int32_t channel, int32_t) override {
        if (open_missing) {
            Missing("canOpenChannel");
        }
        if (channel >= static_cast<int32_t>(channels.size()) || !channels[channel].opens) {
            return -3;
        }
        // Offset from the channel number, so channel 2 gets handle 1002 and a caller that passes
        // the channel in place of the handle shows up in bus_off or closed.
        return 1000 + channel;
    }
    canStatus canGetChannelData(int32_t channel, int32_t item, void* buffer, size_t size) override {
        // Noted first, so items whose read then fails are listed as well.
        data_items.push_back(item);
        const Channel& c = channels.at(channel);
        if (item == 13) {
            // The name is written even when name_status reports a failure. The NUL is copied with
            // it only if it fits: a name of size characters or more arrives cut and unterminated.
            std::memcpy(buffer, c.name.c_str(), std::min(c.name.size() + 1, size));
            return c.name_status;
        }
        // A negative data_status wins over the size check; zero or a positive value lets the read
        // succeed with 0.
        if (c.data_status < 0 || size < 8) {
            return c.data_status < 0 ? c.data_status : -43;
        }
        // Any item other than 7, 9 and the name's 13 yields upc.
        const uint64_t v = item == 7 ? c.serial : item == 9 ? c.firmware : c.upc;
        for (int i = 0; i < 8; ++i) {
            // Lowest byte first whatever the host's byte order, and with no alignment needed:
            // 0x0102 is stored as 02 01 and six zero bytes.
            static_cast<unsigned char*>(buffer)[i] = static_cast<unsigned char>(v >> (8 * i));
        }
        return 0;
    }
    canStatus canSetBusParams(canHandle, int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {
        return 0;
    }
    canStatus canSetBusOutputControl(canHandle, uint32_t) override { return 0; }
    canStatus canBusOn(canHandle) override { return 0; }
    canStatus canBusOff(canHandle h) override {
        bus_off.push_back(h);
        return 0;
    }
    // No frame is ever delivered, and the output arguments stay unwritten.
    canStatus canRead(canHandle, int32_t*, void*, uint32_t*, uint32_t*, uint32_t*) override { return -2; }
    canStatus canClose(canHandle h) override {
        closed.push_back(h);
        return 0;
    }
};

}  // namespace testing_support
