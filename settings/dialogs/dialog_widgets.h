// What the settings dialogs are built from: pictures that report clicks, colour buttons that offer
// the colour choice, option groups that may have nothing selected, and the bindings of the widgets
// to a dialog's plain controls record.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/qt_platform.h"

namespace settings::dialogs {

// A label, a picture or a text, that the user presses. Assistive technology finds it as a button
// named by its accessible name, else by its text, and presses it with its press action, which
// reports a click; what the mouse does with it is left to its window.
class PressLabel : public QLabel {
    Q_OBJECT
  public:
    explicit PressLabel(QWidget* parent);

    // Reports a click, as the press action does.
    void click() { emit clicked(); }

  signals:
    void clicked();
};

// A picture that reports a click of the left button, and the press of assistive technology.
class PictureLabel : public PressLabel {
    Q_OBJECT
  public:
    PictureLabel(const QPixmap& picture, QWidget* parent);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A button without caption that shows a colour value as its background. It keeps the value it was
// given exactly, also one that is no plain colour. A click opens the colour choice over its dialog
// and shows the colour picked; cancelling the choice keeps the value.
class ColorButton : public QPushButton {
  public:
    explicit ColorButton(QWidget* parent);
    void SetColorValue(int32_t value);
    int32_t ColorValue() const { return value_; }

  private:
    int32_t value_ = 0;
};

// The index (id) of the selected option, -1 when none is.
int GroupIndex(const QButtonGroup& group);
// Selects the option with the index; -1 clears the group.
void SetGroupIndex(QButtonGroup& group, int index);

// Controls at a place in pixels, named by their objectName.
QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
QRadioButton* MakeOption(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
QLineEdit* MakeBox(QWidget* parent, const QString& name, const QRect& place);
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& place);
ColorButton* MakeColorButton(QWidget* parent, const QString& name, const QRect& place);

// The label that stands for a control; assistive technology names the control by the name, which
// holds the label's words.
void LabelFor(QLabel* label, QWidget* control, const QString& name);

// Where the style draws the caption of a frame, in the frame's coordinates.
QRect FrameCaption(const QGroupBox& frame);

// Text colour of a label, option or check box.
void SetTextColor(QWidget* widget, const QColor& color);

// Which widget shows which member of a dialog's plain controls record C; Read copies the widgets
// into the record, Write the record into the widgets.
template <class C>
struct Bindings {
    std::vector<std::pair<int C::*, QButtonGroup*>> groups;
    std::vector<std::pair<bool C::*, QCheckBox*>> checks;
    std::vector<std::pair<std::string C::*, QLineEdit*>> texts;
    std::vector<std::pair<int32_t C::*, ColorButton*>> colors;

    void Read(C& c) const {
        for (const auto& [member, group] : groups) {
            c.*member = GroupIndex(*group);
        }
        for (const auto& [member, box] : checks) {
            c.*member = box->isChecked();
        }
        for (const auto& [member, edit] : texts) {
            c.*member = platform::qt::S(edit->text());
        }
        for (const auto& [member, button] : colors) {
            c.*member = button->ColorValue();
        }
    }
    void Write(const C& c) const {
        for (const auto& [member, group] : groups) {
            SetGroupIndex(*group, c.*member);
        }
        for (const auto& [member, box] : checks) {
            box->setChecked(c.*member);
        }
        for (const auto& [member, edit] : texts) {
            edit->setText(platform::qt::Q(c.*member));
        }
        for (const auto& [member, button] : colors) {
            button->SetColorValue(c.*member);
        }
    }
};

}  // namespace settings::dialogs
