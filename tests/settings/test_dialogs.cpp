// The settings dialogs and the help window in-process (QT_QPA_PLATFORM=offscreen): what they show,
// what OK stores and Cancel does not, the colour choice, folder drops, the help texts, and the way
// from the Tools menu to config.dat and back.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <fstream>

#include "app/form1.h"
#include "settings/dialogs/help_texts.h"
#include "settings/dialogs/settings_windows.h"
#include "settings/setting_file.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/window_check.h"

namespace fs = std::filesystem;
using namespace settings::dialogs;
using settings::ELM327_Info;

namespace {

// A plain window in the main window's place.
struct Bench {
    // Declared before windows, which is built from references to device and main. Members are
    // constructed in this order and destroyed in reverse, so windows goes while the two still
    // exist.
    QWidget main;
    ELM327_Info device;
    SettingsWindows windows{device, main};
    Bench() { main.show(); }
};

// Answers the colour-choice dialog as soon as it is open: picks the colour, or cancels.
void AnswerColorDialog(std::optional<QColor> pick, int tries = 200) {
    // Call this before the click that opens the dialog: the click does not return until the choice
    // is answered, and the timer fires in the event loop that runs meanwhile. With 200 tries of 5
    // ms it looks for about a second and then gives up. The lambda copies its values because it
    // runs after this function has returned.
    QTimer::singleShot(5, [pick, tries] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries > 0) {
                AnswerColorDialog(pick, tries - 1);
            }
            return;
        }
        if (pick) {
            dialog->setCurrentColor(*pick);
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
}

// Red goes into the lowest byte, as in the settings and the colour buttons: ColorValue(10, 20, 30)
// is 10 + 5120 + 1966080 = 1971210.
int32_t ColorValue(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// The three settings dialogs: how the Tools menu opens each, the dialog while it is loaded, and the
// title line of its help.
struct SettingsDialogKind {
    void (SettingsWindows::*show)();
    // A plain function pointer, so the lambdas in the table capture nothing. They spell out the
    // return type because each accessor returns its own dialog class; without it they would not
    // convert to this type.
    SettingsDialog* (*loaded)(const SettingsWindows&);
    const char* help_title;
};
const SettingsDialogKind kSettingsDialogs[] = {
    {&SettingsWindows::ShowCommonSetting,
     [](const SettingsWindows& w) -> SettingsDialog* { return w.common_setting(); }, "- 共通設定 -"},
    {&SettingsWindows::ShowOption1, [](const SettingsWindows& w) -> SettingsDialog* { return w.option1(); },
     "- 拡張機能１ -"},
    {&SettingsWindows::ShowOptionLog1,
     [](const SettingsWindows& w) -> SettingsDialog* { return w.option_log1(); }, "- ログ機能 -"},
};

// Lets the unloaded dialogs go.
void Settle() {
    // A closed dialog can still be loaded until events have run, so the tests call this before
    // they expect its accessor to return null. The second round gives a turn to what the first one
    // posts.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

QString Title(const ELM327_Info& d, const char* suffix) {
    return QString::fromStdString(d.Application_title) + QString::fromUtf8(suffix);
}

// A drop of the data onto the widget, as the file manager makes it.
bool Drop(QWidget* target, const QMimeData& data) {
    // Sends the enter event and then the drop straight to the widget, and returns whether the
    // enter was accepted. The drop is delivered even after a refusal, which lets a test see that
    // the widget also ignores unsuitable data at that point. The events hold pointers to the data,
    // so it must outlive both calls.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    const bool accepted = enter.isAccepted();
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return accepted;
}

// Turns local paths into file URLs. A temporary passed on to Drop lives until that call ends,
// which is long enough because Drop delivers its events before it returns.
std::unique_ptr<QMimeData> FileList(const std::vector<fs::path>& items) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const fs::path& item : items) {
        urls << QUrl::fromLocalFile(QString::fromStdString(item.string()));
    }
    data->setUrls(urls);
    return data;
}

// Finds a visible top-level window by its object name. A hidden window of that name is passed
// over, and a visible one of another class gives null through the cast, as does finding none, so
// callers check the result.
template <class W>
W* ShownWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) {
            return qobject_cast<W*>(w);
        }
    }
    return nullptr;
}

}  // namespace

