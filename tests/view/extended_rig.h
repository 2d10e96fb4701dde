// An extended connection window without a display (see TableRig), its rows found by key.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "adapters/receive_state.h"
#include "table_rig.h"
#include "view/extended_table.h"

namespace view_test {

inline constexpr uint8_t kStd = 0;
inline constexpr uint8_t kExt = 1;

struct ExtendedRig
    : TableRig<view::ExtendedForm, adapters::CAN_ReadDB29, view::CAN_ViewDB29, view::TimerBackView_Timer29> {
    // The receive loop's store of one frame of key (id, flag): the key is found or inserted at its
    // place, then the frame is written into the key's data slot. pc is the PC clock at the store
    // (default: now).
    void Store(int32_t id, uint8_t flag, double frame_time, uint8_t dlc, Bytes data = {}, double pc = -1) {
        int32_t p = rx.FindKey(id, flag);
        if (p < 0) {
            p = adapters::Insert_CAN29_ID(rx, id, flag);
        }
        StoreInto(rx.Record(rx.CAN29_ArrayNo(p)), frame_time, dlc, data, pc);
    }

    int32_t Slot(int32_t id, uint8_t flag) const {
        const int32_t p = rx.FindKey(id, flag);
        if (p < 0) {
            throw std::logic_error("no such key");
        }
        return rx.CAN29_ArrayNo(p);
    }
    adapters::ReceiveRecord& Record(int32_t id, uint8_t flag) { return rx.Record(Slot(id, flag)); }
    view::RowViewState& ViewRow(int32_t id, uint8_t flag) { return view_state.Row(Slot(id, flag)); }

    // Position of the row of a key in the last table, or -1.
    int32_t RowStart(int32_t id, uint8_t flag) const {
        return FindRow((flag == kExt ? u"* " : u"  ") + Hex(id, 8) + u"  ");
    }

    // The row of a key without its line end, or "" when it is not listed.
    std::string Row(int32_t id, uint8_t flag) const { return RowAt(RowStart(id, flag)); }

    // The period column of a key's row ("   100ms").
    std::string Period(int32_t id, uint8_t flag) const {
        const std::string row = Row(id, flag);
        const size_t at = row.rfind("   ");
        return at == std::string::npos ? "" : row.substr(at);
    }

    // The colour operations of the last tick that fall on a key's row.
    std::vector<std::string> RowOps(int32_t id, uint8_t flag) const { return OpsOnRowAt(RowStart(id, flag)); }
};

}  // namespace view_test
