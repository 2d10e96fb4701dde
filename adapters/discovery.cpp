/*
 * Searches for CAN adapters of three kinds and describes the chosen one in a text box. The three
 * search routines fill the adapter lists with counts and per-adapter data, DeviceSelectorEntries
 * turns those lists into selector texts, and Device_InfoView maps a chosen position back to a kind
 * and a list entry. The searches therefore have to run first, and the last two routines must keep
 * the same order: CANUSB, Interface, Kvaser. The CANUSB and Interface lists are indexed from 1,
 * the Kvaser list from 0.
 */
#include "adapters/discovery.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <exception>
#include <iterator>

#include "platform/driver_library.h"
#include "platform/text_codec.h"

namespace adapters {
namespace {

// Buffer sizes of the driver exchanges.
constexpr size_t kSerialBufferSize = 64;
// Kept at or below the real buffer size by the assertion, so a driver that honours it cannot write
// past the end.
constexpr int kSerialSizeArgument = 32;  // what the search tells the driver it may write
static_assert(kSerialSizeArgument <= static_cast<int>(kSerialBufferSize));
constexpr size_t kVersionBufferSize = 64;
// canusb_VersionInfo is given no size, so the buffer itself must hold the longest text the driver
// may write.
static_assert(kVersionBufferSize >= canusbdrv::CANUSB_VERSION_SIZE);
constexpr size_t kChannelNameBufferSize = 64;
constexpr size_t kChannelDataBufferSize = 8;

constexpr int kInterfacePortLast = 255;
// Compared for equality, so any other value, 0 included, counts as an opened port.
constexpr int32_t kInterfacePortNotOpened = -1;
constexpr auto kHighSpeedLayer = static_cast<int32_t>(ifcan::CAN_PHYSICALLAYER_HIGHSPEED);

// A serial number shorter than this is no adapter.
constexpr size_t kSerialMinimumLength = 7;

// Both IDs form the key, because boards share subsystem IDs: 8340 is PCI-485120 under device 4851
// but PCI-485220 under 4852.
struct ModelName {
    int32_t device_id;
    int32_t subsystem_id;
    const char* name;
};

// PCI device ID, subsystem ID and the model of the board.
// clang-format off
constexpr ModelName kModelNames[] = {
    {4851,  8340, "PCI-485120"},  // 0x12F3 0x2094
    {4851, 14484, "PCI-485120"},  // 0x12F3 0x3894
    {4851,  8331, "PCI-485111"},  // 0x12F3 0x208B
    {4851,  8322, "PCI-485102"},  // 0x12F3 0x2082
    {4851,  8330, "PCI-485110"},  // 0x12F3 0x208A
    {4851,   513, "CBI-4851"},    // 0x12F3 0x0201
    {4851, 10388, "CBI-485120"},  // 0x12F3 0x2894
    {4852,  8340, "PCI-485220"},  // 0x12F4 0x2094
    {4852,  8331, "PCI-485211"},  // 0x12F4 0x208B
    {4852,  8322, "PCI-485202"},  // 0x12F4 0x2082
    {4852,  8350, "PCI-485230P"}, // 0x12F4 0x209E
    {4852,  9364, "CPZ-485220"},  // 0x12F4 0x2494
    {4852,  9355, "CPZ-485211"},  // 0x12F4 0x248B
    {4852,  9346, "CPZ-485202"},  // 0x12F4 0x2482
    {4852,   513, "CBI-4852"},    // 0x12F4 0x0201
    {4852, 10388, "CBI-485220"},  // 0x12F4 0x2894
    {4853,  8360, "PCI-485340"},  // 0x12F5 0x20A8
    {4853,  8342, "PCI-485322"},  // 0x12F5 0x2096
    {4853,  8324, "PCI-485304"},  // 0x12F5 0x2084
    {4853,  9384, "CPZ-485340"},  // 0x12F5 0x24A8
    {4853,  9366, "CPZ-485322"},  // 0x12F5 0x2496
    {4853,  9348, "CPZ-485304"},  // 0x12F5 0x2484
    {4854,  8340, "PCI-485420P"}, // 0x12F6 0x2094
    {4854,  9364, "CPZ-485420P"}, // 0x12F6 0x2494
    {4854, 10388, "CSI-485420"},  // 0x12F6 0x2894
};
// clang-format on
static_assert(std::size(kModelNames) == 25);

// The length of a text as the user sees it, in UTF-16 units.
size_t Characters(const std::string& utf8) {
    // Counting bytes would let short non-ASCII texts pass the minimum length: three kanji take 9
    // bytes in UTF-8 but count as 3 here.
    return platform::Utf8ToUtf16(utf8).size();
}

// Runs one step whose failure is passed over.
template <typename Step>
void PassOver(Step&& step) {
    // Stops exceptions derived from std::exception only. What the step had assigned before it
    // threw stays, so callers preset their variables to the value that means failure.
    try {
        step();
    } catch (const std::exception&) {
    }
}

// Pads to eight digits and goes through unsigned, so -1 gives "FFFFFFFF" and two results can be
// joined into a fixed 16-digit text.
std::string Hex8(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(static_cast<uint32_t>(value)));
    return text;
}

// A run of hexadecimal digits as a number.
uint32_t HexValue(std::string_view digits) {
    // Stays 0 when the text does not start with a hexadecimal digit. The callers pass at most 8
    // digits, which fit in 32 bits.
    uint32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

// Without padding, so leading zeros vanish; 0 still gives "0".
std::string HexText(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

// The 8-byte channel data buffer, read as two little-endian signed 32-bit halves.
struct ChannelData {
    std::array<unsigned char, kChannelDataBufferSize> bytes{};

    int32_t Half(size_t offset) const {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) {
            // Assembled in unsigned arithmetic, byte by byte, so the result does not depend on the
            // byte order of the machine or on shifts into a sign bit. Bytes 23 02 00 00 give
            // 0x223.
            v |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
        }
        return static_cast<int32_t>(v);
    }
    int32_t Low() const { return Half(0); }
    int32_t High() const { return Half(4); }
    // 16 upper-case hexadecimal digits: the high half, then the low half.
    std::string Digits() const { return Hex8(High()) + Hex8(Low()); }
};

// The part number of a product-number text of 16 digits, e.g. "0007330130002428" -> "73-30130-00242-8".
std::string PartNumber(const std::string& u) {
    // Only the first group passes through a number, which strips its zeros: "00073" becomes "73".
    // The others are copied as text, because their zeros belong to the number, as in "00242".
    return HexText(HexValue(std::string_view(u).substr(0, 5))) + "-" + u.substr(5, 5) + "-" +
           u.substr(10, 5) + "-" + u.substr(15, 1);
}

// The firmware version of a firmware text of 16 digits, e.g. "0003000900000223" -> "3.9.547". Each
// group is read as an unsigned number.
std::string FirmwareVersion(const std::string& f) {
    // The groups are 4, 4 and 8 digits wide: "0003", "0009" and "00000223", the last being 0x223 =
    // 547.
    const std::string_view v(f);
    return std::to_string(HexValue(v.substr(0, 4))) + "." + std::to_string(HexValue(v.substr(4, 4))) + "." +
           std::to_string(HexValue(v.substr(8, 8)));
}

// Opens the selected adapter at 500K just long enough to read its version, then closes it. Returns
// 0 if it did not open, otherwise what canusb_Close returned. The reference result holds the
// latest driver return value, so that Device_InfoView still has one to return after an exception.
int32_t CanUsbInfo(CANUSB& CAN_u, CAN_DB& CAN_d, CanUsbApi& canusb, platform::TextBox& box, int32_t& result) {
    CAN_d.CAN_USB_SelectSerial = CAN_d.CAN_USB_FindSerialNo(CAN_d.CAN_USB_SelectNo);
    // The list holds the serial number in UTF-8, while the driver is given code page 932.
    const std::string serial = platform::Utf8ToCp932(CAN_d.CAN_USB_SelectSerial);
    CAN_d.CAN_USB_Handle = canusb.canusb_Open(serial.c_str(), CAN_u.CAN_BAUD_500K.c_str(),
                                              static_cast<uint32_t>(CAN_u.CANUSB_ACCEPTANCE_CODE_ALL),
                                              static_cast<uint32_t>(CAN_u.CANUSB_ACCEPTANCE_MASK_ALL),
                                              static_cast<uint32_t>(CAN_u.CANUSB_FLAG_TIMESTAMP));
    // Nothing was opened, so there is nothing to close, and the text box keeps its previous text.
    if (CAN_d.CAN_USB_Handle < 1) {
        return 0;
    }
    const CANUSB_HANDLE handle = CAN_d.CAN_USB_Handle;
    try {
        platform::DriverTextBuffer<kVersionBufferSize> version;
        const int v = canusb.canusb_VersionInfo(handle, version.Data());
        // Stored before the text is handled, so that an exception further on still leaves this
        // value for the caller.
        result = v;
        CAN_d.CAN_USB_Version = version.Text();
        box.SetText(v > 0 ? CAN_d.CAN_USB_Version : "???");
    } catch (const std::exception&) {
        // Leave no adapter open behind the error.
        PassOver([&] { canusb.canusb_Close(handle); });
        // Passed on after closing; Device_InfoView catches it and returns result.
        throw;
    }
    result = canusb.canusb_Close(handle);
    return result;
}

// Works from the data recorded by the search and makes no driver call. A board without a table
// entry has an empty model name, leaving two spaces before "RevID:".
int32_t InterfaceInfo(const CAN_DB_Interface& IfCan_d, platform::TextBox& box) {
    const int32_t k = IfCan_d.Interface_CAN_SelectNo;
    std::string text =
        "Interface " +
        Interface_ModelName(IfCan_d.IfCAN_info_ulDeviceID(k), IfCan_d.IfCAN_info_ulSubsystemID(k)) +
        " RevID:" + std::to_string(IfCan_d.IfCAN_info_ulRevisionID(k)) +
        " ch:" + std::to_string(IfCan_d.IfCAN_info_ulChannelNumber(k));
    if (IfCan_d.IfCAN_info_ulPhysicalLayer(k) == kHighSpeedLayer) {
        text += " 高速CAN対応";
    }
    box.SetText(text);
    return 1;
}

// Asks the driver for serial number, firmware and product number by channel number, so no channel
// has to be opened. Returns 1 whatever status the queries gave; result matters when one of them
// throws.
int32_t KvaserInfo(const KvaserCAN& kvCan_u, const CAN_DB_Kvaser& kvCan_d, CanlibApi& canlib,
                   platform::TextBox& box, int32_t& result) {
    // KvCAN_SelectNo counts from 1 and the Kvaser list from 0, so selection 2 reads entry 1.
    const int32_t channel = kvCan_d.Kvaser_DevChannel(kvCan_d.KvCAN_SelectNo - 1);
    // One buffer for the three queries: a query that fails leaves what the one before wrote.
    ChannelData data;
    const auto query = [&](int32_t item) {
        result = canlib.canGetChannelData(channel, item, data.bytes.data(), data.bytes.size());
    };
    query(kvCan_u.canCHANNELDATA_CARD_SERIAL_NO);
    // Taken out before the next query, which reuses the same buffer.
    const int32_t serial = data.Low();
    query(kvCan_u.canCHANNELDATA_CARD_FIRMWARE_REV);
    const std::string firmware = data.Digits();
    query(kvCan_u.canCHANNELDATA_CARD_UPC_NO);
    const std::string product = data.Digits();
    box.SetText("P/N：" + PartNumber(product) + "  S/N：" + std::to_string(serial) + "  FW：" +
                FirmwareVersion(firmware));
    return 1;
}

}  // namespace

// Lists adapters until the driver reports no more, a serial number is too short or the list is
// full. If the first call already fails, the count is left as it was. Exceptions from the driver
// go on to the caller, unlike in the other two searches.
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
    // The first adapter is already counted, so at most CAN_USB_FindCount_MAX - 1 further calls
    // follow.
    while (CAN_d.CAN_USB_FindCount < CAN_d.CAN_USB_FindCount_MAX) {
        pump.Pump();
        buffer.Clear();
        r = driver.canusb_getNextAdapter(buffer.Data(), kSerialSizeArgument);
        serial = buffer.Text();
        if (Characters(serial) < kSerialMinimumLength || r < 1) {
            return;
        }
        // Raised before storing, because the list is indexed from 1 and the count is the index of
        // the newest entry.
        CAN_d.CAN_USB_FindCount += 1;
        CAN_d.CAN_USB_FindSerialNo(CAN_d.CAN_USB_FindCount) = serial;
    }
}

