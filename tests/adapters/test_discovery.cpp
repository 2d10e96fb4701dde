// Discovery and device information against in-memory drivers: the cases that need calls counted one
// by one, texts a driver leaves without their NUL, or functions missing in the middle of a routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adapter_fakes.h"
#include "adapters/discovery.h"

using namespace adapters;
using testing_support::CountingPump;
using testing_support::FakeCanlib;
using testing_support::FakeCanUsb;
using testing_support::FakeIfCan;
using testing_support::MemoryTextBox;
using testing_support::ResetAdapterObjects;

namespace {

// The main window's adapter objects, reset as start-up resets them.
struct Objects : ResetAdapterObjects {
    settings::ELM327_Info device;
    FakeCanUsb canusb;
    FakeCanlib canlib;
    MemoryTextBox box;

    Objects() { box.text = "before"; }

    // Lists the CANUSB adapters A1234567 and B7654321, as a search that found them does.
    void ListTwoCanUsbAdapters() {
        CAN_d.CAN_USB_FindCount = 2;
        CAN_d.CAN_USB_FindSerialNo(1) = "A1234567";
        CAN_d.CAN_USB_FindSerialNo(2) = "B7654321";
    }

    int32_t InfoView(int32_t position) {
        device.t_CmbBOX_device_SelectNo = position;
        return Device_InfoView(device, CAN_u, CAN_d, IfCan_u, IfCan_d, kvCan_u, kvCan_d, canusb, canlib, box);
    }
};

IfcanPortInformation Port(uint32_t device_id, uint32_t subsystem_id, uint32_t revision, uint32_t channel,
                          uint32_t layer) {
    return {36, 0x1147, device_id, subsystem_id, revision, 2, 485, channel, layer};
}

}  // namespace

TEST(CanUsbSearch, TheFirstSerialAndTheEndOfTheList) {
    const struct {
        std::vector<std::string> serials;
        int listed;
        int next_calls;
    } cases[] = {
        {{"123456", "ABCDEFG"}, 0, 0},
        {{"ABCDEFG", "HIJKLMN"}, 2, 2},  // the third call finds no adapter
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        Objects o;
        CountingPump pump;
        o.canusb.serials = c.serials;
        CANUSB_FindDevice(o.device, o.CAN_d, o.canusb, pump);
        EXPECT_EQ(o.CAN_d.CAN_USB_FindCount, c.listed) << c.serials.size();
        EXPECT_EQ(o.canusb.next_calls, c.next_calls) << c.serials.size();
    }
}

TEST(CanUsbSearch, EachSerialIsExactlyTheTextTheDriverWrote) {
    Objects o;
    CountingPump pump;
    // A driver that writes only the serial's bytes, a short one over a longer one.
    o.canusb.nul_terminated = false;
    o.canusb.serials = {"LONGSERIAL01", "SER7777", "ABCDEFGH"};
    CANUSB_FindDevice(o.device, o.CAN_d, o.canusb, pump);
    ASSERT_EQ(o.CAN_d.CAN_USB_FindCount, 3);
    EXPECT_EQ(o.CAN_d.CAN_USB_FindSerialNo(2), "SER7777");
    EXPECT_EQ(o.CAN_d.CAN_USB_FindSerialNo(3), "ABCDEFGH");
}

TEST(CanUsbSearch, AMissingLibraryReachesTheCaller) {
    Objects o;
    CountingPump pump;
    CanUsbLibrary absent("/nonexistent/drivers");
    EXPECT_THROW(CANUSB_FindDevice(o.device, o.CAN_d, absent, pump), platform::DriverMissing);
    EXPECT_EQ(o.CAN_d.CAN_USB_FindCount, 0);
}

TEST(InterfaceSearch, AnErrorEndsTheSearchAndKeepsWhatWasListed) {
    Objects o;
    FakeIfCan ifcan;
    ifcan.ports = {{2, Port(0x12F3, 0x2094, 3, 1, 1)}, {5, Port(0x12F4, 0x2094, 4, 2, 1)}};
    ifcan.information_missing = true;
    Interface_FindDevice(o.device, o.IfCan_u, o.IfCan_d, ifcan);
    EXPECT_EQ(o.IfCan_d.Interface_CAN_FindCount, 1);
    EXPECT_EQ(o.IfCan_d.Interface_CAN_FindNo(1), 2);
    EXPECT_EQ(o.IfCan_d.IfCAN_info_ulDeviceID(1), 0);

    IfCanLibrary absent("/nonexistent/drivers");
    CAN_DB_Interface empty;
    empty.Param_ALL_Clear();
    Interface_FindDevice(o.device, o.IfCan_u, empty, absent);
    EXPECT_EQ(empty.Interface_CAN_FindCount, 0);
}

