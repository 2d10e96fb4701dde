// The start-up sequence and the device selector, driven through in-memory windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "settings/setting_file.h"
#include "tests/support/counting_pump.h"
#include "tests/support/memory_text_box.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;
using namespace app;
using testing_support::CountingPump;
using testing_support::MakeProgramFolder;
using testing_support::MemoryTextBox;
using testing_support::ScriptedBoxes;

namespace {

// Start-up windows that record what they were asked to show. The terms window answers with
// `terms_answer` (nothing when it is -1).
class RecordingStartupUi : public StartupUi {
  public:
    explicit RecordingStartupUi(MainFields& f, adapters::DriverLibraries& drivers)
        : f_(f), drivers_(drivers) {}
    ScriptedBoxes boxes;
    CountingPump pump;
    MemoryTextBox info;
    std::vector<std::string> entries;
    std::vector<double> progress;
    int terms_shown = 0;
    int terms_answer = 1;
    bool table_loaded = false;
    // The answer LoadSavedTable gives. With the default Loaded a start raises no message about the
    // table, so a test that expects no box at all can leave it alone.
    settings::LogListLoad table_found = settings::LogListLoad::Loaded;
    std::string comment;

    platform::MessageBoxes& Boxes() override { return boxes; }
    platform::MessagePump& Pump() override { return pump; }
    platform::TextBox& DeviceInfoBox() override { return info; }
    void SetCaption(const std::string&) override {}
    void InitViewMenuStates() override {}
    // The answer goes straight into the field that start-up reads once the window has closed. With
    // -1 the field keeps its stored value, as if the window had been left without an answer.
    void RunTermsWindow(const std::string&) override {
        ++terms_shown;
        if (terms_answer >= 0) {
            f_.device.t_TERMS_OF_USE = terms_answer;
        }
    }
    // Opening the window is recorded as a 0, so the progress list starts with 0 before the first
    // fraction from SetProgress.
    void ShowProgressWindow(const std::string&) override { progress.push_back(0); }
    void SetProgressMessage(const std::string&) override {}
    void SetProgress(double fraction) override { progress.push_back(fraction); }
    void HideProgressWindow() override {}
    void AddDeviceEntry(const std::string& text) override { entries.push_back(text); }
    // Runs the real selector on entry 0, so a start also fills the device fields and the
    // information box, which the tests then read.
    void SelectFirstDevice() override { OnDeviceSelected(f_, drivers_, info, 0); }
    void ImeColorSet() override {}
    settings::LogListLoad LoadSavedTable() override {
        table_loaded = true;
        return table_found;
    }
    void SetComment(const std::string& c) override { comment = c; }
    void SetIdleButtons() override {}

  private:
    MainFields& f_;
    adapters::DriverLibraries& drivers_;
};

struct Startup {
    // Members are built in the order of their declaration, not of this list. `ui` keeps references
    // to `f` and `drivers`, so both must stay declared before it. Inside the list `folder` means
    // the parameter, as the member of that name is built last.
    explicit Startup(const fs::path& folder) : drivers(folder / "drivers"), ui(f, drivers), folder(folder) {}
    bool Run() { return RunStartup(f, drivers, ui, folder); }
    MainFields f;
    adapters::DriverLibraries drivers;
    RecordingStartupUi ui;
    fs::path folder;
};

// An empty string when nothing was shown, so a comparison with an expected message fails in the
// normal way instead of reading the back of an empty vector.
std::string LastMessage(const ScriptedBoxes& boxes) {
    return boxes.shown.empty() ? "" : boxes.shown.back().text;
}

}  // namespace

TEST(Startup, FirstStartAsksForTermsAndListsEveryKind) {
    Startup s(MakeProgramFolder("startup-all", testing_support::kOneOfEach));
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(s.ui.terms_shown, 1);
    EXPECT_EQ(s.ui.entries,
              (std::vector<std::string>{"CANUSB ABC12345", "Interface PCI-485120 port:3", "Kvaser Test"}));
    // The doubles are compared exactly, which works because the fractions are handed over
    // unchanged; one that was calculated could differ in its last bit and fail here.
    EXPECT_EQ(s.ui.progress, (std::vector<double>{0, 0.15, 0.30, 0.40, 0.45, 0.60, 0.70, 0.80, 0.85, 0.90}));
    // The stored numbers count from one: entry 0 is selected and both fields hold 1.
    EXPECT_EQ(s.f.device.t_CmbBOX_device_SelectNo, 1);
    EXPECT_EQ(s.f.device.t_select_Vender, 1);
    EXPECT_EQ(s.ui.info.text, "V1.0 CANUSB");
    EXPECT_TRUE(s.ui.table_loaded);
    EXPECT_EQ(s.ui.comment, "ＣＡＮ受信ログ");
    EXPECT_EQ(s.f.ApplicationOpenFlag, 1);
    EXPECT_EQ(s.f.device.ExcelInstallCheck, 1);
    EXPECT_EQ(s.f.device.ExcelInstallVersion, 16);
    EXPECT_EQ(s.f.device.AccessInstallCheck, 0);
    EXPECT_TRUE(s.ui.boxes.shown.empty());
}

