/*
 * Builds the main window's menus and controls and lays them out, once in the constructor and again
 * on each resize. Positions are constants in twips that Px converts; a resize starts from these
 * constants plus what the client area gained or lost, so earlier sizes leave no trace in the
 * layout. The order of construction matters: the menus, then the controls with both faces of the
 * table view, then the view's edit menu, and last the box adapters and routines. Signals end in
 * short handlers that pass the window's shared state on to the functions that do the work.
 */
#include "app/form1.h"

#include <QMenuBar>
#include <algorithm>

#include "app/pictures.h"
#include "app/snapshot.h"
#include "app/text_boxes.h"
#include "app/twips.h"

namespace app {

namespace {

// The client area the twips positions are given in.
constexpr int kClientWidth = 5715;
// The view's bottom edge lies at 1740 + 5160 = 6900, the row under it runs from 6960 to 6960 + 315
// = 7275, and 30 twips stay free below.
constexpr int kClientHeight = 7305;
// The place of the table view, the one control that takes what the window gains or loses.
constexpr QRect kViewTwips(80, 1740, 5520, 5160);
// The top of the row under the view, which moves with the view's bottom edge.
constexpr int kBottomRowTop = 6960;
// The left of 画面クリア, which moves with the view's right edge.
constexpr int kViewClearLeft = 4400;
// The right edge of the boxes that widen with the view.
constexpr int kBoxesRight = 5610;

}  // namespace

// Members are initialised in the order the class declares them, and the parameter is moved from
// first. drivers_ and zentrik_ therefore read the member program_folder_, not the moved-from
// parameter, and program_folder_ must stay declared ahead of both.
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
    // Needs the actions from BuildMenus and the two view faces from BuildControls, so it comes
    // after both.
    BuildViewMenu();
    // The four adapters are given controls that exist only once BuildControls has run.
    device_info_box_ = std::make_unique<LineEditBox>(TB_ODB_Hard_Version);
    status_box_ = std::make_unique<NoticeBox>(TB_Status);
    protocol_box_ = std::make_unique<LineEditBox>(TB_Protocol);
    selector_box_ = std::make_unique<SelectorTextBox>(Cmb_Serect_Device);
    // The environment keeps the address of a member, which stays valid as long as this window
    // lives.
    log_environment_.pump = &log_wait_pump_;
    log_environment_.program_folder = program_folder_;
    BuildRoutines();
    // Every control keeps its place and size; only the view may be lower, down to the least a
    // scrolled view needs.
    centralWidget()->setMinimumSize(Px(kClientWidth), Px(kClientHeight) - Px(kViewTwips.height()) +
                                                          RTB_MainView->minimumSizeHint().height());
    // kClientHeight covers the client area alone, so the height of the menu bar is added to it.
    resize(Px(kClientWidth), Px(kClientHeight) + menuBar()->sizeHint().height());
}

// The child controls are deleted by the base class destructor, which runs after the members of
// Form1 are destroyed. A late signal from the view would otherwise run a handler that uses dead
// members.
Form1::~Form1() {
    // The view's events and selection changes stop reaching this window before its members go.
    for (QWidget* w : ViewWidgets()) {
        w->removeEventFilter(this);
    }
    // With this window as the receiver, only the connections that lead here are cut, lambdas with
    // this as context included.
    disconnect(RTB_MainView, nullptr, this, nullptr);
}

// The menus and actions are owned through Qt's parent links, and the members only point at them.
// The helper gives each action its member name as objectName, so the two must be kept alike.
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

    // A child of the window for ownership only: it is not added to the menu bar, because it serves
    // as the pop-up menu of the table view.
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

    // close() goes through closeEvent, so this item is subject to the same refusal as closing the
    // window by its frame.
    connect(menu_file_close, &QAction::triggered, this, &QWidget::close);
    // The about window is created at the first click and then reused. It copies its title and
    // texts from device when it is created, so it shows the values of that moment. With no Qt
    // parent, form_version_ is its only owner.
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

