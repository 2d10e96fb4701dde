#include "adapters/kvaser/kvaser_search.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <exception>

#include "adapters/pass_over.h"
#include "platform/driver_library.h"

namespace adapters {
namespace {

// Buffer sizes of the driver exchanges.
constexpr size_t kChannelNameBufferSize = 64;
constexpr size_t kChannelDataBufferSize = 8;

std::string Hex8(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(static_cast<uint32_t>(value)));
    return text;
}

// A run of hexadecimal digits as a number.
uint32_t HexValue(std::string_view digits) {
    uint32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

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
    return HexText(HexValue(std::string_view(u).substr(0, 5))) + "-" + u.substr(5, 5) + "-" +
           u.substr(10, 5) + "-" + u.substr(15, 1);
}

// The firmware version of a firmware text of 16 digits, e.g. "0003000900000223" -> "3.9.547". Each
// group is read as an unsigned number.
std::string FirmwareVersion(const std::string& f) {
    const std::string_view v(f);
    return std::to_string(HexValue(v.substr(0, 4))) + "." + std::to_string(HexValue(v.substr(4, 4))) + "." +
           std::to_string(HexValue(v.substr(8, 8)));
}

}  // namespace

void Kvaser_FindDevice(settings::ELM327_Info& /*device*/, KvaserCAN& kvCan_u, CAN_DB_Kvaser& kvCan_d,
                       CanlibApi& driver, platform::MessagePump& pump) {
    PassOver([&] { driver.canInitializeLibrary(); });
    pump.Pump();
    int32_t channels = 0;
    PassOver([&] { driver.canGetNumberOfChannels(&channels); });
    for (int32_t i = 0; i < kvCan_d.Kvaser_FindCount_MAX && i < channels; ++i) {
        // An open that fails, or cannot be called, is a channel that did not open.
        canHandle h = -1;
        PassOver([&] { h = driver.canOpenChannel(i, kvCan_u.canOPEN_REQUIRE_INIT_ACCESS); });
        if (h < 0) {
            continue;
        }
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
            if (!text.empty() && status >= 0) {
                kvCan_d.Kvaser_DevdName(k) = text;
            }
        });
        pump.Pump();
        kvCan_d.Kvaser_FindCount = k + 1;
    }
    for (int32_t k = 0; k < kvCan_d.Kvaser_FindCount; ++k) {
        PassOver([&] { driver.canBusOff(kvCan_d.Kvaser_DevHandle(k)); });
        PassOver([&] { driver.canClose(kvCan_d.Kvaser_DevHandle(k)); });
    }
}

int32_t KvaserInfo(const KvaserCAN& kvCan_u, const CAN_DB_Kvaser& kvCan_d, CanlibApi& canlib,
                   platform::TextBox& box, int32_t& result) {
    const int32_t channel = kvCan_d.Kvaser_DevChannel(kvCan_d.KvCAN_SelectNo - 1);
    // One buffer for the three queries: a query that fails leaves what the one before wrote.
    ChannelData data;
    const auto query = [&](int32_t item) {
        result = canlib.canGetChannelData(channel, item, data.bytes.data(), data.bytes.size());
    };
    query(kvCan_u.canCHANNELDATA_CARD_SERIAL_NO);
    const int32_t serial = data.Low();
    query(kvCan_u.canCHANNELDATA_CARD_FIRMWARE_REV);
    const std::string firmware = data.Digits();
    query(kvCan_u.canCHANNELDATA_CARD_UPC_NO);
    const std::string product = data.Digits();
    box.SetText("P/N：" + PartNumber(product) + "  S/N：" + std::to_string(serial) + "  FW：" +
                FirmwareVersion(firmware));
    return 1;
}

}  // namespace adapters
