// The receive state of a connection: per identifier (standard table) or per key slot (extended
// table) the latest frame, the data bytes and time of the frame before it, the PC time of the latest
// reception, and the two fields the view tick keeps there. Written by the receive loop, read by the
// view tick. Indexes outside the tables throw std::out_of_range.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace adapters {

// The record of one identifier or slot. Received: 0 no frame since the reset, 2 while a frame is
// stored, 3 one frame stored, 1 two or more.
struct ReceiveRecord {
    uint8_t Received = 0;
    uint8_t ReceivedTime_writting = 0;
    uint8_t BlackoutON = 0;
    uint8_t DLC = 0;
    double ReceivedTime = 0;
    double ReceivedTime_old = 0;
    double ReceivedTime_Delta = 0;
    double ReadTime = 0;  // never written
    double ReadTime_old = 0;
    std::array<uint8_t, 8> Data{};
    std::array<uint8_t, 8> Data_old{};
};

// The standard table, indexed by identifier 0 to 2047 (element 2048 exists and stays 0).
class CAN_ReadDB {
  public:
    static constexpr int32_t kElements = 2049;

    CAN_ReadDB() : records_(kElements) {}
    void Param_ALL_Clear() { records_.assign(kElements, ReceiveRecord{}); }

    ReceiveRecord& Record(int32_t id) { return records_.at(static_cast<size_t>(Checked(id))); }
    const ReceiveRecord& Record(int32_t id) const { return records_.at(static_cast<size_t>(Checked(id))); }

    uint8_t& CAN11_Received(int32_t id) { return Record(id).Received; }
    double& CAN11_ReceivedTime(int32_t id) { return Record(id).ReceivedTime; }
    double& CAN11_ReceivedTime_old(int32_t id) { return Record(id).ReceivedTime_old; }
    double& CAN11_ReceivedTime_Delta(int32_t id) { return Record(id).ReceivedTime_Delta; }
    uint8_t& CAN11_ReceivedTime_writting(int32_t id) { return Record(id).ReceivedTime_writting; }
    double& CAN11_ReadTime(int32_t id) { return Record(id).ReadTime; }
    double& CAN11_ReadTime_old(int32_t id) { return Record(id).ReadTime_old; }
    uint8_t& CAN11_BlackoutON(int32_t id) { return Record(id).BlackoutON; }
    uint8_t& CAN11_DLC(int32_t id) { return Record(id).DLC; }
    // Data bytes 1 to 8 are elements 0 to 7.
    std::array<uint8_t, 8>& CAN11_Data(int32_t id) { return Record(id).Data; }
    std::array<uint8_t, 8>& CAN11_Data_old(int32_t id) { return Record(id).Data_old; }

  private:
    static int32_t Checked(int32_t id) {
        if (id < 0 || id >= kElements) {
            throw std::out_of_range("standard identifier");
        }
        return id;
    }
    std::vector<ReceiveRecord> records_;
};

// The extended table: keys (identifier, extended flag) sorted at positions 0 to
// CAN29_Received_ID_Counter - 1, each naming the data slot its frames are stored in. A standard
// frame sorts before an extended frame of the same number.
class CAN_ReadDB29 {
  public:
    static constexpr int32_t kElements = 4001;

    CAN_ReadDB29() : ids_(kElements), flags_(kElements), slots_(kElements), records_(kElements) {}
    void Param_ALL_Clear();

    int32_t CAN29_Received_ID_Counter = 0;
    int32_t CAN29_Received_ID_Counter_MAX = 4000;

    int32_t& CAN29_Received_ID(int32_t p) { return ids_.at(Checked(p)); }
    uint8_t& CAN29_ExtendFlag(int32_t p) { return flags_.at(Checked(p)); }
    int32_t& CAN29_ArrayNo(int32_t p) { return slots_.at(Checked(p)); }
    int32_t CAN29_Received_ID(int32_t p) const { return ids_.at(Checked(p)); }
    uint8_t CAN29_ExtendFlag(int32_t p) const { return flags_.at(Checked(p)); }
    int32_t CAN29_ArrayNo(int32_t p) const { return slots_.at(Checked(p)); }

    ReceiveRecord& Record(int32_t slot) { return records_.at(Checked(slot)); }
    const ReceiveRecord& Record(int32_t slot) const { return records_.at(Checked(slot)); }

    // The position of the key, or -1 when the table does not hold it.
    int32_t FindKey(int32_t id, uint8_t flag) const;

  private:
    static size_t Checked(int32_t i) {
        if (i < 0 || i >= kElements) {
            throw std::out_of_range("extended key position or slot");
        }
        return static_cast<size_t>(i);
    }
    friend int32_t Insert_CAN29_ID(CAN_ReadDB29& table, int32_t id, uint8_t flag);

    std::vector<int32_t> ids_;
    std::vector<uint8_t> flags_;
    std::vector<int32_t> slots_;
    std::vector<ReceiveRecord> records_;
};

// Inserts the key at its place in the key order with the next data slot and returns its position;
// -1 (and nothing changed) when the table already holds 4001 keys.
int32_t Insert_CAN29_ID(CAN_ReadDB29& table, int32_t id, uint8_t flag);

}  // namespace adapters