// Tries the port names IFCAN1 to IFCAN255 in turn and lists each one that opens. An exception ends
// the whole search, not just the current port.
void Interface_FindDevice(settings::ELM327_Info& /*device*/, InterfaceCAN& IfCan_u, CAN_DB_Interface& IfCan_d,
                          IfCanApi& driver) {
    IfcanPortInformation record{};
    try {
        for (int n = 1; n <= kInterfacePortLast; ++n) {
            const std::string port = "IFCAN" + std::to_string(n);
            const int32_t h = driver.CanOpenPort(port.c_str());
            if (h != kInterfacePortNotOpened) {
                IfCan_d.Interface_CAN_FindCount += 1;
                const int32_t k = IfCan_d.Interface_CAN_FindCount;
                // The list index and the port number can differ: if IFCAN3 is the first port to
                // open, entry 1 holds 3, and the selector shows "port:3".
                IfCan_d.Interface_CAN_FindNo(k) = n;
                // A port whose information cannot be read is still listed; its information fields
                // are simply not written.
                if (driver.CanGetPortInformation(h, &record) == IfCan_u.IFCAN_ERROR_SUCCESS) {
                    IfCan_d.IfCAN_info_ulStructLength(k) = static_cast<int32_t>(record.ulStructLength);
                    IfCan_d.IfCAN_info_ulVendorID(k) = static_cast<int32_t>(record.ulVendorID);
                    IfCan_d.IfCAN_info_ulDeviceID(k) = static_cast<int32_t>(record.ulDeviceID);
                    IfCan_d.IfCAN_info_ulSubsystemID(k) = static_cast<int32_t>(record.ulSubsystemID);
                    IfCan_d.IfCAN_info_ulRevisionID(k) = static_cast<int32_t>(record.ulRevisionID);
                    IfCan_d.IfCAN_info_ulBoardID(k) = static_cast<int32_t>(record.ulBoardID);
                    IfCan_d.IfCAN_info_ulModelNumber(k) = static_cast<int32_t>(record.ulModelNumber);
                    IfCan_d.IfCAN_info_ulChannelNumber(k) = static_cast<int32_t>(record.ulChannelNumber);
                    IfCan_d.IfCAN_info_ulPhysicalLayer(k) = static_cast<int32_t>(record.ulPhysicalLayer);
                }
            }
            driver.CanClosePort(h);
        }
    } catch (const std::exception&) {
        // The ports listed so far stay.
    }
}

