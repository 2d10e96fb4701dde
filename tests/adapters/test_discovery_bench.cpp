// Discovery and device information through the built driver libraries of the program folder, over a
// simulated bench set up by each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "adapter_fakes.h"
#include "adapters/discovery.h"
#include "adapters/driver_libraries.h"
#include "bench_binding.h"
#include "platform/driver_library.h"

using namespace adapters;
using testing_support::BenchControl;
using testing_support::CountingPump;
using testing_support::kDrivers;
using testing_support::MemoryTextBox;

namespace {

// Start-up's share of the adapters: the objects reset, the three searches with their errors passed
// over, the selector entries.
class Discovery : public ::testing::Test, protected testing_support::ResetAdapterObjects {
  protected:
    Discovery() : drivers(kDrivers) {}
    // The bench is shared by the process and outlives this object, so a text or fault set by one
    // test would still be in force for the next. After the reset, a test that loads nothing of its
    // own gets bench.conf again.
    ~Discovery() override { bench.Reset(); }

    // Only the CANUSB search is guarded, because it lets a missing library reach its caller, while
    // the other two searches deal with that error themselves. The entries come back in the order
    // CANUSB, Interface, Kvaser, whatever order the searches ran in.
    std::vector<std::string> Search() {
        try {
            CANUSB_FindDevice(device, CAN_d, drivers.canusb, pump);
        } catch (const std::exception&) {
        }
        Interface_FindDevice(device, IfCan_u, IfCan_d, drivers.ifcan);
        Kvaser_FindDevice(device, kvCan_u, kvCan_d, drivers.canlib, pump);
        return DeviceSelectorEntries(CAN_d, IfCan_d, kvCan_d);
    }

    // The position counts from 1 through the joined list of all three kinds. With one adapter of
    // each kind, 2 is the Interface port and 3 the Kvaser channel.
    int32_t InfoView(int32_t position) {
        device.t_CmbBOX_device_SelectNo = position;
        return Device_InfoView(device, CAN_u, CAN_d, IfCan_u, IfCan_d, kvCan_u, kvCan_d, drivers.canusb,
                               drivers.canlib, box);
    }

    BenchControl bench;
    DriverLibraries drivers;
    CountingPump pump;
    MemoryTextBox box;
    settings::ELM327_Info device;
};

}  // namespace

TEST_F(Discovery, TheShippedBenchShowsOneAdapterOfEachKind) {
    bench.Reset();  // the next driver call reads drivers/bench.conf
    const std::vector<std::string> entries = Search();
    ASSERT_EQ(entries.size(), 3u);
    // A search by rfind from position 0 can match only at the start of the text, so this tests the
    // prefix and leaves the serial number to bench.conf.
    EXPECT_EQ(entries[0].rfind("CANUSB ", 0), 0u) << entries[0];
    EXPECT_EQ(entries[1].rfind("Interface PCI-485120 port:", 0), 0u) << entries[1];
    EXPECT_FALSE(entries[2].empty());

    // For a CANUSB adapter the result is that of the close call, hence a test for a positive
    // value; the other two kinds give a plain 1.
    EXPECT_GT(InfoView(1), 0);
    EXPECT_EQ(device.t_select_Vender, 1);
    EXPECT_FALSE(box.text.empty());
    EXPECT_NE(box.text, "???");
    EXPECT_EQ(InfoView(2), 1);
    EXPECT_EQ(box.text.rfind("Interface PCI-485120 RevID:", 0), 0u) << box.text;
    EXPECT_EQ(InfoView(3), 1);
    EXPECT_EQ(box.text, "P/N：73-30130-00242-8  S/N：12345  FW：3.9.547");
}

