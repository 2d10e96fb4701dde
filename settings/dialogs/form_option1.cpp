/*
 * Builds the exclusion and marker dialog in code and moves its settings between the widgets and
 * plain structs. The constructor lays out both eight-row grids from shared column and pitch
 * constants and records, row by row, which widget belongs to which struct field. Controls() and
 * Show() then run through those bindings in opposite directions. read_setting takes the current
 * controls, lets FillOption1 change them from the device and shows the result; Store passes a
 * fresh copy to StoreOption1.
 */
#include "settings/dialogs/form_option1.h"

#include "platform/qt/qt_platform.h"

namespace settings::dialogs {
namespace {

using platform::qt::Q;
using ER = ExclusionRowControls;
using MR = MarkerRowControls;

// Rows 0 to 3 stand top to bottom in the left column, rows 4 to 7 in the right one.
constexpr int kFirstRowY = 36;
// A box is 20 high, so this pitch leaves 4 between rows.
constexpr int kRowPitch = 24;
constexpr int kExclusionColumnX[2] = {10, 194};
// Marker rows are wider than exclusion rows: 194 against 172 from the check box to the last
// control, hence the larger step between columns.
constexpr int kMarkerColumnX[2] = {10, 212};

// Row 5 in the exclusion frame: 5 / 4 picks column 1, x = 194, and 5 % 4 = 1 gives y = 36 + 24 =
// 60.
QPoint RowPlace(const int (&column_x)[2], int row) {
    return {column_x[row / 4], kFirstRowY + kRowPitch * (row % 4)};
}

QFrame* Separator(QWidget* parent, const char* name, int y) {
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, y, 416, 2);
    return line;
}

}  // namespace

