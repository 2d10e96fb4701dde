// Start-up, Connect and closing rules, driven through in-memory windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/shell.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"
#include "program_folder.h"
#include "settings/setting_file.h"
#include "settings_fixture.h"

namespace fs = std::filesystem;
using namespace app;
using testing_support::MakeProgramFolder;
using testing_support::ScriptedBoxes;

namespace {

class CountingPump : public platform::MessagePump {
  public:
    int pumps = 0;
    void Pump() override { ++pumps; }
};

class MemoryBox : public platform::TextBox {
  public:
    std::string text;
    std::string Text() const override { return text; }
    void SetText(const std::string& t) override { text = t; }
};

// Start-up windows that record what they were asked to show. The terms window answers with
// `terms_answer` (nothing when it is -1).
class RecordingStartupUi : public StartupUi {
  public:
    // Both arguments are kept as references: the terms answer is written into the fields, and a
    // selection hands both on to OnDeviceSelected. They must therefore outlive this object.
    explicit RecordingStartupUi(MainFields& f, adapters::DriverLibraries& drivers)
        : f_(f), drivers_(drivers) {}
    ScriptedBoxes boxes;
    CountingPump pump;
    MemoryBox info;
    std::vector<std::string> entries;
    std::vector<double> progress;
    int terms_shown = 0;
    int terms_answer = 1;
    bool table_loaded = false;
    std::string comment;

    platform::MessageBoxes& Boxes() override { return boxes; }
    platform::MessagePump& Pump() override { return pump; }
    platform::TextBox& DeviceInfoBox() override { return info; }
    void SetCaption(const std::string&) override {}
    void InitViewMenuStates() override {}
    // The answer travels back through the fields, since the call returns nothing. With -1 the
    // field keeps the value it had before the window opened, as if no choice had been made.
    void RunTermsWindow(const std::string&) override {
        ++terms_shown;
        if (terms_answer >= 0) {
            f_.device.t_TERMS_OF_USE = terms_answer;
        }
    }
    void ShowProgressWindow(const std::string&) override { progress.push_back(0); }
    void SetProgressMessage(const std::string&) override {}
    void SetProgress(double fraction) override { progress.push_back(fraction); }
    void HideProgressWindow() override {}
    void AddDeviceEntry(const std::string& text) override { entries.push_back(text); }
    void SelectFirstDevice() override { OnDeviceSelected(f_, drivers_, info, 0); }
    void ImeColorSet() override {}
    void LoadSavedTable() override { table_loaded = true; }
    void SetComment(const std::string& c) override { comment = c; }
    void SetIdleButtons() override {}

  private:
    MainFields& f_;
    adapters::DriverLibraries& drivers_;
};

struct Startup {
    // Members are built in the order of their declaration, so f and drivers must stay above ui,
    // which binds references to both. In this list the name folder means the parameter, so drivers
    // can use it although the member folder is built last.
    explicit Startup(const fs::path& folder) : drivers(folder / "drivers"), ui(f, drivers), folder(folder) {}
    bool Run() { return RunStartup(f, drivers, ui, folder); }
    MainFields f;
    adapters::DriverLibraries drivers;
    RecordingStartupUi ui;
    fs::path folder;
};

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
    // The comparison of doubles is exact. It holds while each fraction arrives as the same value
    // as the literal here; one reached by adding steps could be off in its last bit, as 0.1 + 0.2
    // is not 0.3.
    EXPECT_EQ(s.ui.progress, (std::vector<double>{0, 0.15, 0.30, 0.40, 0.45, 0.60, 0.70, 0.80, 0.85, 0.90}));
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
    // Start-up left entry 0 selected, and picking the selected entry again does nothing. Beginning
    // with 1 makes each call a real change, and ending with 0 covers the way back to the first.
    // The bench has one adapter of each kind in order, so entry i belongs to kind i + 1.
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
    // Stored 0 opens the window, and the answer 0 refuses. Stored 2 is neither undecided nor
    // accepted: the window stays closed, and start-up ends with the same message. Each pass saves
    // over the settings of the one before.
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

TEST(Startup, RemovesTheTemporaryFilesOfASaveThatWasKilled) {
    const fs::path folder = MakeProgramFolder("startup-unfinished", testing_support::kOneOfEach);
    settings::ELM327_Info accepted;
    accepted.t_TERMS_OF_USE = 1;
    ASSERT_TRUE(settings::Setting_Save(accepted, folder));
    std::ofstream(folder / "config.dat.q7Xa2Z") << "half a record";
    std::ofstream(folder / "lglist.dat.00AbZz") << "{\\rtf1";
    std::ofstream(folder / "notes.txt") << "the user's";
    Startup s(folder);
    ASSERT_TRUE(s.Run());
    // Clean-up goes by name: the two files named like a stored file with a dot and six more
    // characters are removed, while the stored file itself and the user's own file stay.
    EXPECT_FALSE(fs::exists(folder / "config.dat.q7Xa2Z"));
    EXPECT_FALSE(fs::exists(folder / "lglist.dat.00AbZz"));
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::exists(folder / "config.dat"));
}

