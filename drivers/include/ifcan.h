// Our own declaration of the Interface CAN driver library (libIFCan.so) as Tesmaro calls it: the
// functions with their arguments and results, the three records and the published values the program
// relies on. The program binds these functions by name at run time; this header gives their types
// (decltype(&CanOpenPort) and so on) and the record layouts. Handles, statuses and counts are signed
// 32-bit; records are passed by address.
#pragma once

#include <cstddef>
#include <cstdint>

// Port information as CanGetPortInformation fills it: nine unsigned 32-bit fields, 36 bytes.
struct IfcanPortInformation {
    uint32_t ulStructLength;   // 36
    uint32_t ulVendorID;       // PCI vendor ID of the board
    uint32_t ulDeviceID;       // PCI device ID
    uint32_t ulSubsystemID;    // PCI subsystem ID
    uint32_t ulRevisionID;     // board revision
    uint32_t ulBoardID;        // board ID (rotary switch)
    uint32_t ulModelNumber;    // model number
    uint32_t ulChannelNumber;  // channel of the port on its board
    uint32_t ulPhysicalLayer;  // CAN_PHYSICALLAYER_LOWSPEED or CAN_PHYSICALLAYER_HIGHSPEED
};
static_assert(sizeof(IfcanPortInformation) == 36);
static_assert(offsetof(IfcanPortInformation, ulPhysicalLayer) == 32);

// Port configuration as CanGetConfig fills it and CanSetConfig takes it: seven 32-bit fields, 28 bytes.
// The fields at bytes 4 to 20 are kept by the driver as written; the program hands them back unchanged.
struct IfcanConfig {
    uint32_t ulMode;        // CAN_NORMAL_MODE or CAN_LISTEN_ONLY_MODE
    uint32_t ulFilterMode;  // CAN_DUAL_FILTER or CAN_SINGLE_FILTER
    uint32_t ulAcceptCode;  // acceptance code
    uint32_t ulAcceptMask;  // acceptance mask
    uint32_t ulRxTrigger;   // receive FIFO trigger, CAN_TRIGGER_1 and so on
    uint32_t ulReserved;    // 0
    uint32_t ulBaudRate;    // bit-rate code, CAN_BAUDRATE_500k and so on
};
static_assert(sizeof(IfcanConfig) == 28);
static_assert(offsetof(IfcanConfig, ulFilterMode) == 4);
static_assert(offsetof(IfcanConfig, ulBaudRate) == 24);

// One received frame as CanReceiveMessage fills it: 24 bytes.
struct IfcanMessage {
    uint32_t ulDataLength;  // 0 to 8
    uint32_t ulFlags;       // CAN_MSG_RTR for a remote frame, else 0
    uint32_t ulId;          // identifier; bit 31 (ifcan::CAN_EXT_FRAME) set for an extended frame
    uint8_t data[8];        // data bytes 1 to 8; bytes beyond the data length are 0
    uint32_t ulTimeStamp;   // microseconds since activation, restarting every IFCAN_TIMESTAMP_WRAP_US
};
static_assert(sizeof(IfcanMessage) == 24);
static_assert(offsetof(IfcanMessage, ulId) == 8);
static_assert(offsetof(IfcanMessage, data) == 12);
static_assert(offsetof(IfcanMessage, ulTimeStamp) == 20);