// Follows one dialog from opening to OK. Nothing is written while the user edits; at OK each entry
// is judged by itself, so the two refused ones keep their settings while the others are stored.
TEST(CommonSettingDialog, ShowsTheSettingsAndOkStoresTheValidEntries) {
    Bench b;
    b.device.t_bitRate = 8;
    b.device.t_msgID_type = 128;
    b.device.t_DataChangeColorTime = 1500;
    b.device.t_dividend_ratio = 0.25;
    b.windows.ShowCommonSetting();
    FormCommonSetting* d = b.windows.common_setting();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    // The main window is disabled for as long as the dialog is open, and must be enabled again as
    // soon as OK closes it.
    EXPECT_FALSE(b.main.isEnabled());
    EXPECT_EQ(d->windowTitle(), Title(b.device, "　　- 共通設定 -"));
    EXPECT_TRUE(d->RB_BitRate[8]->isChecked());
    EXPECT_EQ(d->RB_BitRate[8]->text(), QStringLiteral("125k bps"));
    EXPECT_TRUE(d->RB_MsgType[1]->isChecked());
    EXPECT_TRUE(d->CB_ViewCaution->isChecked());
    EXPECT_EQ(d->TB_DataChangeColorTime->text(), QStringLiteral("1.5"));
    EXPECT_EQ(d->TB_Msg_Blackout_Ratio->text(), QStringLiteral("250"));
    EXPECT_EQ(d->TB_dividend_ratio->text(), QStringLiteral("0.25"));
    EXPECT_EQ(d->Bt_Msg_Blackout_Dialog->ColorValue(), 9868950);
    EXPECT_EQ(d->RB_BitRate[1]->palette().color(QPalette::ButtonText), QColor(0, 0, 255));
    EXPECT_EQ(d->RB_BitRate[7]->palette().color(QPalette::ButtonText), QColor(192, 0, 192));

    QTest::mouseClick(d->RB_BitRate[3], Qt::LeftButton);
    QTest::mouseClick(d->RB_Timer_Mode[1], Qt::LeftButton);
    QTest::mouseClick(d->CB_ViewCaution, Qt::LeftButton);
    // One above the limit of 100, so the stored 30 stays. The time set next is too large for a
    // 32-bit number, and its 60000 stays too.
    d->TB_MsgLateColor_Ratio->setText(QStringLiteral("101"));
    d->TB_MsgLateColor_Time->setText(QStringLiteral("123456789012"));
    d->TB_Msg_Blackout_Ratio->setText(QStringLiteral("150"));
    d->TB_dividend_ratio->setText(QStringLiteral("10"));
    AnswerColorDialog(QColor(10, 20, 30));
    QTest::mouseClick(d->Bt_MsgLateColor_Dialog, Qt::LeftButton);
    EXPECT_EQ(d->Bt_MsgLateColor_Dialog->ColorValue(), ColorValue(10, 20, 30));
    AnswerColorDialog(std::nullopt);  // cancelling the choice keeps the button's colour
    QTest::mouseClick(d->Bt_DataChangeColor_Dialog, Qt::LeftButton);
    EXPECT_EQ(d->Bt_DataChangeColor_Dialog->ColorValue(), 255);
    EXPECT_EQ(b.device.t_MsgLateColor, 255);  // nothing stored before OK

    QTest::mouseClick(d->Bt_OK, Qt::LeftButton);
    EXPECT_TRUE(b.main.isEnabled());
    EXPECT_EQ(b.device.t_bitRate, 3);
    EXPECT_EQ(b.device.t_Timer_Mode, 1);
    EXPECT_EQ(b.device.t_ViewCaution, 0);
    EXPECT_EQ(b.device.t_MsgLateColor_Ratio, 30);
    EXPECT_EQ(b.device.t_MsgLateColor_Time, 60000);
    EXPECT_EQ(b.device.t_MsgBlackout_Ratio, 150);
    EXPECT_EQ(b.device.t_DataChangeColorTime, 2000);  // 1.5 shown, stored back as 2 s
    EXPECT_EQ(b.device.t_dividend_ratio, 10.0);
    EXPECT_EQ(b.device.t_MsgLateColor, ColorValue(10, 20, 30));
    Settle();
    EXPECT_EQ(b.windows.common_setting(), nullptr);
}

// Rate 20 and kind 5 match no option. One round ends with Cancel and one with the close box;
// finding no rate selected in the second shows that the click of the first did not linger.
TEST(CommonSettingDialog, CancelAndTheCloseBoxStoreNothing) {
    Bench b;
    b.device.t_bitRate = 20;  // from a hand-made file: no option selected
    b.device.t_msgID_type = 5;
    const ELM327_Info before = b.device;
    for (const bool by_close_box : {false, true}) {
        b.windows.ShowCommonSetting();
        FormCommonSetting* d = b.windows.common_setting();
        ASSERT_NE(d, nullptr);
        for (QRadioButton* option : d->RB_BitRate) {
            EXPECT_FALSE(option->isChecked());
        }
        EXPECT_TRUE(d->RB_MsgType[0]->isChecked());
        QTest::mouseClick(d->RB_BitRate[0], Qt::LeftButton);
        d->TB_DataChangeColorTime->setText(QStringLiteral("5"));
        AnswerColorDialog(QColor(1, 2, 3));
        QTest::mouseClick(d->Bt_Msg_Blackout_Dialog, Qt::LeftButton);
        if (by_close_box) {
            d->close();
        } else {
            QTest::mouseClick(d->Bt_Cancell, Qt::LeftButton);
        }
        EXPECT_TRUE(b.main.isEnabled());
        EXPECT_TRUE(b.device == before);
        Settle();
        EXPECT_EQ(b.windows.common_setting(), nullptr);
    }

    // OK without touching the rate keeps the unknown rate; the table kind becomes the one shown.
    b.windows.ShowCommonSetting();
    QTest::mouseClick(b.windows.common_setting()->Bt_OK, Qt::LeftButton);
    EXPECT_EQ(b.device.t_bitRate, 20);
    EXPECT_EQ(b.device.t_msgID_type, 0);
}

// Entries not yet confirmed are lost when the dialog is resized: 77 goes back to the stored 30 and
// the clicked rate to the stored 2. The blackout ratio is changed behind the open dialog to show
// that the refill reads the current settings and not values remembered from the opening.
TEST(CommonSettingDialog, EveryResizeRefillsTheControlsFromTheSettings) {
    Bench b;
    b.windows.ShowCommonSetting();
    FormCommonSetting* d = b.windows.common_setting();
    ASSERT_NE(d, nullptr);
    d->TB_MsgLateColor_Ratio->setText(QStringLiteral("77"));
    QTest::mouseClick(d->RB_BitRate[0], Qt::LeftButton);
    b.device.t_MsgBlackout_Ratio = 999;
    d->resize(d->width() + 40, d->height() + 20);
    // Lets the event loop deliver the resize before the texts are read.
    QTest::qWait(20);
    EXPECT_EQ(d->TB_MsgLateColor_Ratio->text(), QStringLiteral("30"));
    EXPECT_EQ(d->TB_Msg_Blackout_Ratio->text(), QStringLiteral("999"));
    EXPECT_TRUE(d->RB_BitRate[2]->isChecked());
}

