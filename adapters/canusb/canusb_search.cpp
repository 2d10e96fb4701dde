#include "adapters/canusb/canusb_search.h"

#include <exception>

#include "adapters/pass_over.h"
#include "platform/driver_library.h"
#include "platform/text_codec.h"

namespace adapters {
namespace {

// Buffer sizes of the driver exchanges.
constexpr size_t kSerialBufferSize = 64;
constexpr int kSerialSizeArgument = 32;  // what the search tells the driver it may write
static_assert(kSerialSizeArgument <= static_cast<int>(kSerialBufferSize));
constexpr size_t kVersionBufferSize = 64;
static_assert(kVersionBufferSize >= canusbdrv::CANUSB_VERSION_SIZE);

// A serial number shorter than this is no adapter.
constexpr size_t kSerialMinimumLength = 7;

// The length of a text as the user sees it, in UTF-16 units.
size_t Characters(const std::string& utf8) {
    return platform::Utf8ToUtf16(utf8).size();
}

}  // namespace

void CANUSB_FindDevice(settings::ELM327_Info& /*device*/, CAN_DB& CAN_d, CanUsbApi& driver,
                       platform::MessagePump& pump) {
    // Cleared before every call, and read only up to the first NUL, so each serial number is exactly
    // the text that the driver wrote.
    platform::DriverTextBuffer<kSerialBufferSize> buffer;
    int r = driver.canusb_getFirstAdapter(buffer.Data(), kSerialSizeArgument);
    std::string serial = buffer.Text();
    if (Characters(serial) < kSerialMinimumLength || r <= 0) {
        return;
    }
    CAN_d.CAN_USB_FindCount = 1;
    CAN_d.CAN_USB_FindSerialNo(1) = serial;
    while (CAN_d.CAN_USB_FindCount < CAN_d.CAN_USB_FindCount_MAX) {
        pump.Pump();
        buffer.Clear();
        r = driver.canusb_getNextAdapter(buffer.Data(), kSerialSizeArgument);
        serial = buffer.Text();
        if (Characters(serial) < kSerialMinimumLength || r < 1) {
            return;
        }
        CAN_d.CAN_USB_FindCount += 1;
        CAN_d.CAN_USB_FindSerialNo(CAN_d.CAN_USB_FindCount) = serial;
    }
}

int32_t CanUsbInfo(CANUSB& CAN_u, CAN_DB& CAN_d, CanUsbApi& canusb, platform::TextBox& box, int32_t& result) {
    CAN_d.CAN_USB_SelectSerial = CAN_d.CAN_USB_FindSerialNo(CAN_d.CAN_USB_SelectNo);
    const std::string serial = platform::Utf8ToCp932(CAN_d.CAN_USB_SelectSerial);
    CAN_d.CAN_USB_Handle = canusb.canusb_Open(serial.c_str(), CAN_u.CAN_BAUD_500K.c_str(),
                                              static_cast<uint32_t>(CAN_u.CANUSB_ACCEPTANCE_CODE_ALL),
                                              static_cast<uint32_t>(CAN_u.CANUSB_ACCEPTANCE_MASK_ALL),
                                              static_cast<uint32_t>(CAN_u.CANUSB_FLAG_TIMESTAMP));
    if (CAN_d.CAN_USB_Handle < 1) {
        return 0;
    }
    const CANUSB_HANDLE handle = CAN_d.CAN_USB_Handle;
    try {
        platform::DriverTextBuffer<kVersionBufferSize> version;
        const int v = canusb.canusb_VersionInfo(handle, version.Data());
        result = v;
        CAN_d.CAN_USB_Version = version.Text();
        box.SetText(v > 0 ? CAN_d.CAN_USB_Version : "???");
    } catch (const std::exception&) {
        // Leave no adapter open behind the error.
        PassOver([&] { canusb.canusb_Close(handle); });
        throw;
    }
    result = canusb.canusb_Close(handle);
    return result;
}

}  // namespace adapters
