/*
 * Builds the frame the settings dialogs share and ties its buttons to the derived class. OK goes
 * through Store to accept, Cancel straight to reject, and either way Qt raises finished, whose
 * handler gives the main window back. The controls are filled from resizeEvent, through the
 * derived read_setting.
 */
#include "settings/dialogs/settings_dialog.h"

#include "settings/dialogs/dialog_pictures.h"

namespace settings::dialogs {

SettingsDialog::SettingsDialog(const QString& name, int32_t help_kind, QSize client, ELM327_Info& device,
                               QWidget& main_window, HelpWizard& help)
    : QDialog(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      device_(device),
      main_window_(main_window),
      help_(help) {
    setObjectName(name);
    setMinimumSize(client);
    resize(client);
    Img_Help_Setting = new PictureLabel(HelpPicture(), this);
    Img_Help_Setting->setObjectName(QStringLiteral("Img_Help_Setting"));
    Img_Help_Setting->setAccessibleName(QStringLiteral("ヘルプ"));
    Bt_OK = MakeButton(this, QStringLiteral("Bt_OK"), QStringLiteral("OK"), {});
    Bt_Cancell = MakeButton(this, QStringLiteral("Bt_Cancell"), QStringLiteral("キャンセル"), {});

    connect(Bt_OK, &QPushButton::clicked, this, [this] {
        // Store comes first, so the settings object already holds the new values when accept
        // raises finished.
        Store();
        accept();
    });
    connect(Bt_Cancell, &QPushButton::clicked, this, &QDialog::reject);
    connect(Img_Help_Setting, &PictureLabel::clicked, this,
            [this, help_kind] { help_.Help_Show(help_kind, this); });
    // OK, Cancel, Esc and the close box all end here.
    connect(this, &QDialog::finished, this, [this] {
        help_.Hide();
        main_window_.setEnabled(true);
    });
}

void SettingsDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Qt also sends a resize event for the first show, so this fills the controls at opening.
    read_setting();
}

}  // namespace settings::dialogs
