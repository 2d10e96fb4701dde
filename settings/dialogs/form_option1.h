// The exclusion and marker dialog: eight identifier ranges hidden from the table (optionally from
// the logs too) and eight markers painted over chosen bytes of chosen identifiers.
#pragma once

#include <QFrame>
#include <array>

#include "settings/dialogs/settings_dialog.h"
#include "settings/option1_rules.h"

namespace settings::dialogs {

class FormOption1 : public SettingsDialog {
    Q_OBJECT
  public:
    FormOption1(ELM327_Info& device, QWidget& main_window, HelpWizard& help);

    void read_setting() override;

    QGroupBox* Frame1;
    QCheckBox* CB_DisableID[8];
    QLineEdit* TB_DisableID_Start[8];
    QLineEdit* TB_DisableID_End[8];
    QLabel* Label2[16];  // "～": 0 to 7 in the exclusion rows, 8 to 15 in the marker rows
    QLabel* Label1[9];   // 0 the hint under the exclusion frame, 1 to 8 the column headings
    QCheckBox* CB_Save_ID_DisableMode;
    QGroupBox* Frame3;
    QCheckBox* CB_MsgMarker[8];
    QLineEdit* TB_MsgMarkerID[8];
    QLineEdit* TB_MsgMarkerStartByte[8];
    QLineEdit* TB_MsgMarkerEndByte[8];
    ColorButton* Bt_MarkerColor_Dialog[8];
    QFrame* Line1;
    QFrame* Line2;

  private:
    void Store() override;
    Option1Controls Controls() const;
    void Show(const Option1Controls& c);

    // The log option; each exclusion and marker row has bindings of its own.
    Bindings<Option1Controls> bindings_;
    std::array<Bindings<ExclusionRowControls>, 8> exclusion_rows_;
    std::array<Bindings<MarkerRowControls>, 8> marker_rows_;
};

}  // namespace settings::dialogs
