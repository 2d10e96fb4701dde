#include "adapters/interface/interface_constants.h"

#include <cstdio>
#include <iterator>

#include "adapters/constant_table.h"

namespace adapters {
namespace {

constexpr Constant<InterfaceCAN, int32_t> kInterfaceNumbers[] = {
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO12, Bits(0x80000000)},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO11, 0x40000000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO10, 0x20000000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO9, 0x10000000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO8, 0x8000000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO7, 0x4000000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO6, 0x2000000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO5, 0x1000000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO4, 0x800000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO3, 0x400000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO2, 0x200000},
    {&InterfaceCAN::CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO1, 0x100000},
    {&InterfaceCAN::CAN_EVENT_TIMER_COUNTER, 0x80000},
    {&InterfaceCAN::CAN_EVENT_TRANSCEIVER_ERROR, 0x1000},
    {&InterfaceCAN::CAN_EVENT_ERR_FIFO_OVER, 0x200},
    {&InterfaceCAN::CAN_EVENT_DETECT_OVERRUN, 0x100},
    {&InterfaceCAN::CAN_EVENT_CYCLIC_SEND_STOP, 0x80},
    {&InterfaceCAN::CAN_EVENT_BUS_STATUS, 0x40},
    {&InterfaceCAN::CAN_EVENT_RECV, 0x20},
    {&InterfaceCAN::CAN_EVENT_ERROR, 0x10},
    {&InterfaceCAN::CAN_EVENT_TXB_IS_EMPTY, 8},
    {&InterfaceCAN::CAN_EVENT_ERROR_LIMIT, 4},
    {&InterfaceCAN::CAN_EVENT_RXB_FULL, 2},
    {&InterfaceCAN::CAN_EVENT_ERB_FULL, 1},

    {&InterfaceCAN::CAN_CLEAR_TXB, 32},
    {&InterfaceCAN::CAN_CLEAR_RXB, 16},
    {&InterfaceCAN::CAN_CLEAR_TXERR, 8},
    {&InterfaceCAN::CAN_CLEAR_RXERR, 4},
    {&InterfaceCAN::CAN_CLEAR_ERB, 2},
    {&InterfaceCAN::CAN_CLEAR_TIMERCOUNTER, 1},

    {&InterfaceCAN::CAN_NORMAL_MODE, 0},
    {&InterfaceCAN::CAN_LISTEN_ONLY_MODE, 1},
    {&InterfaceCAN::CAN_FIFO_SEND_MODE, Bits(0x80000000)},
    {&InterfaceCAN::CAN_DUAL_FILTER, 0},
    {&InterfaceCAN::CAN_SINGLE_FILTER, 1},

    {&InterfaceCAN::CAN_BAUDRATE_33_3k, 0x2724},
    {&InterfaceCAN::CAN_BAUDRATE_50k, 0x1D23},
    {&InterfaceCAN::CAN_BAUDRATE_83_3k, 0xF24},
    {&InterfaceCAN::CAN_BAUDRATE_95_2k, 0xD24},
    {&InterfaceCAN::CAN_BAUDRATE_100k, 0x936},
    {&InterfaceCAN::CAN_BAUDRATE_125k, 0x53A},
    {&InterfaceCAN::CAN_BAUDRATE_250k, 0x23A},
    {&InterfaceCAN::CAN_BAUDRATE_500k, 0x127},
    {&InterfaceCAN::CAN_BAUDRATE_1M, 0x27},
    {&InterfaceCAN::CAN_BAUDRATE_BTR, Bits(0x80000000)},

    {&InterfaceCAN::CAN_BUS_OFF, 4},
    {&InterfaceCAN::CAN_BUS_PASSIVE, 2},
    {&InterfaceCAN::CAN_BUS_ACTIVE, 1},

    {&InterfaceCAN::CAN_EXT_FRAME, Bits(0x80000000)},
    {&InterfaceCAN::CAN_MSG_RTR, 1},

    {&InterfaceCAN::CAN_DETECT_BUS_ERROR, 0x80},
    {&InterfaceCAN::CAN_DETECT_ARBITRATION_LOST, 0x40},
    {&InterfaceCAN::CAN_IS_ERROR_PASSIVE, 0x20},
    {&InterfaceCAN::CAN_DETECT_OVERRUN, 8},
    {&InterfaceCAN::CAN_IS_ERROR_WARNING, 4},

    {&InterfaceCAN::CAN_RECEIVE_FIFO, 0},
    {&InterfaceCAN::CAN_ERROR_FIFO, 1},
    {&InterfaceCAN::CAN_SEND_FIFO, 2},
    {&InterfaceCAN::CAN_TRIGGER_1, 0},
    {&InterfaceCAN::CAN_TRIGGER_16, 1},
    {&InterfaceCAN::CAN_TRIGGER_32, 2},
    {&InterfaceCAN::CAN_TRIGGER_48, 3},

    {&InterfaceCAN::CAN_PHYSICALLAYER_LOWSPEED, 0},
    {&InterfaceCAN::CAN_PHYSICALLAYER_HIGHSPEED, 1},

