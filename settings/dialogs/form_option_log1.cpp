#include "settings/dialogs/form_option_log1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "platform/qt/qt_platform.h"
#include "settings/dialogs/dialog_pictures.h"

namespace settings::dialogs {
namespace {

using platform::qt::Q;
using platform::qt::S;
using OL = OptionLogControls;

const QString kDropTip = QStringLiteral("保存先のフォルダをドラッグ＆ドロップしてください");
// The position in this list is the button id of the option, so reordering the texts changes what
// each id means to the user.
constexpr const char* kFolderModes[] = {"実行ファイルのフォルダ内", "デスクトップ上", "指定したフォルダ"};

QString Name(const char* base, int i) {
    return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(i);
}

// Options stand one under the other below the caption of their frame.
QRect OptionPlace(int i) {
    // Option 2 stands at y = 16 + 34 = 50 and ends at 67, exactly where the drop picture of a
    // folder frame begins.
    return {10, 16 + 17 * i, 200, 17};
}

// A read-only box that shows a detection result: white, outside the tab order.
QLineEdit* StatusBoxWidget(QWidget* parent, const char* name, const QRect& place, bool centred) {
    QLineEdit* box = MakeBox(parent, QLatin1String(name), place);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    if (centred) {
        box->setAlignment(Qt::AlignCenter);
    }
    // The sheet sets no text colour, because ShowStatus sets that through the palette.
    box->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid #b4b4b4; padding: 0 1px; }"));
    return box;
}

// The palette is where the status colour is kept: ShownStatus reads it from there, so both
// functions must use the same role.
void ShowStatus(QLineEdit* box, const StatusBox& status) {
    box->setText(Q(status.text));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, platform::qt::FromColorValue(static_cast<uint32_t>(status.color)));
    box->setPalette(palette);
}

StatusBox ShownStatus(const QLineEdit* box) {
    // The casts undo those in ShowStatus, so a colour goes out as int32_t, through uint32_t, and
    // comes back the same way.
    return {S(box->text()),
            static_cast<int32_t>(platform::qt::ToColorValue(box->palette().color(QPalette::Text)))};
}

// The folder options, the drop pictures and the read-only folder box of a folder frame, each named
// as the member it is kept in. Returns the options' group.
QButtonGroup* MakeFolderControls(QGroupBox* frame, const char* options_name, QRadioButton* (&options)[3],
                                 const char* box_name, QLineEdit*& box, const char* folder_name,
                                 QLabel*& folder, const char* words_name, QLabel*& words) {
    auto* group = new QButtonGroup(frame);
    for (int i = 0; i < 3; ++i) {
        options[i] =
            MakeOption(frame, Name(options_name, i), QString::fromUtf8(kFolderModes[i]), OptionPlace(i));
        group->addButton(options[i], i);
    }
    const int width = frame->width();
    words = MakeLabel(frame, QLatin1String(words_name), {}, {36, 67, width - 44, 13});
    words->setPixmap(DropFolderPicture());
    folder = MakeLabel(frame, QLatin1String(folder_name), {}, {8, 81, 22, 20});
    folder->setPixmap(FolderPicture());
    box = MakeBox(frame, QLatin1String(box_name), {34, 81, width - 44, 20});
    box->setReadOnly(true);
    box->setAccessibleName(QStringLiteral("保存先のフォルダ"));
    folder->setAccessibleName(QStringLiteral("フォルダ"));
    words->setAccessibleName(QString::fromUtf8(kDropFolderText));
    for (QWidget* w :
         {static_cast<QWidget*>(box), static_cast<QWidget*>(folder), static_cast<QWidget*>(words)}) {
        w->setToolTip(kDropTip);
        w->setAcceptDrops(true);
        w->setCursor(Qt::ArrowCursor);
    }
    return group;
}

}  // namespace

