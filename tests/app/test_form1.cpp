// The main window in-process (QT_QPA_PLATFORM=offscreen): first start with the terms window,
// the controls while connected, refused and allowed closing, what closing stores.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QSessionManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>

#include "app/form1.h"
#include "app/formterms.h"
#include "app/text_boxes.h"
#include "app/twips.h"
#include "platform/qt/end_requests.h"
#include "settings/setting_file.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/window_check.h"

namespace fs = std::filesystem;
using testing_support::MakeProgramFolder;
using testing_support::ScriptedBoxes;

namespace {

// How the terms window is answered: agreeing with the mouse, agreeing through the accessibility
// interface as a screen reader does (no click at all), or cancelling.
enum class Answer { Click, Accessible, Cancel };

// Runs the action of the control's accessibility interface.
void DoAccessibleAction(QWidget* control, const QString& action) {
    // An ASSERT that fails here returns from this helper only, and the calling test goes on.
    // Callers therefore check the effect of the action themselves, such as the OK button becoming
    // enabled.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action)) << action.toStdString();
    iface->actionInterface()->doAction(action);
}

// Answers the terms window as soon as it shows.
void AnswerTermsWhenShown(Answer answer) {
    // Has to be called before Load, which does not return while the terms window waits for its
    // answer. The timer fires in the event loop that runs meanwhile. If no visible terms window is
    // found, the function queues itself again and so polls about every 10 ms.
    QTimer::singleShot(10, [answer] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* terms = qobject_cast<app::Formterms*>(w);
            // The cast gives null for the other top-level windows, such as the main window, and a
            // terms window that exists but is not shown yet cannot be answered.
            if (!terms || !terms->isVisible()) {
                continue;
            }
            // The window has to open with the refusing option chosen and OK locked. This is
            // checked before the answer changes anything.
            EXPECT_FALSE(terms->Bt_agree[0]->isEnabled());
            EXPECT_TRUE(terms->RB_Enable[1]->isChecked());
            switch (answer) {
                case Answer::Click:
                    QTest::mouseClick(terms->RB_Enable[0], Qt::LeftButton);
                    EXPECT_TRUE(terms->Bt_agree[0]->isEnabled());
                    QTest::mouseClick(terms->Bt_agree[0], Qt::LeftButton);
                    break;
                case Answer::Accessible:
                    DoAccessibleAction(terms->RB_Enable[0], QAccessibleActionInterface::toggleAction());
                    EXPECT_TRUE(terms->Bt_agree[0]->isEnabled());
                    // With OK still disabled, the only way out is to cancel.
                    DoAccessibleAction(terms->Bt_agree[terms->Bt_agree[0]->isEnabled() ? 0 : 1],
                                       QAccessibleActionInterface::pressAction());
                    break;
                case Answer::Cancel:
                    QTest::mouseClick(terms->Bt_agree[1], Qt::LeftButton);
                    break;
            }
            // One answer ends the polling. The call below is reached only when the loop found no
            // window to answer.
            return;
        }
        AnswerTermsWhenShown(answer);
    });
}

// A program folder whose config.dat has the terms accepted (and whatever else `accepted` holds).
fs::path AcceptedFolder(const std::string& name, const std::string& bench,
                        settings::ELM327_Info accepted = settings::ELM327_Info()) {
    // The settings come by value, so setting the terms flag does not touch the caller's copy.
    // EXPECT is used for the save because ASSERT needs a function that returns void.
    const fs::path folder = MakeProgramFolder(name, bench);
    accepted.t_TERMS_OF_USE = 1;
    EXPECT_TRUE(settings::Setting_Save(accepted, folder));
    return folder;
}

// The main window started and shown over a program folder of its own, the terms accepted and the
// logs written as csv lines; its message boxes are recorded.
struct StartedWindow {
    // The order of the members matters: w is built from folder, so folder stands before it, and
    // boxes is declared before w so that it outlives the window that reports to it. The boxes are
    // handed over before Load so that messages from starting up are recorded too. A constructor
    // cannot use ASSERT, so the result goes into loaded and each test has to assert it first.
    explicit StartedWindow(const std::string& name)
        : folder(AcceptedFolder(name, testing_support::kOneOfEach, CsvLogs())), w(folder) {
        w.UseMessageBoxes(boxes);
        loaded = w.Load();
        w.show();
    }
    // Static because the initializer list calls it before the members exist.
    static settings::ELM327_Info CsvLogs() {
        settings::ELM327_Info d;
        d.t_LogSaveFormat = 2;
        return d;
    }
    fs::path folder;
    ScriptedBoxes boxes;
    app::Form1 w;
    bool loaded = false;
};

