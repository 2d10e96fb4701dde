/*
 * Builds a fixed-size window from labels and gives them their behaviour through one event filter,
 * as QLabel has no clicked signal. The constructor copies the texts out of device_ once, while a
 * press on Lb_URL reads the address again, so the device object must outlive the window. A left
 * press clears dragging_, a move over a label that is no link sets it through DragMove_Window, and
 * the release reads it to tell a click from a drag.
 */
#include "app/form_version.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <algorithm>

#include "app/pictures.h"
#include "app/twips.h"
#include "platform/qt/qt_platform.h"

namespace app {

using platform::qt::Q;

bool OpenUrl(const std::string& url) {
    const QUrl u(Q(url));
    if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https"))) {
        return false;
    }
    return QDesktopServices::openUrl(u);
}

FormVersion::FormVersion(const settings::ELM327_Info& device, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), device_(device) {
    setObjectName(QStringLiteral("FormVersion"));
    setFixedSize(Px(4680), Px(3195));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    const auto label = [this](const char* name, const QRect& twips) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(Px(twips));
        l->installEventFilter(this);
        return l;
    };
    Lb_App_Title = label("Lb_App_Title", {300, 300, 4080, 360});
    Lb_App_Title->setFont(platform::qt::PGothicFont(12));
    Lb_copylight = label("Lb_copylight", {300, 840, 4080, 300});
    Lb_copylight->setWordWrap(true);
    Lb_URL = label("Lb_URL", {300, 1320, 4080, 240});
    Lb_URL->setStyleSheet(QStringLiteral("color: #404040;"));
    Lb_URL->setCursor(Qt::PointingHandCursor);
    PicURL = label("PicURL", {300, 1740, 1620, 270});
    PicURL->setPixmap(BannerPicture());
    PicURL->setCursor(Qt::PointingHandCursor);
    PicURL->setAccessibleName(QStringLiteral("ホームページ"));
    Img_OK = label("Img_OK", {2985, 2580, 1635, 360});
    // Made after Img_OK with the same geometry, so it lies above the picture; the filter accepts a
    // release on either of them.
    Lb_OK = label("Lb_OK", {2985, 2580, 1635, 360});
    Lb_OK->setText(QStringLiteral("OK"));
    Lb_OK->setAlignment(Qt::AlignCenter);

    // The load step: the pictures and texts, once.
    Img_OK->setPixmap(OkButtonPicture());
    setWindowTitle(Q(device_.Application_title));
    Lb_App_Title->setText(windowTitle());
    Lb_copylight->setText(Q(device_.Copy_light));
    Lb_URL->setText(Q(device_.Homepage_URL));
    // The rights line takes the lines its text wraps to.
    Lb_copylight->resize(
        Lb_copylight->width(),
        std::max(Lb_copylight->height(), Lb_copylight->heightForWidth(Lb_copylight->width())));
}

void FormVersion::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));  // Shape1
    p.drawRect(rect().adjusted(2, 2, -3, -3));
}

// The first move after a press fixes the pointer's offset from the window corner, and later moves
// keep it. With the window at (500, 400) and the pointer at (510, 420) the offset is (10, 20); a
// move to (530, 430) then puts the corner at (520, 410).
void FormVersion::DragMove_Window(int button, const QPoint& global) {
    if (button != 1) {
        return;
    }
    if (!dragging_) {
        dragging_ = true;
        drag_offset_ = global - frameGeometry().topLeft();
    }
    move(global - drag_offset_);
}

bool FormVersion::eventFilter(QObject* watched, QEvent* event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) {
        return QWidget::eventFilter(watched, event);
    }
    const bool link = watched == Lb_URL || watched == PicURL;
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        dragging_ = false;
        if (watched == Lb_URL) {
            OpenUrl(device_.Homepage_URL);
        }
    } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        if (watched == PicURL && !dragging_) {
            OpenUrl(kBannerUrl);
        }
        if ((watched == Img_OK || watched == Lb_OK) && !dragging_) {
            hide();
        }
        // Cleared after the checks above, which still need to know whether this release ended a
        // drag.
        dragging_ = false;
    } else if (event->type() == QEvent::MouseMove && !link) {
        // Only the left button alone moves the window.
        DragMove_Window(mouse->buttons() == Qt::LeftButton ? 1 : 0, mouse->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace app