TEST(Startup, TheShippedBenchListsTheDemonstrationAdapters) {
    const std::string shipped =
        testing_support::ReadAll(fs::path(TESMARO_PROGRAM_DIR) / "drivers/bench.conf");
    Startup s(MakeProgramFolder("startup-shipped", shipped));
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(s.ui.entries, (std::vector<std::string>{"CANUSB LW5K3Q8F", "Interface PCI-485120 port:1",
                                                      "Kvaser Leaf Light v2"}));
    const char* infos[] = {"V1013 N0235 CANUSB", "Interface PCI-485120 RevID:2 ch:1 高速CAN対応",
                           "P/N：73-30130-00242-8  S/N：12345  FW：3.9.547"};
    EXPECT_EQ(s.ui.info.text, infos[0]);
    // The start has already selected entry 0, and picking the selected entry again does nothing.
    // The loop therefore begins with 1 and returns to 0 last, so each step is a real change that
    // has to rewrite the text.
    for (int i : {1, 2, 0}) {
        OnDeviceSelected(s.f, s.drivers, s.ui.info, i);
        EXPECT_EQ(s.ui.info.text, infos[i]);
        EXPECT_EQ(s.f.device.t_select_Vender, i + 1);
    }
}

TEST(Startup, TermsAlreadyAcceptedSkipTheWindowAndOtherValuesEndTheProgram) {
    const fs::path folder = MakeProgramFolder("startup-terms", testing_support::kOneOfEach);
    settings::ELM327_Info accepted;
    accepted.t_TERMS_OF_USE = 1;
    ASSERT_TRUE(settings::Setting_Save(accepted, folder));
    {
        Startup s(folder);
        EXPECT_TRUE(s.Run());
        EXPECT_EQ(s.ui.terms_shown, 0);
    }
    // Two ways to be refused. The pair {0, 0} has no stored answer, so the window appears once and
    // is answered with 0. The pair {2, -1} has a stored value that is neither 0 nor 1: the window
    // stays closed and the program ends all the same.
    for (const auto& [stored, answer] : {std::pair{0, 0}, std::pair{2, -1}}) {
        settings::ELM327_Info d;
        d.t_TERMS_OF_USE = stored;
        ASSERT_TRUE(settings::Setting_Save(d, folder));
        Startup s(folder);
        s.ui.terms_answer = answer;
        EXPECT_FALSE(s.Run());
        EXPECT_EQ(s.ui.terms_shown, stored == 0 ? 1 : 0);
        EXPECT_EQ(LastMessage(s.ui.boxes),
                  "使用許諾契約書に同意しない場合、アプリケーションは使用できません。\r\nアプリケーションを終"
                  "了します。");
        EXPECT_TRUE(s.ui.entries.empty());
    }
}

