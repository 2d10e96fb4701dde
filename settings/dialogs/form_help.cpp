#include "settings/dialogs/form_help.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/qt/qt_platform.h"
#include "settings/dialogs/help_texts.h"

namespace settings::dialogs {

FormHelp::FormHelp(const ELM327_Info& device, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormHelp"));
    TB_View = new QPlainTextEdit(this);
    TB_View->setObjectName(QStringLiteral("TB_View"));
    TB_View->setReadOnly(true);
    TB_View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TB_View->setFont(platform::qt::PGothicFont(9));
    Bt_Close = new QPushButton(QStringLiteral("OK"), this);
    Bt_Close->setObjectName(QStringLiteral("Bt_Close"));
    Bt_Close->setFixedSize(88, 26);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(TB_View);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Bt_Close);
    layout->addLayout(buttons);
    resize(560, 460);
    connect(Bt_Close, &QPushButton::clicked, this, &QWidget::hide);

    // The load step.
    move(0, 0);
    setWindowTitle(platform::qt::Q(device.Application_title + "　　ヘルプ"));
}

void HelpWizard::Help_Show(int32_t kind) {
    if (kind < 1 || kind > 3) {
        return;
    }
    if (!form_) {
        form_ = std::make_unique<FormHelp>(device_);
    }
    form_->show();
    form_->raise();
    form_->TB_View->setPlainText(QString::fromUtf8(HelpText(100 + kind)));
}

void HelpWizard::Hide() {
    if (form_ && form_->isVisible()) {
        form_->hide();
    }
}

bool HelpWizard::Unload() {
    if (!form_) {
        return false;
    }
    form_.reset();
    return true;
}

}  // namespace settings::dialogs
