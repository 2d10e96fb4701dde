// The published constants of the Kvaser CANlib interface under the library's own names, as public
// fields: the code reads kvCan_u.canMSG_STD instead of writing 2. Every field holds 0 until
// Param_ALL_Clear loads it; constants that our CANlib does not publish, and the three canMODE_
// fields, stay 0.
#pragma once

#include <cstdint>

namespace adapters {

// The range of the Kvaser channel's millisecond time stamp, an unsigned 32-bit count: a stamp that
// reaches it starts again at 0.
inline constexpr int64_t kKvaserStampRange = int64_t{1} << 32;

class KvaserCAN {
  public:
    void Param_ALL_Clear();

    // Bit rates of canSetBusParams.
    int32_t canBITRATE_1M = 0;
    int32_t canBITRATE_500K = 0;
    int32_t canBITRATE_250K = 0;
    int32_t canBITRATE_125K = 0;
    int32_t canBITRATE_100K = 0;
    int32_t canBITRATE_62K = 0;
    int32_t canBITRATE_50K = 0;
    int32_t canBITRATE_83K = 0;
    int32_t canBITRATE_10K = 0;

    // Output modes of canSetBusOutputControl.
    int32_t canDRIVER_NORMAL = 0;
    int32_t canDRIVER_SILENT = 0;
    int32_t canDRIVER_SELFRECEPTION = 0;
    int32_t canDRIVER_OFF = 0;

    // Modes: never loaded, they stay 0.
    int32_t canMODE_CAN = 0;
    int32_t canMODE_CAN_FD = 0;
    int32_t canMODE_CAN_FD_NONISO = 0;

    // Input and output control.
    int32_t canIOCTL_GET_DEVNAME_ASCII = 0;

    // Message flags.
    int32_t canMSG_MASK = 0;
    int32_t canMSG_RTR = 0;
    int32_t canMSG_STD = 0;
    int32_t canMSG_EXT = 0;
    int32_t canMSG_WAKEUP = 0;

    // Flexible-data-rate message flags.
    int32_t canFDMSG_MASK = 0;
    int32_t canFDMSG_EDL = 0;
    int32_t canFDMSG_FDF = 0;
    int32_t canFDMSG_BRS = 0;
    int32_t canFDMSG_ESI = 0;

    // Open flags of canOpenChannel.
    int32_t canOPEN_EXCLUSIVE = 0;
    int32_t canOPEN_REQUIRE_EXTENDED = 0;
    int32_t canOPEN_ACCEPT_VIRTUAL = 0;
    int32_t canOPEN_OVERRIDE_EXCLUSIVE = 0;
    int32_t canOPEN_REQUIRE_INIT_ACCESS = 0;
    int32_t canOPEN_NO_INIT_ACCESS = 0;
    int32_t canOPEN_ACCEPT_LARGE_DLC = 0;
    int32_t canOPEN_CAN_FD = 0;
    int32_t canOPEN_CAN_FD_NONISO = 0;
    int32_t canOPEN_INTERNAL_L = 0;

    // Further message flags.
    int32_t canMSG_NERR = 0;
    int32_t canMSG_ERROR_FRAME = 0;
    int32_t canMSG_TXACK = 0;
    int32_t canMSG_TXRQ = 0;
    int32_t canMSG_DELAY_MSG = 0;
    int32_t canMSG_SINGLE_SHOT = 0;
    int32_t canMSG_TXNACK = 0;
    int32_t canMSG_ABL = 0;

    // Status bits.
    int32_t canSTAT_ERROR_PASSIVE = 0;
    int32_t canSTAT_BUS_OFF = 0;
    int32_t canSTAT_ERROR_WARNING = 0;
    int32_t canSTAT_ERROR_ACTIVE = 0;
    int32_t canSTAT_TX_PENDING = 0;
    int32_t canSTAT_RX_PENDING = 0;
    int32_t canSTAT_RESERVED_1 = 0;
    int32_t canSTAT_TXERR = 0;
    int32_t canSTAT_RXERR = 0;
    int32_t canSTAT_HW_OVERRUN = 0;
    int32_t canSTAT_SW_OVERRUN = 0;