FormOptionLog1::FormOptionLog1(ELM327_Info& device, QWidget& main_window, HelpWizard& help)
    : SettingsDialog(QStringLiteral("FormOptionLog1"), 3, QSize(513, 357), device, main_window, help) {
    Frame1 =
        MakeFrame(this, QStringLiteral("Frame1"), QStringLiteral("スナップショットの形式"), {8, 4, 200, 106});
    auto* snapshot_formats = new QButtonGroup(this);
    RB_SV_Format[1] = MakeOption(Frame1, Name("RB_SV_Format", 1),
                                 QStringLiteral("リッチテキスト形式で保存 (.rtf)"), {10, 20, 184, 19});
    RB_SV_Format[0] = MakeOption(Frame1, Name("RB_SV_Format", 0),
                                 QStringLiteral("テキスト形式で保存 （.txt）"), {10, 42, 184, 19});
    snapshot_formats->addButton(RB_SV_Format[0], 0);
    snapshot_formats->addButton(RB_SV_Format[1], 1);

    Frame2 = MakeFrame(this, QStringLiteral("Frame2"), QStringLiteral("スナップショットの保存先"),
                       {216, 4, 289, 106});
    QButtonGroup* snapshot_folders =
        MakeFolderControls(Frame2, "RB_SaveFilePath", RB_SaveFilePath, "TB_SaveFilePath", TB_SaveFilePath,
                           "Img_save_folder", Img_save_folder, "Img_save_folder_path", Img_save_folder_path);

    // The log frame's caption is blank room for the check box laid over it: twelve ideographic
    // spaces, or as many more as the check box needs.
    Frame4 = MakeFrame(this, QStringLiteral("Frame4"), QString(12, QChar(0x3000)), {8, 114, 497, 212});
    CB_LogFile_Enable =
        MakeCheck(this, QStringLiteral("CB_LogFile_Enable"), QStringLiteral("ログファイルを保存する"), {});
    while (FrameCaption(*Frame4).width() < CB_LogFile_Enable->sizeHint().width()) {
        Frame4->setTitle(Frame4->title() + QChar(0x3000));
    }
    CB_LogFile_Enable->setGeometry(FrameCaption(*Frame4).translated(Frame4->pos()));
    CB_LogFile_Enable->raise();

    GB_LogSave_Format = MakeFrame(Frame4, QStringLiteral("GB_LogSave_Format"),
                                  QStringLiteral("ログファイルの形式"), {8, 18, 216, 70});
    auto* log_formats = new QButtonGroup(this);
    static constexpr const char* kLogFormats[] = {"Excel形式で保存", "テキスト形式で保存 （.csv）",
                                                  "Access形式で保存 （.mdb）"};
    for (int i = 0; i < 3; ++i) {
        RB_LogSV_Format[i] = MakeOption(GB_LogSave_Format, Name("RB_LogSV_Format", i),
                                        QString::fromUtf8(kLogFormats[i]), OptionPlace(i));
        log_formats->addButton(RB_LogSV_Format[i], i);
    }
    GB_Excel_Format = MakeFrame(Frame4, QStringLiteral("GB_Excel_Format"),
                                QStringLiteral("Excelフォーマット"), {8, 92, 216, 42});
    auto* spreadsheet_formats = new QButtonGroup(this);
    RB_Excel_Format[0] =
        MakeOption(GB_Excel_Format, Name("RB_Excel_Format", 0), QStringLiteral("xls形式"), {10, 17, 62, 18});
    RB_Excel_Format[1] = MakeOption(GB_Excel_Format, Name("RB_Excel_Format", 1),
                                    QStringLiteral("xlsx形式 （2007以降）"), {76, 17, 136, 18});
    spreadsheet_formats->addButton(RB_Excel_Format[0], 0);
    spreadsheet_formats->addButton(RB_Excel_Format[1], 1);
    // Below the frame's lower edge, so never seen; hidden, so not reported as shown either.
    RB_LogSV_Format[3] = MakeOption(GB_Excel_Format, Name("RB_LogSV_Format", 3),
                                    QString::fromUtf8(kLogFormats[2]), {10, 48, 200, 18});
    RB_LogSV_Format[3]->hide();
    RB_LogSV_Format[3]->setAutoExclusive(false);
    RB_LogSV_Format[2]->setEnabled(false);
    RB_LogSV_Format[3]->setEnabled(false);

    GB_LogSave_path = MakeFrame(Frame4, QStringLiteral("GB_LogSave_path"),
                                QStringLiteral("ログファイルの保存先"), {232, 18, 257, 106});
    QButtonGroup* log_folders = MakeFolderControls(
        GB_LogSave_path, "RB_LogSaveFilePath", RB_LogSaveFilePath, "TB_LogSaveFilePath", TB_LogSaveFilePath,
        "Img_Log_save_folder", Img_Log_save_folder, "Img_Log_save_folder_path", Img_Log_save_folder_path);

    Label1 = MakeLabel(Frame4, QStringLiteral("Label1"), QStringLiteral("Excelインストール ・・・"),
                       {10, 152, 172, 14});
    TB_Excel_Status = StatusBoxWidget(Frame4, "TB_Excel_Status", {186, 150, 30, 18}, false);
    TB_Excel_Ver = StatusBoxWidget(Frame4, "TB_Excel_Ver", {220, 150, 80, 18}, true);
    LabelFor(Label1, TB_Excel_Status, QStringLiteral("Excelインストール"));
    TB_Excel_Ver->setAccessibleName(QStringLiteral("Excelのバージョン"));
    Label2 = MakeLabel(Frame4, QStringLiteral("Label2"), QStringLiteral("Kingsoft Officeインストール ・・・"),
                       {10, 171, 172, 14});
    TB_Excel_Status2 = StatusBoxWidget(Frame4, "TB_Excel_Status2", {186, 169, 30, 18}, false);
    LabelFor(Label2, TB_Excel_Status2, QStringLiteral("Kingsoft Officeインストール"));
    Label3 = MakeLabel(Frame4, QStringLiteral("Label3"), QStringLiteral("Accessインストール ・・・"),
                       {10, 190, 172, 14});
    TB_Access_Status = StatusBoxWidget(Frame4, "TB_Access_Status", {186, 188, 30, 18}, false);
    TB_Access_Ver = StatusBoxWidget(Frame4, "TB_Access_Ver", {220, 188, 80, 18}, true);
    LabelFor(Label3, TB_Access_Status, QStringLiteral("Accessインストール"));
    TB_Access_Ver->setAccessibleName(QStringLiteral("Accessのバージョン"));
    CB_LogSave_subFolder =
        MakeCheck(Frame4, QStringLiteral("CB_LogSave_subFolder"),
                  QStringLiteral("コメントをサブフォルダにして保存する"), {238, 127, 250, 19});
    CB_Excel_soft_KO = MakeCheck(Frame4, QStringLiteral("CB_Excel_soft_KO"),
                                 QStringLiteral("Kingsoft Officeを使用する"), {306, 169, 180, 19});

    Img_Help_Setting->setGeometry(8, 329, 28, 28);
    Bt_OK->setGeometry(345, 331, 76, 24);
    Bt_Cancell->setGeometry(429, 331, 76, 24);

    bindings_.groups = {{&OL::RB_SV_Format, snapshot_formats},
                        {&OL::RB_SaveFilePath, snapshot_folders},
                        {&OL::RB_LogSV_Format, log_formats},
                        {&OL::RB_Excel_Format, spreadsheet_formats},
                        {&OL::RB_LogSaveFilePath, log_folders}};
    bindings_.checks = {{&OL::CB_LogFile_Enable, CB_LogFile_Enable},
                        {&OL::CB_LogSave_subFolder, CB_LogSave_subFolder},
                        {&OL::CB_Excel_soft_KO, CB_Excel_soft_KO}};
    bindings_.texts = {{&OL::TB_SaveFilePath, TB_SaveFilePath},
                       {&OL::TB_LogSaveFilePath, TB_LogSaveFilePath},
                       {&OL::TB_Excel_Ver, TB_Excel_Ver},
                       {&OL::TB_Access_Ver, TB_Access_Ver}};
    const std::pair<LogControl, QWidget*> switched[] = {
        {kGB_LogSave_Format, GB_LogSave_Format},       {kGB_LogSave_path, GB_LogSave_path},
        {kGB_Excel_Format, GB_Excel_Format},           {kRB_Excel_Format0, RB_Excel_Format[0]},
        {kRB_Excel_Format1, RB_Excel_Format[1]},       {kRB_LogSV_Format0, RB_LogSV_Format[0]},
        {kRB_LogSV_Format1, RB_LogSV_Format[1]},       {kRB_LogSaveFilePath0, RB_LogSaveFilePath[0]},
        {kRB_LogSaveFilePath1, RB_LogSaveFilePath[1]}, {kRB_LogSaveFilePath2, RB_LogSaveFilePath[2]},
        {kTB_LogSaveFilePath, TB_LogSaveFilePath},     {kCB_LogSave_subFolder, CB_LogSave_subFolder},
        {kCB_Excel_soft_KO, CB_Excel_soft_KO},
    };
    for (const auto& [control, widget] : switched) {
        switched_[control] = widget;
    }
    drop_targets_ = {
        {TB_SaveFilePath, TB_SaveFilePath},        {Img_save_folder, TB_SaveFilePath},
        {Img_save_folder_path, TB_SaveFilePath},   {TB_LogSaveFilePath, TB_LogSaveFilePath},
        {Img_Log_save_folder, TB_LogSaveFilePath}, {Img_Log_save_folder_path, TB_LogSaveFilePath}};
    for (const auto& [target, box] : drop_targets_) {
        target->installEventFilter(this);
    }

    connect(CB_LogFile_Enable, &QCheckBox::clicked, this, [this] {
        OptionLogControls c = Controls();
        LogFileEnableClicked(device_, c);
        ShowEnabled(c);
    });
}

