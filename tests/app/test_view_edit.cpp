// The table view's edit menu in the main window (QT_QPA_PLATFORM=offscreen): the enabled states,
// copy and paste through the clipboard, the colours, the keys, the rule while FormBG draws, the live
// face while connected, the composition colours and the date text; the selection of the live face
// from tick to tick, the font and the columns of both faces, and the place and the selection kept
// from face to face; and how the editor receives a table (from lglist.dat, a paste, a drop and the
// live face at Disconnect).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <fstream>
#include <set>

#include "app/form1.h"
#include "app/view_edit.h"
#include "platform/qt/qt_platform.h"
#include "platform/rtf.h"
#include "platform/text_codec.h"
#include "settings/loglist_file.h"
#include "settings/setting_file.h"
#include "tests/support/large_table.h"
#include "tests/support/program_folder.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;
using platform::kAutoColor;
using platform::RichText;
using testing_support::ScriptedBoxes;

namespace {

// Colours hold red in the lowest byte, then green, then blue. kPink 0xF8D3FF is therefore red FF,
// green D3, blue F8, which HTML writes as #ffd3f8; the drop test relies on that pair.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kPink = 0xF8D3FF;
constexpr uint32_t kYellow = 0xA3FAFF;

// A main window that has gone through its whole start in a folder of its own. The window is
// declared last and so destroyed first, while the message boxes it was given still exist.
struct Started {
    // With a saved table in lglist.dat when one is given.
    explicit Started(const std::string& name, const RichText* saved = nullptr) {
        folder = testing_support::MakeProgramFolder(name, testing_support::kOneOfEach);
        settings::ELM327_Info accepted;
        // The terms are stored as accepted before the window exists, so the start does not stop to
        // ask for them.
        accepted.t_TERMS_OF_USE = 1;
        EXPECT_TRUE(settings::Setting_Save(accepted, folder));
        // The table has to be on disk before Load, which is the step that reads it into the view.
        if (saved != nullptr) {
            EXPECT_TRUE(settings::LogList_Save(*saved, folder));
        }
        w = std::make_unique<app::Form1>(folder);
        // Must come before Load: messages raised during the start are then recorded in `boxes` as
        // well.
        w->UseMessageBoxes(boxes);
        EXPECT_TRUE(w->Load());
        w->show();
    }
    fs::path folder;
    ScriptedBoxes boxes;
    std::unique_ptr<app::Form1> w;
};

RichText Doc(std::initializer_list<std::tuple<std::u16string, uint32_t, uint32_t>> runs) {
    RichText doc;
    for (const auto& [text, color, back] : runs) {
        doc.Append(text, color, back);
    }
    return doc;
}

// A table with a user's colours and markers; its second line starts at editor position 10.
RichText Table() {
    // In the table's own positions the second line starts at 11, since the heading's nine
    // characters are followed by CR and LF. The editor counts that line end as one and starts the
    // line at 10. Tests on the live face use 11, tests on the editor 10.
    return Doc({{u"ID  D1 D2\r\n", kAutoColor, kAutoColor},
                {u"7DF", kRed, kAutoColor},
                {u" ", kAutoColor, kAutoColor},
                {u"0A", kAutoColor, kPink},
                {u" ", kAutoColor, kAutoColor},
                {u"1B", kBlue, kYellow},
                {u"\r\nend", kAutoColor, kAutoColor}});
}

// A long table as the view shows it: on each row one byte in red, one marked pink and the period
// in grey.
RichText LongTable(int rows) {
    RichText doc;
    doc.Append(u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n");
    for (int r = 0; r < rows; ++r) {
        char id[8];
        // The mask keeps the identifier at three hex digits, so every row is equally long.
        // Identifiers repeat after 2048 rows: row 2048 is 000 again.
        std::snprintf(id, sizeof id, "%03X", r & 0x7FF);
        doc.Append(platform::Utf8ToUtf16(id) + u"  8   00 ");
        doc.Append(u"11", kRed);
        doc.Append(u" 22 ");
        doc.Append(u"33", kAutoColor, kPink);
        doc.Append(u" 44 55 66 77   ");
        doc.Append(u"100ms", 0x969696);
        doc.Append(u"\r\n");
    }
    return doc;
}

void Show(app::Form1& w, const RichText& doc) {
    // Uses the same fill as the program, which also drops the undo history, so a test that needs
    // an undo step has to type after this call.
    platform::qt::FillQTextDocument(doc, *w.RTB_MainView->document());
}

// Editor positions: a line end is one character.
void Select(app::Form1& w, int start, int length) {
    QTextCursor cursor(w.RTB_MainView->document());
    // The first call sets the anchor and the second moves the caret, so the caret ends up behind
    // the selection. With length 0 both fall together and there is a caret alone.
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    w.RTB_MainView->setTextCursor(cursor);
}

void CaretToEnd(app::Form1& w) {
    w.RTB_MainView->moveCursor(QTextCursor::End);
}

RichText Shown(app::Form1& w) {
    return platform::qt::FromQTextDocument(*w.RTB_MainView->document());
}

// The enabled states in menu order: All_Copy Ctrl_Z Ctrl_X Ctrl_C Ctrl_V DEL Red Blue Black Pink
// Yellow black white Date.
std::string States(app::Form1& w) {
    // One digit for each item, so a whole menu compares as one string. "00001000000001", for
    // example, means that just paste and the date are enabled.
    std::string s;
    for (QAction* a : {w.menu_View_All_Copy, w.menu_View_Ctrl_Z, w.menu_View_Ctrl_X, w.menu_View_Ctrl_C,
                       w.menu_View_Ctrl_V, w.menu_View_DEL, w.menu_View_Text_Red, w.menu_View_Text_Blue,
                       w.menu_View_Text_Black, w.menu_View_Marker_Pink, w.menu_View_Marker_Yellow,
                       w.menu_View_Marker_black, w.menu_View_Marker_white, w.menu_View_Date}) {
        s += a->isEnabled() ? '1' : '0';
    }
    return s;
}

void SetClipboard(const std::vector<std::pair<QString, QByteArray>>& formats) {
    auto mime = std::make_unique<QMimeData>();
    for (const auto& [format, bytes] : formats) {
        mime->setData(format, bytes);
    }
    // The clipboard takes ownership of the data, hence the release.
    QApplication::clipboard()->setMimeData(mime.release());
}

void PressOn(QWidget* viewport, Qt::MouseButton button = Qt::RightButton) {
    // The point lies inside the first line of text. Press and release are both sent, as a whole
    // click would be, so no button stays down for the next step.
    QTest::mousePress(viewport, button, {}, QPoint(20, 10));
    QTest::mouseRelease(viewport, button, {}, QPoint(20, 10));
}

}  // namespace

TEST(ViewMenu, EnabledStatesFollowTheSelection) {
    Started s("edit-states");
    app::Form1& w = *s.w;
    struct Case {
        const char* what;
        std::u16string text;
        int start, length;
        bool clipboard_text;
        bool typed;  // an edit that can be undone
        const char* states;
    };
    // The rules behind the strings: copy-all needs text and no selection; undo needs an edit and
    // no selection; cut, copy, delete, colours and markers need a selection; paste needs clipboard
    // text and no selection; the date needs no selection. In the last case, start 5 and length 3
    // cover the "2", the line end and the "1".
    const Case cases[] = {
        {"empty view", u"", 0, 0, false, false, "00000000000001"},
        {"empty view, text on the clipboard", u"", 0, 0, true, false, "00001000000001"},
        {"caret in a table", u"7DF 02\r\n", 2, 0, false, false, "10000000000001"},
        {"caret, text on the clipboard", u"7DF 02\r\n", 2, 0, true, false, "10001000000001"},
        {"caret after an edit", u"7DF 02\r\n", 2, 0, false, true, "11000000000001"},
        {"selection, text on the clipboard", u"7DF 02\r\n", 1, 3, true, false, "00110111111110"},
        {"selection after an edit", u"7DF 02\r\n", 1, 3, false, true, "00110111111110"},
        {"selection over a line end", u"7DF 02\r\n1", 5, 3, true, true, "00110111111110"},
    };
    for (const Case& c : cases) {
        // The states change on a selection change; each case starts from another selection.
        Show(w, Doc({{u"other", kAutoColor, kAutoColor}}));
        Select(w, 0, 5);
        if (c.clipboard_text) {
            QApplication::clipboard()->setText(QStringLiteral("clip"));
        } else {
            QApplication::clipboard()->clear();
        }
        RichText doc;
        doc.SetText(c.text);
        Show(w, doc);
        if (c.typed) {
            // The typed letter is the undo step. It goes to the end of the text, so the positions
            // selected afterwards still mean the same characters.
            CaretToEnd(w);
            QTest::keyClicks(w.RTB_MainView, QStringLiteral("x"));
        }
        Select(w, c.start, c.length);
        EXPECT_EQ(States(w), c.states) << c.what;
    }

    // The clipboard changes behind the view's back: the pop-up shows what holds now.
    Select(w, 1, 0);
    // The order matters. The clipboard is emptied, the caret moves so that paste is worked out as
    // disabled, and then text arrives without another selection change. The item is now out of
    // date, which the next check confirms before the right click has to correct it.
    QApplication::clipboard()->clear();
    Select(w, 2, 0);
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    EXPECT_FALSE(w.menu_View_Ctrl_V->isEnabled());
    PressOn(w.RTB_MainView->viewport());
    EXPECT_TRUE(w.menu_View->isVisible());
    EXPECT_TRUE(w.menu_View_Ctrl_V->isEnabled());
    w.menu_View->hide();
}

TEST(ViewMenu, OnlyTheRightButtonOpensItAndNotWhileFormBGDraws) {
    Started s("edit-buttons");
    app::Form1& w = *s.w;
    Show(w, Table());
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
        PressOn(w.RTB_MainView->viewport(), button);
        EXPECT_FALSE(w.menu_View->isVisible()) << button;
    }
    PressOn(w.RTB_MainView->viewport());
    EXPECT_TRUE(w.menu_View->isVisible());
    w.menu_View->hide();

