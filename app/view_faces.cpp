// The table view's two faces in the main window: the editor while idle and the live table while
// connected, each as the view the edit menu works on; the menu's wiring, its keys, the focus rule
// while FormBG draws, and the colours of the clause the input method converts.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocumentFragment>
#include <algorithm>
#include <optional>

#include "app/form1.h"
#include "app/qt_clipboard.h"

namespace app {

namespace {

// The editor face's widget. Text dropped on it keeps its colours, as in a rich-text box.
class TableEditor : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    void insertFromMimeData(const QMimeData* source) override {
        if (isReadOnly() || !source->hasHtml()) {
            QPlainTextEdit::insertFromMimeData(source);
            return;
        }
        QTextCursor cursor = textCursor();
        cursor.insertFragment(QTextDocumentFragment::fromHtml(source->html(), document()));
        setTextCursor(cursor);
        ensureCursorVisible();
    }
};

// The editor face of the view. Edits go through its text cursor, so each one is a step of the
// editor's undo history.
class EditorFace : public ViewEditor {
  public:
    explicit EditorFace(QPlainTextEdit* edit) : edit_(edit) {}
    bool HasSelection() const override { return edit_->textCursor().hasSelection(); }
    bool Empty() const override { return edit_->document()->isEmpty(); }
    platform::RichText Whole() const override { return platform::qt::FromQTextDocument(*edit_->document()); }
    platform::RichText Selected() const override {
        QTextDocument selected;
        QTextCursor(&selected).insertFragment(edit_->textCursor().selection());
        return platform::qt::FromQTextDocument(selected);
    }
    void ReplaceSelection(std::u16string_view text) override {
        QString lines = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QTextCursor cursor = edit_->textCursor();
        cursor.insertText(lines);
        edit_->setTextCursor(cursor);
    }
    void ReplaceSelection(const platform::RichText& formatted) override {
        QTextCursor cursor = edit_->textCursor();
        platform::qt::InsertRichText(formatted, cursor);
        edit_->setTextCursor(cursor);
    }
    void SetSelColor(uint32_t color) override {
        QTextCharFormat format;
        format.setForeground(platform::qt::FromColorValue(color));
        edit_->textCursor().mergeCharFormat(format);
    }
    void SetSelBackColor(uint32_t color) override {
        QTextCharFormat format;
        format.setBackground(platform::qt::FromColorValue(color));
        edit_->textCursor().mergeCharFormat(format);
    }
    bool CanUndo() const override { return edit_->document()->isUndoAvailable(); }
    void Undo() override { edit_->undo(); }

  private:
    QPlainTextEdit* edit_;
};

// The live face while connected. It has no undo history; an edit changes the table it shows until
// the next view tick hands over a new one.
class LiveFace : public ViewEditor {
  public:
    explicit LiveFace(LiveTableView* view) : view_(view) {}
    bool HasSelection() const override { return view_->SelectionLength() > 0; }
    bool Empty() const override { return view_->Document().Length() == 0; }
    platform::RichText Whole() const override { return view_->Document(); }
    platform::RichText Selected() const override {
        return view_->Document().Slice(view_->SelectionStart(), view_->SelectionLength());
    }
    void ReplaceSelection(std::u16string_view text) override {
        Edit([&](RichTextEditor& e) { e.ReplaceSelection(text); });
    }
    void ReplaceSelection(const platform::RichText& formatted) override {
        Edit([&](RichTextEditor& e) { e.ReplaceSelection(formatted); });
    }
    void SetSelColor(uint32_t color) override {
        Edit([&](RichTextEditor& e) { e.SetSelColor(color); });
    }
    void SetSelBackColor(uint32_t color) override {
        Edit([&](RichTextEditor& e) { e.SetSelBackColor(color); });
    }
    bool CanUndo() const override { return false; }
    void Undo() override {}

  private:
    template <typename F>
    void Edit(F&& edit) {
        platform::RichText doc = view_->Document();
        doc.Select(view_->SelectionStart(), view_->SelectionLength());
        RichTextEditor editor(doc);
        edit(editor);
        const int32_t start = doc.SelStart();
        const int32_t length = doc.SelLength();
        view_->SetDocument(std::move(doc));
        view_->Select(start, length);
    }

