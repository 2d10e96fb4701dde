// What a user sees of a window, checked widget by widget: every text whole in its widget, no
// control cut by the edge of what holds it, no two controls over each other, every control
// named for assistive technology by the text the user reads beside it, and every control that
// the mouse clicks pressed by assistive technology too.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

namespace window_check_detail {

inline QString Where(const QWidget* w) {
    QString path =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    for (const QWidget* p = w->parentWidget(); p && !w->isWindow(); p = p->parentWidget()) {
        if (!p->objectName().isEmpty()) {
            path = p->objectName() + QLatin1Char('/') + path;
        }
        if (p->isWindow()) {
            break;
        }
    }
    return path;
}

inline std::string Size(const QSize& s) {
    return std::to_string(s.width()) + "x" + std::to_string(s.height());
}

// Whether the widget is a control or a text of its own, whose place the checks look at; the parts
// of composite widgets (a view's scroll bars, a progress bar's cover) are not.
inline bool Shown(const QWidget* w) {
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QMenuBar*>(w);
}

// The visible children that the user sees as separate things, and the containers to look into.
inline std::vector<QWidget*> Children(const QWidget* parent) {
    std::vector<QWidget*> out;
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isWindow() && !w->isHidden() && w->width() > 0 && w->height() > 0) {
            out.push_back(w);
        }
    }
    return out;
}

// A frame, or a plain widget that holds others (not a picture drawn of plain widgets).
inline bool Container(const QWidget* w) {
    if (qobject_cast<const QGroupBox*>(w)) {
        return true;
    }
    const std::vector<QWidget*> children = Children(w);
    return w->metaObject() == &QWidget::staticMetaObject &&
           std::any_of(children.begin(), children.end(), Shown);
}

inline QRect GroupBoxLabel(const QGroupBox* g) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isFlat()) {
        opt.features |= QStyleOptionFrame::Flat;
    }
    return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
}

inline QString StripAmp(QString text) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// One text in a rectangle: says so when its bounding rectangle is larger.
inline void Fits(const QWidget* w, const QString& text, const QRect& room, int flags,
                 std::vector<std::string>& flaws) {
    const QRect need =
        w->fontMetrics().boundingRect(QRect(room.topLeft(), QSize(room.width(), 1 << 20)), flags, text);
    if (need.width() > room.width() || need.height() > room.height()) {
        flaws.push_back(Where(w).toStdString() + ": \"" + text.toStdString() + "\" needs " +
                        Size(need.size()) + ", has " + Size(room.size()));
    }
}

inline void TextFits(const QWidget* w, std::vector<std::string>& flaws) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        if (!label->pixmap().isNull()) {
            const QSize picture = label->pixmap().deviceIndependentSize().toSize();
            if (picture.width() > room.width() || picture.height() > room.height()) {
                flaws.push_back(Where(w).toStdString() + ": picture " + Size(picture) + " in " +
                                Size(room.size()));
            }
        } else if (!label->text().isEmpty()) {
            Fits(w, label->text(), room,
                 static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), flaws);
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty()) {
            return;
        }
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        opt.icon = button->icon();
        opt.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(w)) {
            contents = QStyle::SE_CheckBoxContents;
        } else if (qobject_cast<const QRadioButton*>(w)) {
            contents = QStyle::SE_RadioButtonContents;
        } else if (const auto* push = qobject_cast<const QPushButton*>(w); push && push->autoDefault()) {
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        }
        Fits(w, button->text(), button->style()->subElementRect(contents, &opt, button),
             Qt::AlignCenter | Qt::TextShowMnemonic, flaws);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        QStyleOptionFrame opt;
        opt.initFrom(edit);
        opt.rect = edit->contentsRect();
        opt.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
        opt.midLineWidth = 0;
        opt.state |= QStyle::State_Sunken;
        if (edit->isReadOnly()) {
            opt.state |= QStyle::State_ReadOnly;
        }
        // The line shows inside the box's margins of 2 pixels on each side.
        const QRect room = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &opt, edit)
                               .marginsRemoved(edit->textMargins())
                               .adjusted(2, 0, -2, 0);
        // A read-only box may hold a notice longer than itself when it shows the notice from its
        // beginning and gives it whole in its tooltip and its accessible description. (The box
        // scrolls its text when it paints it.)
        auto* shown = const_cast<QLineEdit*>(edit);
        shown->grab();
        const bool readable_whole =
            edit->isReadOnly() && !edit->text().isEmpty() &&
            shown->cursorPositionAt(room.topLeft() + QPoint(1, room.height() / 2)) == 0 &&
            edit->toolTip() == edit->text() && edit->accessibleDescription() == edit->text();
        if (!readable_whole) {
            Fits(w, edit->text().isEmpty() ? QStringLiteral("Ag") : edit->text(), room, Qt::AlignLeft, flaws);
        }
    } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        opt.subControls = QStyle::SC_All;
        const QRect room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {  // each entry can be the chosen one
            Fits(w, combo->itemText(i), room, Qt::AlignLeft | Qt::AlignVCenter, flaws);
        }
    } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        if (!group->title().trimmed().isEmpty()) {
            const QRect label = GroupBoxLabel(group);
            Fits(w, group->title(), label, Qt::AlignCenter | Qt::TextShowMnemonic, flaws);
            if (!group->rect().contains(label)) {
                flaws.push_back(Where(w).toStdString() + ": caption beyond the frame");
            }
        }
    } else if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
        for (QAction* a : bar->actions()) {
            if (!bar->rect().contains(bar->actionGeometry(a)) || bar->actionGeometry(a).isEmpty()) {
                flaws.push_back(Where(w).toStdString() + ": menu \"" + a->text().toStdString() +
                                "\" not shown");
            }
        }
    }
}

