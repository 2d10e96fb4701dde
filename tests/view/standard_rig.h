// A standard connection window without a display (see TableRig), its rows found by identifier.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adapters/receive_state.h"
#include "table_rig.h"
#include "view/standard_table.h"

namespace view_test {

struct StandardRig
    : TableRig<view::StandardForm, adapters::CAN_ReadDB, view::CAN_ViewDB, view::TimerBackView_Timer> {
    // The receive loop's store of one frame; pc is the PC clock at the store (default: now).
    void Store(int32_t id, double frame_time, uint8_t dlc, Bytes data = {}, double pc = -1) {
        StoreInto(rx.Record(id), frame_time, dlc, data, pc);
    }

    // Position of the row of an identifier in the last table, or -1.
    int32_t RowStart(int32_t id) const { return FindRow(Hex(id, 3) + u"  "); }

    // The row of an identifier without its line end, or "" when it is not listed.
    std::string Row(int32_t id) const { return RowAt(RowStart(id)); }

    // The colour operations of the last tick that fall on a row.
    std::vector<std::string> RowOps(int32_t id) const { return OpsOnRowAt(RowStart(id)); }
};

}  // namespace view_test
