// Driver libraries other than our stand-ins, in the whole program: a library in front of the
// stand-in passes its calls through and lacks some of its functions. Without the functions that
// only report lost frames the connection runs as before; without one that a connection needs, the
// connection ends as a failing adapter's does, and the program goes on.
#include "e2e_fixture.h"

using namespace e2e;

namespace {

const char* const kLibraryFiles[] = {"libcanusbdrv.so", "libIFCan.so", "libcanlib32.so"};

// A program folder whose driver library of the kind is the pass-through library `pass_through`
// (built in the tests' pass_through/), with the stand-in behind it.
fs::path PassThroughFolder(const std::string& name, int kind, const std::string& pass_through,
                           const std::string& bench) {
    const fs::path folder = Folder(name, bench, 2);
    const fs::path library = folder / "drivers" / kLibraryFiles[kind - 1];
    fs::rename(library, library.string() + ".behind");
    fs::copy_file(fs::path(TESMARO_PASS_THROUGH_DIR) / (pass_through + ".so"), library);
    return folder;
}

// What closing stores is there: config.dat as it was and lglist.dat, with the table when frames came.
void ExpectStored(const fs::path& folder, bool table_shown) {
    settings::ELM327_Info back;
    ScriptedBoxes none;
    EXPECT_EQ(settings::Setting_Load(back, none, folder), settings::kLoadTakenOver);
    EXPECT_EQ(back.t_TERMS_OF_USE, 1);
    EXPECT_TRUE(fs::exists(folder / settings::kLogListFileName));
    if (table_shown) {
        platform::RichText table;
        settings::LogList_Load(table, folder);
        EXPECT_EQ(table.Text().rfind(u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n", 0), 0u);
    }
}

}  // namespace

TEST(EndToEndDrivers, ALibraryWithoutLossReportsReceivesAsBeforeAndSaysNothingOfLosses) {
    const std::vector<LogFrame> frames = Traffic(3000);
    const std::pair<int, const char*> cases[] = {{1, "canusb_documented"}, {2, "ifcan_documented"}};
    for (const auto& [kind, pass_through] : cases) {
        SCOPED_TRACE(pass_through);
        const fs::path folder = PassThroughFolder(std::string("e2e-") + pass_through, kind, pass_through,
                                                  BenchText("log b traffic.log"));
        WriteCandump(folder / "drivers/traffic.log", frames);
        const RunResult r = RunProgram(
            folder, kind - 1, kind, [&](FolderBench& b) { return b.State(kind).delivered >= frames.size(); });
        size_t files = 0;
        EXPECT_EQ(CsvRows(folder, &files), StandardRows(frames));
        EXPECT_EQ(r.stored, StandardRows(frames).size());
        EXPECT_EQ(r.status_after, "");
        ExpectStored(folder, true);
    }
}

TEST(EndToEndDrivers, ALibraryWithoutAFunctionOfTheConnectionEndsItAndTheProgramGoesOn) {
    // CANUSB lacks its read: the connection ends at its first read. Interface and Kvaser lack a
    // closing call: the connection receives until Disconnect, and the other closing call still
    // closes the port or channel.
    struct Case {
        int kind;
        const char* pass_through;
        const char* notice;
        bool receives;
    };
    const Case cases[] = {
        {1, "canusb_without_read", "接続を終了しました（libcanusbdrv.so に canusb_Read がありません）",
         false},
        {2, "ifcan_without_deactivate", "接続を終了しました（libIFCan.so に CanDeactivate がありません）",
         true},
        {3, "canlib_without_bus_off", "接続を終了しました（libcanlib32.so に canBusOff がありません）", true},
    };
    const std::vector<LogFrame> frames = Traffic(3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass_through);
        const fs::path folder = PassThroughFolder(std::string("e2e-") + c.pass_through, c.kind,
                                                  c.pass_through, BenchText("log b traffic.log"));
        WriteCandump(folder / "drivers/traffic.log", frames);
        FolderBench bench(folder);
        {
            app::Form1 w(folder);
            ScriptedBoxes boxes;
            ASSERT_TRUE(Start(w, boxes));
            w.Cmb_Serect_Device->setCurrentIndex(c.kind - 1);
            ConnectPolling(w, 50, [&] {
                if (bench.State(c.kind).delivered >= frames.size() && w.Bt_Disconnect->isEnabled()) {
                    QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
                }
            });
            EXPECT_EQ(w.RxFlag, 0);
            EXPECT_TRUE(w.Bt_Connect->isEnabled());
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, "機器が正常に動作していません。\r\n接続を終了します。");
            EXPECT_EQ(w.TB_Status->text().toStdString(), c.notice);
            EXPECT_EQ(bench.State(c.kind).open, 0);
            EXPECT_EQ(bench.State(c.kind).on_bus, 0);
            EXPECT_TRUE(w.close());
        }
        size_t files = 0;
        const std::vector<std::string> rows = CsvRows(folder, &files);
        EXPECT_EQ(files, 1u);
        EXPECT_EQ(rows, c.receives ? StandardRows(frames) : std::vector<std::string>{});
        ExpectStored(folder, c.receives);
    }
}