// Kinds 0 and 4 have no text and do not even create the window. It is created at the first valid
// request and then reused: closing hides it, and a move made while it is hidden decides where it
// comes back.
TEST(HelpWindow, ShowsTheTextOfTheKindAndStaysWhereTheUserLeftIt) {
    Bench b;
    b.windows.help().Help_Show(0);
    b.windows.help().Help_Show(4);
    EXPECT_EQ(b.windows.help().Window(), nullptr);

    b.windows.ShowCommonSetting();
    QTest::mouseClick(b.windows.common_setting()->Img_Help_Setting, Qt::LeftButton);
    FormHelp* help = b.windows.help().Window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(help->windowTitle(), Title(b.device, "　　ヘルプ"));
    EXPECT_TRUE(help->TB_View->isReadOnly());
    EXPECT_TRUE(help->TB_View->toPlainText().startsWith(QStringLiteral("- 共通設定 -")));
    EXPECT_TRUE(b.windows.common_setting()->isVisible());  // the dialog stays open

    // The second call replaces the text in the open window. Kind 3 shows text 103, so the text
    // number is the kind plus 100.
    b.windows.help().Help_Show(1);
    b.windows.help().Help_Show(3);
    EXPECT_EQ(help->TB_View->toPlainText(), QString::fromUtf8(HelpText(103)));
    QTest::mouseClick(help->Bt_Close, Qt::LeftButton);
    EXPECT_FALSE(help->isVisible());
    help->move(150, 120);
    b.windows.help().Help_Show(2);
    EXPECT_EQ(b.windows.help().Window(), help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->pos(), QPoint(150, 120));
    EXPECT_TRUE(help->TB_View->toPlainText().startsWith(QStringLiteral("- 拡張機能１ -")));

    // Unloading a dialog hides the help.
    QTest::mouseClick(b.windows.common_setting()->Bt_OK, Qt::LeftButton);
    EXPECT_FALSE(help->isVisible());
    // The window is hidden, not destroyed, and the same one is there for the next request.
    EXPECT_EQ(b.windows.help().Window(), help);
}

// The help is placed beside the dialog when it overlaps it or when another dialog asked last. When
// the same dialog asks again and the help stands clear of it, the help stays where the user put
// it.
TEST(HelpWindow, StandsAboveAndBesideEachDialogThatAsksForItOnTheScreen) {
    Bench b;
    const auto expect_beside = [](const FormHelp& help, const QWidget& dialog) {
        const QRect h = help.frameGeometry();
        const QRect d = dialog.frameGeometry();
        EXPECT_TRUE(help.isVisible());
        EXPECT_TRUE(help.windowFlags() & Qt::WindowStaysOnTopHint);
        // The flag is checked on the native window too, because that is the one the window system
        // shows.
        EXPECT_TRUE(help.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(h.intersects(d));
        // The frames do not overlap as they are, but do once the help's frame is grown by one
        // pixel on each side, so there is no gap between them.
        EXPECT_TRUE(h.adjusted(-1, -1, 1, 1).intersects(d));  // edge to edge
        EXPECT_TRUE(dialog.screen()->availableGeometry().contains(h));
    };
    for (const SettingsDialogKind& kind : kSettingsDialogs) {
        (b.windows.*kind.show)();
        SettingsDialog* d = kind.loaded(b.windows);
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(d->objectName().toStdString());
        // The help of the dialog before, left by the user away from this one, comes beside it.
        if (FormHelp* help = b.windows.help().Window()) {
            // The first round has no help window yet. At 50 pixels beyond the corner the help is
            // clear of the dialog, so it is the change of dialog that makes it move.
            help->move(d->frameGeometry().bottomRight() + QPoint(50, 50));
        }
        QTest::mouseClick(d->Img_Help_Setting, Qt::LeftButton);
        FormHelp* help = b.windows.help().Window();
        ASSERT_NE(help, nullptr);
        expect_beside(*help, *d);
        // Over the dialog, it goes beside it again.
        d->move(0, 0);
        help->move(0, 0);
        QTest::mouseClick(d->Img_Help_Setting, Qt::LeftButton);
        expect_beside(*help, *d);
        // Closed and moved by the user off the dialog, it comes back where the user left it.
        QTest::mouseClick(help->Bt_Close, Qt::LeftButton);
        // Five pixels off the corner the help is clear of the dialog, and the last request came
        // from this same dialog, so the position is kept.
        const QPoint left_at = d->frameGeometry().bottomRight() + QPoint(5, 5);
        help->move(left_at);
        QTest::mouseClick(d->Img_Help_Setting, Qt::LeftButton);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->pos(), left_at);
        QTest::mouseClick(d->Bt_Cancell, Qt::LeftButton);
        Settle();
    }
}

