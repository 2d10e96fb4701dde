// Finding the Kvaser channels at start-up, and the device information of the selected channel.
#pragma once

#include <cstdint>

#include "adapters/kvaser/canlib_driver.h"
#include "adapters/kvaser/kvaser_constants.h"
#include "adapters/kvaser/kvaser_list.h"
#include "platform/message_pump.h"
#include "platform/text_box.h"
#include "settings/elm327_info.h"

namespace adapters {

// Initialises CANlib and lists each channel below the library's channel count and below
// Kvaser_FindCount_MAX that opens, with its name when one is read, in kvCan_d from entry 0. Every
// listed channel is taken off the bus and closed at the end. Each failing step is passed over, so a
// missing library leaves the list empty. Pumps the messages after the initialisation and after each
// channel that opened.
void Kvaser_FindDevice(settings::ELM327_Info& device, KvaserCAN& kvCan_u, CAN_DB_Kvaser& kvCan_d,
                       CanlibApi& driver, platform::MessagePump& pump);

// The device information of the selected channel (entry KvCAN_SelectNo - 1): its part number,
// serial number and firmware version from the card's channel data, written into box. Result: 1.
// `result` follows the latest canGetChannelData status; an error (platform::DriverMissing,
// std::out_of_range) passes to the caller.
int32_t KvaserInfo(const KvaserCAN& kvCan_u, const CAN_DB_Kvaser& kvCan_d, CanlibApi& canlib,
                   platform::TextBox& box, int32_t& result);

}  // namespace adapters