    // FormBG's view timer runs (RxFlag 1 keeps it running through its ticks).
    Select(w, 0, 0);
    // The states for a bare caret. While FormBG's timer runs, selecting three characters must
    // leave this string as it is, although such a selection would otherwise enable cut, copy and
    // the colours.
    const std::string before = States(w);
    w.RxFlag = 1;
    w.Window(adapters::WindowKind::FormBG).TimerBackView.SetEnabled(true);
    Select(w, 10, 3);
    EXPECT_EQ(States(w), before);
    PressOn(w.RTB_MainView->viewport());
    EXPECT_FALSE(w.menu_View->isVisible());
    // The focus event is sent by hand, so the handler runs whether or not the offscreen platform
    // makes the window active. The handler's effect shows in which widget holds the focus
    // afterwards.
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(w.RTB_MainView, &focus);
    EXPECT_EQ(w.focusWidget(), w.TB_Status);

    w.Window(adapters::WindowKind::FormBG).TimerBackView.SetEnabled(false);
    w.RxFlag = 0;
    // Two characters instead of three: the states are worked out on a selection change, and
    // selecting the same range again would not be one.
    Select(w, 10, 2);
    EXPECT_EQ(States(w), "00110111111110");
    // The status box still holds the focus from the step before, so it is given back first. The
    // event must then leave it where it is, now that the timer is off.
    w.RTB_MainView->setFocus();
    QApplication::sendEvent(w.RTB_MainView, &focus);
    EXPECT_EQ(w.focusWidget(), w.RTB_MainView);
}

TEST(ViewMenu, CopyThenPasteKeepsColoursAndMarkers) {
    Started s("edit-copy");
    app::Form1& w = *s.w;
    const RichText table = Table();
    Show(w, table);
    Select(w, 10, 12);  // "7DF 0A 1B", the line end and "en"
    w.menu_View_Ctrl_C->trigger();

    const QMimeData* clip = QApplication::clipboard()->mimeData();
    ASSERT_NE(clip, nullptr);
    // Qt's plain text has a single LF for the line end, while the RTF copy must bring back the CR
    // LF of the table.
    EXPECT_EQ(clip->text(), QStringLiteral("7DF 0A 1B\nen"));
    EXPECT_TRUE(clip->hasHtml());
    EXPECT_TRUE(clip->html().contains(QStringLiteral("font-size:9pt"))) << "the table's own size";
    ASSERT_TRUE(clip->hasFormat(QStringLiteral("text/rtf")));
    // The same bytes go out under both names, since programs differ in which one they look for.
    EXPECT_EQ(clip->data(QStringLiteral("application/rtf")), clip->data(QStringLiteral("text/rtf")));

    CaretToEnd(w);
    ASSERT_TRUE(w.menu_View_Ctrl_V->isEnabled());
    w.menu_View_Ctrl_V->trigger();
    RichText expected = table;
    // The same stretch as the selection above in the table's positions: it starts one later
    // because of the first line end (11, not 10) and is one longer because of the second (13, not
    // 12).
    const RichText copied = table.Slice(11, 13);
    // The runs of a slice count from the slice's own start, so each is cut from the copied text
    // and appended with its colours. This builds the expected result without going through the
    // clipboard.
    for (const platform::RichRun& run : copied.Runs()) {
        expected.Append(std::u16string_view(copied.Text()).substr(run.start, run.length), run.color,
                        run.back);
    }
    const RichText shown = Shown(w);
    // Compared as UTF-8 so that a failure prints readable text; the runs are compared apart from
    // it.
    EXPECT_EQ(platform::Utf16ToUtf8(shown.Text()), platform::Utf16ToUtf8(expected.Text()));
    EXPECT_EQ(shown.Runs(), expected.Runs());

    // Copy-all takes the whole view.
    CaretToEnd(w);
    w.menu_View_All_Copy->trigger();
    EXPECT_EQ(platform::ReadRtf(QApplication::clipboard()->mimeData()->data("text/rtf").toStdString()),
              shown);
}

