#include "adapters/kvaser/kvaser_list.h"

namespace adapters {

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