// Reaches the picture through its accessibility interface, as a screen reader would. It must
// report itself as a button with a name, and its press action must open the help that a mouse
// click opens.
TEST(HelpWindow, EachDialogsPictureOpensItsHelpForAScreenReaderToo) {
    Bench b;
    for (const SettingsDialogKind& kind : kSettingsDialogs) {
        (b.windows.*kind.show)();
        SettingsDialog* d = kind.loaded(b.windows);
        ASSERT_NE(d, nullptr);
        SCOPED_TRACE(d->objectName().toStdString());
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(d->Img_Help_Setting);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->role(), QAccessible::Button);
        EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("ヘルプ"));
        ASSERT_NE(picture->actionInterface(), nullptr);
        picture->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        FormHelp* help = b.windows.help().Window();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_TRUE(help->TB_View->toPlainText().startsWith(QString::fromUtf8(kind.help_title)));
        d->reject();
        Settle();
        EXPECT_FALSE(help->isVisible());
    }
}

// The sides are tried in the order right, left, under, above. In the first case the dialog ends at
// 500, which leaves 1100 pixels for a width of 300. In the second nothing is left on the right,
// and 1200 - 300 puts the help at 900.
TEST(HelpWindow, BesideRectTakesTheFirstSideWithRoomElseTheMostRoom) {
    const QRect screen(0, 0, 1600, 1000);
    const QSize size(300, 200);
    const QSize minimum(100, 100);
    struct Case {
        const char* what;
        QRect dialog;
        QRect placed;
    };
    // "Kept on the screen": level with the dialog the help would reach from 900 to 1100, so it
    // moves up to 800. "Narrowed": 100 pixels are free on either side and none above or below, so
    // the width shrinks from 300 to 100, which the minimum still allows. With no room at all it
    // keeps its size and goes to the corner.
    const Case cases[] = {
        {"right of it, top edges level", {100, 100, 400, 300}, {500, 100, 300, 200}},
        {"left of it at the right edge", {1200, 100, 400, 300}, {900, 100, 300, 200}},
        {"under it across the screen", {0, 100, 1600, 300}, {0, 400, 300, 200}},
        {"above it across the bottom", {0, 700, 1600, 300}, {0, 500, 300, 200}},
        {"kept on the screen", {1300, 900, 300, 100}, {1000, 800, 300, 200}},
        {"narrowed to the room", {100, 0, 1400, 1000}, {1500, 0, 100, 200}},
        {"no room at all", {0, 0, 1600, 1000}, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BesideRect(c.dialog, size, minimum, screen), c.placed) << c.what;
    }
}

// Headings are recognised by their opening bracket alone. A line of ordinary help text that starts
// with "(" would be counted as a heading and fail the test.
TEST(HelpWindow, EachTextHasItsTitleAndNumberedSectionsInOrder) {
    const std::pair<int, std::vector<const char*>> texts[] = {
        {101,
         {"- 共通設定 -", "通信速度", "メッセージ仕様", "拡張ＣＡＮ 受信フィルタ", "サイレントモード",
          "データ変化時の色表示", "受信周期遅れの色表示", "受信途絶の色表示", "接続中に警告表示をする",
          "タイマー"}},
        {102, {"- 拡張機能１ -", "メッセージ除外設定", "除外設定をログ出力にも適用する", "マーカー設定"}},
        {103,
         {"- ログ機能 -", "スナップショット形式", "スナップショットの保存先", "ログファイルを保存する",
          "ログファイルの形式", "Excelインストール状態", "ログファイルの保存先",
          "コメントをサブフォルダにして保存する"}},
    };
    for (const auto& [id, lines] : texts) {
        ASSERT_NE(HelpText(id), nullptr) << id;
        const QStringList text = QString::fromUtf8(HelpText(id)).split(QLatin1Char('\n'));
        EXPECT_EQ(text.first(), QString::fromUtf8(lines[0])) << id;
        QStringList headings;
        for (const QString& line : text) {
            if (line.startsWith(QLatin1Char('('))) {
                headings << line;
            }
        }
        // Ends the test when the counts differ, because the loop below indexes headings by the
        // expected number. The title is lines[0], so heading n - 1 belongs to lines[n] and the
        // numbering starts at "(1)".
        ASSERT_EQ(headings.size(), static_cast<qsizetype>(lines.size() - 1)) << id;
        for (size_t n = 1; n < lines.size(); ++n) {
            EXPECT_EQ(headings[static_cast<qsizetype>(n - 1)],
                      QStringLiteral("(%1) %2").arg(n).arg(QString::fromUtf8(lines[n])))
                << id;
        }
    }
    EXPECT_NE(QString::fromUtf8(HelpText(103)).indexOf(QStringLiteral("tesmaro")), -1);
    // The numbers on either side of the three texts give null, not an empty text.
    EXPECT_EQ(HelpText(100), nullptr);
    EXPECT_EQ(HelpText(104), nullptr);
}