// Makes a folder read-only for as long as it lives: a read-only bind mount over it as root (who may
// write anywhere else), its permissions otherwise.
class ReadOnlyFolder {
  public:
    // Permission bits do not stop root, hence the mount. The folder is first bound onto itself and
    // that new mount is then made read-only, so the rest of the file system stays writable. The
    // path stands in single quotes in the shell command and must not contain one. If either step
    // fails, ok_ is false and the test has to stop.
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder), root_(geteuid() == 0) {
        const std::string f = "'" + folder.string() + "'";
        ok_ =
            root_
                ? std::system(("mount --bind " + f + " " + f + " && mount -o remount,bind,ro " + f + " " + f)
                                  .c_str()) == 0
                : ::chmod(folder.c_str(), 0555) == 0;
    }
    ~ReadOnlyFolder() {
        // Takes the same branch as the constructor, whether or not that succeeded. With nothing
        // mounted, umount only prints an error, which is thrown away.
        if (root_) {
            std::system(("umount '" + folder_.string() + "' 2>/dev/null").c_str());
        } else {
            ::chmod(folder_.c_str(), 0755);
        }
    }
    bool ok() const { return ok_; }

  private:
    fs::path folder_;
    // Decided once in the constructor, so that setting up and undoing use the same method.
    bool root_;
    bool ok_ = false;
};

}  // namespace

TEST(MainWindow, FirstStartAgreeThenCloseStoresAndTheNextStartAsksNoMore) {
    // This folder has no accepted terms yet, unlike those from AcceptedFolder, so Load shows the
    // terms window.
    const fs::path folder = MakeProgramFolder("gui-first", testing_support::kOneOfEach);
    {
        // The inner block destroys the first window before the second start reads the same folder,
        // so what the second one shows can only come from the files.
        app::Form1 w(folder);
        ScriptedBoxes boxes;
        w.UseMessageBoxes(boxes);
        AnswerTermsWhenShown(Answer::Click);
        ASSERT_TRUE(w.Load());
        w.show();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Tesmaro Ver1.23"));
        ASSERT_EQ(w.Cmb_Serect_Device->count(), 3);
        EXPECT_EQ(w.Cmb_Serect_Device->itemText(1), QStringLiteral("Interface PCI-485120 port:3"));
        EXPECT_EQ(w.Cmb_Serect_Device->currentIndex(), 0);
        EXPECT_EQ(w.TB_ODB_Hard_Version->text(), QStringLiteral("V1.0 CANUSB"));
        EXPECT_EQ(w.TB_Protocol->text(), QStringLiteral("---"));
        EXPECT_TRUE(w.Bt_Connect->isEnabled());
        EXPECT_FALSE(w.Bt_Disconnect->isEnabled());
        // The progress window belongs to the search inside Load and has to be hidden again when
        // that ends.
        EXPECT_FALSE(w.progress_window()->isVisible());
        EXPECT_EQ(w.menu_View_Date->isEnabled(), true);
        EXPECT_FALSE(w.menu_View_Ctrl_C->isEnabled());

        // Picking the Kvaser entry shows its information.
        w.Cmb_Serect_Device->setCurrentIndex(2);
        EXPECT_EQ(w.TB_ODB_Hard_Version->text(),
                  QStringLiteral("P/N：73-30130-00242-8  S/N：12345  FW：3.9.547"));
        // The blanks around the comment are there to be trimmed: the stored text and the one shown
        // at the next start are both without them.
        w.TB_LogComment->setText(QStringLiteral("  試験  "));
        w.RTB_MainView->setPlainText(QStringLiteral("memo"));
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(boxes.shown.empty());
    }
    ASSERT_TRUE(fs::exists(folder / "config.dat"));
    ASSERT_TRUE(fs::exists(folder / "lglist.dat"));
    // Reads the stored settings without any window, so that a wrong value is found in the file
    // itself and not only in what the next window shows.
    settings::ELM327_Info stored;
    ScriptedBoxes none;
    ASSERT_EQ(settings::Setting_Load(stored, none, folder), settings::kLoadTakenOver);
    EXPECT_EQ(stored.t_TERMS_OF_USE, 1);
    EXPECT_EQ(stored.t_LogComment, "試験");

    app::Form1 again(folder);
    ASSERT_TRUE(again.Load());  // no terms window: nothing answers one, so Load would not return
    EXPECT_EQ(again.TB_LogComment->text(), QStringLiteral("試験"));
    EXPECT_EQ(again.RTB_MainView->toPlainText(), QStringLiteral("memo"));
    // The chosen device is not carried over: entry 2 was selected when the first window closed,
    // yet the new one starts at entry 0.
    EXPECT_EQ(again.Cmb_Serect_Device->currentIndex(), 0);
}