FormOption1::FormOption1(ELM327_Info& device, QWidget& main_window, HelpWizard& help)
    : SettingsDialog(QStringLiteral("FormOption1"), 2, QSize(432, 371), device, main_window, help) {
    // Builds object names from base and index, for example CB_DisableID_3.
    const auto name = [](const char* base, int i) {
        return QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(i);
    };
    const QString can_id = QStringLiteral("CAN ID");
    const QString tilde = QStringLiteral("～");

    Frame1 =
        MakeFrame(this, QStringLiteral("Frame1"), QStringLiteral("メッセージ除外設定"), {8, 4, 378, 160});
    for (int i = 0; i < 8; ++i) {
        const QPoint at = RowPlace(kExclusionColumnX, i);
        // The offsets centre lower controls on the 20 high boxes: 1 for the 18 high check box, 3
        // for the 14 high label.
        CB_DisableID[i] = MakeCheck(Frame1, name("CB_DisableID", i), QString(), {at.x(), at.y() + 1, 18, 18});
        TB_DisableID_Start[i] = MakeBox(Frame1, name("TB_DisableID_Start", i), {at.x() + 22, at.y(), 66, 20});
        Label2[i] = MakeLabel(Frame1, name("Label2", i), tilde, {at.x() + 88, at.y() + 3, 18, 14});
        Label2[i]->setAlignment(Qt::AlignCenter);
        TB_DisableID_End[i] = MakeBox(Frame1, name("TB_DisableID_End", i), {at.x() + 106, at.y(), 66, 20});
        // Each control of a row is named by the row, counted from 1, and the heading over it.
        const QString row = QStringLiteral("除外 %1").arg(i + 1);
        CB_DisableID[i]->setAccessibleName(row);
        TB_DisableID_Start[i]->setAccessibleName(row + QStringLiteral(" CAN ID 始め"));
        TB_DisableID_End[i]->setAccessibleName(row + QStringLiteral(" CAN ID 終わり"));
        // The pointers to members let the same binding code serve all eight rows; Controls() and
        // Show() supply the struct of the row.
        exclusion_rows_[i].checks = {{&ER::CB_DisableID, CB_DisableID[i]}};
        exclusion_rows_[i].texts = {{&ER::TB_DisableID_Start, TB_DisableID_Start[i]},
                                    {&ER::TB_DisableID_End, TB_DisableID_End[i]}};
    }
    for (int c = 0; c < 2; ++c) {  // Label1(1) to (4) over the four identifier columns
        for (int box = 0; box < 2; ++box) {
            const int i = 1 + 2 * c + box;
            // The step of 84 is the distance between the two boxes of a row, 106 - 22. For c = 1
            // and box = 1 this is label 4 at x = 194 + 22 + 84 = 300, right over the end box.
            Label1[i] = MakeLabel(Frame1, name("Label1", i), can_id,
                                  {kExclusionColumnX[c] + 22 + 84 * box, 19, 66, 14});
            Label1[i]->setAlignment(Qt::AlignCenter);
        }
    }
    // The last row ends at 36 + 3 * 24 + 20 = 128, so the check box at 134 clears it. A change of
    // pitch or row count has to move it too.
    CB_Save_ID_DisableMode = MakeCheck(Frame1, QStringLiteral("CB_Save_ID_DisableMode"),
                                       QStringLiteral("除外設定をログ出力にも適用する"), {10, 134, 300, 19});
    Label1[0] = MakeLabel(this, name("Label1", 0), QStringLiteral("※ CAN ID は、半角16進数で入力"),
                          {12, 168, 300, 14});

    Line1 = Separator(this, "Line1", 188);
    Frame3 = MakeFrame(this, QStringLiteral("Frame3"), QStringLiteral("マーカー設定"), {8, 194, 416, 134});
    for (int i = 0; i < 8; ++i) {
        const QPoint at = RowPlace(kMarkerColumnX, i);
        CB_MsgMarker[i] = MakeCheck(Frame3, name("CB_MsgMarker", i), QString(), {at.x(), at.y() + 1, 18, 18});
        TB_MsgMarkerID[i] = MakeBox(Frame3, name("TB_MsgMarkerID", i), {at.x() + 22, at.y(), 66, 20});
        TB_MsgMarkerStartByte[i] =
            MakeBox(Frame3, name("TB_MsgMarkerStartByte", i), {at.x() + 94, at.y(), 26, 20});
        // Label2 is shared by both grids, so the marker rows continue at index 8.
        Label2[8 + i] = MakeLabel(Frame3, name("Label2", 8 + i), tilde, {at.x() + 120, at.y() + 3, 16, 14});
        Label2[8 + i]->setAlignment(Qt::AlignCenter);
        TB_MsgMarkerEndByte[i] =
            MakeBox(Frame3, name("TB_MsgMarkerEndByte", i), {at.x() + 136, at.y(), 26, 20});
        TB_MsgMarkerStartByte[i]->setAlignment(Qt::AlignCenter);
        TB_MsgMarkerEndByte[i]->setAlignment(Qt::AlignCenter);
        Bt_MarkerColor_Dialog[i] =
            MakeColorButton(Frame3, name("Bt_MarkerColor_Dialog", i), {at.x() + 168, at.y(), 26, 20});
        const QString marker = QStringLiteral("マーカー %1").arg(i + 1);
        CB_MsgMarker[i]->setAccessibleName(marker);
        TB_MsgMarkerID[i]->setAccessibleName(marker + QStringLiteral(" CAN ID"));
        TB_MsgMarkerStartByte[i]->setAccessibleName(marker + QStringLiteral(" Byte 始め"));
        TB_MsgMarkerEndByte[i]->setAccessibleName(marker + QStringLiteral(" Byte 終わり"));
        Bt_MarkerColor_Dialog[i]->setAccessibleName(marker + QStringLiteral(" 色"));
        marker_rows_[i].checks = {{&MR::CB_MsgMarker, CB_MsgMarker[i]}};
        marker_rows_[i].texts = {{&MR::TB_MsgMarkerID, TB_MsgMarkerID[i]},
                                 {&MR::TB_MsgMarkerStartByte, TB_MsgMarkerStartByte[i]},
                                 {&MR::TB_MsgMarkerEndByte, TB_MsgMarkerEndByte[i]}};
        // The colour is bound like the other fields, so it travels with its row in Read and Write.
        marker_rows_[i].colors = {{&MR::Bt_MarkerColor_Dialog, Bt_MarkerColor_Dialog[i]}};
    }
    for (int c = 0; c < 2; ++c) {  // Label1(5), (7) over the identifiers, (6), (8) over the bytes
        Label1[5 + 2 * c] =
            MakeLabel(Frame3, name("Label1", 5 + 2 * c), can_id, {kMarkerColumnX[c] + 22, 19, 66, 14});
        // 68 wide from offset 94 to 162, which spans both byte boxes and the tilde between them.
        Label1[6 + 2 * c] = MakeLabel(Frame3, name("Label1", 6 + 2 * c), QStringLiteral("Byte"),
                                      {kMarkerColumnX[c] + 94, 19, 68, 14});
        Label1[5 + 2 * c]->setAlignment(Qt::AlignCenter);
        Label1[6 + 2 * c]->setAlignment(Qt::AlignCenter);
    }
    Line2 = Separator(this, "Line2", 334);

    // These three controls are not created here; the constructor just gives them their places in
    // this layout.
    Img_Help_Setting->setGeometry(396, 10, 28, 28);
    Bt_OK->setGeometry(264, 341, 76, 24);
    Bt_Cancell->setGeometry(348, 341, 76, 24);

    bindings_.checks = {{&Option1Controls::CB_Save_ID_DisableMode, CB_Save_ID_DisableMode}};
}

// Takes a snapshot by value, so changing the result does not touch the window until Show() writes
// it.
Option1Controls FormOption1::Controls() const {
    Option1Controls c;
    bindings_.Read(c);
    for (size_t i = 0; i < 8; ++i) {
        exclusion_rows_[i].Read(c.exclusion[i]);
        marker_rows_[i].Read(c.marker[i]);
    }
    return c;
}

void FormOption1::Show(const Option1Controls& c) {
    // Nothing here reads the caption back from the window, so the title depends on what the fill
    // step put in the struct.
    setWindowTitle(Q(c.caption));
    bindings_.Write(c);
    for (size_t i = 0; i < 8; ++i) {
        exclusion_rows_[i].Write(c.exclusion[i]);
        marker_rows_[i].Write(c.marker[i]);
    }
}

void FormOption1::read_setting() {
    // Starting from the current controls means that a field FillOption1 leaves alone keeps what
    // the window shows.
    Option1Controls c = Controls();
    FillOption1(device_, c);
    Show(c);
}

void FormOption1::Store() {
    StoreOption1(Controls(), device_);
}

}  // namespace settings::dialogs
