#include "adapters/interface/interface_list.h"

namespace adapters {

void CAN_DB_Interface::Param_ALL_Clear() {
    Interface_CAN_FindCount = 0;
    Arayy_ALL_Clear_zero_long(kLast, find_no_);
    Interface_CAN_FindCount_MAX = 255;
    Interface_CAN_SelectNo = 0;
    Interface_CAN_Handle.assign(1, '0');  // GCC 12 sees a false overlap in assigning the literal here
    for (Column* c : {&struct_length_, &vendor_id_, &device_id_, &subsystem_id_, &revision_id_, &board_id_,
                      &model_number_, &channel_number_, &physical_layer_}) {
        Arayy_ALL_Clear_zero_long(kLast, *c);
    }
}

}  // namespace adapters