TEST(ViewMenu, PasteTakesReadableRtfElseTheText) {
    Started s("edit-paste");
    app::Form1& w = *s.w;
    const QByteArray red_ab = QByteArray::fromStdString(platform::WriteRtf(Doc({{u"AB", kRed, kPink}})));
    // Well-formed RTF whose 300 nested groups are more than the reader accepts. The paste then
    // falls back to the plain text without a message, unlike the case that is too large.
    const QByteArray too_deep = "{\\rtf1" + QByteArray(300, '{') + "deep" + QByteArray(300, '}') + "}";
    // A document the reader takes but for its size, beyond the bound of outside rich text.
    const QByteArray too_large = red_ab + QByteArray(platform::kRtfMaxInputBytes, ' ');
    const QString rtf = QStringLiteral("text/rtf");
    struct Case {
        const char* what;
        std::vector<std::pair<QString, QByteArray>> clipboard;
        std::u16string pasted;
        uint32_t color, back;
        bool said = false;
    };
    const Case cases[] = {
        {"RTF before the text", {{rtf, red_ab}, {"text/plain", "plain"}}, u"AB", kRed, kPink},
        {"RTF under its other name",
         {{"application/rtf", red_ab}, {"text/plain", "plain"}},
         u"AB",
         kRed,
         kPink},
        {"not RTF", {{rtf, "<b>bold</b>"}, {"text/plain", "plain"}}, u"plain", kAutoColor, kAutoColor},
        {"nested too deep", {{rtf, too_deep}, {"text/plain", "plain"}}, u"plain", kAutoColor, kAutoColor},
        {"RTF above 64 MiB",
         {{rtf, too_large}, {"text/plain", "plain"}},
         u"plain",
         kAutoColor,
         kAutoColor,
         true},
        {"HTML is not read",
         {{"text/html", "<font color=red>red</font>"}, {"text/plain", "plain"}},
         u"plain",
         kAutoColor,
         kAutoColor},
        {"text with CR LF", {{"text/plain", "a\r\nb"}}, u"a\r\nb", kAutoColor, kAutoColor},
    };
    for (const Case& c : cases) {
        // The boxes collect over the whole test, so they are emptied for each case; the count at
        // the end then belongs to this paste alone.
        s.boxes.shown.clear();
        Show(w, Doc({{u"-", kAutoColor, kAutoColor}}));
        Select(w, 0, 1);
        SetClipboard(c.clipboard);
        Select(w, 1, 0);  // the selection changes after the clipboard did
        ASSERT_TRUE(w.menu_View_Ctrl_V->isEnabled()) << c.what;
        w.menu_View_Ctrl_V->trigger();
        const RichText shown = Shown(w);
        EXPECT_EQ(platform::Utf16ToUtf8(shown.Text()), "-" + platform::Utf16ToUtf8(c.pasted)) << c.what;
        // Fatal, because the next checks read the character at position 1, which exists if
        // something was pasted behind the dash.
        ASSERT_GT(shown.Length(), 1) << c.what;
        EXPECT_EQ(shown.ColorAt(1), c.color) << c.what;
        EXPECT_EQ(shown.BackAt(1), c.back) << c.what;
        ASSERT_EQ(s.boxes.shown.size(), c.said ? 1u : 0u) << c.what;
        if (c.said) {
            EXPECT_EQ(
                s.boxes.shown[0].text,
                "クリップボードの書式付きテキストは大きすぎるため（64 MB まで）、文字だけを貼り付けました。");
            EXPECT_EQ(s.boxes.shown[0].icon, platform::MsgIcon::Exclamation);
        }
    }
}

