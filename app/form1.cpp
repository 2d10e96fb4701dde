#include "app/form1.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QThread>
#include <QToolTip>
#include <algorithm>

#include "app/formterms.h"
#include "app/pictures.h"
#include "app/qt_clipboard.h"
#include "app/snapshot.h"
#include "app/twips.h"
#include "platform/folders.h"
#include "settings/setting_file.h"
#include "view/extended_table.h"
#include "view/standard_table.h"

namespace app {

using platform::qt::Q;
using platform::qt::S;

namespace {

// The client area the twips positions are given in.
constexpr int kClientWidth = 5715;
constexpr int kClientHeight = 7305;
// The place of the table view, the one control that takes what the window gains or loses.
constexpr QRect kViewTwips(80, 1740, 5520, 5160);

class LineEditBox : public platform::TextBox {
  public:
    explicit LineEditBox(QLineEdit* edit) : edit_(edit) {}
    std::string Text() const override { return S(edit_->text()); }
    void SetText(const std::string& text) override { edit_->setText(Q(text)); }

  private:
    QLineEdit* edit_;
};

// The text of the chosen entry of the device selector.
class SelectorTextBox : public platform::TextBox {
  public:
    explicit SelectorTextBox(QComboBox* combo) : combo_(combo) {}
    std::string Text() const override { return S(combo_->currentText()); }
    void SetText(const std::string&) override {}

