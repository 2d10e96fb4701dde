// What spans the adapter kinds of the device selector: its texts, and the device information of the
// selected adapter. Each kind's search and device information are in its folder (included here).
//
// Errors are platform::DriverMissing (a driver library or function that is not there) and
// std::out_of_range (a list index outside its array); Device_InfoView handles them as its comment
// says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adapters/canusb/canusb_search.h"
#include "adapters/interface/interface_search.h"
#include "adapters/kvaser/kvaser_search.h"
#include "platform/text_box.h"
#include "settings/elm327_info.h"

namespace adapters {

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
