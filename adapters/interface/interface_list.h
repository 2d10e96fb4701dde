// What the Interface search found, what the user selected and the open handle (CAN_DB_Interface),
// whose entries count from 1. The list holds zeros and empty texts until Param_ALL_Clear; an indexed
// property with an index outside its array throws std::out_of_range.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "adapters/list_fills.h"

namespace adapters {

// The Interface ports: port number and port-information record of entries 1 to
// Interface_CAN_FindCount (element 0 stays 0).
class CAN_DB_Interface : public ListFills {
  public:
    static constexpr size_t kElements = 256;
    static constexpr int16_t kLast = kElements - 1;

    void Param_ALL_Clear();

    int32_t Interface_CAN_FindCount = 0;
    int32_t Interface_CAN_FindCount_MAX = 0;
    int32_t Interface_CAN_SelectNo = 0;
    // The handle of the latest connection's port as decimal text; "-1" after a failed open.
    std::string Interface_CAN_Handle;

    // The port was opened as "IFCAN" followed by this number.
    int32_t& Interface_CAN_FindNo(int32_t i) { return Element(find_no_, i); }
    int32_t Interface_CAN_FindNo(int32_t i) const { return Element(find_no_, i); }

    // The nine fields of the port-information record, each as the driver filled it.
    int32_t& IfCAN_info_ulStructLength(int32_t i) { return Element(struct_length_, i); }
    int32_t IfCAN_info_ulStructLength(int32_t i) const { return Element(struct_length_, i); }
    int32_t& IfCAN_info_ulVendorID(int32_t i) { return Element(vendor_id_, i); }
    int32_t IfCAN_info_ulVendorID(int32_t i) const { return Element(vendor_id_, i); }
    int32_t& IfCAN_info_ulDeviceID(int32_t i) { return Element(device_id_, i); }
    int32_t IfCAN_info_ulDeviceID(int32_t i) const { return Element(device_id_, i); }
    int32_t& IfCAN_info_ulSubsystemID(int32_t i) { return Element(subsystem_id_, i); }
    int32_t IfCAN_info_ulSubsystemID(int32_t i) const { return Element(subsystem_id_, i); }
    int32_t& IfCAN_info_ulRevisionID(int32_t i) { return Element(revision_id_, i); }
    int32_t IfCAN_info_ulRevisionID(int32_t i) const { return Element(revision_id_, i); }
    int32_t& IfCAN_info_ulBoardID(int32_t i) { return Element(board_id_, i); }
    int32_t IfCAN_info_ulBoardID(int32_t i) const { return Element(board_id_, i); }
    int32_t& IfCAN_info_ulModelNumber(int32_t i) { return Element(model_number_, i); }
    int32_t IfCAN_info_ulModelNumber(int32_t i) const { return Element(model_number_, i); }
    int32_t& IfCAN_info_ulChannelNumber(int32_t i) { return Element(channel_number_, i); }
    int32_t IfCAN_info_ulChannelNumber(int32_t i) const { return Element(channel_number_, i); }
    // 1 (CAN_PHYSICALLAYER_HIGHSPEED): a high-speed CAN port.
    int32_t& IfCAN_info_ulPhysicalLayer(int32_t i) { return Element(physical_layer_, i); }
    int32_t IfCAN_info_ulPhysicalLayer(int32_t i) const { return Element(physical_layer_, i); }

  private:
    using Column = std::array<int32_t, kElements>;
    Column find_no_{};
    Column struct_length_{};
    Column vendor_id_{};
    Column device_id_{};
    Column subsystem_id_{};
    Column revision_id_{};
    Column board_id_{};
    Column model_number_{};
    Column channel_number_{};
    Column physical_layer_{};
};

}  // namespace adapters