TEST(Option1Dialog, ShowsTheRowsInTwoColumnsAndOkStoresValidRowsOnly) {
    Bench b;
    b.device.t_DisableID_ON(0) = 1;
    b.device.t_DisableID_Start(0) = 5;
    b.device.t_DisableID_End(0) = 0x80;
    b.device.t_MsgMarker_ON(7) = 1;
    b.device.t_MsgMarkerID(7) = 0x7DF;
    b.windows.ShowOption1();
    FormOption1* d = b.windows.option1();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(b.main.isEnabled());
    EXPECT_EQ(d->windowTitle(), Title(b.device, "　　- 拡張機能１ -"));
    EXPECT_TRUE(d->CB_DisableID[0]->isChecked());
    EXPECT_EQ(d->TB_DisableID_Start[0]->text(), QStringLiteral("005"));
    EXPECT_EQ(d->TB_DisableID_End[0]->text(), QStringLiteral("080"));
    EXPECT_EQ(d->TB_DisableID_Start[7]->text(), QStringLiteral("0"));
    EXPECT_TRUE(d->CB_MsgMarker[7]->isChecked());
    EXPECT_EQ(d->TB_MsgMarkerID[7]->text(), QStringLiteral("7DF"));
    EXPECT_EQ(d->Bt_MarkerColor_Dialog[7]->ColorValue(), 16757747);
    // Rows 0 to 3 down the left column, 4 to 7 down the right one.
    for (int i = 0; i < 4; ++i) {
        // Row i stands level with row i + 4, so 0 is compared with 4 and so on up to 3 with 7, and
        // within a column the rows run downwards.
        EXPECT_LT(d->TB_DisableID_End[i]->x(), d->TB_DisableID_Start[i + 4]->x());
        EXPECT_EQ(d->TB_DisableID_Start[i]->y(), d->TB_DisableID_Start[i + 4]->y());
        EXPECT_LT(d->Bt_MarkerColor_Dialog[i]->x(), d->CB_MsgMarker[i + 4]->x());
        if (i > 0) {
            EXPECT_GT(d->TB_MsgMarkerID[i]->y(), d->TB_MsgMarkerID[i - 1]->y());
        }
    }
    EXPECT_GT(d->Img_Help_Setting->x(), d->Frame1->geometry().right());

    d->TB_DisableID_Start[0]->setText(QStringLiteral("7FF"));  // reversed: range kept
    d->TB_DisableID_End[0]->setText(QStringLiteral("100"));
    QTest::mouseClick(d->CB_DisableID[7], Qt::LeftButton);
    d->TB_DisableID_Start[7]->setText(QStringLiteral("1ff"));
    d->TB_DisableID_End[7]->setText(QStringLiteral("1FFFFFFF"));
    QTest::mouseClick(d->CB_Save_ID_DisableMode, Qt::LeftButton);
    // Not hexadecimal, so 7DF stays. The span in the same row is rounded half to even, "2.5" to 2
    // and "8.5" to 8, and is stored.
    d->TB_MsgMarkerID[7]->setText(QStringLiteral("xyz"));
    d->TB_MsgMarkerStartByte[7]->setText(QStringLiteral("2.5"));
    d->TB_MsgMarkerEndByte[7]->setText(QStringLiteral("8.5"));
    AnswerColorDialog(QColor(0, 128, 255));
    QTest::mouseClick(d->Bt_MarkerColor_Dialog[7], Qt::LeftButton);
    QTest::mouseClick(d->Bt_OK, Qt::LeftButton);
    EXPECT_TRUE(b.main.isEnabled());
    EXPECT_EQ(b.device.t_DisableID_ON(0), 1);
    EXPECT_EQ(b.device.t_DisableID_Start(0), 5);
    EXPECT_EQ(b.device.t_DisableID_End(0), 0x80);
    EXPECT_EQ(b.device.t_DisableID_ON(7), 1);
    EXPECT_EQ(b.device.t_DisableID_Start(7), 0x1FF);
    EXPECT_EQ(b.device.t_DisableID_End(7), 0x1FFFFFFF);
    EXPECT_EQ(b.device.t_Save_ID_DisableMode, 1);
    EXPECT_EQ(b.device.t_MsgMarkerID(7), 0x7DF);
    EXPECT_EQ(b.device.t_MsgMarkerStartByte(7), 2);
    EXPECT_EQ(b.device.t_MsgMarkerEndByte(7), 8);
    EXPECT_EQ(b.device.t_MsgMarkerColor(7), ColorValue(0, 128, 255));
    Settle();

    b.windows.ShowOption1();
    d = b.windows.option1();
    // The box is filled from the stored number and not from the typed text, so "1ff" comes back in
    // upper case.
    EXPECT_EQ(d->TB_DisableID_Start[7]->text(), QStringLiteral("1FF"));
    AnswerColorDialog(QColor(9, 9, 9));
    QTest::mouseClick(d->Bt_MarkerColor_Dialog[0], Qt::LeftButton);
    QTest::mouseClick(d->CB_MsgMarker[0], Qt::LeftButton);
    const ELM327_Info before = b.device;
    QTest::mouseClick(d->Bt_Cancell, Qt::LeftButton);
    EXPECT_TRUE(b.device == before);
    EXPECT_TRUE(b.main.isEnabled());
}

