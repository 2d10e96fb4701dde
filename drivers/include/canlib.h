// Our own declaration of the Kvaser CANlib driver library (libcanlib32.so) as Tesmaro calls it: the
// functions with their arguments and results and the published values the program relies on. The
// program binds these functions by name at run time; this header gives their types
// (decltype(&canOpenChannel) and so on). Handles, statuses and out-places are 32-bit values.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t canHandle;  // 0 or above when the channel opened
typedef int32_t canStatus;  // canOK, or a negative canERR_ value

// The published values, in a namespace of their own: the three libraries share some names.
namespace canlib {

// Statuses.
inline constexpr canStatus canOK = 0;
inline constexpr canStatus canERR_PARAM = -1;
inline constexpr canStatus canERR_NOMSG = -2;
inline constexpr canStatus canERR_NOTFOUND = -3;
inline constexpr canStatus canERR_NOTINITIALIZED = -8;
inline constexpr canStatus canERR_NOHANDLES = -9;
inline constexpr canStatus canERR_INVHANDLE = -10;
inline constexpr canStatus canERR_HARDWARE = -15;
inline constexpr canStatus canERR_NO_ACCESS = -31;
inline constexpr canStatus canERR_NOT_IMPLEMENTED = -32;
inline constexpr canStatus canERR_BUFFER_TOO_SMALL = -43;

// Predefined bit rates of canSetBusParams (freq); a positive freq is a bit rate in bit/s.
inline constexpr int32_t canBITRATE_1M = -1;
inline constexpr int32_t canBITRATE_500K = -2;
inline constexpr int32_t canBITRATE_250K = -3;
inline constexpr int32_t canBITRATE_125K = -4;
inline constexpr int32_t canBITRATE_100K = -5;
inline constexpr int32_t canBITRATE_62K = -6;
inline constexpr int32_t canBITRATE_50K = -7;
inline constexpr int32_t canBITRATE_83K = -8;
inline constexpr int32_t canBITRATE_10K = -9;

// Output modes of canSetBusOutputControl.
inline constexpr uint32_t canDRIVER_OFF = 0;
inline constexpr uint32_t canDRIVER_SILENT = 1;
inline constexpr uint32_t canDRIVER_NORMAL = 4;
inline constexpr uint32_t canDRIVER_SELFRECEPTION = 8;

// Open flags of canOpenChannel.
inline constexpr int32_t canOPEN_REQUIRE_INIT_ACCESS = 0x80;
inline constexpr int32_t canOPEN_NO_INIT_ACCESS = 0x100;

// Flag word of canRead.
inline constexpr uint32_t canMSG_RTR = 0x1;
inline constexpr uint32_t canMSG_STD = 0x2;
inline constexpr uint32_t canMSG_EXT = 0x4;
inline constexpr uint32_t canMSG_ERROR_FRAME = 0x20;     // an error frame, not a data frame
inline constexpr uint32_t canMSGERR_HW_OVERRUN = 0x200;  // the controller lost frames before this one
inline constexpr uint32_t canMSGERR_SW_OVERRUN = 0x400;  // the driver's queue lost frames before this one
inline constexpr uint32_t canMSGERR_OVERRUN = canMSGERR_HW_OVERRUN | canMSGERR_SW_OVERRUN;

// Items of canGetChannelData.
inline constexpr int32_t canCHANNELDATA_CARD_NUMBER = 5;        // 4 bytes
inline constexpr int32_t canCHANNELDATA_CHAN_NO_ON_CARD = 6;    // 4 bytes
inline constexpr int32_t canCHANNELDATA_CARD_SERIAL_NO = 7;     // 8 bytes, little-endian
inline constexpr int32_t canCHANNELDATA_CARD_FIRMWARE_REV = 9;  // 8 bytes, little-endian
inline constexpr int32_t canCHANNELDATA_CARD_UPC_NO = 11;       // 8 bytes, little-endian
inline constexpr int32_t canCHANNELDATA_CHANNEL_NAME = 13;      // NUL-terminated text

}  // namespace canlib

extern "C" {

// Initialises the library; every other call needs it first (canERR_NOTINITIALIZED before).
void canInitializeLibrary(void);

// Writes the number of channels into *channel_count.
canStatus canGetNumberOfChannels(int32_t* channel_count);

// Opens channel 0, 1, ... Result: the handle, 0 or above; canERR_NOTFOUND for a channel that does not
// exist, canERR_NO_ACCESS when canOPEN_REQUIRE_INIT_ACCESS is asked and another handle holds it.
canHandle canOpenChannel(int32_t channel, int32_t flags);

// Writes an item of a channel (by channel number, open or not) into buffer. canOK, canERR_NOTFOUND,
// canERR_BUFFER_TOO_SMALL, canERR_NOT_IMPLEMENTED for an item this library does not give.
canStatus canGetChannelData(int32_t channel, int32_t item, void* buffer, std::size_t buffer_size);

// Sets the channel's bit rate (a canBITRATE_ value or bit/s) and bit timing; needs init access.
canStatus canSetBusParams(canHandle handle, int32_t freq, uint32_t tseg1, uint32_t tseg2, uint32_t sjw,
                          uint32_t no_samp, uint32_t syncmode);

// Sets the output mode (canDRIVER_NORMAL, canDRIVER_SILENT, ...); needs init access.
canStatus canSetBusOutputControl(canHandle handle, uint32_t driver_type);

canStatus canBusOn(canHandle handle);
canStatus canBusOff(canHandle handle);

// Reads at most one waiting frame: identifier, data (up to 8 bytes written to msg, as many as the data
// length of a data frame), data length, flag word (canMSG_STD or canMSG_EXT, plus canMSG_RTR and
// canMSGERR_ bits) and time stamp: milliseconds since the channel went on the bus, a 32-bit count that
// runs on through 2^31 (read as signed it turns negative) and wraps at 2^32. canOK, or canERR_NOMSG
// when no frame waits.
canStatus canRead(canHandle handle, int32_t* id, void* msg, uint32_t* dlc, uint32_t* flag, uint32_t* time);

canStatus canClose(canHandle handle);

}  // extern "C"