TEST(KvaserSearch, ANameIsTakenOnlyFromASuccessfulRead) {
    Objects o;
    CountingPump pump;
    o.canlib.channels.resize(3);
    o.canlib.channels[0].name = "Kvaser Leaf (channel 0)";
    o.canlib.channels[1].opens = false;
    o.canlib.channels[2].name = "Kvaser USBcan";  // written to the buffer, but the read reports failure
    o.canlib.channels[2].name_status = -1;
    Kvaser_FindDevice(o.device, o.kvCan_u, o.kvCan_d, o.canlib, pump);
    ASSERT_EQ(o.kvCan_d.Kvaser_FindCount, 2);
    EXPECT_EQ(o.kvCan_d.Kvaser_DevdName(0), "Kvaser Leaf (channel 0)");
    EXPECT_EQ(o.kvCan_d.Kvaser_DevdName(1), "");
    EXPECT_EQ(o.kvCan_d.Kvaser_DevHandle(1), 1002);
    EXPECT_EQ(o.canlib.bus_off, (std::vector<canHandle>{1000, 1002}));
    EXPECT_EQ(o.canlib.closed, (std::vector<canHandle>{1000, 1002}));
    EXPECT_EQ(pump.pumps, 1 + 2);  // after the initialisation and after each channel that opened
}

TEST(KvaserSearch, FailuresArePassedOverAndLeaveTheListEmpty) {
    Objects o;
    CountingPump pump;
    o.canlib.channels.resize(2);
    o.canlib.open_missing = true;
    Kvaser_FindDevice(o.device, o.kvCan_u, o.kvCan_d, o.canlib, pump);
    EXPECT_EQ(o.kvCan_d.Kvaser_FindCount, 0);

    CanlibLibrary absent("/nonexistent/drivers");
    Kvaser_FindDevice(o.device, o.kvCan_u, o.kvCan_d, absent, pump);
    EXPECT_EQ(o.kvCan_d.Kvaser_FindCount, 0);
}

TEST(ModelName, KnownPairsAndAnythingElse) {
    const struct {
        int32_t device_id, subsystem_id;
        const char* name;
    } cases[] = {
        {4851, 8340, "PCI-485120"},
        {4851, 14484, "PCI-485120"},
        {4851, 513, "CBI-4851"},
        {4852, 8350, "PCI-485230P"},
        {4852, 10388, "CBI-485220"},
        {4853, 9348, "CPZ-485304"},
        {4854, 10388, "CSI-485420"},
        {4854, 8331, ""},
        {4853, 8340, ""},
        {0, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Interface_ModelName(c.device_id, c.subsystem_id), c.name)
            << c.device_id << "/" << c.subsystem_id;
    }
}

TEST(DeviceSelector, EntriesOfTheThreeKindsInOrder) {
    Objects o;
    o.ListTwoCanUsbAdapters();
    o.IfCan_d.Interface_CAN_FindCount = 2;
    o.IfCan_d.Interface_CAN_FindNo(1) = 1;
    o.IfCan_d.IfCAN_info_ulDeviceID(1) = 4852;
    o.IfCan_d.IfCAN_info_ulSubsystemID(1) = 8340;
    o.IfCan_d.Interface_CAN_FindNo(2) = 3;  // a board of a model not in the table
    o.kvCan_d.Kvaser_FindCount = 1;
    o.kvCan_d.Kvaser_DevdName(0) = "Kvaser Leaf Light v2";
    EXPECT_EQ(DeviceSelectorEntries(o.CAN_d, o.IfCan_d, o.kvCan_d),
              (std::vector<std::string>{"CANUSB A1234567", "CANUSB B7654321", "Interface PCI-485220 port:1",
                                        "Interface  port:3", "Kvaser Leaf Light v2"}));
}

TEST(DeviceInfo, APositionSelectsTheKindAndEntryOrNothing) {
    Objects o;
    o.ListTwoCanUsbAdapters();
    o.IfCan_d.Interface_CAN_FindCount = 1;
    o.kvCan_d.Kvaser_FindCount = 2;
    o.kvCan_d.Kvaser_DevChannel(1) = 2;
    o.canlib.channels.resize(3);

    EXPECT_EQ(o.InfoView(2), o.canusb.close_result);
    EXPECT_EQ(o.device.t_select_Vender, 1);
    EXPECT_EQ(o.CAN_d.CAN_USB_SelectNo, 2);
    EXPECT_EQ(o.CAN_d.CAN_USB_SelectSerial, "B7654321");

    EXPECT_EQ(o.InfoView(3), 1);
    EXPECT_EQ(o.device.t_select_Vender, 2);
    EXPECT_EQ(o.IfCan_d.Interface_CAN_SelectNo, 1);

    o.canlib.data_items.clear();
    EXPECT_EQ(o.InfoView(5), 1);
    EXPECT_EQ(o.device.t_select_Vender, 3);
    EXPECT_EQ(o.kvCan_d.KvCAN_SelectNo, 2);
    EXPECT_EQ(o.canlib.data_items, (std::vector<int32_t>{7, 9, 11}));

    // One past the last entry, and position 0: nothing selected, the box keeps its text, and the
    // selection of each kind stays.
    for (int32_t position : {6, 0, -1}) {
        o.box.text = "kept";
        EXPECT_EQ(o.InfoView(position), 0);
        EXPECT_EQ(o.device.t_select_Vender, 0);
        EXPECT_EQ(o.box.text, "kept");
    }
    EXPECT_EQ(o.kvCan_d.KvCAN_SelectNo, 2);
    EXPECT_EQ(o.IfCan_d.Interface_CAN_SelectNo, 1);
}

