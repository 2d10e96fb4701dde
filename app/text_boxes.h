// The main window's controls as the text boxes that the rules and the connection routines read and
// write: a line edit, the status box, and the chosen entry of the device selector.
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

  protected:
    QLineEdit* edit_;
};

// The status box, whose notices may be longer than it is wide: it shows each from its beginning,
// where a notice names the file and the reason, and whole in its tooltip and accessible description.
class NoticeBox : public LineEditBox {
  public:
    using LineEditBox::LineEditBox;
    void SetText(const std::string& text) override {
        const QString notice = platform::qt::Q(text);
        edit_->setText(notice);
        edit_->setCursorPosition(0);
        edit_->setToolTip(notice);
        edit_->setAccessibleDescription(notice);
    }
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