    // Notification flags.
    int32_t canNOTIFY_NONE = 0;
    int32_t canNOTIFY_RX = 0;
    int32_t canNOTIFY_TX = 0;
    int32_t canNOTIFY_ERROR = 0;
    int32_t canNOTIFY_STATUS = 0;
    int32_t canNOTIFY_ENVVAR = 0;
    int32_t canNOTIFY_BUSONOFF = 0;
    int32_t canNOTIFY_REMOVED = 0;

    // Event codes.
    int32_t canEVENT_RX = 0;
    int32_t canEVENT_TX = 0;
    int32_t canEVENT_ERROR = 0;
    int32_t canEVENT_STATUS = 0;
    int32_t canEVENT_ENVVAR = 0;
    int32_t canEVENT_BUSONOFF = 0;
    int32_t canEVENT_REMOVED = 0;

    // Message-error bits.
    int32_t canMSGERR_MASK = 0;
    int32_t canMSGERR_HW_OVERRUN = 0;
    int32_t canMSGERR_SW_OVERRUN = 0;
    int32_t canMSGERR_STUFF = 0;
    int32_t canMSGERR_FORM = 0;
    int32_t canMSGERR_CRC = 0;
    int32_t canMSGERR_BIT0 = 0;
    int32_t canMSGERR_BIT1 = 0;
    int32_t canMSGERR_OVERRUN = 0;
    int32_t canMSGERR_BIT = 0;
    int32_t canMSGERR_BUSERR = 0;

    // Transceiver line modes.
    int32_t canTRANSCEIVER_LINEMODE_NA = 0;
    int32_t canTRANSCEIVER_LINEMODE_SWC_SLEEP = 0;
    int32_t canTRANSCEIVER_LINEMODE_SWC_NORMAL = 0;
    int32_t canTRANSCEIVER_LINEMODE_SWC_FAST = 0;
    int32_t canTRANSCEIVER_LINEMODE_SWC_WAKEUP = 0;
    int32_t canTRANSCEIVER_LINEMODE_SLEEP = 0;
    int32_t canTRANSCEIVER_LINEMODE_NORMAL = 0;
    int32_t canTRANSCEIVER_LINEMODE_STDBY = 0;
    int32_t canTRANSCEIVER_LINEMODE_TT_CAN_H = 0;
    int32_t canTRANSCEIVER_LINEMODE_TT_CAN_L = 0;
    int32_t canTRANSCEIVER_LINEMODE_OEM1 = 0;
    int32_t canTRANSCEIVER_LINEMODE_OEM2 = 0;
    int32_t canTRANSCEIVER_LINEMODE_OEM3 = 0;
    int32_t canTRANSCEIVER_LINEMODE_OEM4 = 0;

    // Transceiver resistor-network modes.
    int32_t canTRANSCEIVER_RESNET_NA = 0;
    int32_t canTRANSCEIVER_RESNET_MASTER = 0;
    int32_t canTRANSCEIVER_RESNET_MASTER_STBY = 0;
    int32_t canTRANSCEIVER_RESNET_SLAVE = 0;