// The bench still describes one adapter of each kind, so the Interface entry is absent only
// because its library is. The mask has one bit per kind: 1 for CANUSB plus 4 for Kvaser gives 5,
// and the bit worth 2 is left out.
TEST(Startup, OnlySomeDriverLibrariesSearchOnlyThoseKinds) {
    // CANUSB and Kvaser present (mask 5): the bar still passes every fraction.
    Startup s(MakeProgramFolder("startup-mask5", testing_support::kOneOfEach,
                                {"libcanusbdrv.so", "libcanlib32.so"}));
    ASSERT_TRUE(s.Run());
    EXPECT_EQ(s.ui.entries, (std::vector<std::string>{"CANUSB ABC12345", "Kvaser Test"}));
    EXPECT_EQ(s.ui.progress, (std::vector<double>{0, 0.15, 0.30, 0.40, 0.45, 0.60, 0.70, 0.80, 0.85, 0.90}));
}

TEST(Startup, NoAdapterEndsWithItsMessage) {
    Startup s(MakeProgramFolder("startup-none", "bus quiet rate=500\n"));
    s.ui.terms_answer = 1;
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(LastMessage(s.ui.boxes), "デバイスが見つかりません。\r\nアプリケーションを終了します。");
    EXPECT_EQ(s.ui.boxes.shown.back().icon, platform::MsgIcon::Critical);
    EXPECT_EQ(s.ui.boxes.shown.back().caption, "Tesmaro Ver1.23");
    EXPECT_EQ(s.f.ApplicationOpenFlag, 0);
}

TEST(Startup, AFirstAdapterThatDoesNotCloseCleanlyEndsTheProgram) {
    Startup s(MakeProgramFolder("startup-badinfo", "canusb serial=ABC12345 fault=close\n"));
    EXPECT_FALSE(s.Run());
    EXPECT_EQ(LastMessage(s.ui.boxes), "機器が正常に動作していません。\r\nアプリケーションを終了します。");
}

TEST(Startup, PickingTheSelectedEntryAgainAsksNothing) {
    Startup s(MakeProgramFolder("startup-reselect", testing_support::kOneOfEach));
    ASSERT_TRUE(s.Run());
    // The planted text would be replaced if the adapter were asked again, so its survival shows
    // that OnDeviceSelected does no query for an unchanged index.
    s.ui.info.text = "untouched";
    OnDeviceSelected(s.f, s.drivers, s.ui.info, 0);
    EXPECT_EQ(s.ui.info.text, "untouched");
    OnDeviceSelected(s.f, s.drivers, s.ui.info, 2);
    EXPECT_EQ(s.f.device.t_select_Vender, 3);
    EXPECT_EQ(s.ui.info.text, "P/N：73-30130-00242-8  S/N：12345  FW：3.9.547");
}

namespace {

// Connect's windows: records the lock states and the status texts in order.
class RecordingConnectUi : public ConnectUi {
  public:
    ScriptedBoxes boxes;
    std::string comment;
    std::vector<std::string> events;
    bool locked = false;
    bool caution = false;
    // A starting text that tells a box left alone from one that was set to an empty text.
    std::string status = "before";
    std::string protocol;

