/*
 * Builds the common settings dialog at fixed pixel positions and carries its values between the
 * widgets and the device settings. The constructor creates the controls, pairs them with members
 * of CommonSettingControls in bindings_, and writes the record's defaults into them. After that,
 * read_setting takes the settings to the widgets and Store takes the widgets to the settings, both
 * by way of a record from Controls. Text boxes travel as plain strings; turning them into numbers
 * is left to FillCommonSetting and StoreCommonSetting.
 */
#include "settings/dialogs/form_common_setting.h"

#include "platform/qt/qt_platform.h"

namespace settings::dialogs {
namespace {

using CS = CommonSettingControls;

const QColor kBlue(0, 0, 255);
const QColor kPurple(192, 0, 192);
const QColor kDarkRed(192, 0, 0);

// Where each bit-rate option stands: three columns from the fastest rate to the slowest.
constexpr QPoint kBitRatePlaces[9] = {
    {12, 20},  {12, 40},  {12, 60},   // 1M, 800k, 500k
    {100, 20}, {100, 60}, {188, 20},  // 250k, 100k, 50k
    {188, 40}, {188, 60}, {100, 40},  // 20k, 10k, 125k
};

// The switch has no default, so a compiler can warn when a new RateSupport value is not handled.
// All yields an invalid QColor, meaning no colour of its own; the constructor skips that case
// before calling.
QColor RateColor(RateSupport support) {
    switch (support) {
        case RateSupport::CanUsbOnly:
            return kBlue;
        case RateSupport::CanUsbAndKvaser:
            return kPurple;
        case RateSupport::All:
            break;
    }
    return QColor();
}

// A pair of options, top to bottom, in a frame.
template <size_t N>
QButtonGroup* OptionPair(QWidget* frame, const char* name, const char* const (&captions)[N],
                         QRadioButton* (&options)[N], int width) {
    // The button id is the array index, which is the number the record holds for the group. Rows
    // are 21 pixels apart: option 0 stands at y 18 and option 1 at y 39, ending at 58 inside a
    // frame 64 high. The frame owns the group, and the created buttons go back through options
    // into the dialog's members.
    auto* group = new QButtonGroup(frame);
    for (size_t i = 0; i < N; ++i) {
        options[i] =
            MakeOption(frame, QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i),
                       QString::fromUtf8(captions[i]), QRect(10, 18 + 21 * static_cast<int>(i), width, 19));
        group->addButton(options[i], static_cast<int>(i));
    }
    return group;
}

}  // namespace