// Opens the dialog twice, first with nothing found and logging on, then with both programs found
// and logging off. It is unloaded in between, so the second opening counts as a first filling
// again, on which the state of the two check boxes depends.
TEST(OptionLogDialog, ShowsTheOfficeDetectionAndTheLogControlsFollowTheCheckBox) {
    Bench b;
    b.device.ExcelInstallCheck = 0;
    b.device.t_LogSave_Enable = 1;
    // Format 1 belongs to the spreadsheet option, which is not available here. The dialog selects
    // option 1 in its place, and OK stores 2 without any edit.
    b.device.t_LogSaveFormat = 1;
    b.windows.ShowOptionLog1();
    FormOptionLog1* d = b.windows.option_log1();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(b.main.isEnabled());
    EXPECT_EQ(d->windowTitle(), Title(b.device, "　　- ログ機能 -"));
    EXPECT_EQ(d->TB_Excel_Status->text(), QStringLiteral(" NG"));
    EXPECT_EQ(d->TB_Excel_Status->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(d->TB_Excel_Ver->text(), QStringLiteral("---"));
    EXPECT_EQ(d->TB_Excel_Status2->text(), QStringLiteral(" NG"));
    EXPECT_EQ(d->TB_Access_Status->text(), QStringLiteral(" NG"));
    EXPECT_TRUE(d->CB_LogFile_Enable->isChecked());
    EXPECT_FALSE(d->RB_LogSV_Format[0]->isEnabled());  // no spreadsheet program, logging on
    EXPECT_TRUE(d->RB_LogSV_Format[1]->isChecked());
    EXPECT_FALSE(d->RB_LogSV_Format[2]->isEnabled());
    EXPECT_GE(d->RB_LogSV_Format[3]->y(), d->GB_Excel_Format->height());  // below the frame: never seen
    EXPECT_FALSE(d->RB_LogSV_Format[3]->isEnabled());
    // The folder box takes no typing; the drop tests below show how it is filled.
    EXPECT_TRUE(d->TB_SaveFilePath->isReadOnly());
    EXPECT_EQ(d->TB_SaveFilePath->text().toStdString(), b.device.t_SaveFilePath);
    EXPECT_EQ(d->TB_Excel_Ver->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(d->Bt_OK, Qt::LeftButton);
    EXPECT_EQ(b.device.t_LogSaveFormat, 2);
    Settle();

    b.device.ExcelInstallCheck = 3;
    b.device.ExcelInstallVersion = 17;
    b.device.AccessInstallCheck = 1;
    b.device.AccessInstallVersion = 15;
    b.device.t_LogSave_Enable = 0;
    b.windows.ShowOptionLog1();
    d = b.windows.option_log1();
    EXPECT_EQ(d->TB_Excel_Status->text(), QStringLiteral(" OK"));
    EXPECT_EQ(d->TB_Excel_Status->palette().color(QPalette::Text), QColor(0, 160, 11));
    EXPECT_EQ(d->TB_Excel_Ver->text(), QStringLiteral("Excel2016"));
    EXPECT_EQ(d->TB_Excel_Status2->text(), QStringLiteral(" OK"));
    EXPECT_EQ(d->TB_Access_Ver->text(), QStringLiteral("Access2013"));
    // Logging off at the first filling: the two check boxes stay usable.
    EXPECT_FALSE(d->CB_LogFile_Enable->isChecked());
    EXPECT_FALSE(d->RB_LogSaveFilePath[0]->isEnabled());
    EXPECT_FALSE(d->TB_LogSaveFilePath->isEnabled());
    EXPECT_TRUE(d->CB_LogSave_subFolder->isEnabled());
    EXPECT_TRUE(d->CB_Excel_soft_KO->isEnabled());
    QTest::mouseClick(d->CB_LogFile_Enable, Qt::LeftButton);
    EXPECT_TRUE(d->RB_LogSV_Format[0]->isEnabled());
    EXPECT_TRUE(d->RB_Excel_Format[1]->isEnabled());
    EXPECT_TRUE(d->TB_LogSaveFilePath->isEnabled());
    // Switching logging off by hand disables the two check boxes as well, unlike the first filling
    // above.
    QTest::mouseClick(d->CB_LogFile_Enable, Qt::LeftButton);
    for (QWidget* w : std::initializer_list<QWidget*>{d->GB_LogSave_Format, d->GB_Excel_Format,
                                                      d->GB_LogSave_path, d->RB_LogSV_Format[0],
                                                      d->CB_LogSave_subFolder, d->CB_Excel_soft_KO}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    // Disabled controls are stored like the others.
    QTest::mouseClick(d->Bt_OK, Qt::LeftButton);
    EXPECT_EQ(b.device.t_LogSave_Enable, 0);
    EXPECT_EQ(b.device.t_LogSaveFormat, 2);
}

// The pictures take drops on behalf of the folder boxes, so the drops are spread over the boxes
// and the pictures of both folders.
TEST(OptionLogDialog, DroppedFilesAndFoldersFillTheFolderBoxes) {
    const fs::path dir = testing_support::FreshFolder("dialog-gui-drop");
    fs::create_directories(dir / "Data");
    fs::create_directories(dir / "Logs");
    std::ofstream(dir / "Data/run.csv") << "x";
    std::ofstream(dir / "Data/two.csv") << "x";
    Bench b;
    b.windows.ShowOptionLog1();
    FormOptionLog1* d = b.windows.option_log1();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->RB_SaveFilePath[0]->isChecked());
    EXPECT_EQ(d->Img_save_folder_path->toolTip(),
              QStringLiteral("保存先のフォルダをドラッグ＆ドロップしてください"));

    EXPECT_TRUE(Drop(d->TB_SaveFilePath, *FileList({dir / "Data/run.csv"})));
    EXPECT_EQ(d->TB_SaveFilePath->text().toStdString(), (dir / "Data").string());
    EXPECT_TRUE(d->RB_SaveFilePath[0]->isChecked());  // the drop selects no option
    EXPECT_TRUE(Drop(d->Img_Log_save_folder, *FileList({dir / "Logs"})));
    EXPECT_EQ(d->TB_LogSaveFilePath->text().toStdString(), (dir / "Logs").string());
    // The first item decides and gives Data. The folder after it and the path that does not exist
    // have no effect.
    EXPECT_TRUE(
        Drop(d->Img_Log_save_folder_path, *FileList({dir / "Data/two.csv", dir / "Logs", dir / "x"})));
    EXPECT_EQ(d->TB_LogSaveFilePath->text().toStdString(), (dir / "Data").string());
    EXPECT_TRUE(Drop(d->Img_save_folder, *FileList({"/"})));
    EXPECT_EQ(d->TB_SaveFilePath->text(), QStringLiteral("/"));

    // Text, a web address and a missing file leave the box as it was.
    QMimeData text;
    text.setText(QString::fromStdString((dir / "Logs").string()));
    // Plain text is refused as soon as it enters, even though it spells an existing folder. For
    // the web address and the missing file the test checks just that the box keeps its text.
    EXPECT_FALSE(Drop(d->TB_SaveFilePath, text));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/folder/"))});
    Drop(d->TB_SaveFilePath, web);
    Drop(d->TB_SaveFilePath, *FileList({dir / "missing.csv"}));
    EXPECT_EQ(d->TB_SaveFilePath->text(), QStringLiteral("/"));

    QTest::mouseClick(d->RB_SaveFilePath[2], Qt::LeftButton);
    QTest::mouseClick(d->Bt_OK, Qt::LeftButton);
    EXPECT_EQ(b.device.t_SaveFilePath, "/");
    EXPECT_EQ(b.device.t_SaveFilePath_mode, 2);
    EXPECT_EQ(b.device.t_LogSaveFilePath, (dir / "Data").string());
}

// The text of the next message box, answered with OK; empty when none comes within a second.
QString AnswerMessageBox() {
    auto text = std::make_shared<QString>();
    std::function<void(int)> look = [text, &look](int tries) {
        // Looks every 5 ms until a message box is the active modal window. The text is copied
        // before the box is accepted, because accepting closes it.
        QTimer::singleShot(5, [text, tries, look] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *text = box->text();
                box->accept();
            } else if (tries > 0) {
                look(tries - 1);
            }
        });
    };
    look(200);
    // qWait runs the event loop, without which the timers would not fire. The loop ends as soon as
    // a text has arrived.
    for (int i = 0; i < 200 && text->isEmpty(); ++i) {
        QTest::qWait(5);
    }
    return *text;
}