TEST(MainWindow, DecliningTheTermsEndsWithTheMessageAndStoresNothing) {
    const fs::path folder = MakeProgramFolder("gui-decline", testing_support::kOneOfEach);
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    w.UseMessageBoxes(boxes);
    AnswerTermsWhenShown(Answer::Cancel);
    // Load reports the refusal by returning false, after showing one critical box.
    EXPECT_FALSE(w.Load());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes.shown[0].text,
              "使用許諾契約書に同意しない場合、アプリケーションは使用できません。\r\nアプリケーションを終了し"
              "ます。");
    // Closing is what normally writes both files, as the first test shows. After a refused start
    // it must write neither, or the next start could find settings that were never agreed to.
    w.close();
    EXPECT_FALSE(fs::exists(folder / "config.dat"));
    EXPECT_FALSE(fs::exists(folder / "lglist.dat"));
}

TEST(TermsWindow, OkFollowsTheChoiceHoweverItIsMade) {
    settings::ELM327_Info device;
    app::Formterms terms(device);
    terms.show();
    // OK has to follow the state of the option, not a mouse click. setChecked is the strictest
    // way, because Qt emits no clicked signal for it, so a handler tied to clicks would leave OK
    // as it was.
    const std::pair<const char*, std::function<void(QRadioButton*)>> ways[] = {
        {"mouse", [](QRadioButton* option) { QTest::mouseClick(option, Qt::LeftButton); }},
        {"keyboard",
         [](QRadioButton* option) {
             option->setFocus();
             QTest::keyClick(option, Qt::Key_Space);
         }},
        {"accessibility",
         [](QRadioButton* option) {
             DoAccessibleAction(option, QAccessibleActionInterface::toggleAction());
         }},
        {"setChecked", [](QRadioButton* option) { option->setChecked(true); }},
    };
    for (const auto& [way, choose] : ways) {
        SCOPED_TRACE(way);
        choose(terms.RB_Enable[0]);
        EXPECT_TRUE(terms.RB_Enable[0]->isChecked());
        EXPECT_TRUE(terms.Bt_agree[0]->isEnabled());
        // Going back matters as much as agreeing: OK must lock again. It also returns the window
        // to the refusing state from which the next way starts.
        choose(terms.RB_Enable[1]);
        EXPECT_TRUE(terms.RB_Enable[1]->isChecked());
        EXPECT_FALSE(terms.Bt_agree[0]->isEnabled());
    }
    // Choosing an option alone must not accept the terms. OK was never pressed here, so the flag
    // in the settings is still 0.
    EXPECT_EQ(device.t_TERMS_OF_USE, 0);
}