  private:
    QComboBox* combo_;
};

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

Form1::Form1(std::filesystem::path program_folder, QWidget* parent)
    : QMainWindow(parent),
      program_folder_(std::move(program_folder)),
      drivers_(program_folder_ / "drivers"),
      zentrik_(program_folder_),
      boxes_(this) {
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(ProgramIcon());
    BuildMenus();
    BuildControls();
    BuildViewMenu();
    device_info_box_ = std::make_unique<LineEditBox>(TB_ODB_Hard_Version);
    status_box_ = std::make_unique<LineEditBox>(TB_Status);
    protocol_box_ = std::make_unique<LineEditBox>(TB_Protocol);
    selector_box_ = std::make_unique<SelectorTextBox>(Cmb_Serect_Device);
    log_environment_.pump = &pump_;
    log_environment_.status = status_box_.get();
    log_environment_.program_folder = program_folder_;
    for (size_t w = 0; w < routines.size(); ++w) {
        const auto kind = static_cast<adapters::WindowKind>(w);
        // Each routine runs the window's connection and hands on what it left to say.
        const auto routine = [this, kind](auto open) {
            return [this, kind, open](MainFields& fields) {
                adapters::MainWindowPort port = Port();
                adapters::ConnectionWindow& window = Window(kind);
                const int32_t status = open(window, port);
                fields.connection_notice = window.Notice;
                return status;
            };
        };
        routines[w][0] = routine([this](adapters::ConnectionWindow& window, adapters::MainWindowPort& port) {
            window.Open_CANUSB(port, CAN_u, CAN_d, drivers_.canusb);
            return 0;
        });
        routines[w][1] = routine([this](adapters::ConnectionWindow& window, adapters::MainWindowPort& port) {
            return window.Open_InterfaceCAN(port, IfCan_u, IfCan_d, drivers_.ifcan);
        });
        routines[w][2] = routine([this](adapters::ConnectionWindow& window, adapters::MainWindowPort& port) {
            window.Open_KvaserCAN(port, kvCan_u, kvCan_d, drivers_.canlib);
            return 0;
        });
    }
    // Every control keeps its place and size; only the view may be lower, down to the least a
    // scrolled view needs.
    centralWidget()->setMinimumSize(Px(kClientWidth), Px(kClientHeight) - Px(kViewTwips.height()) +
                                                          RTB_MainView->minimumSizeHint().height());
    resize(Px(kClientWidth), Px(kClientHeight) + menuBar()->sizeHint().height());
}

Form1::~Form1() {
    // The view's events and selection changes stop reaching this window before its members go.
    for (QWidget* w : ViewWidgets()) {
        w->removeEventFilter(this);
    }
    disconnect(RTB_MainView, nullptr, this, nullptr);
}

void Form1::BuildMenus() {
    const auto action = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    menu_file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    menu_file->setObjectName(QStringLiteral("menu_file"));
    menu_file_close = action(menu_file, "menu_file_close", "終了(&X)");
    menu_tool = menuBar()->addMenu(QStringLiteral("ツール(&T)"));
    menu_tool->setObjectName(QStringLiteral("menu_tool"));
    menu_common_setting = action(menu_tool, "menu_common_setting", "共通設定(&S)");
    menu_opt_function1 = action(menu_tool, "menu_opt_function1", "拡張機能１");
    menu_opt_log1 = action(menu_tool, "menu_opt_log1", "ログ機能");
    menu_help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    menu_help->setObjectName(QStringLiteral("menu_help"));
    menu_help_version = action(menu_help, "menu_help_version", "バージョン情報(&A)");

    menu_View = new QMenu(QStringLiteral("RTB_MainView 右クリック メニュー"), this);
    menu_View->setObjectName(QStringLiteral("menu_View"));
    menu_View_All_Copy = action(menu_View, "menu_View_All_Copy", "すべてコピー");
    menu_View_Ctrl_Z = action(menu_View, "menu_View_Ctrl_Z", "元に戻す(&U)");
    menu_View_Ctrl_Z->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    menu_View->addSeparator()->setObjectName(QStringLiteral("menu_View_line1"));
    menu_View_Ctrl_X = action(menu_View, "menu_View_Ctrl_X", "切り取り(&T)");
    menu_View_Ctrl_X->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    menu_View_Ctrl_C = action(menu_View, "menu_View_Ctrl_C", "コピー(&C)");
    menu_View_Ctrl_C->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    menu_View_Ctrl_V = action(menu_View, "menu_View_Ctrl_V", "貼り付け(&P)");
    menu_View_Ctrl_V->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    menu_View_DEL = action(menu_View, "menu_View_DEL", "削除(&D)");
    menu_View_DEL->setShortcut(QKeySequence(Qt::Key_Delete));
    menu_View->addSeparator()->setObjectName(QStringLiteral("menu_View_line2"));
    menu_View_Text_Red = action(menu_View, "menu_View_Text_Red", "赤字");
    menu_View_Text_Blue = action(menu_View, "menu_View_Text_Blue", "青字");
    menu_View_Text_Black = action(menu_View, "menu_View_Text_Black", "黒字");
    menu_View_Marker_Pink = action(menu_View, "menu_View_Marker_Pink", "マーカー ピンク");
    menu_View_Marker_Yellow = action(menu_View, "menu_View_Marker_Yellow", "マーカー 黄");
    menu_View_Marker_black = action(menu_View, "menu_View_Marker_black", "マーカー 黒");
    menu_View_Marker_white = action(menu_View, "menu_View_Marker_white", "マーカー 白");
    menu_View->addSeparator()->setObjectName(QStringLiteral("menu_View_line3"));
    menu_View_Date = action(menu_View, "menu_View_Date", "日時を挿入");

    connect(menu_file_close, &QAction::triggered, this, &QWidget::close);
    connect(menu_help_version, &QAction::triggered, this, [this] {
        if (!form_version_) {
            form_version_ = std::make_unique<FormVersion>(device, nullptr);
        }
        form_version_->show();
        form_version_->raise();
    });
    connect(menu_common_setting, &QAction::triggered, this,
            [this] { settings_windows_.ShowCommonSetting(); });
    connect(menu_opt_function1, &QAction::triggered, this, [this] { settings_windows_.ShowOption1(); });
    connect(menu_opt_log1, &QAction::triggered, this, [this] { settings_windows_.ShowOptionLog1(); });
}

void Form1::BuildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    const auto button = [client](const char* name, const char* caption, const QRect& twips) {
        auto* b = new QPushButton(QString::fromUtf8(caption), client);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(Px(twips));
        return b;
    };
    const auto box = [client](const char* name, const QRect& twips, bool read_only) {
        auto* e = new QLineEdit(client);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(Px(twips));
        e->setReadOnly(read_only);
        e->setFrame(!read_only);
        if (read_only) {
            e->setStyleSheet(QStringLiteral(
                "QLineEdit { background: white; border: 1px solid #b4b4b4; padding: 0 2px; }"));
        }
        return e;
    };
    Bt_Connect = button("Bt_Connect", "接続", {105, 60, 855, 735});
    Bt_Disconnect = button("Bt_Disconnect", "切断", {1185, 60, 855, 735});
    Cmb_Serect_Device = new QComboBox(client);
    Cmb_Serect_Device->setObjectName(QStringLiteral("Cmb_Serect_Device"));
    Cmb_Serect_Device->setGeometry(Px(QRect(2490, 195, 3135, 330)));
    // The read-only boxes are a line of the default font and their border high.
    TB_Protocol = box("TB_Protocol", {3360, 600, 2250, 225}, true);
    TB_Protocol->setText(QStringLiteral("---"));
    TB_ODB_Hard_Version = box("TB_ODB_Hard_Version", {1065, 870, 4545, 225}, true);
    TB_Status = box("TB_Status", {1065, 1125, 4545, 225}, true);
    TB_LogComment = box("TB_LogComment", {780, 1395, 4830, 270}, false);
    TB_LogComment->setMaxLength(50);