// The published values, in a namespace of their own: the three libraries share some names.
namespace ifcan {

// Statuses.
inline constexpr int32_t IFCAN_ERROR_SUCCESS = 0;
inline constexpr int32_t IFCAN_ERROR_NOT_READY = static_cast<int32_t>(0xC0000001u);
inline constexpr int32_t IFCAN_ERROR_ACCESS_DENIED = static_cast<int32_t>(0xC0000002u);
inline constexpr int32_t IFCAN_ERROR_INVALID_PARAMETER = static_cast<int32_t>(0xC0000003u);
inline constexpr int32_t IFCAN_ERROR_INSUFFICIENT_BUFFER = static_cast<int32_t>(0xC0000004u);
inline constexpr int32_t IFCAN_ERROR_NOT_OPEN = static_cast<int32_t>(0xC0000005u);
inline constexpr int32_t IFCAN_ERROR_MEMORY_NOTALLOCATED = static_cast<int32_t>(0xC0000006u);
inline constexpr int32_t IFCAN_ERROR_BUFFER_IS_FULL = static_cast<int32_t>(0xC0000007u);
inline constexpr int32_t IFCAN_ERROR_BUFFER_IS_EMPTY = static_cast<int32_t>(0xC0000008u);
inline constexpr int32_t IFCAN_ERROR_CANNOT_ACCESS = static_cast<int32_t>(0xC0000009u);
inline constexpr int32_t IFCAN_ERROR_INVALID_HANDLE = static_cast<int32_t>(0xC000000Au);
inline constexpr int32_t IFCAN_ERROR_NOT_SUPPORTED = static_cast<int32_t>(0xC000000Bu);
inline constexpr int32_t IFCAN_ERROR_NOW_SENDING = static_cast<int32_t>(0xC000000Cu);
inline constexpr int32_t IFCAN_ERROR_USB_TIMEOUT = static_cast<int32_t>(0xC000000Du);
inline constexpr int32_t IFCAN_ERROR_USBIO_FAILED = static_cast<int32_t>(0xC000000Eu);

// Modes and filters.
inline constexpr uint32_t CAN_NORMAL_MODE = 0;
inline constexpr uint32_t CAN_LISTEN_ONLY_MODE = 1;
inline constexpr uint32_t CAN_DUAL_FILTER = 0;
inline constexpr uint32_t CAN_SINGLE_FILTER = 1;
inline constexpr uint32_t CAN_TRIGGER_1 = 0;

// Bit-rate codes of the configuration record.
inline constexpr uint32_t CAN_BAUDRATE_33_3k = 0x2724;
inline constexpr uint32_t CAN_BAUDRATE_50k = 0x1D23;
inline constexpr uint32_t CAN_BAUDRATE_83_3k = 0xF24;
inline constexpr uint32_t CAN_BAUDRATE_95_2k = 0xD24;
inline constexpr uint32_t CAN_BAUDRATE_100k = 0x936;
inline constexpr uint32_t CAN_BAUDRATE_125k = 0x53A;
inline constexpr uint32_t CAN_BAUDRATE_250k = 0x23A;
inline constexpr uint32_t CAN_BAUDRATE_500k = 0x127;
inline constexpr uint32_t CAN_BAUDRATE_1M = 0x27;

// Frame flags.
inline constexpr uint32_t CAN_EXT_FRAME = 0x80000000u;  // in ulId
inline constexpr uint32_t CAN_MSG_RTR = 1;              // in ulFlags

// Event bits of CanGetEvent.
inline constexpr uint32_t CAN_EVENT_RXB_FULL = 0x2;          // the receive buffer is full now
inline constexpr uint32_t CAN_EVENT_DETECT_OVERRUN = 0x100;  // frames were lost since the previous call

// Physical layers.
inline constexpr uint32_t CAN_PHYSICALLAYER_LOWSPEED = 0;
inline constexpr uint32_t CAN_PHYSICALLAYER_HIGHSPEED = 1;

inline constexpr uint32_t CAN_PORT_INFORMATION_LENGTH = 36;
// The time stamp counts microseconds and restarts at 0 when it reaches this value (429491 ms).
inline constexpr uint32_t IFCAN_TIMESTAMP_WRAP_US = 429491000u;

}  // namespace ifcan

extern "C" {

// Opens the port "IFCAN<n>" (n = 1 to 255 in decimal). Result: the handle, or -1 when the port does not
// exist, is already open or fails to open.
int32_t CanOpenPort(const char* port_name);

// Fills *info. IFCAN_ERROR_SUCCESS, or a failure status.
int32_t CanGetPortInformation(int32_t handle, IfcanPortInformation* info);

// Reads the port's configuration into *config, or sets it from *config (IFCAN_ERROR_INVALID_PARAMETER
// for an unknown mode or bit-rate code). An active port keeps its configuration: CanSetConfig then
// gives IFCAN_ERROR_NOT_READY.
int32_t CanGetConfig(int32_t handle, IfcanConfig* config);
int32_t CanSetConfig(int32_t handle, const IfcanConfig* config);

// Starts and stops reception with the configuration set.
int32_t CanActivate(int32_t handle);
int32_t CanDeactivate(int32_t handle);

// Reads up to *count (1 or more) waiting frames into messages[0 .. *count - 1] and sets *count to the
// number read. IFCAN_ERROR_SUCCESS when at least one frame was read, IFCAN_ERROR_BUFFER_IS_EMPTY when
// none waits, IFCAN_ERROR_NOT_READY when the port is not active. Other calls with a handle that is not
// open give IFCAN_ERROR_INVALID_HANDLE.
int32_t CanReceiveMessage(int32_t handle, IfcanMessage* messages, int32_t* count);

// Writes the port's event bits (CAN_EVENT_...) into *events; reading them clears
// CAN_EVENT_DETECT_OVERRUN. IFCAN_ERROR_SUCCESS, IFCAN_ERROR_INVALID_PARAMETER without events.
int32_t CanGetEvent(int32_t handle, uint32_t* events);

// Closes the port. IFCAN_ERROR_SUCCESS, or IFCAN_ERROR_NOT_OPEN for a handle that is not open (-1
// included).
int32_t CanClosePort(int32_t handle);

}  // extern "C"
