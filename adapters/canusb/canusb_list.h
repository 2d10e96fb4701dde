// What the CANUSB search found, what the user selected and the open handle (CAN_DB), whose entries
// count from 1. The list holds zeros and empty texts until Param_ALL_Clear; an indexed property with
// an index outside its array throws std::out_of_range.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "adapters/list_fills.h"

namespace adapters {

// The CANUSB adapters: serial numbers of entries 1 to CAN_USB_FindCount (element 0 stays empty).
class CAN_DB : public ListFills {
  public:
    static constexpr size_t kElements = 31;
    static constexpr int16_t kLast = kElements - 1;

    void Param_ALL_Clear();

    int32_t CAN_USB_FindCount = 0;
    int32_t CAN_USB_FindCount_MAX = 0;
    int32_t CAN_USB_SelectNo = 0;
    std::string CAN_USB_SelectSerial;
    // Below 1: the latest canusb_Open failed.
    int32_t CAN_USB_Handle = 0;
    std::string CAN_USB_Version;

    std::string& CAN_USB_FindSerialNo(int32_t i) { return Element(serial_no_, i); }
    const std::string& CAN_USB_FindSerialNo(int32_t i) const { return Element(serial_no_, i); }

  private:
    std::array<std::string, kElements> serial_no_;
};

}  // namespace adapters
