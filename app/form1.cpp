#include "app/form1.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QThread>
#include <QToolTip>
#include <algorithm>

#include "app/pictures.h"
#include "app/twips.h"
#include "settings/setting_file.h"
#include "view/standard_table.h"

namespace app {

using platform::qt::Q;
using platform::qt::S;

namespace {

// The client area the twips positions are given in.
constexpr int kClientWidth = 5715;
constexpr int kClientHeight = 7305;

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
    device_info_box_ = std::make_unique<LineEditBox>(TB_ODB_Hard_Version);
    status_box_ = std::make_unique<LineEditBox>(TB_Status);
    protocol_box_ = std::make_unique<LineEditBox>(TB_Protocol);
    selector_box_ = std::make_unique<SelectorTextBox>(Cmb_Serect_Device);
    log_environment_.pump = &pump_;
    log_environment_.status = status_box_.get();
    log_environment_.program_folder = program_folder_;
    for (size_t w = 0; w < routines.size(); ++w) {
        const auto kind = static_cast<adapters::WindowKind>(w);
        routines[w][0] = [this, kind](MainFields&) {
            adapters::MainWindowPort port = Port();
            Window(kind).Open_CANUSB(port, CAN_u, CAN_d, drivers_.canusb);
            return 0;
        };
        routines[w][1] = [this, kind](MainFields&) {
            adapters::MainWindowPort port = Port();
            return Window(kind).Open_InterfaceCAN(port, IfCan_u, IfCan_d, drivers_.ifcan);
        };
        routines[w][2] = [this, kind](MainFields&) {
            adapters::MainWindowPort port = Port();
            Window(kind).Open_KvaserCAN(port, kvCan_u, kvCan_d, drivers_.canlib);
            return 0;
        };
    }
    resize(Px(kClientWidth), Px(kClientHeight) + menuBar()->sizeHint().height());
}

Form1::~Form1() = default;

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
    TB_Protocol = box("TB_Protocol", {3360, 600, 2250, 210}, true);
    TB_Protocol->setText(QStringLiteral("---"));
    TB_ODB_Hard_Version = box("TB_ODB_Hard_Version", {1065, 870, 4545, 210}, true);
    TB_Status = box("TB_Status", {1065, 1125, 4545, 210}, true);
    TB_LogComment = box("TB_LogComment", {780, 1395, 4830, 270}, false);
    TB_LogComment->setMaxLength(50);

    RTB_MainView = new QTextEdit(client);
    RTB_MainView->setObjectName(QStringLiteral("RTB_MainView"));
    RTB_MainView->setGeometry(Px(QRect(80, 1740, 5520, 5160)));
    RTB_MainView->setFont(platform::qt::GothicFont(9));
    RTB_MainView->document()->setDefaultFont(platform::qt::GothicFont(9));
    RTB_MainView->setLineWrapMode(QTextEdit::NoWrap);
    RTB_MainView->setAcceptRichText(true);
    RTB_MainView_Live = new LiveTableView(client);
    RTB_MainView_Live->setObjectName(QStringLiteral("RTB_MainView_Live"));
    RTB_MainView_Live->setGeometry(RTB_MainView->geometry());
    RTB_MainView_Live->hide();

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
    // Label1(0) to Label1(4).
    static const LabelSpec kLabels[] = {
        {"通信モード", {2490, 600, 855, 210}}, {"機器No.", {2490, 0, 1200, 195}},
        {"機器情報", {105, 870, 945, 210}},    {"ステータス", {105, 1125, 945, 210}},
        {"コメント", {105, 1395, 660, 270}},
    };
    for (int i = 0; i < 5; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(kLabels[i].caption), client);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setGeometry(Px(kLabels[i].twips));
        Label1[i]->setFont(platform::qt::PGothicFont(8));
    }
    const QString protocol_tip =
        QStringLiteral("【通信モード】　通信速度の設定は、[ツール(T)] - [共通設定(S)] で変更できます");
    TB_Protocol->setToolTip(protocol_tip);
    Label1[0]->setToolTip(protocol_tip);

    connect(Bt_Connect, &QPushButton::clicked, this, [this] {
        if (Bt_Connect->isEnabled()) {
            Connect(*this, *this, routines);
        }
    });
    connect(Bt_Disconnect, &QPushButton::clicked, this, [this] {
        Disconnect(*this);
        Bt_Disconnect->setEnabled(false);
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

void Form1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The table view takes whatever room the window gains; the bottom row stays under it.
    const QWidget* client = centralWidget();
    const int dw = std::max(0, client->width() - Px(kClientWidth));
    const int dh = std::max(0, client->height() - Px(kClientHeight));
    RTB_MainView->setGeometry(Px(QRect(80, 1740, 5520, 5160)).adjusted(0, 0, dw, dh));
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
    // Qt draws the input-method composition text itself (underlined, in the text colour on the
    // view's background); there are no separate composition colours to set.
}

void Form1::LoadSavedTable() {
    platform::RichText table;
    settings::LogList_Load(table, program_folder_);
    platform::qt::FillQTextDocument(table, *RTB_MainView->document());
    RTB_MainView->document()->clearUndoRedoStacks();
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

void Form1::closeEvent(QCloseEvent* event) {
    if (ClosingRefused(*this, RTB_MainView->isReadOnly(), FormBGTimerEnabled())) {
        event->ignore();
        return;
    }
    QCoreApplication::processEvents();
    StoreAtClosing(*this, S(TB_LogComment->text()),
                   platform::qt::FromQTextDocument(*RTB_MainView->document()), program_folder_);
    UnloadOtherWindows();
    event->accept();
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
    doc.clearUndoRedoStacks();
    RTB_MainView->show();
    RTB_MainView_Live->hide();
    const QTextBlock block = doc.findBlockByNumber(first_line);
    if (block.isValid()) {
        RTB_MainView->verticalScrollBar()->setValue(
            static_cast<int>(doc.documentLayout()->blockBoundingRect(block).top()));
    }
    // The editor counts a line end as one character, the table's CR LF as two.
    const std::u16string& text = RTB_MainView_Live->Document().Text();
    const auto editor_position = [&](int pos) {
        const auto crlf = std::count(text.begin(), text.begin() + pos, u'\n');
        return std::min(pos - static_cast<int>(crlf), doc.characterCount() - 1);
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
            w.TimerBackView.SetEnabled(false);
            if (RxFlag == 1) {
                w.TimerBackView.SetEnabled(true);
            }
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
