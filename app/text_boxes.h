// The main window's controls as the text boxes that the rules and the connection routines read and
// write: a line edit, and the chosen entry of the device selector.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <string>

#include "platform/qt/qt_platform.h"
#include "platform/text_box.h"

namespace app {

class LineEditBox : public platform::TextBox {
  public:
    explicit LineEditBox(QLineEdit* edit) : edit_(edit) {}
    std::string Text() const override { return platform::qt::S(edit_->text()); }
    void SetText(const std::string& text) override { edit_->setText(platform::qt::Q(text)); }

  private:
    QLineEdit* edit_;
};

// The text of the chosen entry of the device selector; it takes no text.
class SelectorTextBox : public platform::TextBox {
  public:
    explicit SelectorTextBox(QComboBox* combo) : combo_(combo) {}
    std::string Text() const override { return platform::qt::S(combo_->currentText()); }
    void SetText(const std::string&) override {}

  private:
    QComboBox* combo_;
};

}  // namespace app
