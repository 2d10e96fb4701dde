// What the three settings dialogs share: the help picture, OK and Cancel, the refill at every
// resize, and the unload that hides the help and enables the main window again.
#pragma once

#include <QDialog>
#include <QPushButton>
#include <cstdint>

#include "settings/dialogs/dialog_widgets.h"
#include "settings/dialogs/form_help.h"
#include "settings/elm327_info.h"

namespace settings::dialogs {

class SettingsDialog : public QDialog {
    Q_OBJECT
  public:
    // Fills every control from the settings object.
    virtual void read_setting() = 0;

    PictureLabel* Img_Help_Setting;
    QPushButton* Bt_OK;
    QPushButton* Bt_Cancell;

  protected:
    // name: the objectName; help_kind: the help text the picture opens; client: the client area.
    SettingsDialog(const QString& name, int32_t help_kind, QSize client, ELM327_Info& device,
                   QWidget& main_window, HelpWizard& help);

    // OK: stores the controls into the settings object.
    virtual void Store() = 0;

    void resizeEvent(QResizeEvent* event) override;

    ELM327_Info& device_;

  private:
    QWidget& main_window_;
    HelpWizard& help_;
};

}  // namespace settings::dialogs
