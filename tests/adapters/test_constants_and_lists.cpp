#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <utility>

#include "adapters/canusb/canusb_constants.h"
#include "adapters/canusb/canusb_list.h"
#include "adapters/interface/interface_constants.h"
#include "adapters/interface/interface_list.h"
#include "adapters/kvaser/kvaser_constants.h"
#include "adapters/kvaser/kvaser_list.h"
#include "drivers/include/canlib.h"
#include "drivers/include/canusbdrv.h"
#include "drivers/include/ifcan.h"

using namespace adapters;

TEST(VendorConstants, CanUsbTextsAndNumbersAreWhatTheDriverTakes) {
    CANUSB u;
    // Read before Param_ALL_Clear on purpose: constructing the object does not load the constants.
    EXPECT_EQ(u.CAN_BAUD_500K, "");
    u.Param_ALL_Clear();
    // Rates are plain kbit/s: 1 Mbit/s is "1000", not "1M".
    EXPECT_EQ(u.CAN_BAUD_1M, "1000");
    EXPECT_EQ(u.CAN_BAUD_800K, "800");
    EXPECT_EQ(u.CAN_BAUD_10K, "10");
    EXPECT_EQ(u.CAN_BAUD_BTR_500K, "0x00:1C");
    // The largest 11-bit identifier, 2^11 - 1; the extended one below is 29 bits, 2^29 - 1.
    EXPECT_EQ(u.CAN_MAX_STANDARD_ID, 2047);
    EXPECT_EQ(u.CAN_MAX_EXTENDED_ID, 0x1FFFFFFF);
    // The mask reads -1 and reaches the driver as all 32 bits set.
    EXPECT_EQ(u.CANUSB_ACCEPTANCE_MASK_ALL, -1);
    EXPECT_EQ(static_cast<uint32_t>(u.CANUSB_ACCEPTANCE_MASK_ALL), canusbdrv::CANUSB_ACCEPTANCE_MASK_ALL);
    EXPECT_EQ(static_cast<uint32_t>(u.CANUSB_ACCEPTANCE_CODE_ALL), canusbdrv::CANUSB_ACCEPTANCE_CODE_ALL);
    EXPECT_EQ(static_cast<uint32_t>(u.CANUSB_FLAG_TIMESTAMP), canusbdrv::CANUSB_FLAG_TIMESTAMP);
    EXPECT_EQ(u.CANMSG_EXTENDED, canusbdrv::CANMSG_EXTENDED);
    EXPECT_EQ(u.canMSG_RTR, canusbdrv::canMSG_RTR);
    EXPECT_EQ(u.ERROR_CANUSB_OK, canusbdrv::ERROR_CANUSB_OK);
    EXPECT_EQ(u.ERROR_CANUSB_NO_MESSAGE, canusbdrv::ERROR_CANUSB_NO_MESSAGE);
    EXPECT_EQ(u.FLUSH_DONTWAIT, 1);
}

TEST(VendorConstants, InterfaceValuesAreWhatTheDriverPublishes) {
    InterfaceCAN u;
    u.Param_ALL_Clear();
    // The class keeps its constants as int32_t, so the driver's value is cast to that type and
    // both sides compare with the same signedness.
    EXPECT_EQ(u.CAN_LISTEN_ONLY_MODE, static_cast<int32_t>(ifcan::CAN_LISTEN_ONLY_MODE));
    EXPECT_EQ(u.CAN_BAUDRATE_50k, static_cast<int32_t>(ifcan::CAN_BAUDRATE_50k));
    EXPECT_EQ(u.CAN_BAUDRATE_100k, 2358);
    EXPECT_EQ(u.CAN_BAUDRATE_125k, static_cast<int32_t>(ifcan::CAN_BAUDRATE_125k));
    EXPECT_EQ(u.CAN_BAUDRATE_1M, 39);
    EXPECT_EQ(u.CAN_EXT_FRAME, static_cast<int32_t>(ifcan::CAN_EXT_FRAME));
    // NO1 is bit 20, so the twelfth bit in sequence is bit 31. That is the sign bit, which is why
    // the int32_t reads INT32_MIN and not a positive number.
    EXPECT_EQ(u.CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO12, INT32_MIN);
    EXPECT_EQ(u.CAN_EVENT_MULTI_CYCLIC_SEND_STOP_NO1, 1 << 20);
    EXPECT_EQ(u.IFCAN_ERROR_SUCCESS, ifcan::IFCAN_ERROR_SUCCESS);
    EXPECT_EQ(u.IFCAN_ERROR_USBIO_FAILED, ifcan::IFCAN_ERROR_USBIO_FAILED);
    // Ties the constant to the struct's layout: a new field or different packing that changes
    // sizeof fails here.
    EXPECT_EQ(u.CAN_PORT_INFORMATION_LENGTH, static_cast<int32_t>(sizeof(IfcanPortInformation)));
}