// Two visible siblings may lie over each other only as a text on a picture, or as a control laid
// over the blank caption of a frame.
inline bool OverlayAllowed(const QWidget* a, const QWidget* b) {
    for (int turn = 0; turn < 2; ++turn, std::swap(a, b)) {
        const auto* text = qobject_cast<const QLabel*>(a);
        const auto* picture = qobject_cast<const QLabel*>(b);
        if (text && picture && !text->text().isEmpty() && !picture->pixmap().isNull() &&
            picture->text().isEmpty()) {
            return true;
        }
        if (const auto* frame = qobject_cast<const QGroupBox*>(b);
            frame && frame->title().trimmed().isEmpty()) {
            const QRect caption = GroupBoxLabel(frame).translated(frame->pos());
            if (caption.contains(a->geometry() & frame->geometry())) {
                return true;
            }
        }
    }
    return false;
}

inline void Walk(const QWidget* parent, std::vector<std::string>& flaws) {
    std::vector<QWidget*> seen;
    for (QWidget* w : Children(parent)) {
        if (!Container(w) && !Shown(w)) {
            continue;
        }
        const QRect inside = w->geometry() & parent->rect();
        if (inside.isEmpty()) {
            // Qt reports every widget that is not hidden as showing.
            flaws.push_back(Where(w).toStdString() + ": out of sight beyond the edge of " +
                            Where(parent).toStdString() + ", yet not hidden");
            continue;
        }
        if (inside != w->geometry()) {
            flaws.push_back(Where(w).toStdString() + ": cut by the edge of " + Where(parent).toStdString() +
                            " (" + Size(inside.size()) + " of " + Size(w->size()) + " shown)");
        }
        TextFits(w, flaws);
        if (const auto* group = qobject_cast<const QGroupBox*>(w);
            group && !group->title().trimmed().isEmpty()) {
            const QRect caption = GroupBoxLabel(group);
            for (QWidget* child : Children(group)) {
                if (child->geometry().intersects(caption)) {
                    flaws.push_back(Where(child).toStdString() + ": over the caption of " +
                                    Where(group).toStdString());
                }
            }
        }
        for (QWidget* other : seen) {
            if (w->geometry().intersects(other->geometry()) && !OverlayAllowed(w, other)) {
                flaws.push_back(Where(w).toStdString() + " and " + Where(other).toStdString() + " overlap");
            }
        }
        seen.push_back(w);
        if (Container(w)) {
            Walk(w, flaws);
        }
    }
}

// The controls a user clicks: buttons, widgets that report clicks (a frame only when it has a
// check box), and those that show the hand.
inline bool Clicked(const QWidget* w) {
    if (const auto* frame = qobject_cast<const QGroupBox*>(w)) {
        return frame->isCheckable();
    }
    return qobject_cast<const QAbstractButton*>(w) || w->metaObject()->indexOfSignal("clicked()") >= 0 ||
           (w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor);
}

// The controls a user works with: those that take the focus, take drops or are clicked.
inline bool Control(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) || w->acceptDrops() || Clicked(w);
}

inline void Controls(const QWidget* parent, std::vector<const QWidget*>& out) {
    for (QWidget* w : Children(parent)) {
        if (Control(w)) {
            out.push_back(w);
        }
        if (Container(w)) {
            Controls(w, out);
        }
    }
}

}  // namespace window_check_detail