TEST(MainWindow, TermsAgreedToThroughAccessibilityStartTheProgram) {
    const fs::path folder = MakeProgramFolder("gui-first-accessible", testing_support::kOneOfEach);
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    w.UseMessageBoxes(boxes);
    AnswerTermsWhenShown(Answer::Accessible);
    ASSERT_TRUE(w.Load());
    // Here the flag is read from the window's own settings, because nothing has been closed and
    // stored yet.
    EXPECT_EQ(w.device.t_TERMS_OF_USE, 1);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(Windows, EveryTextShowsWholeAndEveryControlIsNamedByWhatTheUserReads) {
    StartedWindow started("gui-texts");
    ASSERT_TRUE(started.loaded);
    app::Form1& w = started.w;
    // WindowFlaws gives its findings as text, so a failing comparison prints what is wrong with
    // the window.
    EXPECT_EQ(testing_support::WindowFlaws(w), "");
    w.menu_help_version->trigger();
    ASSERT_NE(w.about_window(), nullptr);
    EXPECT_EQ(testing_support::WindowFlaws(*w.about_window()), "");
    app::Formterms terms(w.device);
    terms.show();
    EXPECT_EQ(testing_support::WindowFlaws(terms), "");
    app::Form2& progress = *w.progress_window();
    progress.show();
    // These are the two messages the search shows in turn. Each is checked because the same label
    // has to hold both whole.
    for (const char* message : {"デバイスの初期処理中", "検索結果の判断処理中"}) {
        progress.Lb_msg->setText(QString::fromUtf8(message));
        EXPECT_EQ(testing_support::WindowFlaws(progress), "") << message;
    }
}

// A notice longer than the status box shows from its beginning, where the file and the reason are
// named, and whole in the box's tooltip and accessible description: one that the log writer writes
// while connected, and the one the connection leaves at its end.
TEST(MainWindow, ALongNoticeInTheStatusBoxIsReadableWhole) {
    StartedWindow started("gui-long-notice");
    ASSERT_TRUE(started.loaded);
    app::Form1& w = started.w;
    const std::string notice =
        "ログファイル /home/user/Desktop/CANlog/20240105_120000.csv に保存できませんでした（ディスクの空き"
        "がありません）：保存のデータ 29079 件は次のログファイルに保存します。";
    // Contains the first notice as its tail, so it is longer still and differs from it at the
    // beginning, the part that the box shows.
    const std::string at_end = "接続が切れました（USB communicate Timeout.）　" + notice;
    const auto readable_whole = [&w](const std::string& text, const char* what) {
        EXPECT_EQ(w.TB_Status->text().toStdString(), text) << what;
        EXPECT_EQ(testing_support::WindowFlaws(w), "") << what;
        EXPECT_EQ(w.TB_Status->toolTip().toStdString(), text) << what;
        EXPECT_EQ(w.TB_Status->accessibleDescription().toStdString(), text) << what;
    };
    // Puts the test's own function in place of routine 0 of every window, so that it runs
    // whichever window Connect starts. The click on Bt_Connect returns only after that function
    // has returned, so the lambda sees the connected state and the lines after the click see the
    // state afterwards.
    for (auto& by_window : w.routines) {
        by_window[0] = [&](app::MainFields& f) {
            // What the connection writes into the status box, through the box the window gives it.
            app::NoticeBox(w.TB_Status).SetText(notice);
            readable_whole(notice, "while connected");
            // This text is not written into the box here. It is left in the fields, and the window
            // shows it once the routine has returned.
            f.connection_notice = at_end;
            return 0;
        };
    }
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
    // If the notice from the end of the connection had not replaced the first one in text, tooltip
    // and description alike, one of the comparisons would still find the old text.
    readable_whole(at_end, "at the end");
    // An emptied box has no tooltip.
    app::NoticeBox(w.TB_Status).SetText("");
    EXPECT_EQ(w.TB_Status->toolTip(), QString());
}

TEST(MainWindow, AtItsMinimumSizeOnlyTheViewIsSmallerAndEveryControlStaysWhole) {
    StartedWindow started("gui-minimum");
    ASSERT_TRUE(started.loaded);
    app::Form1& w = started.w;
    const QSize first = w.size();
    const auto places = [&w] {
        std::map<const QWidget*, QRect> at;
        // Only direct children are taken. Their geometry is relative to the central widget, so the
        // rectangles can be compared with each other, while the inner parts of compound controls
        // would only add noise.
        for (const QWidget* c : w.centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            at[c] = c->geometry();
        }
        return at;
    };
    const std::map<const QWidget*, QRect> at_first = places();

    // Far below what the window allows, so Qt holds it at its minimum size. The events are then
    // processed so that a pending resize or layout is done before anything is measured.
    w.resize(1, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.width(), first.width());  // no control gives up width
    EXPECT_LT(w.height(), first.height());
    // The view has to end exactly at its own smallest height: the minimum of the window is set by
    // the view and not by a row that would be cut off.
    EXPECT_EQ(w.RTB_MainView->height(), w.RTB_MainView->minimumSizeHint().height());
    // The view is lower by what the window lost, the row under it moved up by as much; the rest stays.
    const int lost = first.height() - w.height();
    // Starts as a copy of all the first places, so each control that is not adjusted below is
    // expected not to have moved at all.
    std::map<const QWidget*, QRect> expected = at_first;
    for (const QWidget* view :
         {static_cast<QWidget*>(w.RTB_MainView), static_cast<QWidget*>(w.RTB_MainView_Live)}) {
        expected[view].setHeight(expected[view].height() - lost);
    }
    for (const QWidget* below : {static_cast<QWidget*>(w.Bt_SaveFile), static_cast<QWidget*>(w.Pic_Caution),
                                 static_cast<QWidget*>(w.Bt_ViewClear)}) {
        expected[below].translate(0, -lost);
    }
    // The maps are compared whole, so a child widget that appeared or vanished fails the test as
    // well as one that moved.
    EXPECT_EQ(places(), expected);
    EXPECT_EQ(testing_support::WindowFlaws(w), "");
    // While connected, with the caution picture and the live face of the view.
    bool checked = false;
    for (auto& by_window : w.routines) {
        by_window[0] = [&](app::MainFields&) {
            EXPECT_TRUE(w.Pic_Caution->isVisible());
            EXPECT_EQ(testing_support::WindowFlaws(w), "");
            // Clicked from within the routine, as the user would while data is coming in.
            QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
            checked = true;
            return 0;
        };
    }
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
    EXPECT_TRUE(checked);

    // Going back to the first size must restore each rectangle exactly, so shrinking leaves no
    // lasting change.
    w.resize(first);
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), at_first);
}