TEST(VendorConstants, StatusMessageOfEveryKindOfCode) {
    InterfaceCAN u;
    u.Param_ALL_Clear();
    // The codes are held unsigned because values such as 0xC0000001 do not fit an int32_t, and
    // brace initialization would reject the narrowing.
    const struct {
        uint32_t status;
        const char* text;
    } cases[] = {
        {0, ""},  // success: nothing to report
        {0xC0000001, "The current driver cannot be used."},
        {0xC0000004, "The data area passed to the system call is too small."},
        {0xC000000D, "USB communicate Timeout."},
        {0xC000000E, "USB communicate failed."},
        // No English text: the code itself instead of an empty status.
        {0xC0000000, "0xC0000000"},
        {0xC000000F, "0xC000000F"},
        {0xFFFFFFFF, "0xFFFFFFFF"},
        {5, "0x00000005"},
    };
    for (const auto& c : cases) {
        // The cast keeps the bits, so 0xC0000001 goes in as -1073741823. A code without a text
        // must come back as eight uppercase hex digits, zero-padded, as 5 does.
        EXPECT_EQ(u.Get_Status_Message(static_cast<int32_t>(c.status)), c.text) << std::hex << c.status;
    }
}

TEST(KvaserConstants, ZeroUntilLoadedThenThePublishedValuesButTheModes) {
    KvaserCAN k;
    // The memcpy below needs this: the object must be exactly as large as the 222-element array. A
    // constant added to the class means changing the count here and in the array.
    static_assert(sizeof(KvaserCAN) == 222 * sizeof(int32_t), "222 constants and nothing else");
    std::array<int32_t, 222> raw;
    std::memcpy(raw.data(), &k, sizeof k);
    for (int32_t v : raw) {
        // ASSERT stops at the first nonzero value, so one mistake does not print up to 222
        // failures.
        ASSERT_EQ(v, 0);
    }

    k.Param_ALL_Clear();
    EXPECT_EQ(k.canBITRATE_10K, -9);
    EXPECT_EQ(k.canOPEN_REQUIRE_INIT_ACCESS, 128);
    EXPECT_EQ(k.canCHANNELDATA_CHANNEL_NAME, 13);
    EXPECT_EQ(k.canOK, 0);
    // The modes are the exception in the test's name: they are still 0 after the load.
    EXPECT_EQ(k.canMODE_CAN, 0);
    EXPECT_EQ(k.canMODE_CAN_FD, 0);
    EXPECT_EQ(k.canMODE_CAN_FD_NONISO, 0);
    // EDL and FDF are two names for the same bit, so both must stay equal.
    EXPECT_EQ(k.canFDMSG_EDL, 0x10000);
    EXPECT_EQ(k.canFDMSG_FDF, 0x10000);
    EXPECT_EQ(k.canCHANNELDATA_CHANNEL_CAP_MASK, 38);
    EXPECT_EQ(k.canCHANNELDATA_CUST_CHANNEL_NAME, 39);
    EXPECT_EQ(k.canCHANNELDATA_IS_REMOTE, 40);
    EXPECT_EQ(k.canERR__RESERVED, 0);  // not published by our CANlib

    // What the program hands to the library agrees with what the library takes.
    const std::pair<int32_t, int64_t> agree[] = {
        {k.canBITRATE_1M, canlib::canBITRATE_1M},
        {k.canBITRATE_125K, canlib::canBITRATE_125K},
        {k.canBITRATE_50K, canlib::canBITRATE_50K},
        {k.canDRIVER_NORMAL, canlib::canDRIVER_NORMAL},
        {k.canDRIVER_SILENT, canlib::canDRIVER_SILENT},
        {k.canMSG_STD, canlib::canMSG_STD},
        {k.canMSG_EXT, canlib::canMSG_EXT},
        {k.canMSG_RTR, canlib::canMSG_RTR},
        {k.canMSGERR_SW_OVERRUN, canlib::canMSGERR_SW_OVERRUN},
        {k.canMSGERR_OVERRUN, canlib::canMSGERR_OVERRUN},
        {k.canMSG_ERROR_FRAME, canlib::canMSG_ERROR_FRAME},
        {k.canERR_NOMSG, canlib::canERR_NOMSG},
        {k.canERR_NO_ACCESS, canlib::canERR_NO_ACCESS},
        {k.canCHANNELDATA_CARD_SERIAL_NO, canlib::canCHANNELDATA_CARD_SERIAL_NO},
        {k.canCHANNELDATA_CARD_FIRMWARE_REV, canlib::canCHANNELDATA_CARD_FIRMWARE_REV},
        {k.canCHANNELDATA_CARD_UPC_NO, canlib::canCHANNELDATA_CARD_UPC_NO},
    };
    // The library side is int64_t, so signed and unsigned 32-bit values both fit unchanged. A
    // failure prints the two numbers but not which constant they belong to.
    for (const auto& [program, library] : agree) {
        EXPECT_EQ(program, library);
    }
}