// Opens each channel to see whether it is usable, records handle, channel number and name, and
// closes the handles once all channels have been tried. Each driver call is wrapped on its own, so
// one failure does not stop the rest.
void Kvaser_FindDevice(settings::ELM327_Info& /*device*/, KvaserCAN& kvCan_u, CAN_DB_Kvaser& kvCan_d,
                       CanlibApi& driver, platform::MessagePump& pump) {
    PassOver([&] { driver.canInitializeLibrary(); });
    pump.Pump();
    // Stays 0 if the count cannot be queried, and the loop then does not run.
    int32_t channels = 0;
    PassOver([&] { driver.canGetNumberOfChannels(&channels); });
    for (int32_t i = 0; i < kvCan_d.Kvaser_FindCount_MAX && i < channels; ++i) {
        // An open that fails, or cannot be called, is a channel that did not open.
        canHandle h = -1;
        PassOver([&] { h = driver.canOpenChannel(i, kvCan_u.canOPEN_REQUIRE_INIT_ACCESS); });
        if (h < 0) {
            continue;
        }
        // The list stays dense although channels may be skipped: if channels 0 and 2 open and 1
        // does not, entries 0 and 1 hold channels 0 and 2. Later queries therefore need
        // Kvaser_DevChannel, not the list index.
        const int32_t k = kvCan_d.Kvaser_FindCount;
        PassOver([&] {
            kvCan_d.Kvaser_DevHandle(k) = h;
            kvCan_d.Kvaser_DevChannel(k) = i;
        });
        PassOver([&] {
            platform::DriverTextBuffer<kChannelNameBufferSize> name;
            const canStatus status = driver.canGetChannelData(i, kvCan_u.canCHANNELDATA_CHANNEL_NAME,
                                                              name.Data(), kChannelNameBufferSize);
            const std::string text = name.Text();
            // A failed or empty name query leaves the name entry untouched, and the channel still
            // counts.
            if (!text.empty() && status >= 0) {
                kvCan_d.Kvaser_DevdName(k) = text;
            }
        });
        pump.Pump();
        kvCan_d.Kvaser_FindCount = k + 1;
    }
    for (int32_t k = 0; k < kvCan_d.Kvaser_FindCount; ++k) {
        // Separate steps, so that a failing canBusOff does not keep the handle from being closed.
        PassOver([&] { driver.canBusOff(kvCan_d.Kvaser_DevHandle(k)); });
        PassOver([&] { driver.canClose(kvCan_d.Kvaser_DevHandle(k)); });
    }
}

