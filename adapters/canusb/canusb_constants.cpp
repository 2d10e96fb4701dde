/*
 * Fills a CANUSB object from three constant tables, one for each field type, in which a row pairs
 * a pointer to a member with its value. Param_ALL_Clear passes the object with each table to
 * LoadConstants. The tables set disjoint fields, so their order does not matter, but the load must
 * come before a connection: CanUsbSteps takes its rate text, acceptance values and flags from
 * these fields.
 */
#include "adapters/canusb/canusb_constants.h"

#include <iterator>

#include "adapters/constant_table.h"
#include "drivers/include/can_ids.h"

namespace adapters {
namespace {

// The rows keep plain literal pointers, which lets the table be constexpr although the fields are
// std::string.
constexpr Constant<CANUSB, std::string, const char*> kCanUsbTexts[] = {
    {&CANUSB::CAN_BAUD_BTR_1M, "0x00:0x14"},
    {&CANUSB::CAN_BAUD_BTR_500K, "0x00:1C"},
    {&CANUSB::CAN_BAUD_BTR_250K, "0x01:0x1C"},
    {&CANUSB::CAN_BAUD_BTR_125K, "0x3:0x1C"},
    {&CANUSB::CAN_BAUD_BTR_100K, "0x43:0x2F"},
    {&CANUSB::CAN_BAUD_BTR_50K, "0x47:0x2F"},
    {&CANUSB::CAN_BAUD_BTR_20K, "0x53:0x2F"},
    {&CANUSB::CAN_BAUD_BTR_10K, "0x67:0x2F"},
    {&CANUSB::CAN_BAUD_BTR_5K, "0x7F:0x7F"},
    {&CANUSB::CAN_BAUD_1M, "1000"},
    {&CANUSB::CAN_BAUD_800K, "800"},
    {&CANUSB::CAN_BAUD_500K, "500"},
    {&CANUSB::CAN_BAUD_250K, "250"},
    {&CANUSB::CAN_BAUD_125K, "125"},
    {&CANUSB::CAN_BAUD_100K, "100"},
    {&CANUSB::CAN_BAUD_50K, "50"},
    {&CANUSB::CAN_BAUD_20K, "20"},
    {&CANUSB::CAN_BAUD_10K, "10"},
};

// The CANSTATUS values are single bits, so one status can carry several: 12 is 4 + 8, and masking
// it with CANSTATUS_DATA_OVERRUN leaves 8.
constexpr Constant<CANUSB, int32_t> kCanUsbNumbers[] = {
    {&CANUSB::CAN_MAX_STANDARD_ID, can::kMaxStandardId},
    {&CANUSB::CAN_MAX_EXTENDED_ID, can::kMaxExtendedId},
    {&CANUSB::CANSTATUS_RECEIVE_FIFO_FULL, 1},
    {&CANUSB::CANSTATUS_TRANSMIT_FIFO_FULL, 2},
    {&CANUSB::CANSTATUS_ERROR_WARNING, 4},
    {&CANUSB::CANSTATUS_DATA_OVERRUN, 8},
    {&CANUSB::CANSTATUS_ERROR_PASSIVE, 32},
    {&CANUSB::CANSTATUS_ARBITRATION_LOST, 64},
    {&CANUSB::CANSTATUS_BUS_ERROR, 128},
    {&CANUSB::ERROR_CANUSB_OK, 1},
    {&CANUSB::ERROR_CANUSB_OPEN_SUBSYSTEM, -2},
    {&CANUSB::ERROR_CANUSB_COMMAND_SUBSYSTEM, -3},
    {&CANUSB::ERROR_CANUSB_NOT_OPEN, -4},
    {&CANUSB::ERROR_CANUSB_TX_FIFO_FULL, -5},
    {&CANUSB::ERROR_CANUSB_INVALID_PARAM, -6},
    {&CANUSB::ERROR_CANUSB_NO_MESSAGE, -7},
    {&CANUSB::CANUSB_FLAG_TIMESTAMP, 1},
    {&CANUSB::CANUSB_FLAG_QUEUE_REPLACE, 2},
    {&CANUSB::CANUSB_ACCEPTANCE_CODE_ALL, 0},
    {&CANUSB::CANUSB_ACCEPTANCE_MASK_ALL, Bits(0xFFFFFFFF)},
};

constexpr Constant<CANUSB, uint8_t> kCanUsbBytes[] = {
    {&CANUSB::CANMSG_EXTENDED, 0x80},
    {&CANUSB::canMSG_RTR, 0x40},
    {&CANUSB::FLUSH_WAIT, 0},
    {&CANUSB::FLUSH_DONTWAIT, 1},
};

// 18 texts, 20 numbers and 4 bytes make 42, one row per field of the class. A new field needs its
// row and a new total here.
static_assert(std::size(kCanUsbTexts) + std::size(kCanUsbNumbers) + std::size(kCanUsbBytes) == 42);

}  // namespace

void CANUSB::Param_ALL_Clear() {
    LoadConstants(*this, kCanUsbTexts);
    LoadConstants(*this, kCanUsbNumbers);
    LoadConstants(*this, kCanUsbBytes);
}

}  // namespace adapters
