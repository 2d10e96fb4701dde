#include "adapters/discovery.h"

#include <exception>

namespace adapters {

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
