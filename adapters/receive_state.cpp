/*
 * Keeps the extended table as parallel arrays sorted by key, so that FindKey can search them by
 * halving. Insert_CAN29_ID shifts the keys to make room, but the frame records stay in their
 * slots, and each key carries its slot number along.
 */
#include "adapters/receive_state.h"

#include <algorithm>

namespace adapters {

void CAN_ReadDB29::Param_ALL_Clear() {
    CAN29_Received_ID_Counter = 0;
    CAN29_Received_ID_Counter_MAX = 4000;
    std::fill(ids_.begin(), ids_.end(), 0);
    std::fill(flags_.begin(), flags_.end(), 0);
    std::fill(slots_.begin(), slots_.end(), 0);
    // Resets every record as well, since slots are handed out again from 0.
    records_.assign(kElements, ReceiveRecord{});
}

namespace {

// Key order: by identifier (signed), then by flag.
bool KeyBefore(int32_t id_a, uint8_t flag_a, int32_t id_b, uint8_t flag_b) {
    return id_a < id_b || (id_a == id_b && flag_a < flag_b);
}

}  // namespace

int32_t CAN_ReadDB29::FindKey(int32_t id, uint8_t flag) const {
    // The keys are distinct and sorted, so a binary search finds the one match a scan would find.
    int32_t lo = 0;
    // The counter is a public field, so it is clamped to keep the search inside the arrays.
    int32_t hi = std::clamp(CAN29_Received_ID_Counter, 0, kElements);
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (KeyBefore(ids_[mid], flags_[mid], id, flag)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    // lo is now the first position whose key is not before the wanted one; it may lie past the end
    // or hold a larger key.
    if (lo < std::clamp(CAN29_Received_ID_Counter, 0, kElements) && ids_[lo] == id && flags_[lo] == flag) {
        return lo;
    }
    return -1;
}

// Does not look for an equal key, so call it only after FindKey returned -1; a duplicate would
// break the distinct keys FindKey relies on.
int32_t Insert_CAN29_ID(CAN_ReadDB29& table, int32_t id, uint8_t flag) {
    const int32_t n = table.CAN29_Received_ID_Counter;
    // With the maximum at 4000, a count of 4000 still admits the last key and 4001 is refused.
    if (n > table.CAN29_Received_ID_Counter_MAX || n >= CAN_ReadDB29::kElements || n < 0) {
        return -1;
    }
    int32_t p = 0;
    while (p < n && KeyBefore(table.ids_[p], table.flags_[p], id, flag)) {
        ++p;
    }
    // Copies from the back because source and target overlap.
    std::copy_backward(table.ids_.begin() + p, table.ids_.begin() + n, table.ids_.begin() + n + 1);
    std::copy_backward(table.flags_.begin() + p, table.flags_.begin() + n, table.flags_.begin() + n + 1);
    std::copy_backward(table.slots_.begin() + p, table.slots_.begin() + n, table.slots_.begin() + n + 1);
    table.ids_[p] = id;
    table.flags_[p] = flag;
    // Slots follow arrival, not key order: inserting 20 into keys 10, 30 with slots 0, 1 gives
    // keys 10, 20, 30 with slots 0, 2, 1.
    table.slots_[p] = n;
    table.CAN29_Received_ID_Counter = n + 1;
    return p;
}

}  // namespace adapters
