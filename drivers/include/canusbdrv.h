// Our own declaration of the CANUSB driver library (libcanusbdrv.so) as Tesmaro calls it: the functions
// with their arguments and results, the frame record and the published values the program relies on.
// The program binds these functions by name at run time; this header gives their types
// (decltype(&canusb_Open) and so on) and the record layout.
#pragma once

#include <cstddef>
#include <cstdint>

// Handle of an open adapter; 1 or above when the adapter opened.
typedef int32_t CANUSB_HANDLE;

// One received frame as canusb_Read fills it: 18 bytes of fields, little-endian, no gaps, in a record
// of 20 bytes (the next whole number of 32-bit words).
struct canusb_frame {
    uint32_t id;         // 11-bit or 29-bit identifier
    uint32_t timestamp;  // milliseconds since the open, restarting at 0 every 60000 ms
    uint8_t flags;       // canusbdrv::CANMSG_EXTENDED, canusbdrv::canMSG_RTR; 0: standard data frame
    uint8_t len;         // data length 0 to 8
    uint8_t data[8];     // data bytes 1 to 8; bytes beyond len are 0
};
static_assert(offsetof(canusb_frame, id) == 0);
static_assert(offsetof(canusb_frame, timestamp) == 4);
static_assert(offsetof(canusb_frame, flags) == 8);
static_assert(offsetof(canusb_frame, len) == 9);
static_assert(offsetof(canusb_frame, data) == 10);
static_assert(offsetof(canusb_frame, data) + sizeof(canusb_frame::data) == 18);
static_assert(sizeof(canusb_frame) == 20);

// The published values, in a namespace of their own: the three libraries share some names.
namespace canusbdrv {

// Results.
inline constexpr int ERROR_CANUSB_OK = 1;
inline constexpr int ERROR_CANUSB_OPEN_SUBSYSTEM = -2;
inline constexpr int ERROR_CANUSB_COMMAND_SUBSYSTEM = -3;
inline constexpr int ERROR_CANUSB_NOT_OPEN = -4;
inline constexpr int ERROR_CANUSB_TX_FIFO_FULL = -5;
inline constexpr int ERROR_CANUSB_INVALID_PARAM = -6;
inline constexpr int ERROR_CANUSB_NO_MESSAGE = -7;

// Frame flags.
inline constexpr uint8_t CANMSG_EXTENDED = 0x80;
inline constexpr uint8_t canMSG_RTR = 0x40;

// Status bits of canusb_Status.
inline constexpr int CANSTATUS_RECEIVE_FIFO_FULL = 1;  // the receive queue is full now
inline constexpr int CANSTATUS_DATA_OVERRUN = 8;       // frames were lost since the previous call

// Open flags.
inline constexpr uint32_t CANUSB_FLAG_TIMESTAMP = 1;      // frames carry the adapter's time stamp
inline constexpr uint32_t CANUSB_FLAG_QUEUE_REPLACE = 2;  // a full queue gives up its oldest frame

// Acceptance code and mask that pass every identifier.
inline constexpr uint32_t CANUSB_ACCEPTANCE_CODE_ALL = 0;
inline constexpr uint32_t CANUSB_ACCEPTANCE_MASK_ALL = 0xFFFFFFFFu;

// The time stamp counts milliseconds and restarts at 0 when it reaches this value.
inline constexpr uint32_t CANUSB_TIMESTAMP_WRAP_MS = 60000;
// canusb_VersionInfo writes at most this many bytes, the closing NUL included.
inline constexpr std::size_t CANUSB_VERSION_SIZE = 64;

}  // namespace canusbdrv

extern "C" {

// Lists the attached adapters. getFirst starts the list, getNext goes on. Each call writes the next
// adapter's serial number, NUL-terminated, into serial (size bytes at most) and returns the number of
// attached adapters (above 0); 0 when there is no further adapter; ERROR_CANUSB_INVALID_PARAM when the
// buffer is missing or too small for the serial number.
int canusb_getFirstAdapter(char* serial, int size);
int canusb_getNextAdapter(char* serial, int size);

// Opens the adapter with this serial number (nullptr or "" for the first adapter that opens) at
// the bit rate given as decimal kbit/s text ("1000", "800", "500", "250", "125", "100", "50", "20",
// "10"). Result: the handle, 1 or above; below 1 the adapter did not open (ERROR_CANUSB_INVALID_PARAM
// for an unknown rate text, ERROR_CANUSB_OPEN_SUBSYSTEM when no such adapter can be opened).
CANUSB_HANDLE canusb_Open(const char* serial, const char* bitrate, uint32_t acceptance_code,
                          uint32_t acceptance_mask, uint32_t flags);

// Writes the adapter's version text, NUL-terminated, at most CANUSB_VERSION_SIZE bytes. Result
// ERROR_CANUSB_OK, or 0 or below when the version could not be read.
int canusb_VersionInfo(CANUSB_HANDLE handle, char* version);

// Reads at most one waiting frame. ERROR_CANUSB_OK: a frame is in *frame; ERROR_CANUSB_NO_MESSAGE: none
// waiting; another value below 1: an error (ERROR_CANUSB_NOT_OPEN for a handle that is not open).
int canusb_Read(CANUSB_HANDLE handle, canusb_frame* frame);

// The adapter's status bits (CANSTATUS_...; 0 when all is well); reading them clears
// CANSTATUS_DATA_OVERRUN. ERROR_CANUSB_NOT_OPEN for a handle that is not open.
int canusb_Status(CANUSB_HANDLE handle);

// Closes the adapter. ERROR_CANUSB_OK, or ERROR_CANUSB_NOT_OPEN for a handle that is not open.
int canusb_Close(CANUSB_HANDLE handle);

}  // extern "C"
