#include "settings/dialogs/dialog_widgets.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QColorDialog>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOption>
#include <optional>

#include "platform/qt/qt_platform.h"

namespace settings::dialogs {
namespace {

// Returns the pointer with its own type, so a factory can create, name and place a control in one
// expression.
template <class W>
W* Place(W* widget, const QString& name, const QRect& place) {
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

// The colour choice: a colour value when the user picks one, nothing when they cancel.
std::optional<int32_t> ChooseColorValue(QWidget* parent) {
    // The choice starts at white, whatever colour the button shows. Cancelling gives an invalid
    // QColor, which becomes nullopt.
    const QColor color = QColorDialog::getColor(Qt::white, parent);
    if (!color.isValid()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(platform::qt::ToColorValue(color));
}

// A pressed label as assistive technology sees it: a button with one action, the press.
class PressAccessible : public QAccessibleWidget {
  public:
    explicit PressAccessible(PressLabel* label) : QAccessibleWidget(label, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (text.isEmpty() && t == QAccessible::Name) {
            text = static_cast<const PressLabel*>(widget())->text();
        }
        return text;
    }
    QStringList actionNames() const override {
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && widget()->isEnabled()) {
            static_cast<PressLabel*>(widget())->click();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* PressFactory(const QString&, QObject* object) {
    if (auto* label = qobject_cast<PressLabel*>(object)) {
        return new PressAccessible(label);
    }
    return nullptr;
}

}  // namespace

PressLabel::PressLabel(QWidget* parent) : QLabel(parent) {
    // Asked with the most derived class first, the factory answers for every PressLabel before
    // Qt's own answers for QLabel. Installing it again changes nothing.
    QAccessible::installFactory(&PressFactory);
}

PictureLabel::PictureLabel(const QPixmap& picture, QWidget* parent) : PressLabel(parent) {
    setPixmap(picture);
    setCursor(Qt::PointingHandCursor);
}

void PictureLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
    }
}

// Without setAutoDefault(false), Enter in a text box of the dialog could press this button and
// open the colour choice.
ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    SetColorValue(0);
    connect(this, &QPushButton::clicked, this, [this] {
        if (const std::optional<int32_t> color = ChooseColorValue(window())) {
            SetColorValue(*color);
        }
    });
}

// Only the low 24 bits are shown, while value_ keeps all 32: -1 appears as 0xFFFFFF, white, yet
// ColorValue still returns -1. Thus an unusual stored value survives being shown and read back.
void ColorButton::SetColorValue(int32_t value) {
    value_ = value;
    const QColor shown = platform::qt::FromColorValue(static_cast<uint32_t>(value) & 0xFFFFFF);
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #707070; }"
                                 "QPushButton:focus { border: 1px dotted #000000; }"
                                 "QPushButton:pressed { border: 2px solid #404040; }")
                      .arg(shown.name()));
}

int GroupIndex(const QButtonGroup& group) {
    return group.checkedId();
}

// An index without a button, not just -1, clears the group. An exclusive group refuses to uncheck
// its checked button, so exclusivity is lifted for that one step and then restored.
void SetGroupIndex(QButtonGroup& group, int index) {
    if (QAbstractButton* option = group.button(index)) {
        option->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = group.checkedButton()) {
        group.setExclusive(false);
        checked->setChecked(false);
        group.setExclusive(true);
    }
}

QGroupBox* MakeFrame(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
    auto* frame = Place(new QGroupBox(caption, parent), name, place);
    // Left unnamed, a frame inside another would be named by the outer frame's caption.
    if (!caption.trimmed().isEmpty()) {
        frame->setAccessibleName(caption);
    }
    return frame;
}

QRadioButton* MakeOption(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
    return Place(new QRadioButton(caption, parent), name, place);
}

QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
    return Place(new QCheckBox(caption, parent), name, place);
}

QLineEdit* MakeBox(QWidget* parent, const QString& name, const QRect& place) {
    return Place(new QLineEdit(parent), name, place);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
    return Place(new QLabel(caption, parent), name, place);
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
    auto* button = Place(new QPushButton(caption, parent), name, place);
    // A push button in a QDialog is auto-default from the start, which would let Enter press it
    // from another control.
    button->setAutoDefault(false);
    return button;
}

ColorButton* MakeColorButton(QWidget* parent, const QString& name, const QRect& place) {
    return Place(new ColorButton(parent), name, place);
}

// QGroupBox::initStyleOption is protected, so the option is filled by hand from the frame's title
// and alignment. The result follows the current style and font; ask again after either changes.
QRect FrameCaption(const QGroupBox& frame) {
    QStyleOptionGroupBox option;
    option.initFrom(&frame);
    option.text = frame.title();
    option.lineWidth = 1;
    option.textAlignment = frame.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return frame.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &frame);
}

// The buddy link alone serves mnemonics and focus; the name is set separately because a label may
// hold only a unit such as "sec".
void LabelFor(QLabel* label, QWidget* control, const QString& name) {
    label->setBuddy(control);
    control->setAccessibleName(name);
}

// Sets both roles because styles differ in which one they use for the text of options and check
// boxes. Changing a copy of the widget's palette keeps its other colours.
void SetTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

}  // namespace settings::dialogs