TEST(ViewMenu, ColoursAndMarkersPaintOnlyTheSelection) {
    Started s("edit-colours");
    app::Form1& w = *s.w;
    struct Case {
        // A pointer to the member, not to an action: the table names the item, and the loop looks
        // it up in the window with `w.*c.item`.
        QAction* app::Form1::*item;
        uint32_t color, back;  // of "0A", blue on no background before
    };
    const Case cases[] = {
        {&app::Form1::menu_View_Text_Red, kRed, kAutoColor},
        {&app::Form1::menu_View_Text_Blue, kBlue, kAutoColor},
        {&app::Form1::menu_View_Text_Black, 0x000000, kAutoColor},
        {&app::Form1::menu_View_Marker_Pink, kBlue, kPink},
        {&app::Form1::menu_View_Marker_Yellow, kBlue, kYellow},
        {&app::Form1::menu_View_Marker_black, kBlue, 0x000000},
        {&app::Form1::menu_View_Marker_white, kBlue, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        Show(
            w,
            Doc({{u"7DF ", kRed, kAutoColor}, {u"0A", kBlue, kAutoColor}, {u" 1B", kAutoColor, kAutoColor}}));
        Select(w, 4, 2);
        (w.*c.item)->trigger();
        const RichText shown = Shown(w);
        EXPECT_EQ(platform::Utf16ToUtf8(shown.Text()), "7DF 0A 1B");
        for (int32_t i = 0; i < shown.Length(); ++i) {
            // The text is "7DF 0A 1B", so positions 4 and 5 are the selected byte. Every other
            // position must keep what it had: red up to 3, the automatic colour from 6 on, and no
            // marker on either side.
            const bool selected = i == 4 || i == 5;
            EXPECT_EQ(shown.ColorAt(i), selected ? c.color : i < 4 ? kRed : kAutoColor) << i;
            EXPECT_EQ(shown.BackAt(i), selected ? c.back : kAutoColor) << i;
        }
    }
}

TEST(ViewMenu, CutDeleteUndoDateAndTheKeys) {
    Started s("edit-cut");
    app::Form1& w = *s.w;
    Show(w, Doc({{u"7DF 0A 1B", kAutoColor, kAutoColor}}));
    // A known text that the cut has to replace. Without it, a clipboard left over from an earlier
    // test could make the check below pass.
    QApplication::clipboard()->setText(QStringLiteral("other"));
    Select(w, 4, 3);
    w.menu_View_Ctrl_X->trigger();
    EXPECT_EQ(w.RTB_MainView->toPlainText(), QStringLiteral("7DF 1B"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0A "));
    ASSERT_TRUE(w.menu_View_Ctrl_Z->isEnabled());
    w.menu_View_Ctrl_Z->trigger();
    EXPECT_EQ(w.RTB_MainView->toPlainText(), QStringLiteral("7DF 0A 1B"));
    // Delete must leave the clipboard alone: it removes "7DF ", and the clipboard still holds the
    // "0A " from the cut.
    Select(w, 0, 4);
    w.menu_View_DEL->trigger();
    EXPECT_EQ(w.RTB_MainView->toPlainText(), QStringLiteral("0A 1B"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0A "));

    // The keys do what their items do: Ctrl+C puts our RTF on the clipboard; Ctrl+V with a
    // selection does nothing, as its item is disabled; Del without a selection deletes a character.
    Select(w, 0, 2);
    QTest::keyClick(w.RTB_MainView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0A"));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/rtf")));
    // The clipboard holds "0A" at this point, so unchanged text means that the key was ignored,
    // not that there was nothing to paste.
    QTest::keyClick(w.RTB_MainView, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.RTB_MainView->toPlainText(), QStringLiteral("0A 1B"));
    Select(w, 2, 0);
    QTest::keyClick(w.RTB_MainView, Qt::Key_Delete);
    EXPECT_EQ(w.RTB_MainView->toPlainText(), QStringLiteral("0A1B"));

    // The date goes in at the caret, with a space after it.
    Select(w, 2, 0);
    w.menu_View_Date->trigger();
    // The clock's value is unknown here, so the pattern checks the shape and the place: behind
    // "0A", with one space before "1B". The exact digits and weekdays are checked on
    // DateInsertText with fixed times.
    const QRegularExpression date(QStringLiteral(
        "^0A[0-9]{4}年(0[1-9]|1[0-2])月[0-3][0-9]日\\([日月火水木金土]\\) [0-2][0-9]:[0-5][0-9] 1B$"));
    EXPECT_TRUE(date.match(w.RTB_MainView->toPlainText()).hasMatch())
        << w.RTB_MainView->toPlainText().toStdString();
}

TEST(ViewMenu, WhileConnectedItWorksOnTheLiveTableAndTheSnapshotTakesIt) {
    Started s("edit-live");
    app::Form1& w = *s.w;
    w.device.t_SaveFormat = 2;
    w.device.t_SaveFilePath_mode = 0;
    const RichText table = Table();
    bool ran = false;
    // Every entry is replaced, so whichever routine the connect button picks runs these checks.
    // They have to run inside it, because the live face is in use just as long as the routine has
    // not returned.
    for (auto& by_window : w.routines) {
        for (auto& routine : by_window) {
            routine = [&](app::MainFields&) {
                ran = true;
                w.ShowTable(table);
                QWidget* live = w.RTB_MainView_Live->viewport();
                EXPECT_FALSE(w.RTB_MainView_Live->isHidden());

                // As through FormBG2 or the extended windows: FormBG's timer stays off.
                QApplication::clipboard()->setText(QStringLiteral("clip"));
                // The live face counts in the table's positions, CR and LF apart, so "7DF" is at
                // 11 here and not at the editor's 10.
                w.RTB_MainView_Live->Select(11, 3);
                PressOn(live);
                EXPECT_TRUE(w.menu_View->isVisible());
                EXPECT_EQ(States(w), "00110111111110");
                w.menu_View->hide();
                w.menu_View_Ctrl_C->trigger();
                EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("7DF"));
                w.menu_View_Marker_Yellow->trigger();
                // Position 12 is the middle letter of the selected "7DF" (11 to 13), so the marker
                // went into the live document itself and not into the hidden editor.
                EXPECT_EQ(w.RTB_MainView_Live->Document().BackAt(12), kYellow);

                // Drops anything recorded earlier. The one box counted below, and read again after
                // the connection has ended, is then the message of this save.
                s.boxes.shown.clear();
                QTest::mouseClick(w.Bt_SaveFile, Qt::LeftButton);
                EXPECT_EQ(s.boxes.shown.size(), 1u);

                // Through FormBG: no menu, and the view gives the focus away.
                w.Window(adapters::WindowKind::FormBG).TimerBackView.SetEnabled(true);
                PressOn(live);
                EXPECT_FALSE(w.menu_View->isVisible());
                QFocusEvent focus(QEvent::FocusIn);
                // The live face follows the same rule as the editor: while FormBG draws, a focus
                // event passes the focus on to the status box.
                QApplication::sendEvent(w.RTB_MainView_Live, &focus);
                EXPECT_EQ(w.focusWidget(), w.TB_Status);
                w.Window(adapters::WindowKind::FormBG).TimerBackView.SetEnabled(false);
                return 0;
            };
        }
    }
    // The click returns once the routine has. `ran` shows that the checks inside took place at
    // all; without it the test could pass with none of them executed.
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
    ASSERT_TRUE(ran);
    ASSERT_EQ(s.boxes.shown.size(), 1u);
    EXPECT_EQ(s.boxes.shown[0].text, "保存しました");
    fs::path snapshot;
    // The file's full name is not known in advance, so the folder is searched for the prefix.
    for (const auto& entry : fs::directory_iterator(s.folder)) {
        if (entry.path().filename().string().starts_with("QV")) {
            snapshot = entry.path();
        }
    }
    ASSERT_FALSE(snapshot.empty());
    // The snapshot is stored in code page 932 and is converted before comparing. It must hold the
    // live table's text; the yellow marker added before the save changes no character.
    EXPECT_EQ(platform::Cp932ToUtf8(testing_support::ReadAll(snapshot)), platform::Utf16ToUtf8(table.Text()));
}

TEST(ViewMenu, TheClauseBeingConvertedIsBlackOnWhite) {
    Started s("edit-ime");
    app::Form1& w = *s.w;
    // With an empty document, the first block's layout holds nothing but the composition, so the
    // formats read below are those of the input method.
    Show(w, RichText());
    QTextCharFormat underlined;
    underlined.setUnderlineStyle(QTextCharFormat::DashUnderline);
    QTextCharFormat highlighted;
    highlighted.setBackground(QColor(Qt::darkBlue));
    highlighted.setForeground(QColor(Qt::white));
    // Four characters in two clauses: the first two underlined, the last two highlighted in white
    // on dark blue, as an input method marks the clause being converted. The event is sent
    // straight to the editor, since no input method runs here.
    QInputMethodEvent compose(
        QStringLiteral("きょうは"),
        {{QInputMethodEvent::TextFormat, 0, 2, QVariant::fromValue<QTextFormat>(underlined)},
         {QInputMethodEvent::TextFormat, 2, 2, QVariant::fromValue<QTextFormat>(highlighted)}});
    QApplication::sendEvent(w.RTB_MainView, &compose);
    const QList<QTextLayout::FormatRange> formats = w.RTB_MainView->document()->begin().layout()->formats();
    ASSERT_EQ(formats.size(), 2);
    // The clause that is not being converted keeps its own look: the dashed underline stays and no
    // background is added. Just the clause that came with a highlight is repainted.
    EXPECT_FALSE(formats[0].format.hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(formats[0].format.underlineStyle(), QTextCharFormat::DashUnderline);
    EXPECT_EQ(formats[1].start, 2);
    EXPECT_EQ(formats[1].format.foreground().color(), QColor(Qt::black));
    EXPECT_EQ(formats[1].format.background().color(), QColor(Qt::white));
}

TEST(DateText, FourDigitYearTwoDigitFieldsAndTheWeekday) {
    struct Case {
        logging::LocalTime at;
        std::u16string text;
    };
    // The edges covered: seconds are cut off, not rounded (16:35:59 gives 16:35); single digits
    // get a zero; a leap day; the last minute of a year; and 2100, which is no leap year, so a
    // weekday count that took it for one would be a day off in March.
    const Case cases[] = {
        {{2015, 3, 21, 16, 35, 59}, u"2015年03月21日(土) 16:35 "},
        {{2024, 2, 1, 9, 5, 0}, u"2024年02月01日(木) 09:05 "},
        {{2024, 2, 29, 0, 0, 0}, u"2024年02月29日(木) 00:00 "},
        {{1999, 12, 31, 23, 59, 0}, u"1999年12月31日(金) 23:59 "},
        {{2100, 3, 1, 12, 0, 0}, u"2100年03月01日(月) 12:00 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Utf16ToUtf8(app::DateInsertText(c.at)), platform::Utf16ToUtf8(c.text));
    }
    // A week from Sunday 1 January 2023.
    const std::u16string_view week = u"日月火水木金土";
    for (int day = 1; day <= 7; ++day) {
        const std::u16string text = app::DateInsertText({2023, 1, day, 8, 0, 0});
        // The weekday is at index 12: four digits and 年, two and 月, two and 日 make eleven
        // characters, and the bracket is the twelfth. Each character here is one UTF-16 unit.
        EXPECT_EQ(text[12], week[static_cast<size_t>(day - 1)]) << day;
    }
}

TEST(LiveFaceEdits, PastedRichTextKeepsItsNeighboursAndPlainTextTakesTheirColours) {
    RichText doc = Doc({{u"7DF ", kRed, kAutoColor}, {u"0A", kBlue, kPink}});
    // The editor works on the document it was given and replaces that document's current
    // selection, so each Select on `doc` decides where the next replacement goes.
    app::RichTextEditor editor(doc);
    doc.Select(4, 0);
    editor.ReplaceSelection(Doc({{u"x", kAutoColor, kYellow}}));
    // After the insertion the text is "7DF x0A", so position 6 is the "A". The plain "yz" takes
    // over its blue on pink and joins the "0", which gives the run {5, 3}. The caret ends behind
    // the new text, at 8.
    doc.Select(6, 1);
    editor.ReplaceSelection(u"yz");
    EXPECT_EQ(platform::Utf16ToUtf8(doc.Text()), "7DF x0yz");
    const std::vector<platform::RichRun> runs = {
        {0, 4, kRed, kAutoColor}, {4, 1, kAutoColor, kYellow}, {5, 3, kBlue, kPink}};
    EXPECT_EQ(doc.Runs(), runs);
    EXPECT_EQ(doc.SelStart(), 8);
    EXPECT_EQ(doc.SelLength(), 0);
}

// ---- the two faces of the view -----------------------------------------------------------------

// A tick that lists new rows above the selection leaves both ends of the selection on the text
// they were on: on the same row (found by its identifier, with the extended table's mark) at the
// same place, whatever the rows above and the row's own values now are.
TEST(LiveFace, ASelectionStaysOnItsTextWhenRowsAppearAbove) {
    const std::u16string standard = u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n";
    const std::u16string extended = u"E    ID    DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n";
    const std::u16string footer = u"\r\n除外範囲： 200 ～ 2FF\r\n";
    struct Case {
        const char* what;
        std::u16string before;
        std::u16string after;
        std::u16string from;  // the selection begins where this text begins in before
        int length;
        std::u16string selected_after;
    };
    // Each end is carried over by itself. In the second case the 15 characters run from the "00"
    // of row 001 to the "7DF" of the next row; when row 123 appears between them, the selection
    // grows to take it in. In the fourth, an end at the close of a row stays there, so "100ms"
    // becomes "1000ms".
    const Case cases[] = {
        {"bytes of a row",
         standard + u"001  1   00   100ms\r\n7DF  8   02 01 0D 00 00 00 00 00   100ms\r\n" + footer,
         standard +
             u"001  1   00   100ms\r\n123  3   0A 10 00   100ms\r\n7DF  8   02 01 0E 00 00 00 00 00   "
             u"1000ms\r\n" +
             footer,
         u"02 01 0D", 8, u"02 01 0E"},
        {"from one row into the next", standard + u"001  1   00   100ms\r\n7DF  1   02   100ms\r\n" + footer,
         standard + u"001  1   00   100ms\r\n123  1   0A   100ms\r\n7DF  1   02   100ms\r\n" + footer,
         u"00   100ms\r\n7DF", 15, u"00   100ms\r\n123  1   0A   100ms\r\n7DF"},
        {"the extended row of an identifier that also has a standard row",
         extended + u"  00000100  1   00   100ms\r\n* 00000100  2   AA BB   100ms\r\n" + footer,
         extended +
             u"  00000050  1   11   100ms\r\n  00000100  1   00   100ms\r\n* 00000050  1   22   100ms\r\n"
             u"* 00000100  2   AA BB   100ms\r\n" +
             footer,
         u"AA BB", 5, u"AA BB"},
        {"the end of a row whose period grows a digit", standard + u"7DF  1   02   100ms\r\n" + footer,
         standard + u"001  1   00   100ms\r\n7DF  1   02   1000ms\r\n" + footer, u"100ms", 5, u"1000ms"},
        {"the footer", standard + u"7DF  1   02   100ms\r\n" + footer,
         standard + u"001  1   00   100ms\r\n7DF  1   02   100ms\r\n" + footer, u"200 ～ 2FF", 9,
         u"200 ～ 2FF"},
    };
    for (const Case& c : cases) {
        app::LiveTableView view;
        view.SetDocument(Doc({{c.before, kAutoColor, kAutoColor}}));
        // The start is looked up in the old table, so `from` must occur there, and its first
        // occurrence is the one used. The check that follows makes sure that start and length mark
        // the intended text before the tick.
        view.Select(static_cast<int>(c.before.find(c.from)), c.length);
        ASSERT_EQ(view.SelectedText().toStdString(),
                  platform::Utf16ToUtf8(c.before.substr(c.before.find(c.from), c.length)))
            << c.what;
        view.SetDocument(Doc({{c.after, kAutoColor, kAutoColor}}));
        EXPECT_EQ(view.SelectedText().toStdString(), platform::Utf16ToUtf8(c.selected_after)) << c.what;
        // The next tick with the same rows changes nothing.
        view.SetDocument(Doc({{c.after, kAutoColor, kAutoColor}}));
        EXPECT_EQ(view.SelectedText().toStdString(), platform::Utf16ToUtf8(c.selected_after)) << c.what;
    }
}

namespace {

// The most stretches of dark pixels that one row of the image holds between x0 and x1.
int MostDarkStretches(const QImage& image, int x0, int x1) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        // Counts the changes from light to dark along a row, so a stem several pixels wide counts
        // once: dark, dark, light, dark gives 2. If the stems of an "m" run together, the count
        // falls below 3.
        int stretches = 0;
        bool dark = false;
        for (int x = std::max(0, x0); x < std::min(x1, image.width()); ++x) {
            const bool now = qGray(image.pixel(x, y)) < 128;
            stretches += now && !dark ? 1 : 0;
            dark = now;
        }
        most = std::max(most, stretches);
    }
    return most;
}

}  // namespace

// Both faces draw the table's default font where IPAGothic keeps its letters whole: an "m", the
// letter of the periods' "ms", shows its three stems in the live table and in the editor that
// receives the table when the connection ends (at 12 px, 9 points, they ran into one grey block).
// Both faces draw it at the same size.
TEST(ViewFaces, TheMOfMsShowsItsThreeStems) {
    Started s("view-font");
    app::Form1& w = *s.w;
    const RichText period = Doc({{u"m", kAutoColor, kAutoColor}});
    bool ran = false;
    for (auto& by_window : w.routines) {
        for (auto& routine : by_window) {
            routine = [&](app::MainFields&) {
                ran = true;
                w.ShowTable(period);
                const QImage live = w.RTB_MainView_Live->viewport()->grab().toImage();
                EXPECT_EQ(MostDarkStretches(live, 0, live.width()), 3);
                w.RTB_MainView_Live->Select(1, 0);  // the editor's caret goes behind the letter
                return 0;
            };
        }
    }
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
    ASSERT_TRUE(ran);
    ASSERT_EQ(Shown(w).Text(), period.Text());
    const QImage editor = w.RTB_MainView->viewport()->grab().toImage();
    QTextCursor at(w.RTB_MainView->document());
    // Just the strip between the letter's left and right edge is examined. The end is exclusive,
    // so a caret drawn behind the letter is not counted as a fourth stem.
    const int left = w.RTB_MainView->cursorRect(at).left();
    at.setPosition(1);
    EXPECT_EQ(MostDarkStretches(editor, left, w.RTB_MainView->cursorRect(at).left()), 3);
    EXPECT_EQ(QFontInfo(w.RTB_MainView->document()->defaultFont()).pixelSize(),
              QFontInfo(w.RTB_MainView_Live->font()).pixelSize());
}

namespace {

// The columns of the image that hold a pixel other than white, in every row or in the one given.
std::set<int> PaintedSet(const QImage& image, int only_row = -1) {
    std::set<int> columns;
    // With a row given, the loop covers that one row; with -1, the whole height. A column counts
    // as painted if any pixel in it differs from pure white, so the faint edges of smoothed
    // letters count too.
    for (int y = only_row < 0 ? 0 : only_row; y < (only_row < 0 ? image.height() : only_row + 1); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::white)) {
                columns.insert(x);
            }
        }
    }
    return columns;
}