TEST(MainWindow, ConnectLocksTheControlsAndClosingWaitsForDisconnect) {
    StartedWindow started("gui-connect");
    ASSERT_TRUE(started.loaded);
    app::Form1& w = started.w;

    bool checked = false;
    for (auto& by_window : w.routines) {
        by_window[0] = [&](app::MainFields& f) {
            // RxFlag is 1 while the connection is to go on. The click on Bt_Disconnect further
            // down sets it to 0, and the routine ends by returning after that.
            EXPECT_EQ(f.RxFlag, 1);
            EXPECT_FALSE(w.Bt_Connect->isEnabled());
            EXPECT_TRUE(w.Bt_Disconnect->isEnabled());
            EXPECT_FALSE(w.Cmb_Serect_Device->isEnabled());
            EXPECT_FALSE(w.menu_common_setting->isEnabled());
            EXPECT_FALSE(w.menu_opt_function1->isEnabled());
            EXPECT_FALSE(w.menu_opt_log1->isEnabled());
            EXPECT_TRUE(w.RTB_MainView->isReadOnly());
            EXPECT_TRUE(w.TB_LogComment->isReadOnly());
            EXPECT_TRUE(w.Pic_Caution->isVisible());
            EXPECT_EQ(w.TB_Status->text(), QStringLiteral("通信初期処理中"));
            // The attempt is made while RxFlag is still 1, so the refusal must come from the
            // connection and leave the window visible.
            EXPECT_FALSE(w.close());  // refused while connected
            EXPECT_TRUE(w.isVisible());
            QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
            EXPECT_EQ(f.RxFlag, 0);
            // The button locks as soon as it is used, although the routine is still running, so a
            // second request to disconnect cannot be made.
            EXPECT_FALSE(w.Bt_Disconnect->isEnabled());
            checked = true;
            return 0;
        };
    }
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
    EXPECT_TRUE(checked);
    // The routine has returned, so each control locked above has to be free again and the initial
    // message gone from the status box.
    EXPECT_TRUE(w.Bt_Connect->isEnabled());
    EXPECT_FALSE(w.Bt_Disconnect->isEnabled());
    EXPECT_TRUE(w.Cmb_Serect_Device->isEnabled());
    EXPECT_FALSE(w.RTB_MainView->isReadOnly());
    EXPECT_FALSE(w.Pic_Caution->isVisible());
    EXPECT_EQ(w.TB_Status->text(), QString());
    // While FormBG's view timer still runs, closing waits for it too.
    w.Window(adapters::WindowKind::FormBG).TimerBackView.SetEnabled(true);
    // No connection is left at this point, so the running timer is the only reason for the
    // refusal. With the timer off, the same call succeeds.
    EXPECT_FALSE(w.close());
    w.Window(adapters::WindowKind::FormBG).TimerBackView.SetEnabled(false);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(fs::exists(started.folder / "lglist.dat"));
}

TEST(MainWindow, ClosingInAReadOnlyProgramFolderSaysWhatIsLostAndStillCloses) {
    StartedWindow started("gui-readonly");
    ASSERT_TRUE(started.loaded);
    app::Form1& w = started.w;
    const fs::path& folder = started.folder;
    const ScriptedBoxes& boxes = started.boxes;
    // Taken before the comment is changed, so that a save that wrongly got through would show as a
    // difference.
    const std::string before = testing_support::ReadAll(folder / "config.dat");
    w.TB_LogComment->setText(QStringLiteral("試験"));
    {
        // The folder is read-only for this block alone. Leaving it takes the restriction away, so
        // the files are examined as they really are.
        const ReadOnlyFolder read_only(folder);
        ASSERT_TRUE(read_only.ok());
        // A failed save must not keep the window open: close still reports success.
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.isVisible());
    }
    // Both files fail, yet a single box carries both failures, one line for each.
    ASSERT_EQ(boxes.shown.size(), 1u);
    const platform::MessageRequest& m = boxes.shown[0];
    EXPECT_EQ(m.caption, "Tesmaro Ver1.23");
    EXPECT_EQ(m.icon, platform::MsgIcon::Critical);
    // The reason differs with the way ReadOnlyFolder worked: root meets a read-only mount, another
    // user meets missing write permission.
    const std::string why = geteuid() == 0 ? "（読み取り専用の場所です）" : "（書き込む権限がありません）";
    EXPECT_EQ(m.text, "表示中の表を " + (folder / "lglist.dat").string() + " に保存できませんでした" + why +
                          "。\r\n設定とコメントを " + (folder / "config.dat").string() +
                          " に保存できませんでした" + why + "。");
    // The changed comment is lost, but the old settings must survive intact, neither emptied nor
    // half written.
    EXPECT_EQ(testing_support::ReadAll(folder / "config.dat"), before);
    EXPECT_FALSE(fs::exists(folder / "lglist.dat"));
}