// Returns the first entry matching both IDs, or an empty text for an unknown board, which callers
// insert as it is.
std::string Interface_ModelName(int32_t device_id, int32_t subsystem_id) {
    for (const ModelName& m : kModelNames) {
        if (m.device_id == device_id && m.subsystem_id == subsystem_id) {
            return m.name;
        }
    }
    return "";
}

// The position of an entry, counted from 1, is the number that Device_InfoView decodes, so any
// change of order or skipped entry must be made in both.
std::vector<std::string> DeviceSelectorEntries(const CAN_DB& CAN_d, const CAN_DB_Interface& IfCan_d,
                                               const CAN_DB_Kvaser& kvCan_d) {
    std::vector<std::string> entries;
    for (int32_t i = 1; i <= CAN_d.CAN_USB_FindCount; ++i) {
        entries.push_back("CANUSB " + CAN_d.CAN_USB_FindSerialNo(i));
    }
    for (int32_t i = 1; i <= IfCan_d.Interface_CAN_FindCount; ++i) {
        entries.push_back(
            "Interface " +
            Interface_ModelName(IfCan_d.IfCAN_info_ulDeviceID(i), IfCan_d.IfCAN_info_ulSubsystemID(i)) +
            " port:" + std::to_string(IfCan_d.Interface_CAN_FindNo(i)));
    }
    for (int32_t k = 0; k < kvCan_d.Kvaser_FindCount; ++k) {
        entries.push_back(kvCan_d.Kvaser_DevdName(k));
    }
    return entries;
}