    LiveTableView* view_;
};

struct ViewKeyBinding {
    QKeySequence::StandardKey key;
    ViewItem item;
};

// The keys of the view's items, in every form the desktop gives them (Ctrl+C, Ctrl+Insert, ...).
constexpr ViewKeyBinding kViewKeys[] = {
    {QKeySequence::Undo, ViewItem::Ctrl_Z}, {QKeySequence::Cut, ViewItem::Ctrl_X},
    {QKeySequence::Copy, ViewItem::Ctrl_C}, {QKeySequence::Paste, ViewItem::Ctrl_V},
    {QKeySequence::Delete, ViewItem::DEL},
};

// The input method marks the clause it is converting with a background of its own (the selection
// colours, or colours of its own); that clause is drawn in the view's target-clause colours.
// Returns the attributes of the composition when any of them changed.
std::optional<QList<QInputMethodEvent::Attribute>> WithTargetClauseColors(const QInputMethodEvent& event) {
    const QColor text = platform::qt::FromColorValue(kImeTargetClauseText);
    const QColor back = platform::qt::FromColorValue(kImeTargetClauseBack);
    QList<QInputMethodEvent::Attribute> attributes = event.attributes();
    bool changed = false;
    for (QInputMethodEvent::Attribute& a : attributes) {
        if (a.type != QInputMethodEvent::TextFormat) {
            continue;
        }
        QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
        if (!format.hasProperty(QTextFormat::BackgroundBrush) ||
            (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().color() == text &&
             format.background().color() == back)) {
            continue;
        }
        format.setForeground(text);
        format.setBackground(back);
        a.value = QVariant::fromValue<QTextFormat>(format);
        changed = true;
    }
    if (!changed) {
        return std::nullopt;
    }
    return attributes;
}

}  // namespace

void Form1::BuildView(QWidget* client) {
    RTB_MainView = new TableEditor(client);
    RTB_MainView->setObjectName(QStringLiteral("RTB_MainView"));
    RTB_MainView->setFont(platform::qt::GothicFont(9));
    RTB_MainView->document()->setDefaultFont(platform::qt::GothicFont(9));
    RTB_MainView->setLineWrapMode(QPlainTextEdit::NoWrap);
    RTB_MainView_Live = new LiveTableView(client);
    RTB_MainView_Live->setObjectName(QStringLiteral("RTB_MainView_Live"));
    RTB_MainView_Live->hide();
    for (QWidget* view : {static_cast<QWidget*>(RTB_MainView), static_cast<QWidget*>(RTB_MainView_Live)}) {
        view->setAccessibleName(QStringLiteral("受信データの表"));
    }
}

void Form1::BuildViewMenu() {
    const std::array<QAction*, kViewItemCount> actions = ViewActions();
    for (size_t i = 0; i < kViewItemCount; ++i) {
        connect(actions[i], &QAction::triggered, this,
                [this, i] { RunViewMenuItem(static_cast<ViewItem>(i)); });
    }
    connect(RTB_MainView, &QPlainTextEdit::selectionChanged, this, &Form1::UpdateViewMenuStates);
    // A caret that moves is a new (empty) selection.
    connect(RTB_MainView, &QPlainTextEdit::cursorPositionChanged, this, &Form1::UpdateViewMenuStates);
    // The view's pop-up is menu_View alone, opened on the right button's press (eventFilter).
    RTB_MainView->setContextMenuPolicy(Qt::PreventContextMenu);
    RTB_MainView_Live->setContextMenuPolicy(Qt::PreventContextMenu);
    for (QWidget* w : ViewWidgets()) {
        w->installEventFilter(this);
    }
}

std::array<QAction*, kViewItemCount> Form1::ViewActions() const {
    return {menu_View_All_Copy,     menu_View_Ctrl_Z,      menu_View_Ctrl_X,        menu_View_Ctrl_C,
            menu_View_Ctrl_V,       menu_View_DEL,         menu_View_Text_Red,      menu_View_Text_Blue,
            menu_View_Text_Black,   menu_View_Marker_Pink, menu_View_Marker_Yellow, menu_View_Marker_black,
            menu_View_Marker_white, menu_View_Date};
}

