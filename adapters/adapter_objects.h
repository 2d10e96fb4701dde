// The constants objects and adapter lists of the three adapter kinds, as the main window keeps them.
#pragma once

#include "adapters/canusb/canusb_constants.h"
#include "adapters/canusb/canusb_list.h"
#include "adapters/interface/interface_constants.h"
#include "adapters/interface/interface_list.h"
#include "adapters/kvaser/kvaser_constants.h"
#include "adapters/kvaser/kvaser_list.h"

namespace adapters {

struct AdapterObjects {
    CANUSB CAN_u;
    CAN_DB CAN_d;
    InterfaceCAN IfCan_u;
    CAN_DB_Interface IfCan_d;
    KvaserCAN kvCan_u;
    CAN_DB_Kvaser kvCan_d;

    // Fills the constants objects with their values and empties the lists, as start-up does before
    // the searches.
    void ClearAll() {
        CAN_d.Param_ALL_Clear();
        CAN_u.Param_ALL_Clear();
        IfCan_d.Param_ALL_Clear();
        IfCan_u.Param_ALL_Clear();
        kvCan_d.Param_ALL_Clear();
        kvCan_u.Param_ALL_Clear();
    }
};

}  // namespace adapters