    platform::MessageBoxes& Boxes() override { return boxes; }
    void SetConnectedLocks(bool l) override {
        locked = l;
        events.push_back(l ? "lock" : "unlock");
    }
    void ShowCaution(bool shown) override { caution = shown; }
    std::string CommentText() const override { return comment; }
    void SetStatus(const std::string& text) override {
        status = text;
        events.push_back("status:" + text);
    }
    void FocusStatus() override {}
    void SetProtocol(const std::string& text) override { protocol = text; }
};

class FakeSpreadsheet : public platform::SpreadsheetApplication {
  public:
    // The reference leads to the rig's own log, so creation, routine and Quit stand in one list
    // and their order can be compared.
    explicit FakeSpreadsheet(std::vector<std::string>& log) : log_(log) {}
    std::string Version() const override { return "16.0"; }
    // Says "restored" only when all three switches are on again at the time of Quit; a single one
    // left off gives "off".
    void Quit() override {
        log_.push_back(std::string("quit ") +
                       (ScreenUpdating && Interactive && DisplayAlerts ? "restored" : "off"));
    }

  private:
    std::vector<std::string>& log_;
};

struct ConnectRig {
    MainFields f;
    RecordingConnectUi ui;
    ConnectionTable table;
    std::vector<std::string> log;  // what the routines and the spreadsheet factory saw
    int32_t interface_status = 0;
    std::string notice;  // what the routines leave to say

    ConnectRig() {
        f.device.Param_ALL_Clear();
        f.IfCan_u.Param_ALL_Clear();
        static constexpr const char* kWindows[] = {"FormBG", "FormBG_29", "FormBG2", "FormBG2_29"};
        for (size_t w = 0; w < 4; ++w) {
            for (size_t k = 0; k < 3; ++k) {
                // Each cell logs its own position and what it found on entry. For w = 1 and k = 1,
                // with the windows locked and RxFlag 1, it writes "FormBG_29 2 locked". The
                // indexes are copied because the loop is over when the routine runs, and the
                // captured this means that a rig must not be copied or moved.
                table[w][k] = [this, w, k](MainFields& fields) {
                    log.push_back(
                        std::string(kWindows[w]) + " " + std::to_string(k + 1) +
                        (ui.locked && fields.RxFlag == 1 ? " locked" : " unlocked") +
                        (fields.objExcel && !fields.objExcel->Visible && !fields.objExcel->ScreenUpdating
                             ? " excel-off"
                             : ""));
                    // Clearing the flag ends the connection. It has to come after the log entry,
                    // which reads the flag.
                    fields.RxFlag = 0;
                    fields.connection_notice = notice;
                    return k == 1 ? interface_status : 0;
                };
            }
        }
    }
    void Run() {
        // A factory is handed over rather than a finished object, so "create" appears in the log
        // only if Connect asks for a spreadsheet, together with the id it asked for.
        Connect(f, ui, table,
                [this](const std::string& id) -> std::unique_ptr<platform::SpreadsheetApplication> {
                    log.push_back("create " + id);
                    return std::make_unique<FakeSpreadsheet>(log);
                });
    }
};

}  // namespace

TEST(Connect, ChoosesTheWindowAndRoutineAndUnlocksAfterwards) {
    struct Case {
        int32_t disable_mode, fmt, id_type, vender;
        const char* routine;
    };
    // A disable_mode or fmt of 1 picks FormBG2 instead of FormBG, an id_type of 128 adds _29, and
    // vender gives the number. So {0, 1, 128, 1} leads to "FormBG2_29 1".
    const Case cases[] = {
        {0, 0, 0, 1, "FormBG 1"},       {0, 0, 128, 2, "FormBG_29 2"}, {1, 0, 0, 3, "FormBG2 3"},
        {0, 1, 128, 1, "FormBG2_29 1"}, {0, 1, 0, 2, "FormBG2 2"},
    };
    for (const Case& c : cases) {
        ConnectRig rig;
        rig.f.device.t_Save_ID_DisableMode = c.disable_mode;
        rig.f.device.t_MsgFmtTyp = c.fmt;
        rig.f.device.t_msgID_type = c.id_type;
        rig.f.device.t_select_Vender = c.vender;
        rig.f.device.t_LogSaveFormat = 2;
        rig.ui.comment = "  abc  ";
        rig.Run();
        // One entry in the whole log means that one routine ran, that no spreadsheet was created,
        // and that the windows were locked and RxFlag was 1 before the routine was entered.
        EXPECT_EQ(rig.log, std::vector<std::string>{std::string(c.routine) + " locked"});
        EXPECT_EQ(rig.ui.events,
                  (std::vector<std::string>{"lock", "status:通信初期処理中", "status:", "unlock"}));
        EXPECT_EQ(rig.f.device.t_LogComment, "abc");
        EXPECT_EQ(rig.f.RxFlag, 0);
        EXPECT_EQ(rig.ui.protocol, "---");
        EXPECT_FALSE(rig.ui.caution);
    }
}