// The lowest row of the image with a pixel other than white. Under the baseline of digits and of
// letters without descenders, only the backgrounds reach it.
int LowestPaintedRow(const QImage& image) {
    for (int y = image.height() - 1; y > 0; --y) {
        if (!PaintedSet(image, y).empty()) {
            return y;
        }
    }
    // The loop stops above row 0, so 0 stands both for paint in the top row alone and for a blank
    // image.
    return 0;
}

// The same as stretches from-to: "4-9 11-16".
std::string PaintedColumns(const QImage& image, int only_row = -1) {
    const std::set<int> columns = PaintedSet(image, only_row);
    std::string out;
    // The loop head has no step of its own: the inner loop moves the iterator past each unbroken
    // stretch. For the columns 4, 5, 6 and 9 it writes "4-6" and then "9-9".
    for (auto it = columns.begin(); it != columns.end();) {
        const int from = *it;
        int to = from;
        while (++it != columns.end() && *it == to + 1) {
            ++to;
        }
        out += (out.empty() ? "" : " ") + std::to_string(from) + "-" + std::to_string(to);
    }
    return out;
}

// The first painted column after the last gap wider than two blanks: the period of a table row.
int LastColumnStart(const std::set<int>& columns) {
    // Starts at the first painted column, or -1 for an empty set, and moves on at each wide gap.
    // With paint at 10, 17 and 40 the step of 7 is passed over and the step of 23 makes 40 the
    // result.
    int start = columns.empty() ? -1 : *columns.begin();
    for (auto it = columns.begin(); it != columns.end() && std::next(it) != columns.end(); ++it) {
        if (*std::next(it) - *it > 14) {
            start = *std::next(it);
        }
    }
    return start;
}

}  // namespace