    // Transceiver types.
    int32_t canTRANSCEIVER_TYPE_UNKNOWN = 0;
    int32_t canTRANSCEIVER_TYPE_251 = 0;
    int32_t canTRANSCEIVER_TYPE_252 = 0;
    int32_t canTRANSCEIVER_TYPE_DNOPTO = 0;
    int32_t canTRANSCEIVER_TYPE_W210 = 0;
    int32_t canTRANSCEIVER_TYPE_SWC_PROTO = 0;
    int32_t canTRANSCEIVER_TYPE_SWC = 0;
    int32_t canTRANSCEIVER_TYPE_EVA = 0;
    int32_t canTRANSCEIVER_TYPE_FIBER = 0;
    int32_t canTRANSCEIVER_TYPE_K251 = 0;
    int32_t canTRANSCEIVER_TYPE_K = 0;
    int32_t canTRANSCEIVER_TYPE_1054_OPTO = 0;
    int32_t canTRANSCEIVER_TYPE_SWC_OPTO = 0;
    int32_t canTRANSCEIVER_TYPE_TT = 0;
    int32_t canTRANSCEIVER_TYPE_1050 = 0;
    int32_t canTRANSCEIVER_TYPE_1050_OPTO = 0;
    int32_t canTRANSCEIVER_TYPE_1041 = 0;
    int32_t canTRANSCEIVER_TYPE_1041_OPTO = 0;
    int32_t canTRANSCEIVER_TYPE_RS485 = 0;
    int32_t canTRANSCEIVER_TYPE_LIN = 0;
    int32_t canTRANSCEIVER_TYPE_KONE = 0;
    int32_t canTRANSCEIVER_TYPE_CANFD = 0;
    int32_t canTRANSCEIVER_TYPE_CANFD_LIN = 0;
    int32_t canTRANSCEIVER_TYPE_LINX_LIN = 0;
    int32_t canTRANSCEIVER_TYPE_LINX_J1708 = 0;
    int32_t canTRANSCEIVER_TYPE_LINX_K = 0;
    int32_t canTRANSCEIVER_TYPE_LINX_SWC = 0;
    int32_t canTRANSCEIVER_TYPE_LINX_LS = 0;

    // Success.
    int32_t canOK = 0;

    // Error codes.
    int32_t canERR_PARAM = 0;
    int32_t canERR_NOMSG = 0;
    int32_t canERR_NOTFOUND = 0;
    int32_t canERR_NOMEM = 0;
    int32_t canERR_NOCHANNELS = 0;
    int32_t canERR_INTERRUPTED = 0;
    int32_t canERR_TIMEOUT = 0;
    int32_t canERR_NOTINITIALIZED = 0;
    int32_t canERR_NOHANDLES = 0;
    int32_t canERR_INVHANDLE = 0;
    int32_t canERR_INIFILE = 0;
    int32_t canERR_DRIVER = 0;
    int32_t canERR_TXBUFOFL = 0;
    int32_t canERR_RESERVED_1 = 0;
    int32_t canERR_HARDWARE = 0;
    int32_t canERR_DYNALOAD = 0;
    int32_t canERR_DYNALIB = 0;
    int32_t canERR_DYNAINIT = 0;
    int32_t canERR_NOT_SUPPORTED = 0;
    int32_t canERR_RESERVED_5 = 0;
    int32_t canERR_RESERVED_6 = 0;
    int32_t canERR_RESERVED_2 = 0;
    int32_t canERR_DRIVERLOAD = 0;
    int32_t canERR_DRIVERFAILED = 0;
    int32_t canERR_NOCONFIGMGR = 0;
    int32_t canERR_NOCARD = 0;
    int32_t canERR_RESERVED_7 = 0;
    int32_t canERR_REGISTRY = 0;
    int32_t canERR_LICENSE = 0;
    int32_t canERR_INTERNAL = 0;
    int32_t canERR_NO_ACCESS = 0;
    int32_t canERR_NOT_IMPLEMENTED = 0;
    int32_t canERR_DEVICE_FILE = 0;
    int32_t canERR_HOST_FILE = 0;
    int32_t canERR_DISK = 0;
    int32_t canERR_CRC = 0;
    int32_t canERR_CONFIG = 0;
    int32_t canERR_MEMO_FAIL = 0;
    int32_t canERR_SCRIPT_FAIL = 0;
    int32_t canERR_SCRIPT_WRONG_VERSION = 0;
    int32_t canERR_SCRIPT_TXE_CONTAINER_VERSION = 0;
    int32_t canERR_SCRIPT_TXE_CONTAINER_FORMAT = 0;
    int32_t canERR_BUFFER_TOO_SMALL = 0;
    int32_t canERR_IO_WRONG_PIN_TYPE = 0;
    int32_t canERR_IO_NOT_CONFIRMED = 0;
    int32_t canERR_IO_CONFIG_CHANGED = 0;
    int32_t canERR_IO_PENDING = 0;
    int32_t canERR_IO_NO_VALID_CONFIG = 0;
    int32_t canERR__RESERVED = 0;

