#include "settings/dialogs/form_help.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "platform/qt/qt_platform.h"
#include "settings/dialogs/help_texts.h"

namespace settings::dialogs {

QRect BesideRect(const QRect& other, const QSize& size, const QSize& minimum, const QRect& area) {
    // The room on each side, in the order tried, with the edge the window keeps to.
    const std::pair<QRect, Qt::Edge> rooms[] = {
        {QRect(QPoint(other.right() + 1, area.top()), area.bottomRight()), Qt::LeftEdge},
        {QRect(area.topLeft(), QPoint(other.left() - 1, area.bottom())), Qt::RightEdge},
        {QRect(QPoint(area.left(), other.bottom() + 1), area.bottomRight()), Qt::TopEdge},
        {QRect(area.topLeft(), QPoint(area.right(), other.top() - 1)), Qt::BottomEdge},
    };
    const std::pair<QRect, Qt::Edge>* best = nullptr;
    QSize best_size;
    for (const auto& room : rooms) {
        // The wanted size cut down to this room. With 576 wanted and 500 free on the right, the
        // window would be 500 wide there.
        const QSize fitted = size.boundedTo(room.first.size());
        // A dialog at the edge of the area leaves a room of zero or negative width, which also
        // drops out here when the minimum is positive.
        if (fitted.width() < minimum.width() || fitted.height() < minimum.height()) {
            continue;
        }
        // Strictly greater, so on equal areas the side tried earlier is kept.
        if (!best || fitted.width() * fitted.height() > best_size.width() * best_size.height()) {
            best = &room;
            best_size = fitted;
        }
        if (fitted == size) {
            break;
        }
    }
    if (!best) {
        return QRect(area.topLeft(), size.boundedTo(area.size()));
    }
    const auto& [room, edge] = *best;
    // Along the other window's edge, as far as the room allows.
    QRect placed(other.topLeft(), best_size);
    switch (edge) {
        case Qt::LeftEdge:
            placed.moveLeft(room.left());
            break;
        case Qt::RightEdge:
            placed.moveRight(room.right());
            break;
        case Qt::TopEdge:
            placed.moveTop(room.top());
            break;
        case Qt::BottomEdge:
            placed.moveBottom(room.bottom());
            break;
    }
    // best_size was bounded by the room, so the upper limit is not below the lower one, as
    // std::clamp requires. The + 1 is there because QRect::right() is left + width - 1.
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height() + 1));
    return placed;
}

FormHelp::FormHelp(const ELM327_Info& device, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FormHelp"));
    TB_View = new QPlainTextEdit(this);
    TB_View->setObjectName(QStringLiteral("TB_View"));
    TB_View->setReadOnly(true);
    TB_View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TB_View->setFont(platform::qt::PGothicFont(9));
    TB_View->setAccessibleName(QStringLiteral("ヘルプ"));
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
    setWindowTitle(platform::qt::Q(device.Application_title + "　　ヘルプ"));
}

void FormHelp::PlaceBeside(const QWidget& dialog) {
    // This window's frame is taken to be as wide as the dialog's.
    const QRect outer = dialog.frameGeometry();
    const QRect inner = dialog.geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    // Side borters of 8 and 8 with a 31 title bar and an 8 bottom border add 16 by 39, so a 560 by
    // 460 window counts as 576 by 499.
    const QSize frame_size(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect placed = BesideRect(outer, size() + frame_size, minimumSizeHint() + frame_size,
                                    dialog.screen()->availableGeometry());
    // resize takes the size without the frame, but move sets the corner of the frame, so the frame
    // is subtracted from the size alone.
    resize(placed.size() - frame_size);
    move(placed.topLeft());
}

void HelpWizard::Help_Show(int32_t kind, QWidget* dialog) {
    if (kind < 1 || kind > 3) {
        return;
    }
    if (!form_) {
        form_ = std::make_unique<FormHelp>(device_);
    }
    if (dialog && (beside_ != dialog || form_->frameGeometry().intersects(dialog->frameGeometry()))) {
        form_->PlaceBeside(*dialog);
        beside_ = dialog;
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

// Pointers obtained from Window() dangle after this.
bool HelpWizard::Unload() {
    if (!form_) {
        return false;
    }
    form_.reset();
    return true;
}

}  // namespace settings::dialogs