FormCommonSetting::FormCommonSetting(ELM327_Info& device, QWidget& main_window, HelpWizard& help)
    : SettingsDialog(QStringLiteral("FormCommonSetting"), 1, QSize(482, 362), device, main_window, help) {
    Frame2 = MakeFrame(this, QStringLiteral("Frame2"), QStringLiteral("通信速度"), {8, 4, 274, 116});
    auto* bit_rates = new QButtonGroup(this);
    // The id follows kBitRateOptions, not the place on screen: 125k is option 8 although it stands
    // between 250k and 100k. Captions, places and ids share this index, so reordering one table
    // alone would put a caption in the wrong place or change what RB_BitRate means.
    for (int i = 0; i < 9; ++i) {
        const BitRateOption& option = kBitRateOptions[static_cast<size_t>(i)];
        RB_BitRate[i] =
            MakeOption(Frame2, QStringLiteral("RB_BitRate_%1").arg(i), QString::fromUtf8(option.caption),
                       QRect(kBitRatePlaces[i], QSize(80, 19)));
        // Options that every adapter supports keep the palette's normal text colour; the others
        // get the colour explained by the two labels below.
        if (option.support != RateSupport::All) {
            SetTextColor(RB_BitRate[i], RateColor(option.support));
        }
        bit_rates->addButton(RB_BitRate[i], i);
    }
    Label9 = MakeLabel(Frame2, QStringLiteral("Label9"), QStringLiteral("紫・・・CANUSB、Kvaser"),
                       {14, 82, 240, 14});
    SetTextColor(Label9, kPurple);
    Label6 =
        MakeLabel(Frame2, QStringLiteral("Label6"), QStringLiteral("青・・・CANUSBのみ"), {14, 97, 240, 14});
    SetTextColor(Label6, kBlue);

    Frame3 = MakeFrame(this, QStringLiteral("Frame3"), QStringLiteral("メッセージ仕様"), {8, 124, 118, 64});
    // OptionPair takes N from both arrays, so a caption list whose length differs from the member
    // array does not compile.
    static constexpr const char* kMsgTypes[] = {"11ビットＣＡＮ", "29ビットＣＡＮ"};
    QButtonGroup* msg_types = OptionPair(Frame3, "RB_MsgType", kMsgTypes, RB_MsgType, 104);

    Frame7 = MakeFrame(this, QStringLiteral("Frame7"), QStringLiteral("拡張CAN 受信フィルタ"),
                       {132, 124, 150, 64});
    static constexpr const char* kMsgFmtTypes[] = {"11ビットＣＡＮも受信", "29ビットＣＡＮのみ"};
    QButtonGroup* msg_fmt_types = OptionPair(Frame7, "RB_MsgFmtTyp", kMsgFmtTypes, RB_MsgFmtTyp, 136);

    Frame1 = MakeFrame(this, QStringLiteral("Frame1"), QStringLiteral("サイレントモード"), {8, 192, 274, 64});
    static constexpr const char* kSilentModes[] = {"ACKを返す", "サイレント"};
    QButtonGroup* silent_modes = OptionPair(Frame1, "RB_Silent_Mode", kSilentModes, RB_Silent_Mode, 110);
    Label7 = MakeLabel(Frame1, QStringLiteral("Label7"), QStringLiteral("Interface "), {150, 21, 100, 14});
    Label8 = MakeLabel(Frame1, QStringLiteral("Label8"), QStringLiteral("Kvaserのみ"), {150, 40, 100, 14});
    SetTextColor(Label7, kDarkRed);
    SetTextColor(Label8, kDarkRed);

    FrameTimer = MakeFrame(this, QStringLiteral("FrameTimer"), QStringLiteral("タイマー"), {8, 260, 274, 64});
    static constexpr const char* kTimerModes[] = {"デバイス", "Windows"};
    QButtonGroup* timer_modes = OptionPair(FrameTimer, "RB_Timer_Mode", kTimerModes, RB_Timer_Mode, 100);
    Label11 = MakeLabel(FrameTimer, QStringLiteral("Label11"), QStringLiteral("分周比"), {130, 30, 40, 14});
    TB_dividend_ratio = MakeBox(FrameTimer, QStringLiteral("TB_dividend_ratio"), {174, 27, 76, 20});
    // This label already says what the box holds, so its own text serves as the accessible name.
    // The labels in the colour frames are mostly bare units, hence the fuller names given there.
    LabelFor(Label11, TB_dividend_ratio, Label11->text());

    // The three colour rules: check box, entries and colour button.
    Frame4 =
        MakeFrame(this, QStringLiteral("Frame4"), QStringLiteral("データ変化時の色表示"), {290, 4, 184, 72});
    CB_DataChangeColor_Enable = MakeCheck(Frame4, QStringLiteral("CB_DataChangeColor_Enable"),
                                          QStringLiteral("有効"), {10, 18, 80, 19});
    TB_DataChangeColorTime = MakeBox(Frame4, QStringLiteral("TB_DataChangeColorTime"), {10, 42, 56, 20});
    Label2 = MakeLabel(Frame4, QStringLiteral("Label2"), QStringLiteral("sec"), {70, 45, 30, 14});
    Bt_DataChangeColor_Dialog =
        MakeColorButton(Frame4, QStringLiteral("Bt_DataChangeColor_Dialog"), {130, 40, 42, 22});
    LabelFor(Label2, TB_DataChangeColorTime, QStringLiteral("表示時間 sec"));

    Frame5 =
        MakeFrame(this, QStringLiteral("Frame5"), QStringLiteral("受信周期遅れの色表示"), {290, 80, 184, 96});
    CB_MsgLateColor_Enable =
        MakeCheck(Frame5, QStringLiteral("CB_MsgLateColor_Enable"), QStringLiteral("有効"), {10, 18, 80, 19});
    TB_MsgLateColor_Ratio = MakeBox(Frame5, QStringLiteral("TB_MsgLateColor_Ratio"), {10, 42, 56, 20});
    Label3 = MakeLabel(Frame5, QStringLiteral("Label3"), QStringLiteral("％"), {70, 45, 20, 14});
    Label4 = MakeLabel(Frame5, QStringLiteral("Label4"), QStringLiteral("表示時間"), {10, 71, 50, 14});
    TB_MsgLateColor_Time = MakeBox(Frame5, QStringLiteral("TB_MsgLateColor_Time"), {64, 68, 56, 20});
    Label5 = MakeLabel(Frame5, QStringLiteral("Label5"), QStringLiteral("sec"), {124, 71, 30, 14});
    Bt_MsgLateColor_Dialog =
        MakeColorButton(Frame5, QStringLiteral("Bt_MsgLateColor_Dialog"), {130, 40, 42, 22});
    LabelFor(Label3, TB_MsgLateColor_Ratio, QStringLiteral("割合 ％"));
    // The time box has a label on each side, but a control has one accessible name; Label4 is the
    // buddy and the name takes in the unit shown by Label5.
    LabelFor(Label4, TB_MsgLateColor_Time, QStringLiteral("表示時間 sec"));

    Frame6 =
        MakeFrame(this, QStringLiteral("Frame6"), QStringLiteral("受信途絶の色表示"), {290, 180, 184, 72});
    CB_Msg_Blackout_Enable =
        MakeCheck(Frame6, QStringLiteral("CB_Msg_Blackout_Enable"), QStringLiteral("有効"), {10, 18, 80, 19});
    TB_Msg_Blackout_Ratio = MakeBox(Frame6, QStringLiteral("TB_Msg_Blackout_Ratio"), {10, 42, 56, 20});
    Label10 = MakeLabel(Frame6, QStringLiteral("Label10"), QStringLiteral("％"), {70, 45, 20, 14});
    Bt_Msg_Blackout_Dialog =
        MakeColorButton(Frame6, QStringLiteral("Bt_Msg_Blackout_Dialog"), {130, 40, 42, 22});
    LabelFor(Label10, TB_Msg_Blackout_Ratio, QStringLiteral("割合 ％"));

    CB_ViewCaution = MakeCheck(this, QStringLiteral("CB_ViewCaution"),
                               QStringLiteral("接続中に警告表示をする"), {296, 262, 178, 19});

    // These three controls are not created in this constructor; they come from SettingsDialog and
    // only get their places here. The lowest edge is 328 + 28 = 356, within the dialog's height of
    // 362.
    Img_Help_Setting->setGeometry(8, 328, 28, 28);
    Bt_OK->setGeometry(314, 330, 76, 24);
    Bt_Cancell->setGeometry(398, 330, 76, 24);

    for (ColorButton* button : {Bt_DataChangeColor_Dialog, Bt_MsgLateColor_Dialog, Bt_Msg_Blackout_Dialog}) {
        // Colour buttons have no caption, so without this name assistive technology would have no
        // words for them.
        button->setAccessibleName(QStringLiteral("色"));
    }

    // A control takes part in reading and writing only through its entry here. A new member of the
    // record without an entry would keep its default in Controls, and Store would pass on that
    // default instead of the user's input.
    bindings_.groups = {{&CS::RB_BitRate, bit_rates},
                        {&CS::RB_MsgType, msg_types},
                        {&CS::RB_MsgFmtTyp, msg_fmt_types},
                        {&CS::RB_Silent_Mode, silent_modes},
                        {&CS::RB_Timer_Mode, timer_modes}};
    bindings_.checks = {{&CS::CB_DataChangeColor_Enable, CB_DataChangeColor_Enable},
                        {&CS::CB_MsgLateColor_Enable, CB_MsgLateColor_Enable},
                        {&CS::CB_Msg_Blackout_Enable, CB_Msg_Blackout_Enable},
                        {&CS::CB_ViewCaution, CB_ViewCaution}};
    bindings_.texts = {{&CS::TB_DataChangeColorTime, TB_DataChangeColorTime},
                       {&CS::TB_MsgLateColor_Ratio, TB_MsgLateColor_Ratio},
                       {&CS::TB_MsgLateColor_Time, TB_MsgLateColor_Time},
                       {&CS::TB_Msg_Blackout_Ratio, TB_Msg_Blackout_Ratio},
                       {&CS::TB_dividend_ratio, TB_dividend_ratio}};
    // All four lists must be filled before the Write that follows, since it walks through them.
    // With the record's defaults it leaves the bit-rate group without a selection (-1), selects
    // option 0 in the other groups and puts texts such as "60" into the boxes.
    bindings_.colors = {{&CS::Bt_DataChangeColor_Dialog, Bt_DataChangeColor_Dialog},
                        {&CS::Bt_MsgLateColor_Dialog, Bt_MsgLateColor_Dialog},
                        {&CS::Bt_Msg_Blackout_Dialog, Bt_Msg_Blackout_Dialog}};
    // The state of a new dialog, before the first filling.
    bindings_.Write(CommonSettingControls{});
}

// Starts from a fresh record and overwrites the bound members. The caption has no binding, so it
// stays empty here; read_setting has it filled before using it for the title.
CommonSettingControls FormCommonSetting::Controls() const {
    CommonSettingControls c;
    bindings_.Read(c);
    return c;
}

// Begins with what the widgets show, because FillCommonSetting leaves a control alone when its
// stored value is outside the choices. Starting from a default record would reset such a control:
// a bit rate selected on screen would go back to -1 and Write would clear the group.
void FormCommonSetting::read_setting() {
    CommonSettingControls c = Controls();
    FillCommonSetting(device_, c);
    setWindowTitle(platform::qt::Q(c.caption));
    bindings_.Write(c);
}

// Passes on the texts as typed, without checking them here. StoreCommonSetting decides entry by
// entry, so one unusable text does not keep the other settings from being stored.
void FormCommonSetting::Store() {
    StoreCommonSetting(Controls(), device_);
}

}  // namespace settings::dialogs