    RTB_MainView = new TableEditor(client);
    RTB_MainView->setObjectName(QStringLiteral("RTB_MainView"));
    RTB_MainView->setGeometry(Px(kViewTwips));
    RTB_MainView->setFont(platform::qt::GothicFont(9));
    RTB_MainView->document()->setDefaultFont(platform::qt::GothicFont(9));
    RTB_MainView->setLineWrapMode(QPlainTextEdit::NoWrap);
    RTB_MainView_Live = new LiveTableView(client);
    RTB_MainView_Live->setObjectName(QStringLiteral("RTB_MainView_Live"));
    RTB_MainView_Live->setGeometry(RTB_MainView->geometry());
    RTB_MainView_Live->hide();
    for (QWidget* view : {static_cast<QWidget*>(RTB_MainView), static_cast<QWidget*>(RTB_MainView_Live)}) {
        view->setAccessibleName(QStringLiteral("受信データの表"));
    }

    Bt_SaveFile = button("Bt_SaveFile", "スナップショット", {120, 6960, 1395, 315});
    Pic_Caution = new QLabel(client);
    Pic_Caution->setObjectName(QStringLiteral("Pic_Caution"));
    Pic_Caution->setGeometry(Px(QRect(1770, 6960, 2400, 285)));
    Pic_Caution->setPixmap(CautionPicture());
    Pic_Caution->setToolTip(
        QStringLiteral("接続中にウィンドウを動かしたり、メニューバーを操作すると、受信が途絶します。"));
    Pic_Caution->hide();
    Bt_ViewClear = button("Bt_ViewClear", "画面クリア", {4400, 6960, 1215, 315});

    struct LabelSpec {
        const char* caption;
        QRect twips;
    };
    // Label1(0) to Label1(4), each naming the control it stands for.
    static const LabelSpec kLabels[] = {
        {"通信モード", {2490, 600, 855, 210}}, {"機器No.", {2490, 0, 1200, 195}},
        {"機器情報", {105, 870, 945, 210}},    {"ステータス", {105, 1125, 945, 210}},
        {"コメント", {105, 1395, 660, 270}},
    };
    QWidget* const labelled[] = {TB_Protocol, Cmb_Serect_Device, TB_ODB_Hard_Version, TB_Status,
                                 TB_LogComment};
    for (int i = 0; i < 5; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(kLabels[i].caption), client);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setGeometry(Px(kLabels[i].twips));
        Label1[i]->setFont(platform::qt::PGothicFont(8));
        Label1[i]->setBuddy(labelled[i]);
        labelled[i]->setAccessibleName(Label1[i]->text());
    }
    const QString protocol_tip =
        QStringLiteral("【通信モード】　通信速度の設定は、[ツール(T)] - [共通設定(S)] で変更できます");
    TB_Protocol->setToolTip(protocol_tip);
    Label1[0]->setToolTip(protocol_tip);