    // Items of canGetChannelData.
    int32_t canCHANNELDATA_CHANNEL_CAP = 0;
    int32_t canCHANNELDATA_TRANS_CAP = 0;
    int32_t canCHANNELDATA_CHANNEL_FLAGS = 0;
    int32_t canCHANNELDATA_CARD_TYPE = 0;
    int32_t canCHANNELDATA_CARD_NUMBER = 0;
    int32_t canCHANNELDATA_CHAN_NO_ON_CARD = 0;
    int32_t canCHANNELDATA_CARD_SERIAL_NO = 0;
    int32_t canCHANNELDATA_TRANS_SERIAL_NO = 0;
    int32_t canCHANNELDATA_CARD_FIRMWARE_REV = 0;
    int32_t canCHANNELDATA_CARD_HARDWARE_REV = 0;
    int32_t canCHANNELDATA_CARD_UPC_NO = 0;
    int32_t canCHANNELDATA_TRANS_UPC_NO = 0;
    int32_t canCHANNELDATA_CHANNEL_NAME = 0;
    int32_t canCHANNELDATA_DLL_FILE_VERSION = 0;
    int32_t canCHANNELDATA_DLL_PRODUCT_VERSION = 0;
    int32_t canCHANNELDATA_DLL_FILETYPE = 0;
    int32_t canCHANNELDATA_TRANS_TYPE = 0;
    int32_t canCHANNELDATA_DEVICE_PHYSICAL_POSITION = 0;
    int32_t canCHANNELDATA_UI_NUMBER = 0;
    int32_t canCHANNELDATA_TIMESYNC_ENABLED = 0;
    int32_t canCHANNELDATA_DRIVER_FILE_VERSION = 0;
    int32_t canCHANNELDATA_DRIVER_PRODUCT_VERSION = 0;
    int32_t canCHANNELDATA_MFGNAME_UNICODE = 0;
    int32_t canCHANNELDATA_MFGNAME_ASCII = 0;
    int32_t canCHANNELDATA_DEVDESCR_UNICODE = 0;
    int32_t canCHANNELDATA_DEVDESCR_ASCII = 0;
    int32_t canCHANNELDATA_DRIVER_NAME = 0;
    int32_t canCHANNELDATA_CHANNEL_QUALITY = 0;
    int32_t canCHANNELDATA_ROUNDTRIP_TIME = 0;
    int32_t canCHANNELDATA_BUS_TYPE = 0;
    int32_t canCHANNELDATA_DEVNAME_ASCII = 0;
    int32_t canCHANNELDATA_TIME_SINCE_LAST_SEEN = 0;
    int32_t canCHANNELDATA_REMOTE_OPERATIONAL_MODE = 0;
    int32_t canCHANNELDATA_REMOTE_PROFILE_NAME = 0;
    int32_t canCHANNELDATA_REMOTE_HOST_NAME = 0;
    int32_t canCHANNELDATA_REMOTE_MAC = 0;
    int32_t canCHANNELDATA_MAX_BITRATE = 0;
    int32_t canCHANNELDATA_CHANNEL_CAP_MASK = 0;
    int32_t canCHANNELDATA_IS_REMOTE = 0;
    int32_t canCHANNELDATA_REMOTE_TYPE = 0;
    int32_t canCHANNELDATA_LOGGER_TYPE = 0;
    int32_t canCHANNELDATA_HW_STATUS = 0;
    int32_t canCHANNELDATA_FEATURE_EAN = 0;
    int32_t canCHANNELDATA_CUST_CHANNEL_NAME = 0;
};

}  // namespace adapters
