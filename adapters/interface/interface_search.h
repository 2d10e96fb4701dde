// Finding the Interface ports at start-up, the model names of the boards, and the device information
// of the selected port.
#pragma once

#include <cstdint>
#include <string>

#include "adapters/interface/ifcan_driver.h"
#include "adapters/interface/interface_constants.h"
#include "adapters/interface/interface_list.h"
#include "platform/text_box.h"
#include "settings/elm327_info.h"

namespace adapters {

// Probes the ports "IFCAN1" to "IFCAN255" and lists each port that opens, with its port
// information (all 0 when that read fails), in IfCan_d. Every probe is closed again, also a port that
// did not open (handle -1). An error (platform::DriverMissing, std::out_of_range) ends the search;
// the ports listed so far stay.
void Interface_FindDevice(settings::ELM327_Info& device, InterfaceCAN& IfCan_u, CAN_DB_Interface& IfCan_d,
                          IfCanApi& driver);

// The model name of an Interface board from its PCI device and subsystem IDs; empty for a pair
// that is not known.
std::string Interface_ModelName(int32_t device_id, int32_t subsystem_id);

// The device information of the selected port (entry Interface_CAN_SelectNo) from its listed port
// information: "Interface <model> RevID:<n> ch:<n>", with a note for a high-speed CAN port, written
// into box. Result: 1. An index outside the list throws std::out_of_range.
int32_t InterfaceInfo(const CAN_DB_Interface& IfCan_d, platform::TextBox& box);

}  // namespace adapters