TEST_F(Discovery, ThirtyOneCanUsbAdaptersListThirtyAndTheVersionOpenClosesAgain) {
    std::string text;
    for (int i = 1; i <= 31; ++i) {
        // The serials are nine characters long, since one of six characters would end the search
        // early.
        text += "canusb serial=SER" + std::to_string(100000 + i) + " version=V" + std::to_string(i) + "\n";
    }
    bench.Load(text);
    bench.ClearJournal();
    CANUSB_FindDevice(device, CAN_d, drivers.canusb, pump);
    const std::vector<std::string> entries = DeviceSelectorEntries(CAN_d, IfCan_d, kvCan_d);
    ASSERT_EQ(entries.size(), 30u);
    EXPECT_EQ(entries[0], "CANUSB SER100001");
    EXPECT_EQ(entries[29], "CANUSB SER100030");
    EXPECT_EQ(bench.Calls("canusb_getFirstAdapter(").size(), 1u);
    // The first call brings serial 1 and 29 further calls bring 2 to 30. The search stops at its
    // limit of 30 entries, so adapter 31 is never asked for.
    EXPECT_EQ(bench.Calls("canusb_getNextAdapter(").size(), 29u);
    EXPECT_EQ(pump.pumps, 29);  // once before each getNext
    EXPECT_TRUE(bench.Calls("canusb_Open(").empty());

    EXPECT_EQ(InfoView(30), 1);  // canusb_Close's result
    EXPECT_EQ(box.text, "V30");
    EXPECT_EQ(bench.Calls("canusb_Open(").size(), 1u);
    // The bench counts adapters from 0, so list position 30 is adapter 29. It was opened once, at
    // 500 kbit/s, and is closed again.
    const bench_adapter_state s = bench.State(BENCH_CANUSB, 29);
    EXPECT_EQ(s.bit_rate, 500000);
    EXPECT_EQ(s.opens, 1u);
    EXPECT_EQ(s.open, 0);

    // A version that cannot be read shows "???", and the adapter is closed all the same.
    bench.SetFaults(BENCH_CANUSB, 0, BENCH_FAULT_INFO);
    EXPECT_EQ(InfoView(1), 1);
    EXPECT_EQ(box.text, "???");
    EXPECT_EQ(bench.State(BENCH_CANUSB, 0).open, 0);

    // One that does not open: result 0 and the box keeps its text.
    bench.SetFaults(BENCH_CANUSB, 1, BENCH_FAULT_OPEN);
    EXPECT_EQ(InfoView(2), 0);
    EXPECT_EQ(box.text, "???");
    // A failed open must not leave the handle of the adapter opened before it, because a value of
    // 1 or more would pass for an open one.
    EXPECT_LT(CAN_d.CAN_USB_Handle, 1);
}

// The search ends at the short serial instead of skipping it: QRS4567 has seven characters like
// the first one, but comes after XYZ123 and is not listed either.
TEST_F(Discovery, ASixCharacterSerialEndsTheCanUsbSearch) {
    bench.Load("canusb serial=ABC1234\ncanusb serial=XYZ123\ncanusb serial=QRS4567\n");
    EXPECT_EQ(Search(), (std::vector<std::string>{"CANUSB ABC1234"}));
}

TEST_F(Discovery, InterfacePortsTwoAndFiveWithAFailedInformationRead) {
    bench.Load(
        "ifcan port=2 device=4851 subsystem=8340 revision=3 channel=1 layer=1\n"
        "ifcan port=5 device=4852 subsystem=8340 revision=4 channel=2 layer=1 fault=info\n");
    bench.ClearJournal();
    // The port whose information failed has an unknown model: two blanks stand in a row.
    EXPECT_EQ(Search(), (std::vector<std::string>{"Interface PCI-485120 port:2", "Interface  port:5"}));
    EXPECT_EQ(IfCan_d.Interface_CAN_FindNo(1), 2);
    EXPECT_EQ(IfCan_d.Interface_CAN_FindNo(2), 5);
    // The failed read leaves the whole record at zero, and the port keeps its place in the list
    // because it did open.
    EXPECT_EQ(IfCan_d.IfCAN_info_ulStructLength(2), 0);

    const std::vector<std::string> closes = bench.Calls("CanClosePort(");
    EXPECT_EQ(closes.size(), 255u);
    // Of the 255 closes, two belong to ports 2 and 5 and the other 253 carry -1, the handle of a
    // port that did not open. The closing bracket in the pattern keeps a handle such as -10 from
    // being counted.
    EXPECT_EQ(std::count_if(closes.begin(), closes.end(),
                            [](const std::string& c) { return c.rfind("CanClosePort(-1)", 0) == 0; }),
              253);
    EXPECT_EQ(bench.State(BENCH_IFCAN, 0).open, 0);
    EXPECT_EQ(bench.State(BENCH_IFCAN, 1).open, 0);

    // Emptied here so that the check for CanOpenPort below sees only the calls made by the device
    // information and not those of the search.
    bench.ClearJournal();
    EXPECT_EQ(InfoView(1), 1);
    EXPECT_EQ(box.text, "Interface PCI-485120 RevID:3 ch:1 高速CAN対応");
    EXPECT_EQ(InfoView(2), 1);
    EXPECT_EQ(box.text, "Interface  RevID:0 ch:0");    // all 0: no high-speed mark either
    EXPECT_TRUE(bench.Calls("CanOpenPort(").empty());  // the device information opens no port
}

