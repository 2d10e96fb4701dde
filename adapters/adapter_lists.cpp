/*
 * Puts each adapter list back to its state before a search: entries zeroed or emptied, count and
 * selection 0, handle reset. It also sets the search limit, which is 0 until the first clear, so
 * AdapterObjects::ClearAll runs these methods before the searches.
 */
#include "adapters/adapter_lists.h"

namespace adapters {

void CAN_DB::Param_ALL_Clear() {
    CAN_USB_FindCount = 0;
    Arayy_ALL_Clear_zero_string(kLast, serial_no_);
    CAN_USB_FindCount_MAX = 30;
    CAN_USB_SelectSerial.clear();
    CAN_USB_SelectNo = 0;
    CAN_USB_Handle = 0;
    CAN_USB_Version.clear();
}

void CAN_DB_Interface::Param_ALL_Clear() {
    Interface_CAN_FindCount = 0;
    Arayy_ALL_Clear_zero_long(kLast, find_no_);
    Interface_CAN_FindCount_MAX = 255;
    Interface_CAN_SelectNo = 0;
    Interface_CAN_Handle = "0";
    // The fill includes its end index, so kLast (255) clears all 256 elements of each array.
    for (Column* c : {&struct_length_, &vendor_id_, &device_id_, &subsystem_id_, &revision_id_, &board_id_,
                      &model_number_, &channel_number_, &physical_layer_}) {
        Arayy_ALL_Clear_zero_long(kLast, *c);
    }
}

void CAN_DB_Kvaser::Param_ALL_Clear() {
    Kvaser_FindCount = 0;
    Arayy_ALL_Clear_zero_long(kLast, handle_);
    Arayy_ALL_Clear_zero_long(kLast, channel_);
    Arayy_ALL_Clear_zero_string(kLast, name_);
    Kvaser_FindCount_MAX = 30;
    KvCAN_SelectNo = 0;
    KvCAN_Handle = "0";
}

}  // namespace adapters