TEST(Startup, RemovesTheTemporaryFilesOfASaveThatWasKilledAndKeepsTheUsersCopies) {
    const fs::path folder = MakeProgramFolder("startup-unfinished", testing_support::kOneOfEach);
    settings::ELM327_Info accepted;
    accepted.t_TERMS_OF_USE = 1;
    ASSERT_TRUE(settings::Setting_Save(accepted, folder));
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before start-up looks through the folder.
    std::ofstream(folder / ".config.dat.tesmaro-save-q7Xa2Z") << "half a record";
    std::ofstream(folder / ".lglist.dat.tesmaro-save-00AbZz") << "{\\rtf1";
    // Names that begin like the two data files but lack the leading dot and the save mark. They
    // would be lost if the clean-up matched on the data file's name alone.
    const char* users[] = {"config.dat.backup", "config.dat.old123", "lglist.dat.before", "lglist.dat.v2copy",
                           "notes.txt"};
    for (const char* name : users) {
        std::ofstream(folder / name) << "the user's";
    }
    Startup s(folder);
    ASSERT_TRUE(s.Run());
    EXPECT_FALSE(fs::exists(folder / ".config.dat.tesmaro-save-q7Xa2Z"));
    EXPECT_FALSE(fs::exists(folder / ".lglist.dat.tesmaro-save-00AbZz"));
    for (const char* name : users) {
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
    EXPECT_TRUE(fs::exists(folder / "config.dat"));
}

TEST(Startup, ASavedTableTooLargeToLoadIsSaidAndKeptFromBeingOverwritten) {
    const fs::path folder = MakeProgramFolder("startup-large-table", testing_support::kOneOfEach);
    // The folder has no lglist.dat in any round; the result comes from `table_found` alone. A
    // fresh Startup in each round keeps the flag and the recorded boxes apart.
    for (const settings::LogListLoad found :
         {settings::LogListLoad::Loaded, settings::LogListLoad::PassedOver,
          settings::LogListLoad::TooLarge}) {
        const bool too_large = found == settings::LogListLoad::TooLarge;
        SCOPED_TRACE(static_cast<int>(found));
        Startup s(folder);
        s.ui.table_found = found;
        ASSERT_TRUE(s.Run());
        EXPECT_EQ(s.f.keep_saved_table, too_large);
        // Fatal on purpose: the lines below index the first box, which exists just when the count
        // is right.
        ASSERT_EQ(s.ui.boxes.shown.size(), too_large ? 1u : 0u);
        if (too_large) {
            const platform::MessageRequest& m = s.ui.boxes.shown[0];
            EXPECT_EQ(m.text,
                      "保存されている表 " + (folder / "lglist.dat").string() +
                          " は大きすぎるため読み込めませんでした。\r\nこのファイルはそのまま残し、終了"
                          "時にも上書きしません。");
            EXPECT_EQ(m.caption, "Tesmaro Ver1.23");
            EXPECT_EQ(m.icon, platform::MsgIcon::Exclamation);
        }
    }
}

TEST(Startup, OnlySomeDriverLibrariesSearchOnlyThoseKinds) {
    // CANUSB and Kvaser present (mask 5): the bar still passes every fraction.
    Startup s(MakeProgramFolder("startup-mask5", testing_support::kOneOfEach,
                                {"libcanusbdrv.so", "libcanlib32.so"}));
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(s.ui.entries, (std::vector<std::string>{"CANUSB ABC12345", "Kvaser Test"}));
    EXPECT_EQ(s.ui.progress, (std::vector<double>{0, 0.15, 0.30, 0.40, 0.45, 0.60, 0.70, 0.80, 0.85, 0.90}));
}

TEST(Startup, NoAdapterEndsWithItsMessage) {
    // The bench has a bus line and no adapter line, so the driver libraries are searched but find
    // nothing to list.
    Startup s(MakeProgramFolder("startup-none", "bus quiet rate=500\n"));
    s.ui.terms_answer = 1;
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(LastMessage(s.ui.boxes), "デバイスが見つかりません。\r\nアプリケーションを終了します。");
    EXPECT_EQ(s.ui.boxes.shown.back().icon, platform::MsgIcon::Critical);
    EXPECT_EQ(s.ui.boxes.shown.back().caption, "Tesmaro Ver1.23");
    EXPECT_EQ(s.f.ApplicationOpenFlag, 0);
}

TEST(Startup, AFirstAdapterThatDoesNotCloseCleanlyEndsTheProgram) {
    // The adapter is found, but its close is set to fail. The start has to end with the message
    // about a faulty device, not the one for no device found.
    Startup s(MakeProgramFolder("startup-badinfo", "canusb serial=ABC12345 fault=close\n"));
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(LastMessage(s.ui.boxes), "機器が正常に動作していません。\r\nアプリケーションを終了します。");
}

TEST(Startup, PickingTheSelectedEntryAgainAsksNothing) {
    Startup s(MakeProgramFolder("startup-reselect", testing_support::kOneOfEach));
    ASSERT_TRUE(s.Run());
    // A marker text that no adapter reports. If it survives, the selector returned before asking
    // the device; picking entry 2 afterwards shows that a different entry still replaces it.
    s.ui.info.text = "untouched";
    OnDeviceSelected(s.f, s.drivers, s.ui.info, 0);
    EXPECT_EQ(s.ui.info.text, "untouched");
    OnDeviceSelected(s.f, s.drivers, s.ui.info, 2);
    EXPECT_EQ(s.f.device.t_select_Vender, 3);
    EXPECT_EQ(s.ui.info.text, "P/N：73-30130-00242-8  S/N：12345  FW：3.9.547");
}
