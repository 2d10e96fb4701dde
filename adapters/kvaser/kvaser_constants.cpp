#include "adapters/kvaser/kvaser_constants.h"

#include <iterator>

#include "adapters/constant_table.h"

namespace adapters {
namespace {

// The values that our CANlib publishes (drivers/include/canlib.h) and the channel-data items in their
// numbered order. The constants it does not publish stay 0, as do the three modes.
constexpr Constant<KvaserCAN, int32_t> kConstants[] = {
    {&KvaserCAN::canBITRATE_1M, -1},
    {&KvaserCAN::canBITRATE_500K, -2},
    {&KvaserCAN::canBITRATE_250K, -3},
    {&KvaserCAN::canBITRATE_125K, -4},
    {&KvaserCAN::canBITRATE_100K, -5},
    {&KvaserCAN::canBITRATE_62K, -6},
    {&KvaserCAN::canBITRATE_50K, -7},
    {&KvaserCAN::canBITRATE_83K, -8},
    {&KvaserCAN::canBITRATE_10K, -9},
    {&KvaserCAN::canDRIVER_NORMAL, 4},
    {&KvaserCAN::canDRIVER_SILENT, 1},
    {&KvaserCAN::canDRIVER_SELFRECEPTION, 8},
    {&KvaserCAN::canDRIVER_OFF, 0},
    {&KvaserCAN::canMSG_RTR, 0x1},
    {&KvaserCAN::canMSG_STD, 0x2},
    {&KvaserCAN::canMSG_EXT, 0x4},
    {&KvaserCAN::canFDMSG_EDL, 0x10000},
    {&KvaserCAN::canFDMSG_FDF, 0x10000},
    {&KvaserCAN::canOPEN_REQUIRE_INIT_ACCESS, 0x80},
    {&KvaserCAN::canOPEN_NO_INIT_ACCESS, 0x100},
    {&KvaserCAN::canMSG_ERROR_FRAME, 0x20},
    {&KvaserCAN::canMSGERR_HW_OVERRUN, 0x200},
    {&KvaserCAN::canMSGERR_SW_OVERRUN, 0x400},
    {&KvaserCAN::canMSGERR_OVERRUN, 0x600},
    {&KvaserCAN::canOK, 0},
    {&KvaserCAN::canERR_PARAM, -1},
    {&KvaserCAN::canERR_NOMSG, -2},
    {&KvaserCAN::canERR_NOTFOUND, -3},
    {&KvaserCAN::canERR_NOTINITIALIZED, -8},
    {&KvaserCAN::canERR_NOHANDLES, -9},
    {&KvaserCAN::canERR_INVHANDLE, -10},
    {&KvaserCAN::canERR_HARDWARE, -15},
    {&KvaserCAN::canERR_NO_ACCESS, -31},
    {&KvaserCAN::canERR_NOT_IMPLEMENTED, -32},
    {&KvaserCAN::canERR_BUFFER_TOO_SMALL, -43},
    {&KvaserCAN::canCHANNELDATA_CHANNEL_CAP, 1},
    {&KvaserCAN::canCHANNELDATA_TRANS_CAP, 2},
    {&KvaserCAN::canCHANNELDATA_CHANNEL_FLAGS, 3},
    {&KvaserCAN::canCHANNELDATA_CARD_TYPE, 4},
    {&KvaserCAN::canCHANNELDATA_CARD_NUMBER, 5},
    {&KvaserCAN::canCHANNELDATA_CHAN_NO_ON_CARD, 6},
    {&KvaserCAN::canCHANNELDATA_CARD_SERIAL_NO, 7},
    {&KvaserCAN::canCHANNELDATA_TRANS_SERIAL_NO, 8},
    {&KvaserCAN::canCHANNELDATA_CARD_FIRMWARE_REV, 9},
    {&KvaserCAN::canCHANNELDATA_CARD_HARDWARE_REV, 10},
    {&KvaserCAN::canCHANNELDATA_CARD_UPC_NO, 11},
    {&KvaserCAN::canCHANNELDATA_TRANS_UPC_NO, 12},
    {&KvaserCAN::canCHANNELDATA_CHANNEL_NAME, 13},
    {&KvaserCAN::canCHANNELDATA_DLL_FILE_VERSION, 14},
    {&KvaserCAN::canCHANNELDATA_DLL_PRODUCT_VERSION, 15},
    {&KvaserCAN::canCHANNELDATA_DLL_FILETYPE, 16},
    {&KvaserCAN::canCHANNELDATA_TRANS_TYPE, 17},
    {&KvaserCAN::canCHANNELDATA_DEVICE_PHYSICAL_POSITION, 18},
    {&KvaserCAN::canCHANNELDATA_UI_NUMBER, 19},
    {&KvaserCAN::canCHANNELDATA_TIMESYNC_ENABLED, 20},
    {&KvaserCAN::canCHANNELDATA_DRIVER_FILE_VERSION, 21},
    {&KvaserCAN::canCHANNELDATA_DRIVER_PRODUCT_VERSION, 22},
    {&KvaserCAN::canCHANNELDATA_MFGNAME_UNICODE, 23},
    {&KvaserCAN::canCHANNELDATA_MFGNAME_ASCII, 24},
    {&KvaserCAN::canCHANNELDATA_DEVDESCR_UNICODE, 25},
    {&KvaserCAN::canCHANNELDATA_DEVDESCR_ASCII, 26},
    {&KvaserCAN::canCHANNELDATA_DRIVER_NAME, 27},
    {&KvaserCAN::canCHANNELDATA_CHANNEL_QUALITY, 28},
    {&KvaserCAN::canCHANNELDATA_ROUNDTRIP_TIME, 29},
    {&KvaserCAN::canCHANNELDATA_BUS_TYPE, 30},
    {&KvaserCAN::canCHANNELDATA_DEVNAME_ASCII, 31},
    {&KvaserCAN::canCHANNELDATA_TIME_SINCE_LAST_SEEN, 32},
    {&KvaserCAN::canCHANNELDATA_REMOTE_OPERATIONAL_MODE, 33},
    {&KvaserCAN::canCHANNELDATA_REMOTE_PROFILE_NAME, 34},
    {&KvaserCAN::canCHANNELDATA_REMOTE_HOST_NAME, 35},
    {&KvaserCAN::canCHANNELDATA_REMOTE_MAC, 36},
    {&KvaserCAN::canCHANNELDATA_MAX_BITRATE, 37},
    {&KvaserCAN::canCHANNELDATA_CHANNEL_CAP_MASK, 38},
    {&KvaserCAN::canCHANNELDATA_IS_REMOTE, 40},
    {&KvaserCAN::canCHANNELDATA_REMOTE_TYPE, 41},
    {&KvaserCAN::canCHANNELDATA_LOGGER_TYPE, 42},
    {&KvaserCAN::canCHANNELDATA_HW_STATUS, 43},
    {&KvaserCAN::canCHANNELDATA_FEATURE_EAN, 44},
    {&KvaserCAN::canCHANNELDATA_CUST_CHANNEL_NAME, 39},
};

}  // namespace

void KvaserCAN::Param_ALL_Clear() {
    LoadConstants(*this, kConstants);
}

}  // namespace adapters