// Both faces draw every character of a row at its column, whatever the colours of the row: the text,
// the markers and the selection of the live table stand where the editor draws them, full-width
// characters taking two columns, so the period column of the table lines up from row to row.
TEST(ViewFaces, EveryCharacterStandsAtItsColumnWhateverTheRowsColours) {
    Started s("view-columns");
    app::Form1& w = *s.w;
    w.TB_Status->setFocus();  // the editor draws no caret
    app::LiveTableView live;
    live.resize(w.RTB_MainView->size());
    live.show();
    const std::u16string row = u"7DF  8   00 11 22 33 44 55 66 77   100ms";
    RichText every_byte;
    every_byte.Append(row.substr(0, 9));
    // Byte k takes the two characters at 9 + 3k and its blank the one at 11 + 3k. The last byte, k
    // = 7, is at 30 and its blank at 32, so the rest of the row begins at 33.
    for (int k = 0; k < 8; ++k) {
        every_byte.Append(row.substr(9 + 3 * k, 2), k % 2 == 0 ? kRed : kBlue);
        every_byte.Append(row.substr(11 + 3 * k, 1));
    }
    every_byte.Append(row.substr(33), 0x969696);
    struct Case {
        const char* what;
        RichText row;
        int sel_start, sel_length;
    };
    // In the marker case, the selection at 27 covers "66", right behind the yellow "55" at 24, so
    // marker and selection are both on the row. The last case holds a character of two UTF-16
    // units; position 3 is the "y" behind it, as both faces count units.
    const Case cases[] = {
        {"one colour", Doc({{row, kAutoColor, kAutoColor}}), 0, 0},
        {"every byte in a colour of its own", every_byte, 0, 0},
        {"markers and a selection",
         Doc({{row.substr(0, 13), kRed, kAutoColor},
              {row.substr(13, 5), kAutoColor, kPink},
              {row.substr(18, 6), kAutoColor, kAutoColor},
              {row.substr(24, 2), kBlue, kYellow},
              {row.substr(26), kAutoColor, kAutoColor}}),
         27, 2},
        {"full-width characters", Doc({{u"温度 ", kRed, kPink}, {u"～ 0A   100ms", kAutoColor, kAutoColor}}),
         4, 3},
        {"a character of another font",
         Doc({{u"x\U0001F600y ", kAutoColor, kPink}, {u"0A", kRed, kAutoColor}}), 3, 2},
    };
    std::set<int> periods;
    for (const Case& c : cases) {
        live.SetDocument(c.row);
        // Must follow SetDocument, which tries to carry the previous selection over to the new
        // text; here each case needs its own.
        live.Select(c.sel_start, c.sel_length);
        const QImage shown_live = live.viewport()->grab().toImage();
        Show(w, c.row);
        Select(w, c.sel_start, c.sel_length);
        const QImage shown_editor = w.RTB_MainView->viewport()->grab().toImage();
        EXPECT_EQ(PaintedColumns(shown_live), PaintedColumns(shown_editor)) << c.what;
        // The lowest painted row shows backgrounds without letters. A marker or a selection that
        // is displaced while the text is in place is found here, even if letters hide it in the
        // full comparison.
        EXPECT_EQ(PaintedColumns(shown_live, LowestPaintedRow(shown_live)),
                  PaintedColumns(shown_editor, LowestPaintedRow(shown_editor)))
            << c.what << ": the backgrounds";
        // Rows with the same text differ in colours alone, so their period must start at the same
        // pixel. The set ends with one member if they agree; rows with other text are left out.
        if (c.row.Text() == row) {
            periods.insert(LastColumnStart(PaintedSet(shown_live)));
        }
        // A click puts the caret where it does in the editor.
        std::string clicked_live;
        std::string clicked_editor;
        // Steps of two pixels cross each character at several points, including both halves, where
        // the caret falls before or behind it. The positions are joined to one string, so a
        // failure shows where the faces part.
        for (int x = 0; x < 300; x += 2) {
            QTest::mouseClick(live.viewport(), Qt::LeftButton, {}, QPoint(x, 5));
            clicked_live += std::to_string(live.SelectionStart()) + " ";
            clicked_editor +=
                std::to_string(w.RTB_MainView->cursorForPosition(QPoint(x, 9)).position()) + " ";
        }
        EXPECT_EQ(clicked_live, clicked_editor) << c.what;
    }
    EXPECT_EQ(periods.size(), 1u) << "the period column of the live table zigzags";
}

// The view keeps its place and its selection when it changes faces, both ways, wherever the
// selection is: the line at its top (at the end: the table's last line at its bottom) and how far it
// is scrolled to the right.
TEST(ViewFaces, ThePlaceAndTheSelectionCarryOverBothWays) {
    Started s("view-scroll");
    app::Form1& w = *s.w;
    RichText table;
    for (int r = 0; r < 2000; ++r) {
        table.Append(u"7DF  8   00 ");
        table.Append(u"11", kRed);
        // The sixty extra characters make the rows wider than the view, so that there is something
        // to scroll to the right.
        table.Append(u" 22 33 44 55 66 77   100ms   " + std::u16string(60, u'x') + u"\r\n");
    }
    const int end = table.Length();
    QScrollBar* editor_lines = w.RTB_MainView->verticalScrollBar();
    QScrollBar* editor_x = w.RTB_MainView->horizontalScrollBar();
    QScrollBar* live_lines = w.RTB_MainView_Live->verticalScrollBar();
    QScrollBar* live_x = w.RTB_MainView_Live->horizontalScrollBar();
    constexpr int kEnd = -1;
    struct Place {
        int line;  // or kEnd
        int x;
        int start, length;  // the selection, in the table's positions
    };
    struct Case {
        const char* what;
        Place idle, live;
    };
    const Case cases[] = {
        {"at the top", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"in the middle, scrolled to the right", {700, 120, end, 0}, {1200, 80, end, 0}},
        {"at the end, the selection at the top", {kEnd, 0, 9, 5}, {kEnd, 200, 0, 3}},
        {"from the end into the middle", {kEnd, 40, end - 20, 20}, {300, 0, 0, 0}},
    };
    // The last place is compared as "at the end" and not by number, because the two scroll bars
    // need not have the same maximum.
    const auto place_of = [](QScrollBar* lines, QScrollBar* x) {
        return std::pair(lines->value() == lines->maximum() ? kEnd : lines->value(), x->value());
    };
    for (const Case& c : cases) {
        Show(w, table);
        const auto editor_position = [&table](int pos) {
            return platform::qt::QTextPosition(table.Text(), pos);
        };
        // The length is the difference of two converted positions, as a line end inside the
        // selection shortens it. The last 20 characters of the table, for instance, include its
        // final CR LF and are 19 in the editor.
        Select(w, editor_position(c.idle.start),
               editor_position(c.idle.start + c.idle.length) - editor_position(c.idle.start));
        editor_lines->setValue(c.idle.line == kEnd ? editor_lines->maximum() : c.idle.line);
        editor_x->setValue(c.idle.x);
        // Makes sure that the editor really took the place. A value beyond the scroll bar's range
        // would be cut to its maximum, and the carry-over would then be tested from somewhere
        // else.
        ASSERT_EQ(place_of(editor_lines, editor_x), std::pair(c.idle.line, c.idle.x)) << c.what;
        for (auto& by_window : w.routines) {
            for (auto& routine : by_window) {
                routine = [&](app::MainFields&) {
                    // Lets pending layout and resize events run, so the scroll bars have their
                    // final range before they are read.
                    QCoreApplication::processEvents();
                    EXPECT_EQ(place_of(live_lines, live_x), std::pair(c.idle.line, c.idle.x))
                        << c.what << ": the live face";
                    EXPECT_EQ(w.RTB_MainView_Live->SelectionStart(), c.idle.start) << c.what;
                    EXPECT_EQ(w.RTB_MainView_Live->SelectionLength(), c.idle.length) << c.what;
                    w.ShowTable(table);
                    // The selection comes before the scroll bars, so that the bars have the last
                    // word on the place, even where the selection lies far outside the part shown.
                    w.RTB_MainView_Live->Select(c.live.start, c.live.length);
                    live_lines->setValue(c.live.line == kEnd ? live_lines->maximum() : c.live.line);
                    live_x->setValue(c.live.x);
                    return 0;
                };
            }
        }
        QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
        QCoreApplication::processEvents();
        // The way back. The live face was left at another place with another selection, so an
        // editor that had merely kept its old state would fail in the cases where the two differ.
        EXPECT_EQ(place_of(editor_lines, editor_x), std::pair(c.live.line, c.live.x))
            << c.what << ": the editor";
        const QTextCursor selection = w.RTB_MainView->textCursor();
        EXPECT_EQ(selection.selectionStart(), editor_position(c.live.start)) << c.what;
        EXPECT_EQ(selection.selectionEnd(), editor_position(c.live.start + c.live.length)) << c.what;
    }
}