std::array<QWidget*, 4> Form1::ViewWidgets() const {
    return {RTB_MainView, RTB_MainView->viewport(), RTB_MainView_Live, RTB_MainView_Live->viewport()};
}

void Form1::UpdateViewMenuStates() {
    if (FormBGViewTimerRuns()) {
        return;
    }
    const QtViewClipboard clipboard;
    const ViewItemStates states = LiveFaceShown()
                                      ? ViewMenuStates(FactsOf(LiveFace(RTB_MainView_Live), clipboard))
                                      : ViewMenuStates(FactsOf(EditorFace(RTB_MainView), clipboard));
    const std::array<QAction*, kViewItemCount> actions = ViewActions();
    for (size_t i = 0; i < kViewItemCount; ++i) {
        actions[i]->setEnabled(states[i]);
    }
}

void Form1::RunViewMenuItem(ViewItem item) {
    QtViewClipboard clipboard;
    std::optional<std::string> notice;
    if (LiveFaceShown()) {
        LiveFace face(RTB_MainView_Live);
        notice = RunViewItem(item, face, clipboard, clock_);
    } else {
        EditorFace face(RTB_MainView);
        notice = RunViewItem(item, face, clipboard, clock_);
    }
    UpdateViewMenuStates();
    if (notice) {
        active_boxes_->Show({*notice, device.Application_title, platform::MsgButtons::Ok,
                             platform::MsgIcon::Exclamation, platform::MsgAnswer::Ok});
    }
}

bool Form1::ViewKey(const QKeyEvent& key) {
    for (const ViewKeyBinding& binding : kViewKeys) {
        if (!key.matches(binding.key)) {
            continue;
        }
        // The key does what its item does, when the item is enabled for the view as it is now.
        UpdateViewMenuStates();
        QAction* action = ViewActions()[static_cast<size_t>(binding.item)];
        if (action->isEnabled()) {
            action->trigger();
            return true;
        }
        // Del without a selection deletes the character after the caret, as in any editor.
        return binding.item != ViewItem::DEL;
    }
    return false;
}

platform::RichText Form1::ShownTable() const {
    return LiveFaceShown() ? RTB_MainView_Live->Document()
                           : platform::qt::FromQTextDocument(*RTB_MainView->document());
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    const std::array<QWidget*, 4> views = ViewWidgets();
    if (std::find(views.begin(), views.end(), watched) == views.end()) {
        return QMainWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton && !FormBGViewTimerRuns()) {
                UpdateViewMenuStates();
                menu_View->popup(mouse->globalPosition().toPoint());
                return true;
            }
            break;
        }
        case QEvent::ContextMenu:
            return true;
        case QEvent::FocusIn:
            // While FormBG draws the table the view keeps no focus.
            if (FormBGViewTimerRuns()) {
                TB_Status->setFocus();
            }
            break;
        case QEvent::KeyPress:
            if (ViewKey(*static_cast<QKeyEvent*>(event))) {
                return true;
            }
            break;
        case QEvent::InputMethod:
            if (ime_target_colors_) {
                auto* ime = static_cast<QInputMethodEvent*>(event);
                if (const auto attributes = WithTargetClauseColors(*ime)) {
                    QInputMethodEvent recoloured(ime->preeditString(), *attributes);
                    recoloured.setCommitString(ime->commitString(), ime->replacementStart(),
                                               ime->replacementLength());
                    QCoreApplication::sendEvent(watched, &recoloured);
                    ime->setAccepted(recoloured.isAccepted());
                    return true;
                }
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::InitViewMenuStates() {
    for (QAction* a :
         {menu_View_All_Copy, menu_View_Ctrl_Z, menu_View_Ctrl_X, menu_View_Ctrl_C, menu_View_DEL,
          menu_View_Text_Red, menu_View_Text_Blue, menu_View_Text_Black, menu_View_Marker_Pink,
          menu_View_Marker_Yellow, menu_View_Marker_black, menu_View_Marker_white}) {
        a->setEnabled(false);
    }
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    menu_View_Ctrl_V->setEnabled(clip && clip->hasText());
    menu_View_Date->setEnabled(true);
}

void Form1::ImeColorSet() {
    // Qt draws the composition in the formats that the input method sends with it; from now on the
    // view changes those of the clause being converted (eventFilter).
    ime_target_colors_ = true;
}

}  // namespace app
