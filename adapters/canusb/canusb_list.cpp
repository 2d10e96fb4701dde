/*
 * Empties the CANUSB list and sets the limit for the next search.
 */
#include "adapters/canusb/canusb_list.h"

namespace adapters {

void CAN_DB::Param_ALL_Clear() {
    CAN_USB_FindCount = 0;
    Arayy_ALL_Clear_zero_string(kLast, serial_no_);
    // Equal to kLast, so entry 30 still fits the 31 elements.
    CAN_USB_FindCount_MAX = 30;
    CAN_USB_SelectSerial.clear();
    CAN_USB_SelectNo = 0;
    CAN_USB_Handle = 0;
    CAN_USB_Version.clear();
}

}  // namespace adapters
