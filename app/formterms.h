// The terms-of-use window (Formterms).
#pragma once

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "settings/elm327_info.h"

namespace app {

// Asks for consent to the terms of use; stores the answer in t_TERMS_OF_USE on OK.
class Formterms : public QDialog {
    Q_OBJECT
  public:
    explicit Formterms(settings::ELM327_Info& device, QWidget* parent = nullptr);

    QTextEdit* RT_terms_of_use;
    QRadioButton* RB_Enable[2];
    QPushButton* Bt_agree[2];

  private:
    settings::ELM327_Info& device_;
};

}  // namespace app