TEST(DeviceInfo, InterfaceDescriptionWithAndWithoutModelAndHighSpeed) {
    Objects o;
    o.IfCan_d.Interface_CAN_FindCount = 2;
    o.IfCan_d.IfCAN_info_ulDeviceID(1) = 4851;
    o.IfCan_d.IfCAN_info_ulSubsystemID(1) = 8340;
    o.IfCan_d.IfCAN_info_ulRevisionID(1) = 3;
    o.IfCan_d.IfCAN_info_ulChannelNumber(1) = 1;
    o.IfCan_d.IfCAN_info_ulPhysicalLayer(1) = 1;
    o.IfCan_d.IfCAN_info_ulChannelNumber(2) = 2;  // unknown pair, physical layer 0

    // With no CANUSB adapter, position 1 is the first Interface port.
    EXPECT_EQ(o.InfoView(1), 1);
    EXPECT_EQ(o.IfCan_d.Interface_CAN_SelectNo, 1);
    EXPECT_EQ(o.box.text, "Interface PCI-485120 RevID:3 ch:1 高速CAN対応");
    EXPECT_EQ(o.InfoView(2), 1);
    EXPECT_EQ(o.box.text, "Interface  RevID:0 ch:2");
}

TEST(DeviceInfo, KvaserPartSerialAndFirmware) {
    Objects o;
    o.kvCan_d.Kvaser_FindCount = 1;
    o.canlib.channels.resize(1);
    auto& ch = o.canlib.channels[0];
    ch.upc = 0x0007330130002428;
    ch.serial = 12345;
    ch.firmware = 0x0003000900000223;
    EXPECT_EQ(o.InfoView(1), 1);
    EXPECT_EQ(o.box.text, "P/N：73-30130-00242-8  S/N：12345  FW：3.9.547");

    // Groups with their highest bit set are written as unsigned numbers; the serial number is the
    // low half, signed.
    ch.firmware = 0xFFFF000180000000;
    ch.serial = 0xFFFFFFFF;
    ch.upc = 0xFFFFF00000000000;
    EXPECT_EQ(o.InfoView(1), 1);
    EXPECT_EQ(o.box.text, "P/N：FFFFF-00000-00000-0  S/N：-1  FW：65535.1.2147483648");

    // Every query fails: the buffer keeps its zeros, and the text is built from them all the same.
    ch.data_status = -3;
    EXPECT_EQ(o.InfoView(1), 1);
    EXPECT_EQ(o.box.text, "P/N：0-00000-00000-0  S/N：0  FW：0.0.0");
}

TEST(DeviceInfo, CanUsbIsOpenedAtFiveHundredForItsVersionAndClosedAgain) {
    Objects o;
    o.CAN_d.CAN_USB_FindCount = 1;
    o.CAN_d.CAN_USB_FindSerialNo(1) = "A1234567";
    o.canusb.close_result = -4;

    EXPECT_EQ(o.InfoView(1), -4);  // the close result, also when it reports a failure
    EXPECT_EQ(o.canusb.opened, (std::vector<std::string>{"A1234567@500"}));
    EXPECT_EQ(o.canusb.closed, (std::vector<int>{7}));
    EXPECT_EQ(o.CAN_d.CAN_USB_Handle, 7);
    EXPECT_EQ(o.CAN_d.CAN_USB_Version, "V1.0");
    EXPECT_EQ(o.box.text, "V1.0");

    o.canusb.close_result = 1;
    o.canusb.version_result = 0;
    EXPECT_EQ(o.InfoView(1), 1);
    EXPECT_EQ(o.box.text, "???");

    // A version that fills the whole buffer without a NUL is read to the buffer's end and no further.
    o.canusb.version_result = 1;
    o.canusb.version = std::string(64, 'v') + "overflow";
    o.InfoView(1);
    EXPECT_EQ(o.CAN_d.CAN_USB_Version, std::string(64, 'v'));
}

TEST(DeviceInfo, CanUsbThatDoesNotOpenOrFailsInBetween) {
    Objects o;
    o.CAN_d.CAN_USB_FindCount = 1;
    o.CAN_d.CAN_USB_FindSerialNo(1) = "A1234567";

    o.canusb.open_result = 0;
    EXPECT_EQ(o.InfoView(1), 0);
    EXPECT_EQ(o.box.text, "before");
    EXPECT_TRUE(o.canusb.closed.empty());

    // An error between the open and the close: no status was stored yet, and the adapter is closed.
    o.canusb.open_result = 9;
    o.canusb.version_missing = true;
    EXPECT_EQ(o.InfoView(1), 0);
    EXPECT_EQ(o.box.text, "before");
    EXPECT_EQ(o.canusb.closed, (std::vector<int>{9}));

    // A list count that points past the array is an error, not a stray read.
    o.CAN_d.CAN_USB_FindCount = 40;
    EXPECT_EQ(o.InfoView(35), 0);
    EXPECT_EQ(o.device.t_select_Vender, 1);
}