TEST(OptionLogDialog, AFolderThatConfigDatCannotHoldIsRefusedWhenItIsDropped) {
    const fs::path dir = testing_support::FreshFolder("dialog-gui-cp932");
    // Code page 932 holds the full-width letters and the wide blank of this name, but not the
    // accented letters of the next one.
    const fs::path kept = dir / "ログ　ＣＡＮ";
    const fs::path refused = dir / "Données été";
    fs::create_directories(kept);
    fs::create_directories(refused);
    std::ofstream(refused / "run.csv") << "x";
    Bench b;
    b.device.t_SaveFilePath = "/before/snapshots";
    b.device.t_LogSaveFilePath = "/before/logs";
    b.windows.ShowOptionLog1();
    FormOptionLog1* d = b.windows.option_log1();
    ASSERT_NE(d, nullptr);

    // One drop is a folder on a text box, the other a file on a picture, so both ways in must
    // reach the check. The message names the folder in both cases, also when a file was dropped.
    for (QWidget* target :
         {static_cast<QWidget*>(d->TB_LogSaveFilePath), static_cast<QWidget*>(d->Img_save_folder)}) {
        Drop(target, *FileList({target == d->TB_LogSaveFilePath ? refused : refused / "run.csv"}));
        // The message is answered after the drop has returned. If the box blocked inside the drop
        // event, Drop would wait for an answer that this line has not yet given.
        const QString message = AnswerMessageBox();
        EXPECT_TRUE(message.contains(QStringLiteral("「é」(U+00E9)"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromStdString(refused.string()))) << message.toStdString();
    }
    EXPECT_EQ(d->TB_LogSaveFilePath->text(), QStringLiteral("/before/logs"));
    EXPECT_EQ(d->TB_SaveFilePath->text(), QStringLiteral("/before/snapshots"));

    // Japanese names are what code page 932 is for.
    Drop(d->TB_SaveFilePath, *FileList({kept}));
    EXPECT_EQ(d->TB_SaveFilePath->text().toStdString(), kept.string());
    QTest::mouseClick(d->Bt_OK, Qt::LeftButton);
    EXPECT_EQ(b.device.t_LogSaveFilePath, "/before/logs");
    EXPECT_EQ(b.device.t_SaveFilePath, kept.string());
}

// WindowFlaws describes what it finds as text, so comparing with an empty string makes a failure
// print the flaws themselves.
TEST(SettingsDialogs, EveryTextShowsWholeAndEveryControlIsNamedByWhatTheUserReads) {
    Bench b;
    // Without and with the office programs: " NG" and "---", or " OK" and the version names.
    for (const int found : {0, 3}) {
        SCOPED_TRACE(found);
        b.device.ExcelInstallCheck = found;
        b.device.ExcelInstallVersion = 16;
        b.device.AccessInstallCheck = found == 3;
        b.device.AccessInstallVersion = 16;
        b.windows.ShowCommonSetting();
        EXPECT_EQ(testing_support::WindowFlaws(*b.windows.common_setting()), "");
        QTest::mouseClick(b.windows.common_setting()->Img_Help_Setting, Qt::LeftButton);
        EXPECT_EQ(testing_support::WindowFlaws(*b.windows.help().Window()), "");
        b.windows.common_setting()->reject();
        b.windows.ShowOption1();
        EXPECT_EQ(testing_support::WindowFlaws(*b.windows.option1()), "");
        b.windows.option1()->reject();
        b.windows.ShowOptionLog1();
        EXPECT_EQ(testing_support::WindowFlaws(*b.windows.option_log1()), "");
        b.windows.option_log1()->reject();
        // Unloads the dialogs so that the next round opens new ones with the changed detection
        // values.
        Settle();
    }
}

// Covers the whole way: menu, dialog, settings in memory, closing of the main window, config.dat,
// and a second main window that reads the file and shows the values again.
TEST(SettingsDialogs, OpenFromTheToolsMenuAndReachConfigDatAtShutDown) {
    const fs::path folder = testing_support::MakeProgramFolder("dialogs-menu", testing_support::kOneOfEach);
    const fs::path logs = testing_support::FreshFolder("dialogs-menu-logs");
    ELM327_Info accepted;
    // This value is saved before the first window exists, so that its Load finds a settings file
    // in the folder and the rest of the test can run.
    accepted.t_TERMS_OF_USE = 1;
    ASSERT_TRUE(settings::Setting_Save(accepted, folder));
    {
        // The inner block ends the life of this window before the file is read back.
        app::Form1 w(folder);
        testing_support::ScriptedBoxes boxes;
        w.UseMessageBoxes(boxes);
        ASSERT_TRUE(w.Load());
        w.show();
        const std::tuple<QAction*, const char*, const char*> menus[] = {
            {w.menu_common_setting, "FormCommonSetting", "　　- 共通設定 -"},
            {w.menu_opt_function1, "FormOption1", "　　- 拡張機能１ -"},
            {w.menu_opt_log1, "FormOptionLog1", "　　- ログ機能 -"},
        };
        for (const auto& [action, name, suffix] : menus) {
            action->trigger();
            // The dialogs are looked up by object name, so the names in the table must match those
            // that the dialogs carry.
            auto* dialog = ShownWindow<SettingsDialog>(QString::fromUtf8(name));
            ASSERT_NE(dialog, nullptr) << name;
            EXPECT_EQ(dialog->windowTitle(), Title(w.device, suffix)) << name;
            EXPECT_FALSE(w.isEnabled()) << name;
            QTest::mouseClick(dialog->Bt_Cancell, Qt::LeftButton);
            EXPECT_TRUE(w.isEnabled()) << name;
            Settle();
        }

        // Three dialogs in turn each change a part of the settings. The values are checked
        // together at the end, so a dialog that wrote outdated values over those of another would
        // show.
        w.menu_common_setting->trigger();
        auto* common = ShownWindow<FormCommonSetting>(QStringLiteral("FormCommonSetting"));
        ASSERT_NE(common, nullptr);
        QTest::mouseClick(common->RB_BitRate[3], Qt::LeftButton);
        common->TB_MsgLateColor_Ratio->setText(QStringLiteral("45"));
        QTest::mouseClick(common->Bt_OK, Qt::LeftButton);
        Settle();

        w.menu_opt_function1->trigger();
        auto* option1 = ShownWindow<FormOption1>(QStringLiteral("FormOption1"));
        ASSERT_NE(option1, nullptr);
        QTest::mouseClick(option1->CB_DisableID[2], Qt::LeftButton);
        option1->TB_DisableID_Start[2]->setText(QStringLiteral("100"));
        option1->TB_DisableID_End[2]->setText(QStringLiteral("1ff"));
        QTest::mouseClick(option1->Bt_OK, Qt::LeftButton);
        Settle();

        w.menu_opt_log1->trigger();
        auto* log = ShownWindow<FormOptionLog1>(QStringLiteral("FormOptionLog1"));
        ASSERT_NE(log, nullptr);
        Drop(log->TB_LogSaveFilePath, *FileList({logs}));
        // A drop fills the folder box but selects no option, so the mode has to be clicked
        // separately.
        QTest::mouseClick(log->RB_LogSaveFilePath[2], Qt::LeftButton);
        QTest::mouseClick(log->Bt_OK, Qt::LeftButton);
        Settle();
        EXPECT_TRUE(w.close());
    }
    // A new object, so the edited values compared below come from the file and not from the closed
    // window.
    ELM327_Info stored;
    testing_support::ScriptedBoxes none;
    ASSERT_EQ(settings::Setting_Load(stored, none, folder), settings::kLoadTakenOver);
    EXPECT_EQ(stored.t_bitRate, 3);
    EXPECT_EQ(stored.t_MsgLateColor_Ratio, 45);
    EXPECT_EQ(stored.t_DisableID_ON(2), 1);
    EXPECT_EQ(stored.t_DisableID_Start(2), 0x100);
    EXPECT_EQ(stored.t_DisableID_End(2), 0x1FF);
    EXPECT_EQ(stored.t_LogSaveFilePath_mode, 2);
    EXPECT_EQ(stored.t_LogSaveFilePath, logs.string());

    // The next start shows them again; closing with a dialog open unloads it.
    app::Form1 again(folder);
    ASSERT_TRUE(again.Load());
    again.show();
    again.menu_opt_function1->trigger();
    // A QPointer turns null when its object is destroyed. No events are processed between close
    // and the last two checks, so the dialog and the help must be gone by the time close returns.
    QPointer<FormOption1> option1 = ShownWindow<FormOption1>(QStringLiteral("FormOption1"));
    ASSERT_FALSE(option1.isNull());
    EXPECT_TRUE(option1->CB_DisableID[2]->isChecked());
    EXPECT_EQ(option1->TB_DisableID_End[2]->text(), QStringLiteral("1FF"));
    QTest::mouseClick(option1->Img_Help_Setting, Qt::LeftButton);
    QPointer<FormHelp> help = ShownWindow<FormHelp>(QStringLiteral("FormHelp"));
    ASSERT_FALSE(help.isNull());
    EXPECT_TRUE(again.close());
    EXPECT_TRUE(option1.isNull());
    EXPECT_TRUE(help.isNull());
}
