// What the adapter searches found, what the user selected and the open handle, one list per kind:
// CANUSB adapters (CAN_DB) and Interface ports (CAN_DB_Interface), whose entries count from 1, and
// Kvaser channels (CAN_DB_Kvaser), whose entries count from 0. Every list holds zeros and empty texts
// until Param_ALL_Clear; an indexed property with an index outside its array throws
// std::out_of_range.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace adapters {

// Sets elements 0 to Arayy_MAX of the array to the zero of its type; nothing when Arayy_MAX is
// below 0. An Arayy_MAX past the array's end throws std::out_of_range before anything is set.
template <typename T>
void Arayy_ALL_Clear_zero(int16_t Arayy_MAX, std::span<T> Arayy) {
    if (Arayy_MAX < 0) {
        return;
    }
    if (static_cast<size_t>(Arayy_MAX) >= Arayy.size()) {
        throw std::out_of_range("array fill past the end");
    }
    for (int i = 0; i <= Arayy_MAX; ++i) {
        Arayy[static_cast<size_t>(i)] = T{};
    }
}

// The position of element i of an indexed property over N elements.
inline size_t Index(int32_t i, size_t N) {
    if (i < 0 || static_cast<size_t>(i) >= N) {
        throw std::out_of_range("adapter list index");
    }
    return static_cast<size_t>(i);
}

template <typename T, size_t N>
T& Element(std::array<T, N>& array, int32_t i) {
    return array[Index(i, N)];
}

template <typename T, size_t N>
const T& Element(const std::array<T, N>& array, int32_t i) {
    return array[Index(i, N)];
}

// The fill routines that the lists offer.
struct ListFills {
    static void Arayy_ALL_Clear_zero_long(int16_t Arayy_MAX, std::span<int32_t> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
    static void Arayy_ALL_Clear_zero_byte(int16_t Arayy_MAX, std::span<uint8_t> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
    static void Arayy_ALL_Clear_zero_string(int16_t Arayy_MAX, std::span<std::string> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
};

// The CANUSB adapters: serial numbers of entries 1 to CAN_USB_FindCount (element 0 stays empty).
class CAN_DB : public ListFills {
  public:
    static constexpr size_t kElements = 31;
    static constexpr int16_t kLast = kElements - 1;

    void Param_ALL_Clear();

    int32_t CAN_USB_FindCount = 0;
    int32_t CAN_USB_FindCount_MAX = 0;
    int32_t CAN_USB_SelectNo = 0;
    std::string CAN_USB_SelectSerial;
    // Below 1: the latest canusb_Open failed.
    int32_t CAN_USB_Handle = 0;
    std::string CAN_USB_Version;

    std::string& CAN_USB_FindSerialNo(int32_t i) { return Element(serial_no_, i); }
    const std::string& CAN_USB_FindSerialNo(int32_t i) const { return Element(serial_no_, i); }

  private:
    std::array<std::string, kElements> serial_no_;
};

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

// The Kvaser channels that opened during discovery, entries 0 to Kvaser_FindCount - 1 (element 30
// is never filled).
class CAN_DB_Kvaser {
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

    // A currency value: fixed point with four decimals, held in ten-thousandths.
    static void Arayy_ALL_Clear_zero_Currency(int16_t Arayy_MAX, std::span<int64_t> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
    static void Arayy_ALL_Clear_zero_long(int16_t Arayy_MAX, std::span<int32_t> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
    static void Arayy_ALL_Clear_zero_byte(int16_t Arayy_MAX, std::span<uint8_t> Arayy) {
        Arayy_ALL_Clear_zero(Arayy_MAX, Arayy);
    }
    static void Arayy_ALL_Clear_zero_string(int16_t Arayy_MAX, std::span<std::string> Arayy) {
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