    connect(Bt_Connect, &QPushButton::clicked, this, [this] {
        if (!Bt_Connect->isEnabled()) {
            return;
        }
        connect_running_ = true;
        Connect(*this, *this, routines);
        connect_running_ = false;
        if (end_requested_) {
            close();
        }
    });
    connect(Bt_Disconnect, &QPushButton::clicked, this, &Form1::DisconnectClicked);
    connect(Bt_SaveFile, &QPushButton::clicked, this, [this] {
        Snapshot_Save(device, ShownTable(), SnapshotEnvironment{*active_boxes_, clock_, program_folder_});
    });
    connect(Bt_ViewClear, &QPushButton::clicked, this, [this] {
        if (RTB_MainView_Live->isVisible()) {
            RTB_MainView_Live->SetDocument(platform::RichText());
        } else {
            RTB_MainView->setPlainText(QString());
        }
    });
    connect(Cmb_Serect_Device, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            OnDeviceSelected(*this, drivers_, *device_info_box_, index);
        }
    });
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

bool Form1::FormBGViewTimerRuns() const {
    const auto& formbg = windows_[static_cast<size_t>(adapters::WindowKind::FormBG)];
    return formbg != nullptr && formbg->TimerBackView.Enabled();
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
    if (LiveFaceShown()) {
        LiveFace face(RTB_MainView_Live);
        RunViewItem(item, face, clipboard, clock_);
    } else {
        EditorFace face(RTB_MainView);
        RunViewItem(item, face, clipboard, clock_);
    }
    UpdateViewMenuStates();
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

void Form1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The table view takes whatever room the window gains, and gives up what it loses; the bottom row
    // stays under it.
    const QWidget* client = centralWidget();
    const int dw = std::max(client->width(), client->minimumWidth()) - Px(kClientWidth);
    const int dh = std::max(client->height(), client->minimumHeight()) - Px(kClientHeight);
    RTB_MainView->setGeometry(Px(kViewTwips).adjusted(0, 0, dw, dh));
    RTB_MainView_Live->setGeometry(RTB_MainView->geometry());
    for (QWidget* w : {static_cast<QWidget*>(Bt_SaveFile), static_cast<QWidget*>(Pic_Caution),
                       static_cast<QWidget*>(Bt_ViewClear)}) {
        w->move(w->x(), Px(6960) + dh);
    }
    Bt_ViewClear->move(Px(4400) + dw, Bt_ViewClear->y());
    for (QLineEdit* e : {TB_ODB_Hard_Version, TB_Status, TB_LogComment}) {
        e->resize(Px(5610) + dw - e->x(), e->height());
    }
}

bool Form1::Load() {
    return RunStartup(*this, drivers_, *this, program_folder_);
}

platform::TextBox& Form1::DeviceInfoBox() {
    return *device_info_box_;
}

