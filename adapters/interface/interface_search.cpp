#include "adapters/interface/interface_search.h"

#include <exception>
#include <iterator>

namespace adapters {
namespace {

constexpr int kInterfacePortLast = 255;
constexpr int32_t kInterfacePortNotOpened = -1;
constexpr auto kHighSpeedLayer = static_cast<int32_t>(ifcan::CAN_PHYSICALLAYER_HIGHSPEED);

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

}  // namespace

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
                IfCan_d.Interface_CAN_FindNo(k) = n;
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

std::string Interface_ModelName(int32_t device_id, int32_t subsystem_id) {
    for (const ModelName& m : kModelNames) {
        if (m.device_id == device_id && m.subsystem_id == subsystem_id) {
            return m.name;
        }
    }
    return "";
}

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

}  // namespace adapters
