// Finding the attached adapters at start-up, the texts of the device selector, and the device
// information of the selected adapter.
//
// Errors are platform::DriverMissing (a driver library or function that is not there) and
// std::out_of_range (a list index outside its array). CANUSB_FindDevice has no error handling of its
// own and lets them pass to its caller; the others handle them as their comments say.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adapters/adapter_lists.h"
#include "adapters/canlib_driver.h"
#include "adapters/canusb_driver.h"
#include "adapters/ifcan_driver.h"
#include "adapters/kvaser_can.h"
#include "adapters/vendor_constants.h"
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

// Probes the ports "IFCAN1" to "IFCAN255" and lists each port that opens, with its port
// information (all 0 when that read fails), in IfCan_d. Every probe is closed again, also a port that
// did not open (handle -1). An error ends the search; the ports listed so far stay.
void Interface_FindDevice(settings::ELM327_Info& device, InterfaceCAN& IfCan_u, CAN_DB_Interface& IfCan_d,
                          IfCanApi& driver);

// Initialises CANlib and lists each channel below the library's channel count and below
// Kvaser_FindCount_MAX that opens, with its name when one is read, in kvCan_d from entry 0. Every
// listed channel is taken off the bus and closed at the end. Each failing step is passed over, so a
// missing library leaves the list empty. Pumps the messages after the initialisation and after each
// channel that opened.
void Kvaser_FindDevice(settings::ELM327_Info& device, KvaserCAN& kvCan_u, CAN_DB_Kvaser& kvCan_d,
                       CanlibApi& driver, platform::MessagePump& pump);

// The model name of an Interface board from its PCI device and subsystem IDs; empty for a pair
// that is not known.
std::string Interface_ModelName(int32_t device_id, int32_t subsystem_id);

// The entries of the device selector in order: "CANUSB <serial>" per CANUSB adapter, "Interface
// <model> port:<n>" per Interface port, then each Kvaser channel name as it stands.
std::vector<std::string> DeviceSelectorEntries(const CAN_DB& CAN_d, const CAN_DB_Interface& IfCan_d,
                                               const CAN_DB_Kvaser& kvCan_d);

// Maps the selector position t_CmbBOX_device_SelectNo (from 1) to an adapter kind and list entry,
// records the selection (t_select_Vender and the kind's select number) and writes the adapter's
// description into TB_ODB_Hard_Version. A CANUSB adapter is opened at 500 kbit/s to read its
// version and closed again.
//
// Result: 0 when the position selects nothing or the CANUSB adapter does not open (the box keeps its
// text); the canusb_Close result for a CANUSB adapter; 1 for an Interface port or a Kvaser channel.
// An error ends it with the latest driver status it stored (0 before any), the box keeping what was
// written before; a CANUSB adapter opened before the error is closed all the same.
int32_t Device_InfoView(settings::ELM327_Info& device, CANUSB& CAN_u, CAN_DB& CAN_d, InterfaceCAN& IfCan_u,
                        CAN_DB_Interface& IfCan_d, KvaserCAN& kvCan_u, CAN_DB_Kvaser& kvCan_d,
                        CanUsbApi& canusb, CanlibApi& canlib, platform::TextBox& TB_ODB_Hard_Version);

}  // namespace adapters