// All controls are children of client, which deletes them. Qt's default Tab order follows the
// order of creation, so moving a block here also changes keyboard navigation.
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
    // A read-only box drops the native frame and draws a one-pixel border by style sheet, which
    // lets it be lower than an editable one: 225 twips against 270.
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
    TB_ODB_Hard_Version = box("TB_ODB_Hard_Version", {1065, 870, kBoxesRight - 1065, 225}, true);
    TB_Status = box("TB_Status", {1065, 1125, kBoxesRight - 1065, 225}, true);
    TB_LogComment = box("TB_LogComment", {780, 1395, kBoxesRight - 780, 270}, false);
    // The limit holds for text set by the program too: QLineEdit cuts it to 50 characters.
    TB_LogComment->setMaxLength(50);

    // Creates both faces, so it must come before the geometry calls. The faces share one
    // rectangle, so switching between them moves nothing.
    BuildView(client);
    RTB_MainView->setGeometry(Px(kViewTwips));
    RTB_MainView_Live->setGeometry(RTB_MainView->geometry());

    Bt_SaveFile = button("Bt_SaveFile", "スナップショット", {120, kBottomRowTop, 1395, 315});
    Pic_Caution = new QLabel(client);
    Pic_Caution->setObjectName(QStringLiteral("Pic_Caution"));
    Pic_Caution->setGeometry(Px(QRect(1770, kBottomRowTop, 2400, 285)));
    Pic_Caution->setPixmap(CautionPicture());
    Pic_Caution->setToolTip(
        QStringLiteral("接続中にウィンドウを動かしたり、メニューバーを操作すると、受信が途絶します。"));
    // Hidden explicitly, since a child that is not would appear together with the window.
    Pic_Caution->hide();
    Bt_ViewClear = button("Bt_ViewClear", "画面クリア", {kViewClearLeft, kBottomRowTop, 1215, 315});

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
    // Runs parallel to kLabels: entry i is the control that caption i names. A new label needs an
    // entry in both arrays, a larger Label1 and a higher loop bound.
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

    connect(Bt_Connect, &QPushButton::clicked, this, &Form1::ConnectClicked);
    connect(Bt_Disconnect, &QPushButton::clicked, this, &Form1::DisconnectClicked);
    // The environment is put together at each click, so message boxes set later through
    // UseMessageBoxes are used, and the table saved is the one shown at that moment.
    connect(Bt_SaveFile, &QPushButton::clicked, this, [this] {
        Snapshot_Save(device, ShownTable(), SnapshotEnvironment{*active_boxes_, clock_, program_folder_});
    });
    // Clears only the face in view. The live face fills again with the next table handed to
    // ShowTable; in the editor, setPlainText also drops the undo history, so the clearing cannot
    // be undone.
    connect(Bt_ViewClear, &QPushButton::clicked, this, [this] {
        if (RTB_MainView_Live->isVisible()) {
            RTB_MainView_Live->SetDocument(platform::RichText());
        } else {
            RTB_MainView->setPlainText(QString());
        }
    });
    // The signal also comes when the program changes the selection, and with index -1 when the
    // list becomes empty. device_info_box_ is created after this connection is made, which works
    // because the list has no entries yet.
    connect(Cmb_Serect_Device, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) {
            OnDeviceSelected(*this, drivers_, *device_info_box_, index);
        }
    });
}

// Example: a client area 100 pixels wider and 60 higher than the design makes the view larger by
// the same amounts, moves the bottom row down 60 and 画面クリア right 100, and widens three boxes by
// 100.
void Form1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The table view takes whatever room the window gains, and gives up what it loses; the bottom row
    // stays under it.
    const QWidget* client = centralWidget();
    // Not below zero, because the minimum width set in the constructor is the design width.
    const int dw = std::max(client->width(), client->minimumWidth()) - Px(kClientWidth);
    // May be negative: at the minimum height it has taken from the view all but its
    // minimumSizeHint height.
    const int dh = std::max(client->height(), client->minimumHeight()) - Px(kClientHeight);
    // Only the right and bottom edges shift. Starting from kViewTwips rather than the current
    // geometry keeps repeated resizes from adding up.
    RTB_MainView->setGeometry(Px(kViewTwips).adjusted(0, 0, dw, dh));
    RTB_MainView_Live->setGeometry(RTB_MainView->geometry());
    for (QWidget* w : {static_cast<QWidget*>(Bt_SaveFile), static_cast<QWidget*>(Pic_Caution),
                       static_cast<QWidget*>(Bt_ViewClear)}) {
        w->move(w->x(), Px(kBottomRowTop) + dh);
    }
    Bt_ViewClear->move(Px(kViewClearLeft) + dw, Bt_ViewClear->y());
    // The left edge stays and the width is what remains up to the shifted right edge. TB_Protocol
    // is left out and keeps its size.
    for (QLineEdit* e : {TB_ODB_Hard_Version, TB_Status, TB_LogComment}) {
        e->resize(Px(kBoxesRight) + dw - e->x(), e->height());
    }
}

}  // namespace app