TEST(MainWindow, AnEndRequestWhileConnectedDisconnectsAndClosesOnceConnectReturns) {
    StartedWindow started("gui-end");
    ASSERT_TRUE(started.loaded);
    app::Form1& w = started.w;
    const fs::path& folder = started.folder;
    w.TB_LogComment->setText(QStringLiteral("  終了  "));
    // Declared after the window, so it is destroyed first and its callback never reaches a window
    // that is gone. It must also exist before the signal is raised, because SIGTERM would
    // otherwise end the test program.
    const platform::qt::EndRequests ending([&w] { w.RequestEnd(); });

    bool ran = false;
    for (auto& by_window : w.routines) {
        by_window[0] = [&](app::MainFields& f) {
            ::raise(SIGTERM);
            // The request arrives in a pump of the receive loop, as a click on Bt_Disconnect would.
            for (int i = 0; i < 500 && f.RxFlag == 1; ++i) {
                // Stands for the receive loop, which has to process events for the request to be
                // seen. The 500 rounds are a limit, so that a lost request fails the checks below
                // instead of hanging.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            EXPECT_EQ(f.RxFlag, 0);
            EXPECT_FALSE(w.Bt_Disconnect->isEnabled());
            EXPECT_TRUE(w.isVisible());  // closing waits for the connection to end
            ran = true;
            return 0;
        };
    }
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
    ASSERT_TRUE(ran);
    // No further click was made: the request was remembered during the connection and closed the
    // window once the routine had returned.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(started.boxes.shown.empty());
    EXPECT_TRUE(fs::exists(folder / "lglist.dat"));
    settings::ELM327_Info stored;
    ScriptedBoxes none;
    ASSERT_EQ(settings::Setting_Load(stored, none, folder), settings::kLoadTakenOver);
    // Ending this way stores the same as an ordinary close, including the trimming of the comment.
    EXPECT_EQ(stored.t_LogComment, "終了");
}

TEST(EndRequests, EachSignalAndTheEndOfTheSessionBecomeOneRequestInTheEventLoop) {
    // The application's own session manager, as the platform hands it over at the end of a session.
    auto* session = qApp->findChild<QSessionManager*>();
    ASSERT_NE(session, nullptr);
    std::array<struct sigaction, 3> before{};
    // Notes the handlers in place before the object exists, for the comparison at the end.
    for (size_t i = 0; i < 3; ++i) {
        ::sigaction(platform::qt::EndRequests::kSignals[i], nullptr, &before[i]);
    }
    int requests = 0;
    {
        const platform::qt::EndRequests ending([&requests] { ++requests; });
        for (const int sig : platform::qt::EndRequests::kSignals) {
            SCOPED_TRACE(sig);
            // The count before this signal, so that each signal is judged by its own increase of
            // one.
            const int seen = requests;
            ::raise(sig);
            ::raise(sig);
            // raise returns after the handler has run, so an unchanged count shows that the
            // callback was not called from within it. A handler may do very little, while the
            // callback may touch widgets.
            EXPECT_EQ(requests, seen);  // never inside the handler
            for (int i = 0; i < 500 && requests == seen; ++i) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            // One more round after the first request arrived, so that a second one, if the signals
            // had been queued singly, would be counted and fail the next check.
            QCoreApplication::processEvents();
            EXPECT_EQ(requests, seen + 1);  // two signals before the loop saw them: one request
        }
        emit qApp->commitDataRequest(*session);
        // Three signals with one request each and one for the session make 4. The last needs no
        // event loop, because the signal calls its receiver directly.
        EXPECT_EQ(requests, 4);
    }
    // Gone: the session's end asks nothing more, and each signal has its old handler back.
    emit qApp->commitDataRequest(*session);
    EXPECT_EQ(requests, 4);
    for (size_t i = 0; i < 3; ++i) {
        struct sigaction now {};
        ::sigaction(platform::qt::EndRequests::kSignals[i], nullptr, &now);
        // Comparing the handlers shows that the destructor put them back. Left in place, they
        // would go on catching signals after their object is gone.
        EXPECT_EQ(now.sa_handler, before[i].sa_handler);
    }
}

TEST(MainWindow, NoAdapterEndsStartUpWithItsMessage) {
    // The bench describes a bus without any adapter, and the terms are already accepted, so the
    // search is the step that fails.
    const fs::path folder = AcceptedFolder("gui-none", "bus quiet rate=500\n");
    const std::string before = testing_support::ReadAll(folder / "config.dat");
    {
        app::Form1 w(folder);
        ScriptedBoxes boxes;
        w.UseMessageBoxes(boxes);
        EXPECT_FALSE(w.Load());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "デバイスが見つかりません。\r\nアプリケーションを終了します。");
        EXPECT_EQ(boxes.shown[0].caption, "Tesmaro Ver1.23");
        w.close();
    }
    // Closing after a failed search must leave the accepted settings as they were, byte for byte.
    EXPECT_EQ(testing_support::ReadAll(folder / "config.dat"), before);
    EXPECT_FALSE(fs::exists(folder / "lglist.dat"));
}