OptionLogControls FormOptionLog1::Controls() const {
    OptionLogControls c;
    bindings_.Read(c);
    c.TB_Access_Status = ShownStatus(TB_Access_Status);
    c.TB_Excel_Status = ShownStatus(TB_Excel_Status);
    c.TB_Excel_Status2 = ShownStatus(TB_Excel_Status2);
    // isEnabled() would also be false for a control whose frame is disabled. Written back by
    // ShowEnabled, that would disable the control itself, and it would stay off after its frame
    // came back. WA_ForceDisabled marks just the controls that were disabled directly.
    for (size_t i = 0; i < switched_.size(); ++i) {
        // The control's own state, whatever the frames around it say.
        c.enabled[i] = !switched_[i]->testAttribute(Qt::WA_ForceDisabled);
    }
    return c;
}

// Enabling a control inside a disabled frame clears its own flag, and it becomes usable once the
// frame is enabled. The order of the loop therefore does not matter.
void FormOptionLog1::ShowEnabled(const OptionLogControls& c) {
    for (size_t i = 0; i < switched_.size(); ++i) {
        switched_[i]->setEnabled(c.enabled[i]);
    }
}

void FormOptionLog1::Show(const OptionLogControls& c) {
    setWindowTitle(Q(c.caption));
    ShowStatus(TB_Access_Status, c.TB_Access_Status);
    ShowStatus(TB_Excel_Status, c.TB_Excel_Status);
    ShowStatus(TB_Excel_Status2, c.TB_Excel_Status2);
    bindings_.Write(c);
    ShowEnabled(c);
}

