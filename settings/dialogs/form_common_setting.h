// The common settings dialog: bit rate, table kind, receive filter, silent mode, caution, time base
// with its dividing ratio, and the three colour rules of the table views.
#pragma once

#include <QButtonGroup>

#include "settings/common_setting_rules.h"
#include "settings/dialogs/settings_dialog.h"

namespace settings::dialogs {

// Keeps its controls as public pointers, which have no initialisers and so hold nothing usable
// until the constructor sets them. Settings pass through a plain CommonSettingControls value,
// which Controls() returns by copy and bindings_ ties to the widgets. The sibling dialogs work the
// same way: there read_setting fills the window from the device and Store hands the window's state
// back to it.
class FormCommonSetting : public SettingsDialog {
    Q_OBJECT
  public:
    FormCommonSetting(ELM327_Info& device, QWidget& main_window, HelpWizard& help);

    void read_setting() override;

    QGroupBox* Frame2;
    QRadioButton* RB_BitRate[9];
    QLabel* Label9;
    QLabel* Label6;
    QGroupBox* Frame3;
    QRadioButton* RB_MsgType[2];
    QGroupBox* Frame7;
    QRadioButton* RB_MsgFmtTyp[2];
    QGroupBox* Frame1;
    QRadioButton* RB_Silent_Mode[2];
    QLabel* Label7;
    QLabel* Label8;
    QCheckBox* CB_ViewCaution;
    QGroupBox* FrameTimer;
    QRadioButton* RB_Timer_Mode[2];
    QLabel* Label11;
    QLineEdit* TB_dividend_ratio;
    QGroupBox* Frame4;
    QCheckBox* CB_DataChangeColor_Enable;
    QLineEdit* TB_DataChangeColorTime;
    QLabel* Label2;
    ColorButton* Bt_DataChangeColor_Dialog;
    QGroupBox* Frame5;
    QCheckBox* CB_MsgLateColor_Enable;
    QLineEdit* TB_MsgLateColor_Ratio;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* TB_MsgLateColor_Time;
    QLabel* Label5;
    ColorButton* Bt_MsgLateColor_Dialog;
    QGroupBox* Frame6;
    QCheckBox* CB_Msg_Blackout_Enable;
    QLineEdit* TB_Msg_Blackout_Ratio;
    QLabel* Label10;
    ColorButton* Bt_Msg_Blackout_Dialog;

  private:
    void Store() override;
    CommonSettingControls Controls() const;

    // Ties between struct fields and widgets. A control with no entry here is not carried by the
    // Read and Write of the bindings.
    Bindings<CommonSettingControls> bindings_;
};

}  // namespace settings::dialogs