TEST(EditorFill, ATableComesBackWithItsColoursAndEveryLineEndIsOneLine) {
    Started s("fill-round-trip");
    app::Form1& w = *s.w;
    struct Case {
        const char* what;
        RichText table;
        RichText back;  // what the editor gives back
        int lines;
    };
    // The line counts include the empty line behind a final line end: 300 rows, the heading and
    // that line make 302. The editor keeps line ends as breaks between blocks, without a colour,
    // so each one comes back as CR LF in the automatic colours, whether it went in as a pair, a
    // lone CR or a lone LF.
    const Case cases[] = {
        {"a coloured table", Table(), Table(), 3},
        {"a long coloured table", LongTable(300), LongTable(300), 302},
        {"empty", RichText(), RichText(), 1},
        {"the CR and the LF of a line end in two colours",
         Doc({{u"7DF\r", kRed, kAutoColor}, {u"\n0A", kAutoColor, kPink}}),
         Doc({{u"7DF", kRed, kAutoColor}, {u"\r\n", kAutoColor, kAutoColor}, {u"0A", kAutoColor, kPink}}), 2},
        {"a lone CR and a lone LF", Doc({{u"a\rb\nc", kBlue, kAutoColor}}),
         Doc({{u"a", kBlue, kAutoColor},
              {u"\r\n", kAutoColor, kAutoColor},
              {u"b", kBlue, kAutoColor},
              {u"\r\n", kAutoColor, kAutoColor},
              {u"c", kBlue, kAutoColor}}),
         3},
        {"characters beyond code page 932",
         Doc({{u"温度 ", kRed, kYellow}, {u"\U0001F600 x", kAutoColor, kPink}}),
         Doc({{u"温度 ", kRed, kYellow}, {u"\U0001F600 x", kAutoColor, kPink}}), 1},
    };
    for (const Case& c : cases) {
        // An edit first: the fill leaves no undo step behind.
        Show(w, Doc({{u"x", kAutoColor, kAutoColor}}));
        CaretToEnd(w);
        QTest::keyClicks(w.RTB_MainView, QStringLiteral("y"));
        // Confirms that there is an undo step to lose; the check at the end of the case would
        // otherwise prove nothing.
        ASSERT_TRUE(w.RTB_MainView->document()->isUndoAvailable());

        Show(w, c.table);
        const RichText shown = Shown(w);
        EXPECT_EQ(platform::Utf16ToUtf8(shown.Text()), platform::Utf16ToUtf8(c.back.Text())) << c.what;
        EXPECT_EQ(shown.Runs(), c.back.Runs()) << c.what;
        EXPECT_EQ(w.RTB_MainView->document()->blockCount(), c.lines) << c.what;
        EXPECT_FALSE(w.RTB_MainView->document()->isUndoAvailable()) << c.what;
    }

    // What the view shows: the markers are painted.
    Show(w, Table());
    const QImage shown = w.RTB_MainView->viewport()->grab().toImage();
    int pink = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // Adds one for each pixel of exactly the marker's colour. Letter edges blend into
            // other shades, so the test asks for some such pixels and not for a number.
            pink += platform::qt::ToColorValue(shown.pixelColor(x, y)) == kPink;
        }
    }
    EXPECT_GT(pink, 0);
}

TEST(EditorFill, TheHandOverAtDisconnectKeepsTheTableThePlaceAndTheSelectionWithoutAnUndoStep) {
    Started s("fill-hand-over");
    app::Form1& w = *s.w;
    Show(w, LongTable(2000));
    w.RTB_MainView->verticalScrollBar()->setValue(700);
    // The scroll bar counts lines, one to each block, so the value 700 puts block 700 at the top.
    ASSERT_EQ(w.RTB_MainView->cursorForPosition(QPoint(0, 0)).blockNumber(), 700);

    const RichText table = LongTable(3000);
    const std::u16string& text = table.Text();
    // "33" of the row on line 1205, in the table's positions (CR LF counts two).
    size_t at = 0;
    for (int line = 0; line < 1205; ++line) {
        at = text.find(u"\r\n", at) + 2;
    }
    const int sel_start = static_cast<int>(text.find(u"33", at));
    std::vector<int> added_chars;
    bool ran = false;
    for (auto& by_window : w.routines) {
        for (auto& routine : by_window) {
            routine = [&](app::MainFields&) {
                ran = true;
                EXPECT_EQ(w.RTB_MainView_Live->FirstVisibleLine(), 700);  // the editor's place
                w.ShowTable(table);
                w.RTB_MainView_Live->ScrollToLine(1200);
                w.RTB_MainView_Live->Select(sel_start, 2);
                // Connected while the routine runs, after the table went to the live face, so the
                // list holds the changes of the hand-over and not those of the earlier Show.
                QObject::connect(w.RTB_MainView->document(), &QTextDocument::contentsChange,
                                 [&](int, int, int added) { added_chars.push_back(added); });
                return 0;
            };
        }
    }
    QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);
    ASSERT_TRUE(ran);
    // Emptied (Qt adds the empty line first), then the whole table in one change.
    const std::vector<int> expected_changes = {1, 0, w.RTB_MainView->document()->characterCount() - 1};
    EXPECT_EQ(added_chars, expected_changes);
    const RichText shown = Shown(w);
    // Runs are compared along with the text. As a plain condition, a mismatch does not print both
    // tables.
    EXPECT_TRUE(shown == table);
    EXPECT_FALSE(w.RTB_MainView->document()->isUndoAvailable());
    EXPECT_FALSE(w.menu_View_Ctrl_Z->isEnabled());
    EXPECT_EQ(w.RTB_MainView->cursorForPosition(QPoint(0, 0)).blockNumber(), 1200);
    const QTextCursor selection = w.RTB_MainView->textCursor();
    EXPECT_EQ(selection.selectedText(), QStringLiteral("33"));
    EXPECT_EQ(selection.block().blockNumber(), 1205);
}