// Every text that does not show whole in the window as it is now, every control cut by the edge of
// what holds it, every control out of sight that is not hidden, and every two controls over each
// other; empty when the window shows all.
inline std::vector<std::string> TextFlaws(const QWidget& window) {
    std::vector<std::string> flaws;
    window_check_detail::Walk(&window, flaws);
    return flaws;
}

// The accessible name of a widget, as a screen reader gets it.
inline QString AccessibleName(const QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Every control of the window without an accessible name, named otherwise than by its caption or
// the label that names it, or named like another control beside it, and every frame not named by
// its own caption; empty when all are found by what the user reads.
inline std::vector<std::string> NameFlaws(const QWidget& window) {
    using namespace window_check_detail;
    std::vector<const QWidget*> controls;
    Controls(&window, controls);
    std::vector<std::string> flaws;
    std::map<std::pair<const QWidget*, QString>, const QWidget*> by_name;
    for (const QWidget* w : controls) {
        const QString name = AccessibleName(w);
        const std::string where = Where(w).toStdString();
        if (name.trimmed().isEmpty()) {
            flaws.push_back(where + ": no accessible name");
            continue;
        }
        if (!w->accessibleName().isEmpty() && !name.contains(w->accessibleName()) &&
            !qobject_cast<const QComboBox*>(w)) {
            flaws.push_back(where + ": named \"" + name.toStdString() + "\", not \"" +
                            w->accessibleName().toStdString() + "\"");
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(w);
            button && !name.contains(StripAmp(button->text()))) {
            flaws.push_back(where + ": named \"" + name.toStdString() + "\", not by its caption");
        }
        const auto [at, fresh] = by_name.emplace(std::pair(w->parentWidget(), name), w);
        if (!fresh) {
            flaws.push_back(where + " and " + Where(at->second).toStdString() + ": both named \"" +
                            name.toStdString() + "\"");
        }
    }
    // A label that stands for a control names it, and is its label for assistive technology (which
    // on Linux names a selector by its entry and finds its label through this relation).
    for (QLabel* label : window.findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        if (!control || label->isHidden()) {
            continue;
        }
        QString words = label->text();
        words.remove(QChar(0x30FB));  // a leader "・・・" is not read
        words = StripAmp(words).trimmed();
        if (!control->accessibleName().contains(words)) {
            flaws.push_back(Where(control).toStdString() + ": named \"" +
                            control->accessibleName().toStdString() + "\", not by its label \"" +
                            words.toStdString() + "\"");
        }
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        const auto relations = iface->relations(QAccessible::Label);  // its labels
        if (std::none_of(relations.begin(), relations.end(),
                         [label](const auto& r) { return r.first->object() == label; })) {
            flaws.push_back(Where(control).toStdString() + ": not labelled by \"" + words.toStdString() +
                            "\"");
        }
    }
    for (const QGroupBox* frame : window.findChildren<QGroupBox*>()) {
        const QString caption = StripAmp(frame->title()).trimmed();
        if (!frame->isHidden() && !caption.isEmpty() && AccessibleName(frame).trimmed() != caption) {
            flaws.push_back(Where(frame).toStdString() + ": named \"" + AccessibleName(frame).toStdString() +
                            "\", not by its caption");
        }
    }
    return flaws;
}

// Every enabled control the mouse clicks that assistive technology cannot press (or toggle); empty
// when a screen reader can use all that the mouse can.
inline std::vector<std::string> ActionFlaws(const QWidget& window) {
    using namespace window_check_detail;
    std::vector<const QWidget*> controls;
    Controls(&window, controls);
    std::vector<std::string> flaws;
    for (const QWidget* w : controls) {
        if (!Clicked(w) || !w->isEnabled()) {
            continue;
        }
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
        const QStringList actions =
            iface && iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
        if (!actions.contains(QAccessibleActionInterface::pressAction()) &&
            !actions.contains(QAccessibleActionInterface::toggleAction())) {
            flaws.push_back(Where(w).toStdString() + ": clicked with the mouse, but no press action");
        }
    }
    return flaws;
}

// The three lists, one flaw a line: empty when the window shows every text whole, names every
// control and lets assistive technology use every control the mouse can.
inline std::string WindowFlaws(const QWidget& window) {
    std::string all;
    for (const auto& list : {TextFlaws(window), NameFlaws(window), ActionFlaws(window)}) {
        for (const std::string& flaw : list) {
            all += flaw + "\n";
        }
    }
    return all;
}

}  // namespace testing_support
