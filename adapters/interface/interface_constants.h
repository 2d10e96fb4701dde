// The published constants of the Interface driver interface, as public fields, so the rest of the
// program names a driver value instead of writing its number. The object holds zeros until
// Param_ALL_Clear loads it; nothing writes the fields afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "drivers/include/ifcan.h"

namespace adapters {

// The range of the Interface port's time stamp in milliseconds (the port counts microseconds): a
// stamp that reaches it starts again at 0.
inline constexpr int64_t kInterfaceStampRange = ifcan::IFCAN_TIMESTAMP_WRAP_US / 1000;

class InterfaceCAN {
  public:
    void Param_ALL_Clear();

    // The English message of an Interface status code. IFCAN_ERROR_SUCCESS gives the empty text;
    // a code with no message gives its 32-bit pattern as "0x" and eight upper-case hexadecimal
    // digits, e.g. "0xC000000F", so that a failure never shows as an empty status.
    std::string Get_Status_Message(int32_t status) const;

    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO12 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO11 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO10 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO9 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO8 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO7 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO6 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO5 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO4 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO3 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO2 = 0;
    int32_t CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO1 = 0;
    int32_t CAN_EVENT_TIMER_COUNTER = 0;
    int32_t CAN_EVENT_TRANSCEIVER_ERROR = 0;
    int32_t CAN_EVENT_ERR_FIFO_OVER = 0;
    int32_t CAN_EVENT_DETECT_OVERRUN = 0;
    int32_t CAN_EVENT_CYCLIC_SEND_STOP = 0;
    int32_t CAN_EVENT_BUS_STATUS = 0;
    int32_t CAN_EVENT_RECV = 0;
    int32_t CAN_EVENT_ERROR = 0;
    int32_t CAN_EVENT_TXB_IS_EMPTY = 0;
    int32_t CAN_EVENT_ERROR_LIMIT = 0;
    int32_t CAN_EVENT_RXB_FULL = 0;
    int32_t CAN_EVENT_ERB_FULL = 0;

    int32_t CAN_CLEAR_TXB = 0;
    int32_t CAN_CLEAR_RXB = 0;
    int32_t CAN_CLEAR_TXERR = 0;
    int32_t CAN_CLEAR_RXERR = 0;
    int32_t CAN_CLEAR_ERB = 0;
    int32_t CAN_CLEAR_TIMERCOUNTER = 0;

    int32_t CAN_NORMAL_MODE = 0;
    int32_t CAN_LISTEN_ONLY_MODE = 0;
    int32_t CAN_FIFO_SEND_MODE = 0;
    int32_t CAN_DUAL_FILTER = 0;
    int32_t CAN_SINGLE_FILTER = 0;

    int32_t CAN_BAUDRATE_33_3k = 0;
    int32_t CAN_BAUDRATE_50k = 0;
    int32_t CAN_BAUDRATE_83_3k = 0;
    int32_t CAN_BAUDRATE_95_2k = 0;
    int32_t CAN_BAUDRATE_100k = 0;
    int32_t CAN_BAUDRATE_125k = 0;
    int32_t CAN_BAUDRATE_250k = 0;
    int32_t CAN_BAUDRATE_500k = 0;
    int32_t CAN_BAUDRATE_1M = 0;
    int32_t CAN_BAUDRATE_BTR = 0;

    int32_t CAN_BUS_OFF = 0;
    int32_t CAN_BUS_PASSIVE = 0;
    int32_t CAN_BUS_ACTIVE = 0;

    // Bit 31 of a received identifier: an extended frame.
    int32_t CAN_EXT_FRAME = 0;
    int32_t CAN_MSG_RTR = 0;

    int32_t CAN_DETECT_BUS_ERROR = 0;
    int32_t CAN_DETECT_ARBITRATION_LOST = 0;
    int32_t CAN_IS_ERROR_PASSIVE = 0;
    int32_t CAN_DETECT_OVERRUN = 0;
    int32_t CAN_IS_ERROR_WARNING = 0;

    int32_t CAN_RECEIVE_FIFO = 0;
    int32_t CAN_ERROR_FIFO = 0;
    int32_t CAN_SEND_FIFO = 0;
    int32_t CAN_TRIGGER_1 = 0;
    int32_t CAN_TRIGGER_16 = 0;
    int32_t CAN_TRIGGER_32 = 0;
    int32_t CAN_TRIGGER_48 = 0;

    int32_t CAN_PHYSICALLAYER_LOWSPEED = 0;
    int32_t CAN_PHYSICALLAYER_HIGHSPEED = 0;

    int32_t CAN_ROUTE_1_3 = 0;
    int32_t CAN_ROUTE_4_6 = 0;
    int32_t CAN_ROUTE_7_9 = 0;
    int32_t CAN_ROUTE_10_12 = 0;
    int32_t CAN_TIMER_START = 0;
    int32_t CAN_TIMER_STOP = 0;
    int32_t CAN_TIMER_CLEAR = 0;
    int32_t CAN_SYNC_NUM_1 = 0;
    int32_t CAN_SYNC_DISABLE = 0;
    int32_t CAN_SYNC_RECV = 0;

    int32_t IFCAN_ERROR_SUCCESS = 0;
    int32_t IFCAN_ERROR_NOT_READY = 0;
    int32_t IFCAN_ERROR_ACCESS_DENIED = 0;
    int32_t IFCAN_ERROR_INVALID_PARAMETER = 0;
    int32_t IFCAN_ERROR_INSUFFICIENT_BUFFER = 0;
    int32_t IFCAN_ERROR_NOT_OPEN = 0;
    int32_t IFCAN_ERROR_MEMORY_NOTALLOCATED = 0;
    int32_t IFCAN_ERROR_BUFFER_IS_FULL = 0;
    int32_t IFCAN_ERROR_BUFFER_IS_EMPTY = 0;
    int32_t IFCAN_ERROR_CANNOT_ACCESS = 0;
    int32_t IFCAN_ERROR_INVALID_HANDLE = 0;
    int32_t IFCAN_ERROR_NOT_SUPPORTED = 0;
    int32_t IFCAN_ERROR_NOW_SENDING = 0;
    int32_t IFCAN_ERROR_USB_TIMEOUT = 0;
    int32_t IFCAN_ERROR_USBIO_FAILED = 0;

    // Byte length of the nine-field port-information record.
    int32_t CAN_PORT_INFORMATION_LENGTH = 0;
};

}  // namespace adapters