TEST(Connect, CommentRuleWithSubFolders) {
    ConnectRig refused;
    refused.f.device.t_LogSave_subFolder = 1;
    refused.f.device.t_select_Vender = 1;
    refused.f.device.t_LogSaveFormat = 2;
    refused.ui.comment = "    ";
    refused.Run();
    EXPECT_TRUE(refused.log.empty());
    ASSERT_EQ(refused.ui.boxes.shown.size(), 1u);
    EXPECT_EQ(refused.ui.boxes.shown[0].text,
              "「コメントをサブフォルダにして保存する」が有効になっています。\r\nコメントを記入して下さい。");
    // Four blanks count as no comment. The untouched status box, the default comment and the open
    // locks show that the refusal comes before Connect changes anything.
    EXPECT_EQ(refused.ui.status, "before");
    EXPECT_EQ(refused.f.device.t_LogComment, "ＣＡＮ受信ログ");
    EXPECT_FALSE(refused.ui.locked);

    ConnectRig allowed;  // the same empty comment without sub-folders connects
    allowed.f.device.t_select_Vender = 1;
    allowed.f.device.t_LogSaveFormat = 2;
    allowed.ui.comment = "    ";
    allowed.Run();
    EXPECT_EQ(allowed.log.size(), 1u);
    EXPECT_EQ(allowed.f.device.t_LogComment, "");
}

TEST(Connect, SpreadsheetLivesForOneConnectionAndInterfaceStatusIsShown) {
    ConnectRig rig;
    rig.f.device.ExcelInstallCheck = 3;
    rig.f.device.t_Excel_soft = 2;
    rig.f.device.t_select_Vender = 2;
    rig.f.device.t_ViewCaution = 1;
    // The value lies above the int32_t maximum, so the cast keeps its bits and gives -1073741811.
    // Once the routine has returned it, the status box shows the timeout text.
    rig.interface_status = static_cast<int32_t>(0xC000000D);
    rig.Run();
    // The order matters: the spreadsheet is created first, stays hidden with screen updates off
    // during the routine, and has its switches back on before Quit.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"create Ket.Application", "FormBG 2 locked excel-off",
                                                 "quit restored"}));
    EXPECT_EQ(rig.ui.status, "USB communicate Timeout.");
    EXPECT_FALSE(rig.f.objExcel);

    ConnectRig csv;  // comma-separated logs: no spreadsheet at all
    csv.f.device.ExcelInstallCheck = 1;
    csv.f.device.t_LogSaveFormat = 2;
    csv.f.device.t_select_Vender = 3;
    csv.Run();
    EXPECT_EQ(csv.log, std::vector<std::string>{"FormBG 3 locked"});

    ConnectRig none;  // no adapter kind: locks, unlocks, calls nothing
    none.f.device.t_LogSaveFormat = 2;
    none.ui.comment = "x";
    none.Run();
    EXPECT_TRUE(none.log.empty());
    // No routine ran, so the text set before a connection is still there; after a routine it is
    // replaced.
    EXPECT_EQ(none.ui.status, "通信初期処理中");
}

TEST(Closing, RefusedWhileConnectedAndStoresOnlyAfterACompletedStartup) {
    MainFields f;
    f.device.Param_ALL_Clear();
    // Each of the two arguments refuses on its own, and so does RxFlag 1 with both of them false.
    EXPECT_TRUE(ClosingRefused(f, false, true));
    EXPECT_TRUE(ClosingRefused(f, true, false));
    f.RxFlag = 1;
    EXPECT_TRUE(ClosingRefused(f, false, false));
    f.RxFlag = 0;
    EXPECT_FALSE(ClosingRefused(f, false, false));

    const fs::path dir = testing_support::FreshFolder("closing");
    platform::RichText view;
    view.SetText(u"table\r\n");
    // nullopt means that there is nothing to tell the user, both after a good store and after
    // none. The look at the folder tells the two apart, so it follows the call.
    EXPECT_EQ(StoreAtClosing(f, " new ", view, dir), std::nullopt);  // start-up not completed: nothing stored
    EXPECT_FALSE(fs::exists(dir / "lglist.dat"));
    EXPECT_EQ(f.device.t_LogComment, "ＣＡＮ受信ログ");

    f.ApplicationOpenFlag = 1;
    EXPECT_EQ(StoreAtClosing(f, " new ", view, dir), std::nullopt);  // terms not accepted: the table only
    EXPECT_TRUE(fs::exists(dir / "lglist.dat"));
    EXPECT_FALSE(fs::exists(dir / "config.dat"));
    EXPECT_EQ(f.device.t_LogComment, "new");
    f.device.t_TERMS_OF_USE = 1;
    // The comment is cut as well as trimmed: 60 characters go in and 50 are kept.
    EXPECT_EQ(StoreAtClosing(f, std::string(60, 'c'), view, dir), std::nullopt);
    EXPECT_TRUE(fs::exists(dir / "config.dat"));
    EXPECT_EQ(f.device.t_LogComment, std::string(50, 'c'));
}