void Form1::SetCaption(const std::string& caption) {
    setWindowTitle(Q(caption));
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

void Form1::RunTermsWindow(const std::string& caption) {
    auto terms = std::make_unique<Formterms>(device);
    terms->setWindowTitle(Q(caption));
    terms->show();
    while (terms->isVisible()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void Form1::ShowProgressWindow(const std::string& message) {
    if (!form2_) {
        form2_ = std::make_unique<Form2>();
        form2_->setWindowTitle(windowTitle());
    }
    form2_->Lb_msg->setText(Q(message));
    form2_->SetProgress(0);
    form2_->show();
}

void Form1::SetProgressMessage(const std::string& message) {
    form2_->Lb_msg->setText(Q(message));
}

void Form1::SetProgress(double fraction) {
    if (form2_) {
        form2_->SetProgress(fraction);
    }
}

void Form1::HideProgressWindow() {
    form2_->hide();
}

void Form1::AddDeviceEntry(const std::string& text) {
    const QSignalBlocker block(Cmb_Serect_Device);
    Cmb_Serect_Device->addItem(Q(text));
    Cmb_Serect_Device->setCurrentIndex(-1);
}

void Form1::SelectFirstDevice() {
    Cmb_Serect_Device->setCurrentIndex(0);
}

void Form1::ImeColorSet() {
    // Qt draws the composition in the formats that the input method sends with it; from now on the
    // view changes those of the clause being converted (eventFilter).
    ime_target_colors_ = true;
}

void Form1::LoadSavedTable() {
    platform::RichText table;
    settings::LogList_Load(table, program_folder_);
    platform::qt::FillQTextDocument(table, *RTB_MainView->document());
    RTB_MainView->moveCursor(QTextCursor::End);
    RTB_MainView->verticalScrollBar()->setValue(RTB_MainView->verticalScrollBar()->maximum());
}

void Form1::SetComment(const std::string& comment) {
    TB_LogComment->setText(Q(comment));
}

void Form1::SetIdleButtons() {
    Bt_Connect->setEnabled(true);
    Bt_Disconnect->setEnabled(false);
}

void Form1::SetConnectedLocks(bool locked) {
    Bt_Connect->setEnabled(!locked);
    Bt_Disconnect->setEnabled(locked);
    RTB_MainView->setReadOnly(locked);
    SwitchViewFace(locked);
    menu_opt_function1->setEnabled(!locked);
    menu_common_setting->setEnabled(!locked);
    menu_opt_log1->setEnabled(!locked);
    Cmb_Serect_Device->setEnabled(!locked);
    TB_LogComment->setReadOnly(locked);
}

void Form1::ShowCaution(bool shown) {
    Pic_Caution->setVisible(shown);
}

std::string Form1::CommentText() const {
    return S(TB_LogComment->text());
}

void Form1::SetStatus(const std::string& text) {
    TB_Status->setText(Q(text));
}

void Form1::FocusStatus() {
    TB_Status->setFocus();
}

void Form1::SetProtocol(const std::string& text) {
    TB_Protocol->setText(Q(text));
}

void Form1::DisconnectClicked() {
    Disconnect(*this);
    Bt_Disconnect->setEnabled(false);
}

void Form1::RequestEnd() {
    end_requested_ = true;
    if (connect_running_) {
        DisconnectClicked();
        return;
    }
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    if (ClosingRefused(*this, RTB_MainView->isReadOnly(), FormBGTimerEnabled())) {
        event->ignore();
        return;
    }
    QCoreApplication::processEvents();
    // Everything is written before anything is said: a message waits for the user, and an end asked
    // for by a signal or by the session may not wait that long.
    std::vector<platform::MessageRequest> messages;
    if (auto failed =
            StoreAtClosing(*this, S(TB_LogComment->text()),
                           platform::qt::FromQTextDocument(*RTB_MainView->document()), program_folder_)) {
        messages.push_back(std::move(*failed));
    }
    SaveUnwrittenFrames(messages);
    for (const platform::MessageRequest& message : messages) {
        active_boxes_->Show(message);
    }
    UnloadOtherWindows();
    event->accept();
}

void Form1::SaveUnwrittenFrames(std::vector<platform::MessageRequest>& messages) {
    // Frames of log files that could not be written wait in their connection window for the next
    // output; before the windows go, they are written to the desktop as a last resort.
    for (auto& window : windows_) {
        if (!window || window->Excel_DB.CarriedFrameCount() == 0) {
            continue;
        }
        const std::filesystem::path desktop = platform::DesktopFolder();
        const int64_t saved = window->Excel_DB.SaveCarriedFrames(desktop, log_environment_);
        const int64_t left = window->Excel_DB.CarriedFrameCount();
        std::string text = "保存できなかった受信データ " + std::to_string(saved) + " 件を " +
                           desktop.string() + " に保存しました。";
        if (left > 0) {
            text = "保存できなかった受信データ " + std::to_string(left) + " 件を保存できませんでした（" +
                   desktop.string() + "）。";
        }
        messages.push_back({text, device.Application_title, platform::MsgButtons::Ok,
                            left > 0 ? platform::MsgIcon::Critical : platform::MsgIcon::Exclamation,
                            platform::MsgAnswer::Ok});
    }
}

void Form1::UnloadOtherWindows() {
    // In the order Form2, the connection windows, FormVersion, the dialogs, the help and the terms
    // window, pumping once after each one that was loaded.
    if (form2_) {
        form2_.reset();
        QCoreApplication::processEvents();
    }
    for (const auto kind : {adapters::WindowKind::FormBG, adapters::WindowKind::FormBG_29,
                            adapters::WindowKind::FormBG2, adapters::WindowKind::FormBG2_29}) {
        const auto w = static_cast<size_t>(kind);
        if (windows_[w]) {
            windows_[w].reset();
            view_timers_[w].reset();
            QCoreApplication::processEvents();
        }
    }
    if (form_version_) {
        form_version_.reset();
        QCoreApplication::processEvents();
    }
    settings_windows_.Unload();
}

adapters::ConnectionWindow& Form1::Window(adapters::WindowKind kind) {
    const auto w = static_cast<size_t>(kind);
    if (!windows_[w]) {
        view_timers_[w] = std::make_unique<platform::qt::QtViewTimer>([this, kind] { ViewTick(kind); });
        windows_[w] = std::make_unique<adapters::ConnectionWindow>(kind, *view_timers_[w]);
    }
    return *windows_[w];
}

void Form1::ShowTable(const platform::RichText& table) {
    RTB_MainView_Live->SetDocument(table);
}

void Form1::SwitchViewFace(bool live) {
    if (live == RTB_MainView_Live->isVisible()) {
        return;
    }
    QTextDocument& doc = *RTB_MainView->document();
    if (live) {
        const int first_line = RTB_MainView->cursorForPosition(QPoint(0, 0)).blockNumber();
        RTB_MainView_Live->SetDocument(platform::qt::FromQTextDocument(doc));
        RTB_MainView_Live->ScrollToLine(first_line);
        RTB_MainView_Live->show();
        RTB_MainView->hide();
        return;
    }
    // Back to the editor: it receives the last table once, at the same place, without an undo step.
    const int first_line = RTB_MainView_Live->FirstVisibleLine();
    const int sel_start = RTB_MainView_Live->SelectionStart();
    const int sel_length = RTB_MainView_Live->SelectionLength();
    platform::qt::FillQTextDocument(RTB_MainView_Live->Document(), doc);
    RTB_MainView->show();
    RTB_MainView_Live->hide();
    // The editor's scroll bar counts lines.
    RTB_MainView->verticalScrollBar()->setValue(first_line);
    const std::u16string& text = RTB_MainView_Live->Document().Text();
    const auto editor_position = [&](int pos) {
        return std::min(platform::qt::QTextPosition(text, pos), doc.characterCount() - 1);
    };
    QTextCursor cursor(&doc);
    cursor.setPosition(editor_position(sel_start));
    cursor.setPosition(editor_position(sel_start + sel_length), QTextCursor::KeepAnchor);
    RTB_MainView->setTextCursor(cursor);
}

adapters::MainWindowPort Form1::Port() {
    return adapters::MainWindowPort{
        RxFlag,         device,         objExcel.get(), *status_box_, *protocol_box_,  *device_info_box_,
        *selector_box_, *active_boxes_, pump_,          zentrik_,     log_environment_};
}

void Form1::ViewTick(adapters::WindowKind kind) {
    adapters::ConnectionWindow& w = Window(kind);
    try {
        if (w.Extended()) {
            view::TimerBackView_Timer29({
                .form = kind == adapters::WindowKind::FormBG_29 ? view::ExtendedForm::FormBG_29
                                                                : view::ExtendedForm::FormBG2_29,
                .Rx_CANDATA = w.Rx_CANDATA29(),
                .View_CAN = w.View_CAN29,
                .device = device,
                .zentrik = zentrik_,
                .Rx_Vender = w.Rx_Vender(),
                .RxFlag = RxFlag,
                .TimerBackView = w.TimerBackView,
                .pump = pump_,
                .RTB_MainView_Back = w.RTB_MainView_Back,
                .hand_over = [this](const platform::RichText& table) { ShowTable(table); },
            });
            return;
        }
        const bool formbg = kind == adapters::WindowKind::FormBG;
        view::TimerBackView_Timer({
            .form = formbg ? view::StandardForm::FormBG : view::StandardForm::FormBG2,
            .Rx_CANDATA = w.Rx_CANDATA(),
            .View_CAN = w.View_CAN,
            .device = device,
            .zentrik = zentrik_,
            .Rx_Vender = w.Rx_Vender(),
            .RxFlag = RxFlag,
            .TimerBackView = w.TimerBackView,
            .pump = pump_,
            .RTB_MainView_Back = w.RTB_MainView_Back,
            .hand_over = [this](const platform::RichText& table) { ShowTable(table); },
            .refresh = [this] { RTB_MainView_Live->viewport()->repaint(); },
        });
    } catch (const std::exception& e) {
        // The tick has re-armed its timer while connected; the table of this tick is lost.
        TB_Status->setText(QStringLiteral("表示エラー: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace app
