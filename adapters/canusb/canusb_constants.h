// The published constants of the CANUSB driver interface, as public fields, so the rest of the
// program names a driver value instead of writing its number. The object holds zeros and empty texts
// until Param_ALL_Clear loads it; nothing writes the fields afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "drivers/include/canusbdrv.h"

namespace adapters {

// The range of the CANUSB adapter's millisecond time stamp: a stamp that reaches it starts again at 0.
inline constexpr int64_t kCanusbStampRange = canusbdrv::CANUSB_TIMESTAMP_WRAP_MS;

class CANUSB {
  public:
    void Param_ALL_Clear();

    int32_t CAN_MAX_STANDARD_ID = 0;
    int32_t CAN_MAX_EXTENDED_ID = 0;

    // Bit-timing register pairs.
    std::string CAN_BAUD_BTR_1M;
    std::string CAN_BAUD_BTR_500K;
    std::string CAN_BAUD_BTR_250K;
    std::string CAN_BAUD_BTR_125K;
    std::string CAN_BAUD_BTR_100K;
    std::string CAN_BAUD_BTR_50K;
    std::string CAN_BAUD_BTR_20K;
    std::string CAN_BAUD_BTR_10K;
    std::string CAN_BAUD_BTR_5K;

    // Bit rates as canusb_Open takes them: decimal kbit/s without a unit.
    std::string CAN_BAUD_1M;
    std::string CAN_BAUD_800K;
    std::string CAN_BAUD_500K;
    std::string CAN_BAUD_250K;
    std::string CAN_BAUD_125K;
    std::string CAN_BAUD_100K;
    std::string CAN_BAUD_50K;
    std::string CAN_BAUD_20K;
    std::string CAN_BAUD_10K;

    int32_t CANSTATUS_RECEIVE_FIFO_FULL = 0;
    int32_t CANSTATUS_TRANSMIT_FIFO_FULL = 0;
    int32_t CANSTATUS_ERROR_WARNING = 0;
    int32_t CANSTATUS_DATA_OVERRUN = 0;
    int32_t CANSTATUS_ERROR_PASSIVE = 0;
    int32_t CANSTATUS_ARBITRATION_LOST = 0;
    int32_t CANSTATUS_BUS_ERROR = 0;

    int32_t ERROR_CANUSB_OK = 0;
    int32_t ERROR_CANUSB_OPEN_SUBSYSTEM = 0;
    int32_t ERROR_CANUSB_COMMAND_SUBSYSTEM = 0;
    int32_t ERROR_CANUSB_NOT_OPEN = 0;
    int32_t ERROR_CANUSB_TX_FIFO_FULL = 0;
    int32_t ERROR_CANUSB_INVALID_PARAM = 0;
    int32_t ERROR_CANUSB_NO_MESSAGE = 0;

    uint8_t CANMSG_EXTENDED = 0;
    uint8_t canMSG_RTR = 0;

    int32_t CANUSB_FLAG_TIMESTAMP = 0;
    int32_t CANUSB_FLAG_QUEUE_REPLACE = 0;

    int32_t CANUSB_ACCEPTANCE_CODE_ALL = 0;
    // -1: handed to the driver as the 32-bit pattern 0xFFFFFFFF.
    int32_t CANUSB_ACCEPTANCE_MASK_ALL = 0;

    uint8_t FLUSH_WAIT = 0;
    uint8_t FLUSH_DONTWAIT = 0;
};

}  // namespace adapters
