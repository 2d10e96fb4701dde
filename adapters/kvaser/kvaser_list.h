// The Kvaser channels that the search found, what the user selected and the open handle
// (CAN_DB_Kvaser), whose entries count from 0. The list holds zeros and empty texts until
// Param_ALL_Clear; an indexed property with an index outside its array throws std::out_of_range.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "adapters/list_fills.h"

namespace adapters {

// The Kvaser channels that opened during discovery, entries 0 to Kvaser_FindCount - 1 (element 30
// is never filled).
class CAN_DB_Kvaser : public ListFills {
  public:
    static constexpr size_t kElements = 31;
    static constexpr int16_t kLast = kElements - 1;

    void Param_ALL_Clear();

    int32_t Kvaser_FindCount = 0;
    // Discovery tries the channel numbers below this only.
    int32_t Kvaser_FindCount_MAX = 0;
    // 1-based among the Kvaser selector entries: the selected entry is KvCAN_SelectNo - 1; 0 before
    // any Kvaser entry was selected.
    int32_t KvCAN_SelectNo = 0;
    // The handle of the open (or latest) Kvaser connection as decimal text.
    std::string KvCAN_Handle;

    // Besides the fills of ListFills: a currency value (fixed point with four decimals, held in
    // ten-thousandths) and a double.
    static void Arayy_ALL_Clear_zero_Currency(int16_t Arayy_MAX, std::span<int64_t> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
    static void Arayy_ALL_Clear_zero_double(int16_t Arayy_MAX, std::span<double> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }

    // The handle canOpenChannel gave during discovery; discovery closed it again.
    int32_t& Kvaser_DevHandle(int32_t i) { return Element(handle_, i); }
    int32_t Kvaser_DevHandle(int32_t i) const { return Element(handle_, i); }
    // The CANlib channel number of the entry, which every later call for the entry takes.
    int32_t& Kvaser_DevChannel(int32_t i) { return Element(channel_, i); }
    int32_t Kvaser_DevChannel(int32_t i) const { return Element(channel_, i); }
    // The channel name; empty when it could not be read.
    std::string& Kvaser_DevdName(int32_t i) { return Element(name_, i); }
    const std::string& Kvaser_DevdName(int32_t i) const { return Element(name_, i); }

  private:
    std::array<int32_t, kElements> handle_{};
    std::array<int32_t, kElements> channel_{};
    std::array<std::string, kElements> name_;
};

}  // namespace adapters