TEST(AdapterLists, ClearGivesTheDefaultsOfEachList) {
    CAN_DB c;
    // The first and last slots are dirtied so that the checks after the clear prove a reset, not
    // just an untouched object.
    c.CAN_USB_FindSerialNo(0) = "X";
    c.CAN_USB_FindSerialNo(30) = "Y";
    c.CAN_USB_Handle = 5;
    c.Param_ALL_Clear();
    EXPECT_EQ(c.CAN_USB_FindCount, 0);
    // This is the highest index, not the number of slots: 0 to 30 makes 31 entries.
    EXPECT_EQ(c.CAN_USB_FindCount_MAX, 30);
    EXPECT_EQ(c.CAN_USB_Handle, 0);
    EXPECT_EQ(c.CAN_USB_FindSerialNo(0), "");
    EXPECT_EQ(c.CAN_USB_FindSerialNo(30), "");

    CAN_DB_Interface i;
    i.Interface_CAN_FindNo(255) = 9;
    i.IfCAN_info_ulPhysicalLayer(255) = 1;
    i.Param_ALL_Clear();
    EXPECT_EQ(i.Interface_CAN_FindCount_MAX, 255);
    EXPECT_EQ(i.Interface_CAN_Handle, "0");  // the text of 0, unlike CAN_USB_Handle
    EXPECT_EQ(i.Interface_CAN_FindNo(255), 0);
    EXPECT_EQ(i.IfCAN_info_ulPhysicalLayer(255), 0);

    CAN_DB_Kvaser k;
    EXPECT_EQ(k.Kvaser_FindCount_MAX, 0);  // nothing before the clear
    // Slot 30 is writable while Kvaser_FindCount_MAX still reads 0, so the accessors' bounds do
    // not come from that field.
    k.Kvaser_DevHandle(30) = 3;
    k.Kvaser_DevChannel(30) = 4;
    k.Kvaser_DevdName(30) = "n";
    k.Param_ALL_Clear();
    EXPECT_EQ(k.Kvaser_FindCount, 0);
    EXPECT_EQ(k.Kvaser_FindCount_MAX, 30);
    EXPECT_EQ(k.KvCAN_SelectNo, 0);
    EXPECT_EQ(k.KvCAN_Handle, "0");
    EXPECT_EQ(k.Kvaser_DevHandle(30), 0);
    EXPECT_EQ(k.Kvaser_DevChannel(30), 0);
    EXPECT_EQ(k.Kvaser_DevdName(30), "");
}

TEST(AdapterLists, AnIndexOutsideItsArrayThrowsInsteadOfReachingMemory) {
    CAN_DB c;
    CAN_DB_Interface i;
    CAN_DB_Kvaser k;
    // Wrapped in lambdas so that each access runs only inside EXPECT_THROW. The indexes are one
    // past the end, -1 and one far outside; as_const selects the read-only accessor, which must
    // check too.
    const std::function<void()> outside[] = {
        [&] { c.CAN_USB_FindSerialNo(31) = "x"; },
        [&] { c.CAN_USB_FindSerialNo(-1) = "x"; },
        [&] { i.Interface_CAN_FindNo(256) = 1; },
        [&] { i.IfCAN_info_ulDeviceID(-1) = 1; },
        [&] { i.IfCAN_info_ulPhysicalLayer(256) = 1; },
        [&] { k.Kvaser_DevHandle(31) = 1; },
        [&] { k.Kvaser_DevChannel(-1) = 1; },
        [&] { k.Kvaser_DevdName(31) = "x"; },
        [&] { (void)std::as_const(k).Kvaser_DevdName(40000); },
    };
    for (const auto& f : outside) {
        EXPECT_THROW(f(), std::out_of_range);
    }
    // The other side of the boundary: 255 is the last valid index, 256 above already throws.
    EXPECT_NO_THROW(i.IfCAN_info_ulPhysicalLayer(255) = 1);
}

TEST(AdapterLists, FillSetsZeroToMaxAndNothingPastTheEnd) {
    std::array<int32_t, 4> a{1, 1, 1, 1};
    // The first argument is the last index to clear, inclusive: -1 clears nothing, and 1 clears
    // elements 0 and 1.
    CAN_DB::Arayy_ALL_Clear_zero_long(-1, a);
    EXPECT_EQ(a, (std::array<int32_t, 4>{1, 1, 1, 1}));
    CAN_DB::Arayy_ALL_Clear_zero_long(1, a);
    EXPECT_EQ(a, (std::array<int32_t, 4>{0, 0, 1, 1}));
    // For four elements the largest valid argument is 3. The range has to be checked before
    // writing, since a loop that threw only on reaching index 4 would already have zeroed a[2].
    EXPECT_THROW(CAN_DB::Arayy_ALL_Clear_zero_long(4, a), std::out_of_range);
    EXPECT_EQ(a[2], 1);
}
