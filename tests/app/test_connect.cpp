// Connect's rules, driven through in-memory windows and routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/connect.h"
#include "tests/support/scripted_boxes.h"

using namespace app;
using testing_support::ScriptedBoxes;

namespace {

// Connect's windows: records the lock states and the status texts in order.
class RecordingConnectUi : public ConnectUi {
  public:
    ScriptedBoxes boxes;
    std::string comment;
    // Lock changes and status texts share one list, because the tests check their order relative
    // to each other, not just the final values.
    std::vector<std::string> events;
    bool locked = false;
    bool caution = false;
    // A starting text that Connect never writes, so a test can tell that the status was left
    // alone.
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

// Reports its end into the rig's log, next to the routines' entries, so that one list shows the
// whole life of the spreadsheet. It keeps a reference to that log, which must therefore outlive
// it.
class FakeSpreadsheet : public platform::SpreadsheetApplication {
  public:
    explicit FakeSpreadsheet(std::vector<std::string>& log) : log_(log) {}
    std::string Version() const override { return "16.0"; }
    void Quit() override {
        // The state is read at the moment of Quit: a single setting still switched off makes the
        // entry "off".
        log_.push_back(std::string("quit ") +
                       (ScreenUpdating && Interactive && DisplayAlerts ? "restored" : "off"));
    }

  private:
    std::vector<std::string>& log_;
};

// Runs Connect with routines that only record how they were called. The routines capture this
// rig's address, so a rig must stay where it was built and not be copied or moved.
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
            // Rows are the four windows, columns the adapter kinds; column k serves
            // t_select_Vender k + 1, which is the number written to the log.
            for (size_t k = 0; k < 3; ++k) {
                table[w][k] = [this, w, k](MainFields& fields) {
                    // Takes a snapshot while the routine runs: "locked" needs both the window
                    // locks and RxFlag at 1, and "excel-off" needs a spreadsheet that exists, is
                    // hidden and does not redraw.
                    log.push_back(
                        std::string(kWindows[w]) + " " + std::to_string(k + 1) +
                        (ui.locked && fields.RxFlag == 1 ? " locked" : " unlocked") +
                        (fields.objExcel && !fields.objExcel->Visible && !fields.objExcel->ScreenUpdating
                             ? " excel-off"
                             : ""));
                    // The routine clears RxFlag itself, as a connection that has ended, and leaves
                    // its notice for Connect to show after it returns.
                    fields.RxFlag = 0;
                    fields.connection_notice = notice;
                    // Only the second column, the Interface kind, returns a status; the others
                    // return 0.
                    return k == 1 ? interface_status : 0;
                };
            }
        }
    }
    void Run() {
        // The factory hands ownership of the spreadsheet to Connect and logs the id asked for, so
        // a call that should not happen shows up as an extra entry.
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
    // Either disable_mode 1 or fmt 1 selects the FormBG2 windows, id_type 128 selects the _29
    // variant, and vender selects the routine. So {0, 1, 128, 1} leads to "FormBG2_29 1".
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
        EXPECT_EQ(rig.log, std::vector<std::string>{std::string(c.routine) + " locked"});
        // The locks are set before the first status text and released last. A routine that
        // returned 0 and left no notice has the status emptied before the unlock.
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
    // Blanks only: trimmed, this is an empty comment, which cannot name a sub-folder.
    refused.ui.comment = "    ";
    refused.Run();
    EXPECT_TRUE(refused.log.empty());
    ASSERT_EQ(refused.ui.boxes.shown.size(), 1u);
    EXPECT_EQ(refused.ui.boxes.shown[0].text,
              "「コメントをサブフォルダにして保存する」が有効になっています。\r\nコメントを記入して下さい。");
    // The refusal comes before anything is changed: no status text, no lock, no routine, and the
    // stored comment keeps its earlier value.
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
    // The cast keeps the bit pattern but makes the number negative, so a failure has to be
    // recognised by more than a positive value.
    rig.interface_status = static_cast<int32_t>(0xC000000D);
    rig.Run();
    // The order matters: the spreadsheet is created before the routine runs, is hidden while it
    // runs, and has its settings restored before Quit.
    EXPECT_EQ(rig.log, (std::vector<std::string>{"create Ket.Application", "FormBG 2 locked excel-off",
                                                 "quit restored"}));
    EXPECT_EQ(rig.ui.status, "USB communicate Timeout.");
    // The pointer is released too, so the next connection cannot meet a spreadsheet that has
    // already quit.
    EXPECT_FALSE(rig.f.objExcel);

    ConnectRig csv;  // comma-separated logs: no spreadsheet at all
    // A spreadsheet program is reported as present, so it is the log format alone that keeps the
    // factory from being called.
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
    // Since no routine ran, the text set at the start is not replaced.
    EXPECT_EQ(none.ui.status, "通信初期処理中");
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
    // A notice alone is shown as it is. With an Interface failure the failure text comes first and
    // a full-width space separates the two. With neither, the status ends empty.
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