TEST(EditorFill, ALongSavedTableIsLaidOutOnlyWhereItIsShownAndAPasteOfItIsOneUndoStep) {
    constexpr int kRows = 20000;
    const RichText table = LongTable(kRows);
    Started s("fill-long", &table);
    app::Form1& w = *s.w;
    QCoreApplication::processEvents();
    QTextDocument& doc = *w.RTB_MainView->document();
    // The plain-text layout is what lets lines wait until they are shown, and the scroll bar count
    // lines. A general document layout would make the counts below meaningless, so the test stops
    // here if it is missing.
    ASSERT_NE(qobject_cast<QPlainTextDocumentLayout*>(doc.documentLayout()), nullptr);
    // The heading and the empty line behind the last line end add two to the rows.
    EXPECT_EQ(doc.blockCount(), kRows + 2);
    EXPECT_TRUE(Shown(w) == table);
    EXPECT_FALSE(doc.isUndoAvailable());
    // Scrolled to its end.
    QWidget* viewport = w.RTB_MainView->viewport();
    EXPECT_EQ(w.RTB_MainView->cursorForPosition(QPoint(0, viewport->height() - 1)).blockNumber(),
              doc.blockCount() - 1);
    // Only the lines around those shown have a layout.
    const auto laid_out = [&doc] {
        int n = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            // A block that has not been laid out has no lines yet, so counting blocks with at
            // least one line tells how much work the view has done. The comparison adds 0 or 1.
            n += b.layout()->lineCount() > 0;
        }
        return n;
    };
    EXPECT_LT(laid_out(), 200);

    // The whole table copied and pasted at the end, then undone in one step.
    w.menu_View_All_Copy->trigger();
    Select(w, 0, 0);  // the selection changes after the clipboard did
    CaretToEnd(w);
    w.menu_View_Ctrl_V->trigger();
    // One table has kRows + 1 line ends. Pasted behind itself it makes 2 * kRows + 2 of them, and
    // the text behind the last one is one more line.
    EXPECT_EQ(doc.blockCount(), 2 * kRows + 3);
    EXPECT_LT(laid_out(), 200);
    RichText twice = table;
    twice.Select(twice.Length(), 0);
    // The expected table is built with the model's own editor, apart from the Qt document, so the
    // two ways of pasting check each other.
    app::RichTextEditor(twice).ReplaceSelection(table);
    EXPECT_TRUE(Shown(w) == twice);
    // A single trigger has to bring the old table back; a paste split into several steps would
    // leave part of the second copy.
    w.menu_View_Ctrl_Z->trigger();
    EXPECT_TRUE(Shown(w) == table);
}

TEST(EditorFill, ASavedTableLargerThanTheClipboardsBoundComesBackAtStartAndIsSavedBackWhole) {
    const RichText table = testing_support::LargeTable();
    Started s("fill-large", &table);
    // The precondition of the test: the file exceeds the bound set for clipboard RTF. The
    // program's own file has a larger bound, so it must load without a message.
    ASSERT_GT(fs::file_size(s.folder / "lglist.dat"), platform::kRtfMaxInputBytes);
    EXPECT_TRUE(s.boxes.shown.empty());
    EXPECT_TRUE(Shown(*s.w) == table);
    // Closing writes the table back. It is read again from disk into a fresh document, so a table
    // cut short on the way in or out would differ.
    ASSERT_TRUE(s.w->close());
    RichText saved;
    EXPECT_EQ(settings::LogList_Load(saved, s.folder), settings::LogListLoad::Loaded);
    EXPECT_TRUE(saved == table);
}

TEST(EditorFill, ASavedTableTooLargeToLoadIsSaidAndClosingLeavesItAsItIs) {
    // The steps of Started are repeated by hand, because the oversized lglist.dat has to be in the
    // folder before the window is built, and LogList_Save is not what makes it.
    const fs::path folder = testing_support::MakeProgramFolder("fill-too-large", testing_support::kOneOfEach);
    settings::ELM327_Info accepted;
    accepted.t_TERMS_OF_USE = 1;
    ASSERT_TRUE(settings::Setting_Save(accepted, folder));
    const fs::path file = folder / "lglist.dat";
    const std::string head = "{\\rtf1 a table of a larger machine";
    std::ofstream(file) << head;
    // One byte over the limit is the smallest size that must be refused. The known beginning stays
    // in place and the rest reads as zeros.
    fs::resize_file(file, settings::kLogListMaxBytes + 1);  // sparse: it takes no room
    ScriptedBoxes boxes;
    app::Form1 w(folder);
    w.UseMessageBoxes(boxes);
    ASSERT_TRUE(w.Load());
    w.show();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "保存されている表 " + file.string() +
                  " は大きすぎるため読み込めませんでした。\r\nこのファイルはそのまま残し、終"
                  "了時にも上書きしません。");
    EXPECT_TRUE(w.RTB_MainView->document()->isEmpty());
    // Gives the window a table that closing would normally save. The file must be left alone even
    // so, and not just when the view is empty.
    Show(w, Doc({{u"a new table\r\n", kAutoColor, kAutoColor}}));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(boxes.shown.size(), 1u);
    // Size and beginning together show that the file was neither replaced nor cut: a save of the
    // short new table would change both.
    EXPECT_EQ(fs::file_size(file), settings::kLogListMaxBytes + 1);
    std::string start(head.size(), '\0');
    std::ifstream(file).read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, head);
    EXPECT_TRUE(fs::exists(folder / "config.dat"));
}

TEST(EditorFill, DroppedRichTextKeepsItsColours) {
    Started s("fill-drop");
    app::Form1& w = *s.w;
    struct Case {
        const char* what;
        // A function that fills the data in place, as QMimeData cannot be copied into the table of
        // cases. The lambdas capture nothing and so convert to this plain pointer.
        void (*fill)(QMimeData&);
        uint32_t color, back;
    };
    const Case cases[] = {
        {"rich text",
         [](QMimeData& m) {
             // The HTML colours are the same as kRed and kPink with the bytes in the opposite
             // order: #ffd3f8 is 0xF8D3FF.
             m.setHtml(QStringLiteral("<span style=\"color:#ff0000;background-color:#ffd3f8\">AB</span>"));
             m.setText(QStringLiteral("AB"));
         },
         kRed, kPink},
        {"plain text", [](QMimeData& m) { m.setText(QStringLiteral("AB")); }, kAutoColor, kAutoColor},
    };
    for (const Case& c : cases) {
        Show(w, Doc({{u"xyz", kAutoColor, kAutoColor}}));
        QMimeData mime;
        c.fill(mime);
        // As a drag over the view ends on it.
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.RTB_MainView->viewport(), &enter);
        QDragMoveEvent move(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.RTB_MainView->viewport(), &move);
        // The point is at the left edge of the first line, so the text goes in before the "x" and
        // gives "ABxyz". The event does not own the data, which stays on the stack until the case
        // ends.
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.RTB_MainView->viewport(), &drop);
        const RichText shown = Shown(w);
        EXPECT_EQ(platform::Utf16ToUtf8(shown.Text()), "ABxyz") << c.what;
        ASSERT_EQ(shown.Length(), 5) << c.what;
        EXPECT_EQ(shown.ColorAt(0), c.color) << c.what;
        EXPECT_EQ(shown.BackAt(1), c.back) << c.what;
        // Position 2 is the old "x": the dropped colours must end with the dropped text and not
        // run on into what follows.
        EXPECT_EQ(shown.ColorAt(2), kAutoColor) << c.what;
    }
}