TEST(AboutWindow, ShowsTheTitleAndMakerAndHidesOnOk) {
    const fs::path folder = AcceptedFolder("gui-about", testing_support::kOneOfEach);
    app::Form1 w(folder);
    ASSERT_TRUE(w.Load());
    w.menu_help_version->trigger();
    app::FormVersion* about = w.about_window();
    // Stops the test before the pointer is used. It is kept to check below that the menu shows
    // this same window again and does not create another.
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->Lb_App_Title->text(), QStringLiteral("Tesmaro Ver1.23"));
    EXPECT_EQ(about->Lb_copylight->text().toStdString(), w.device.Copy_light);
    EXPECT_EQ(about->Lb_URL->text().toStdString(), w.device.Homepage_URL);
    QTest::mouseClick(about->Lb_OK, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());
    w.menu_help_version->trigger();  // shown again, the same window
    EXPECT_EQ(w.about_window(), about);
    EXPECT_TRUE(about->isVisible());
    // A screen reader presses the OK picture, as the mouse clicks it.
    DoAccessibleAction(about->Img_OK, QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(about->isVisible());
}

TEST(AboutWindow, MovesWhenDraggedByItsFaceOrItsTextsWithTheLeftButton) {
    settings::ELM327_Info device;
    device.Homepage_URL.clear();  // pressing the address opens nothing
    app::FormVersion about(device);
    about.show();
    // Counts the presses on the address over all the cases below, for the check after the loop.
    QSignalSpy address_pressed(about.Lb_URL, &settings::dialogs::PressLabel::clicked);
    const QPoint face(10, 10);
    // Makes sure the point lies on the bare face. If a label were there, the first case would test
    // that label and not the window itself.
    ASSERT_EQ(about.childAt(face), nullptr);
    struct Case {
        QWidget* pressed;
        Qt::MouseButton button;
        bool moves;
    };
    const Case cases[] = {
        {&about, Qt::LeftButton, true},
        {about.Lb_App_Title, Qt::LeftButton, true},
        {about.Lb_copylight, Qt::LeftButton, true},
        {about.Lb_OK, Qt::LeftButton, true},
        {about.Lb_URL, Qt::LeftButton, false},
        {about.PicURL, Qt::LeftButton, false},
        {&about, Qt::RightButton, false},
    };
    for (const Case& c : cases) {
        const std::string what = c.pressed->objectName().toStdString() + (c.moves ? " moves" : " stays");
        // Each case starts from a visible window at the same place, whatever the case before it
        // did.
        about.show();
        about.move(100, 100);
        const QPoint at = c.pressed == &about ? face : c.pressed->rect().center();
        // The target is fixed on the screen before the press, because the window moves under the
        // pointer. Pressed at (10, 10), the target is local (40, 30) at first. After the window
        // has followed by (30, 20), the same screen point is local (10, 10) again, so the release
        // has to convert it anew.
        const QPoint to = c.pressed->mapToGlobal(at + QPoint(30, 20));
        QTest::mousePress(c.pressed, c.button, {}, at);
        QTest::mouseMove(c.pressed, c.pressed->mapFromGlobal(to));
        QTest::mouseRelease(c.pressed, c.button, {}, c.pressed->mapFromGlobal(to));
        // 100 + 30 and 100 + 20 give (130, 120) for a drag that moves the window.
        EXPECT_EQ(about.pos(), c.moves ? QPoint(130, 120) : QPoint(100, 100)) << what;
        // On the OK label, press and release both land on the label since it moves along. That
        // must still not count as a click and hide the window.
        EXPECT_TRUE(about.isVisible()) << what;  // a drag is no click on OK
    }
    // Only the case that presses Lb_URL counts: PicURL is another widget and the other cases never
    // touch the address.
    EXPECT_EQ(address_pressed.count(), 1);  // the address acts on the press
}