TEST(Closing, AStoreThatFailsIsSaidInOneMessageNamingEachFileAndWhy) {
    MainFields f;
    f.device.Param_ALL_Clear();
    f.ApplicationOpenFlag = 1;
    f.device.t_TERMS_OF_USE = 1;
    platform::RichText view;
    view.SetText(u"table\r\n");
    // The folder "program" is never created, so both files fail for the same reason. The first
    // failure does not stop the second attempt, and the message has one line for each file, the
    // table first.
    const fs::path gone = testing_support::FreshFolder("closing-gone") / "program";
    const std::optional<platform::MessageRequest> m = StoreAtClosing(f, "new", view, gone);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->text, "表示中の表を " + (gone / "lglist.dat").string() +
                           " に保存できませんでした（フォルダが見つかりません）。\r\n設定とコメントを " +
                           (gone / "config.dat").string() +
                           " に保存できませんでした（フォルダが見つかりません）。");
    EXPECT_EQ(m->caption, "Tesmaro Ver1.23");
    EXPECT_EQ(m->icon, platform::MsgIcon::Critical);
    EXPECT_EQ(m->buttons, platform::MsgButtons::Ok);

    // Without the terms accepted only the table is stored, so only the table can fail.
    f.device.t_TERMS_OF_USE = 0;
    const std::optional<platform::MessageRequest> table_only = StoreAtClosing(f, "new", view, gone);
    ASSERT_TRUE(table_only.has_value());
    EXPECT_EQ(table_only->text.find("config.dat"), std::string::npos) << table_only->text;
}

TEST(Closing, TrimmedCommentCountsCharactersNotBytes) {
    EXPECT_EQ(TrimmedComment("  abc  "), "abc");
    EXPECT_EQ(TrimmedComment("    "), "");
    std::string wide;
    for (int i = 0; i < 60; ++i) {
        wide += "受";
    }
    // Each 受 takes three bytes in UTF-8 and one unit in UTF-16. The 60 make 180 bytes, and the
    // result is 50 characters in 150 bytes. A cut at 50 bytes would fall inside the seventeenth
    // character, which begins after 48.
    EXPECT_EQ(platform::Utf8ToUtf16(TrimmedComment(wide)).size(), 50u);
}

// What a connection leaves to say (a failed log file, a replaced log folder, lost frames) stays in
// the status box after it ended, after the Interface failure when there is one; the next Connect
// starts without it.
TEST(Connect, WhatTheConnectionLeftToSayStaysInTheStatusBox) {
    struct Case {
        int32_t vender, interface_status;
        const char* notice;
        const char* status;
    };
    // A notice alone is shown as it is. With a failed Interface status the text for that comes
    // first, then a full-width blank, then the notice. With neither, the box ends empty.
    const Case cases[] = {
        {1, 0, "ログの保存先 /x がないため、/d に保存します。",
         "ログの保存先 /x がないため、/d に保存します。"},
        {2, static_cast<int32_t>(0xC000000D), "n", "USB communicate Timeout.　n"},
        {3, 0, "", ""},
    };
    for (const Case& c : cases) {
        ConnectRig rig;
        rig.f.device.t_select_Vender = c.vender;
        rig.f.device.t_LogSaveFormat = 2;
        rig.f.connection_notice = "of an earlier connection";
        rig.interface_status = c.interface_status;
        rig.notice = c.notice;
        rig.Run();
        EXPECT_EQ(rig.ui.status, c.status) << c.vender;
    }
}