// Only a failed open drops a channel. Channel 1 is left out, while channel 3, whose name cannot be
// read, and channel 4, which has none, are listed with an empty text.
TEST_F(Discovery, KvaserChannelsThatFailToOpenOrHaveNoName) {
    bench.Load(
        "kvaser name=\"Kvaser A\"\n"
        "kvaser name=\"Kvaser B\" fault=open\n"
        "kvaser name=\"Kvaser C\" serial=12345 upc=0x0007330130002428 firmware=0x0003000900000223\n"
        "kvaser name=\"Kvaser D\" fault=name\n"
        "kvaser\n");
    const std::vector<std::string> entries = Search();
    EXPECT_EQ(entries, (std::vector<std::string>{"Kvaser A", "Kvaser C", "", ""}));
    // Entries count from 0 and store the driver's channel number, which runs ahead once a channel
    // is left out: entry 1 is channel 2 and entry 3 is channel 4.
    EXPECT_EQ(kvCan_d.Kvaser_DevChannel(1), 2);
    EXPECT_EQ(kvCan_d.Kvaser_DevChannel(3), 4);
    for (int channel = 0; channel < 5; ++channel) {
        const bench_adapter_state s = bench.State(BENCH_KVASER, channel);
        EXPECT_EQ(s.open, 0) << channel;
        EXPECT_EQ(s.on_bus, 0) << channel;
    }

    // The second entry is channel 2.
    EXPECT_EQ(InfoView(2), 1);
    EXPECT_EQ(kvCan_d.KvCAN_SelectNo, 2);
    // The part number is the UPC's hexadecimal digits in groups of 5, 5, 5 and 1, with the leading
    // zeros of the first group dropped: 00073 30130 00242 8. The firmware splits into 0x0003,
    // 0x0009 and 0x00000223, which is 547.
    EXPECT_EQ(box.text, "P/N：73-30130-00242-8  S/N：12345  FW：3.9.547");

    // Card data that cannot be read: the text of an all-zero buffer.
    bench.SetFaults(BENCH_KVASER, 2, BENCH_FAULT_INFO);
    EXPECT_EQ(InfoView(2), 1);
    EXPECT_EQ(box.text, "P/N：0-00000-00000-0  S/N：0  FW：0.0.0");
}

TEST_F(Discovery, OnlyTheFirstThirtyKvaserChannelsAreTried) {
    std::string text;
    for (int i = 0; i < 35; ++i) {
        text += "kvaser name=K" + std::to_string(i) + "\n";
    }
    bench.Load(text);
    const std::vector<std::string> entries = Search();
    ASSERT_EQ(entries.size(), 30u);
    EXPECT_EQ(entries[29], "K29");
    EXPECT_EQ(kvCan_d.Kvaser_DevdName(30), "");
    EXPECT_EQ(bench.State(BENCH_KVASER, 29).opens, 1u);
    // Channel 30 was not even opened, so the limit bounds the attempts and not just the entries
    // kept.
    EXPECT_EQ(bench.State(BENCH_KVASER, 30).opens, 0u);
    EXPECT_EQ(bench.State(BENCH_KVASER, 29).open, 0);
}

TEST_F(Discovery, LibrariesThatAreAbsentLeaveEveryListEmpty) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "tesmaro-no-drivers";
    std::filesystem::create_directories(empty);
    // Building the set of libraries raises nothing for an empty folder; the error comes with the
    // first driver call.
    DriverLibraries absent(empty);
    EXPECT_THROW(CANUSB_FindDevice(device, CAN_d, absent.canusb, pump), platform::DriverMissing);
    Interface_FindDevice(device, IfCan_u, IfCan_d, absent.ifcan);
    Kvaser_FindDevice(device, kvCan_u, kvCan_d, absent.canlib, pump);
    EXPECT_TRUE(DeviceSelectorEntries(CAN_d, IfCan_d, kvCan_d).empty());
    // With all three counts at zero, position 1 belongs to no kind, so no driver is called and the
    // result is 0.
    EXPECT_EQ(InfoView(1), 0);
}