TEST(AboutWindow, OnlyWebAddressesAreOpened) {
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/", "", "not a url"}) {
        // The entries are refused for different reasons: a scheme that is not the web's, no text
        // at all, or no scheme.
        EXPECT_FALSE(app::OpenUrl(url)) << url;
    }
}

TEST(ProgressWindow, CoverEdgeFollowsTheFractionRoundedHalfToEven) {
    // Two cases lie on a half. 1770 * 0.15 = 265.5 goes up to the even 266, while 1770 * 0.45 =
    // 796.5 goes down to the even 796, where rounding half up would give 797.
    const std::pair<double, int> cases[] = {{0, 0},      {0.15, 266},  {0.30, 531},  {0.40, 708},
                                            {0.45, 796}, {0.60, 1062}, {0.70, 1239}, {0.80, 1416}};
    for (const auto& [fraction, left] : cases) {
        EXPECT_EQ(app::ProgressCoverLeft(1770, fraction), left) << fraction;
    }
}

// What the progress window shows each time a part of it is painted: the left edge of the cover and
// the message.
class ProgressPaints : public QObject {
  public:
    // A filter on the application sees the events of all widgets, so the progress window can be
    // watched although it is created inside Form1. The object has to exist before Load starts.
    ProgressPaints() { qApp->installEventFilter(this); }
    ~ProgressPaints() override { qApp->removeEventFilter(this); }
    std::vector<std::string> shown;  // "<left edge> <message>"

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // isWidgetType makes the static_cast below valid, since other objects receive events as
        // well.
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            // Qt also sends paint events to child widgets. window() leads from any of them to the
            // top-level window, so painting just the cover or the label is recorded too.
            if (auto* form = qobject_cast<app::Form2*>(static_cast<QWidget*>(watched)->window())) {
                shown.push_back(std::to_string(form->Pic_ProgressBar[1]->x()) + " " +
                                form->Lb_msg->text().toStdString());
            }
        }
        // Returning false passes the event on. Returning true would swallow the paint and change
        // what is being observed.
        return false;
    }
};

TEST(ProgressWindow, IsPaintedWhenShownAndAtEachStepOfASlowSearch) {
    // The bench reads its log on the first driver call, in the search for CANUSB adapters: a long
    // log holds that step up, with nothing pumped in between.
    const fs::path folder =
        AcceptedFolder("gui-progress", std::string(testing_support::kOneOfEach) + "log quiet frames.log\n");
    {
        std::ofstream log(folder / "drivers/frames.log");
        for (int i = 0; i < 200000; ++i) {
            // setw holds for the next value only and so is repeated for each line: 42 is written
            // as 000042. The loop ends below 200000, so six digits are enough and the times keep
            // rising.
            log << "(1700000000." << std::setw(6) << std::setfill('0') << i
                << ") can0 123#1122334455667788\n";
        }
    }
    // Comes before the window so that the very first paint is caught.
    ProgressPaints paints;
    app::Form1 w(folder);
    ASSERT_TRUE(w.Load());
    // Each state in turn, painted as soon as it is set: the first one before the search starts.
    std::vector<std::string> painted;
    for (const std::string& state : paints.shown) {
        // One state can be painted several times, once for each widget concerned, so equal
        // neighbours are merged: A, A, B becomes A, B. Only neighbours are merged, so a return to
        // an earlier state would still show as an extra entry.
        if (painted.empty() || painted.back() != state) {
            painted.push_back(state);
        }
    }
    const auto state = [](double fraction, const char* message) {
        // ProgressCoverLeft works in the units of the form, while x() in the recorded paints is in
        // pixels, hence Px.
        return std::to_string(app::Px(app::ProgressCoverLeft(1770, fraction))) + " " + message;
    };
    const char* searching = "デバイスの初期処理中";
    const char* judging = "検索結果の判断処理中";
    // 0.45 stands here twice because the message changes while the bar stays where it is. That too
    // has to be painted as a step of its own.
    const std::vector<std::string> expected = {
        state(0, searching),    state(0.15, searching), state(0.30, searching),
        state(0.40, searching), state(0.45, searching), state(0.45, judging),
        state(0.60, judging),   state(0.70, judging),   state(0.80, judging),
    };
    EXPECT_EQ(painted, expected);
}