    {&InterfaceCAN::CAN_ROUTE_1_3, 1},
    {&InterfaceCAN::CAN_ROUTE_4_6, 2},
    {&InterfaceCAN::CAN_ROUTE_7_9, 3},
    {&InterfaceCAN::CAN_ROUTE_10_12, 4},
    {&InterfaceCAN::CAN_TIMER_START, 1},
    {&InterfaceCAN::CAN_TIMER_STOP, 2},
    {&InterfaceCAN::CAN_TIMER_CLEAR, 4},
    {&InterfaceCAN::CAN_SYNC_NUM_1, 1},
    {&InterfaceCAN::CAN_SYNC_DISABLE, 0},
    {&InterfaceCAN::CAN_SYNC_RECV, 1},

    {&InterfaceCAN::IFCAN_ERROR_SUCCESS, 0},
    {&InterfaceCAN::IFCAN_ERROR_NOT_READY, Bits(0xC0000001)},
    {&InterfaceCAN::IFCAN_ERROR_ACCESS_DENIED, Bits(0xC0000002)},
    {&InterfaceCAN::IFCAN_ERROR_INVALID_PARAMETER, Bits(0xC0000003)},
    {&InterfaceCAN::IFCAN_ERROR_INSUFFICIENT_BUFFER, Bits(0xC0000004)},
    {&InterfaceCAN::IFCAN_ERROR_NOT_OPEN, Bits(0xC0000005)},
    {&InterfaceCAN::IFCAN_ERROR_MEMORY_NOTALLOCATED, Bits(0xC0000006)},
    {&InterfaceCAN::IFCAN_ERROR_BUFFER_IS_FULL, Bits(0xC0000007)},
    {&InterfaceCAN::IFCAN_ERROR_BUFFER_IS_EMPTY, Bits(0xC0000008)},
    {&InterfaceCAN::IFCAN_ERROR_CANNOT_ACCESS, Bits(0xC0000009)},
    {&InterfaceCAN::IFCAN_ERROR_INVALID_HANDLE, Bits(0xC000000A)},
    {&InterfaceCAN::IFCAN_ERROR_NOT_SUPPORTED, Bits(0xC000000B)},
    {&InterfaceCAN::IFCAN_ERROR_NOW_SENDING, Bits(0xC000000C)},
    {&InterfaceCAN::IFCAN_ERROR_USB_TIMEOUT, Bits(0xC000000D)},
    {&InterfaceCAN::IFCAN_ERROR_USBIO_FAILED, Bits(0xC000000E)},

    {&InterfaceCAN::CAN_PORT_INFORMATION_LENGTH, 36},
};
static_assert(std::size(kInterfaceNumbers) == 90);

struct StatusMessage {
    int32_t InterfaceCAN::*field;
    const char* text;
};

// Compared in this order against the instance's own error fields; the first equal one answers.
constexpr StatusMessage kStatusTexts[] = {
    {&InterfaceCAN::IFCAN_ERROR_NOT_READY, "The current driver cannot be used."},
    {&InterfaceCAN::IFCAN_ERROR_ACCESS_DENIED, "The current driver is deleted."},
    {&InterfaceCAN::IFCAN_ERROR_INVALID_PARAMETER, "Invalid parameters are specified."},
    {&InterfaceCAN::IFCAN_ERROR_INSUFFICIENT_BUFFER, "The data area passed to the system call is too small."},
    {&InterfaceCAN::IFCAN_ERROR_NOT_OPEN, "The port tried to close before opening the port."},
    {&InterfaceCAN::IFCAN_ERROR_MEMORY_NOTALLOCATED, "Not enough memory."},
    {&InterfaceCAN::IFCAN_ERROR_BUFFER_IS_FULL, "The buffer is full."},
    {&InterfaceCAN::IFCAN_ERROR_BUFFER_IS_EMPTY, "The buffer is empty."},
    {&InterfaceCAN::IFCAN_ERROR_CANNOT_ACCESS, "Invalid function is specified."},
    {&InterfaceCAN::IFCAN_ERROR_INVALID_HANDLE, "The device handle is invalid."},
    {&InterfaceCAN::IFCAN_ERROR_NOT_SUPPORTED, "The specified capability is not supported."},
    {&InterfaceCAN::IFCAN_ERROR_NOW_SENDING, "It is cycle or data transmission now."},
    {&InterfaceCAN::IFCAN_ERROR_USB_TIMEOUT, "USB communicate Timeout."},
    {&InterfaceCAN::IFCAN_ERROR_USBIO_FAILED, "USB communicate failed."},
};

}  // namespace

void InterfaceCAN::Param_ALL_Clear() {
    LoadConstants(*this, kInterfaceNumbers);
}

std::string InterfaceCAN::Get_Status_Message(int32_t status) const {
    for (const StatusMessage& m : kStatusTexts) {
        if (status == this->*(m.field)) {
            return m.text;
        }
    }
    if (status == IFCAN_ERROR_SUCCESS) {
        return "";
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(status)));
    return hex;
}

}  // namespace adapters