// Splits the selector number into consecutive ranges. With 2 CANUSB, 1 Interface and 2 Kvaser
// entries, 1 to 2 are CANUSB, 3 is Interface and 4 to 5 are Kvaser; 5 becomes Kvaser selection 5 -
// 2 - 1 = 2. A number outside all ranges returns 0.
int32_t Device_InfoView(settings::ELM327_Info& device, CANUSB& CAN_u, CAN_DB& CAN_d,
                        InterfaceCAN& /*IfCan_u*/, CAN_DB_Interface& IfCan_d, KvaserCAN& kvCan_u,
                        CAN_DB_Kvaser& kvCan_d, CanUsbApi& canusb, CanlibApi& canlib,
                        platform::TextBox& TB_ODB_Hard_Version) {
    int32_t result = 0;
    // Remains 0 when no range matches. Otherwise the kind is set before the adapter is queried, so
    // it stays set even if that query fails.
    device.t_select_Vender = 0;
    // In 64 bits, so that no count can overflow the sums.
    const int64_t s = device.t_CmbBOX_device_SelectNo;
    const int64_t c = CAN_d.CAN_USB_FindCount;
    const int64_t i = IfCan_d.Interface_CAN_FindCount;
    const int64_t k = kvCan_d.Kvaser_FindCount;
    try {
        if (c >= 1 && s >= 1 && s <= c) {
            device.t_select_Vender = 1;
            CAN_d.CAN_USB_SelectNo = static_cast<int32_t>(s);
            return CanUsbInfo(CAN_u, CAN_d, canusb, TB_ODB_Hard_Version, result);
        }
        if (i >= 1 && s >= c + 1 && s <= c + i) {
            device.t_select_Vender = 2;
            IfCan_d.Interface_CAN_SelectNo = static_cast<int32_t>(s - c);
            return InterfaceInfo(IfCan_d, TB_ODB_Hard_Version);
        }
        if (k >= 1 && s >= c + i + 1 && s <= c + i + k) {
            device.t_select_Vender = 3;
            kvCan_d.KvCAN_SelectNo = static_cast<int32_t>(s - c - i);
            return KvaserInfo(kvCan_u, kvCan_d, canlib, TB_ODB_Hard_Version, result);
        }
    } catch (const std::exception&) {
        // Holds the last driver value stored before the exception, or 0 if there was none.
        return result;
    }
    return 0;
}

}  // namespace adapters