void FormOptionLog1::read_setting() {
    // The present state is the starting point, so whatever FillOptionLog does not set is shown
    // again unchanged.
    OptionLogControls c = Controls();
    FillOptionLog(device_, c);
    Show(c);
}

void FormOptionLog1::Store() {
    // A dropped folder reaches the device here and not at the drop, which changes just the text of
    // the box.
    StoreOptionLog(Controls(), device_);
}

// Takes the first item of a drop and ignores the rest. The box keeps its old text when there are
// no URLs, the first one is not local, DroppedFolder yields nothing or the folder is refused.
void FormOptionLog1::FolderDrop(const QMimeData* data, QLineEdit* box) {
    if (!data || !data->hasUrls() || data->urls().isEmpty()) {
        return;
    }
    const QUrl first = data->urls().first();
    if (!first.isLocalFile()) {
        return;
    }
    const std::optional<std::string> folder = DroppedFolder({std::filesystem::path(S(first.toLocalFile()))});
    if (!folder) {
        return;
    }
    // A folder that config.dat cannot hold is refused now, not lost at the next start. The message
    // waits until the drop is over, so the program the folder came from is not kept waiting.
    if (std::optional<std::string> refusal = FolderRefusal(*folder)) {
        // The text is moved into the lambda because refusal is gone by the time the timer fires.
        // With this as context object, Qt drops the call if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this, text = std::move(*refusal)] {
            platform::qt::QtMessageBoxes(this).Show(
                {text, device_.Application_title2, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
        });
        return;
    }
    // The folder option buttons are left as they are; a drop does not select one.
    box->setText(Q(*folder));
}

// Returning true ends the handling of an event here, so the target widget's own drag and drop code
// does not see it. Widgets that are not drop targets, and other events of those that are, go on to
// the base dialog.
bool FormOptionLog1::eventFilter(QObject* watched, QEvent* event) {
    const auto target = std::find_if(drop_targets_.begin(), drop_targets_.end(),
                                     [watched](const auto& t) { return t.first == watched; });
    if (target == drop_targets_.end()) {
        return SettingsDialog::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Valid for both cases, since QDragEnterEvent derives from QDragMoveEvent.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Any URL is enough to accept the drag; whether it leads to a usable folder is decided
            // at the drop.
            if (drag->mimeData()->hasUrls()) {
                drag->acceptProposedAction();
            } else {
                drag->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // Returns without waiting for a message box, as a refusal is shown later from the
            // event loop.
            FolderDrop(drop->mimeData(), target->second);
            drop->acceptProposedAction();
            return true;
        }
        default:
            return SettingsDialog::eventFilter(watched, event);
    }
}

}  // namespace settings::dialogs
