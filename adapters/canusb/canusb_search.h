// Finding the attached CANUSB adapters at start-up, and the device information of the selected one.
//
// Errors are platform::DriverMissing (a driver library or function that is not there) and
// std::out_of_range (a list index outside its array). CANUSB_FindDevice has no error handling of its
// own and lets them pass to its caller.
#pragma once

#include <cstdint>

#include "adapters/canusb/canusb_constants.h"
#include "adapters/canusb/canusb_driver.h"
#include "adapters/canusb/canusb_list.h"
#include "platform/message_pump.h"
#include "platform/text_box.h"
#include "settings/elm327_info.h"

namespace adapters {

// Lists the serial numbers of up to CAN_USB_FindCount_MAX attached CANUSB adapters in entries 1, 2,
// ... of CAN_d, which Param_ALL_Clear emptied. A serial number of fewer than 7 characters, or a
// search result below 1, ends the list. Pumps the messages once before each canusb_getNextAdapter.
// Opens no adapter.
void CANUSB_FindDevice(settings::ELM327_Info& device, CAN_DB& CAN_d, CanUsbApi& driver,
                       platform::MessagePump& pump);

// The device information of the selected adapter (entry CAN_USB_SelectNo): records its serial
// number as CAN_USB_SelectSerial, opens it at 500 kbit/s, writes its version (or "???" when the
// version cannot be read) into box and closes it again. Result: 0 when the adapter does not open
// (the box keeps its text), else the canusb_Close result. `result` follows the latest driver status.
// An error passes to the caller after the opened adapter is closed.
int32_t CanUsbInfo(CANUSB& CAN_u, CAN_DB& CAN_d, CanUsbApi& canusb, platform::TextBox& box, int32_t& result);

}  // namespace adapters
