/*
 * Shows the terms read-only above two radio buttons and an OK and a cancel button. The choice
 * reaches device_ only through the OK handler; cancelling hides the window and leaves
 * t_TERMS_OF_USE as it was. The window keeps a reference to the device object, which must outlive
 * it.
 */
#include "app/formterms.h"

#include "app/terms_document.h"
#include "app/twips.h"
#include "platform/qt/qt_platform.h"

namespace app {

Formterms::Formterms(settings::ELM327_Info& device, QWidget* parent) : QDialog(parent), device_(device) {
    setObjectName(QStringLiteral("Formterms"));
    setFixedSize(Px(6690), Px(5385));
    RT_terms_of_use = new QTextEdit(this);
    RT_terms_of_use->setObjectName(QStringLiteral("RT_terms_of_use"));
    RT_terms_of_use->setReadOnly(true);
    RT_terms_of_use->setGeometry(Px(QRect(120, 120, 6450, 4320)));
    platform::qt::FillQTextDocument(TermsDocument(), *RT_terms_of_use->document());
    RT_terms_of_use->moveCursor(QTextCursor::Start);
    RT_terms_of_use->setAccessibleName(QStringLiteral("使用許諾契約書"));

    static constexpr const char* kChoices[] = {"同意します", "同意しません"};
    static constexpr const char* kButtons[] = {"OK", "キャンセル"};
    // Index 0 is consent with OK, index 1 refusal with cancel. The buttons start at 3960 and 5280
    // twips, so the second ends at 6480, inside the width of 6690.
    for (int i = 0; i < 2; ++i) {
        RB_Enable[i] = new QRadioButton(QString::fromUtf8(kChoices[i]), this);
        RB_Enable[i]->setObjectName(QStringLiteral("RB_Enable_%1").arg(i));
        RB_Enable[i]->setGeometry(Px(QRect(240 + i * 1800, 4620, 1680, 300)));
        Bt_agree[i] = new QPushButton(QString::fromUtf8(kButtons[i]), this);
        Bt_agree[i]->setObjectName(QStringLiteral("Bt_agree_%1").arg(i));
        Bt_agree[i]->setGeometry(Px(QRect(3960 + i * 1320, 4560, 1200, 420)));
    }
    // However the choice is made: a click, the keyboard or assistive technology.
    connect(RB_Enable[0], &QRadioButton::toggled, Bt_agree[0], &QWidget::setEnabled);
    RB_Enable[1]->setChecked(true);
    // Checking the refusal emits no toggled signal from RB_Enable[0], which was not checked
    // before, so the connection above does not disable OK by itself.
    Bt_agree[0]->setEnabled(false);
    connect(Bt_agree[0], &QPushButton::clicked, this, [this] {
        device_.t_TERMS_OF_USE = RB_Enable[0]->isChecked() ? 1 : 0;
        hide();
    });
    connect(Bt_agree[1], &QPushButton::clicked, this, &QWidget::hide);
}

}  // namespace app
