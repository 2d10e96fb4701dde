/*
 * Shows the about window and turns raw mouse events into link clicks, the OK click and dragging.
 * The window handles the mouse for its labels: a press records the label under the pointer in
 * pressed_, a move may turn the press into a drag, and the release decides whether it was a click.
 * Links end in OpenUrl, and OK only hides the window, so it can be shown again.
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

// device is kept by reference and must outlive the window. The texts are copied from it here, but
// a click on Lb_URL reads Homepage_URL afresh.
FormVersion::FormVersion(const settings::ELM327_Info& device, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), device_(device) {
    setObjectName(QStringLiteral("FormVersion"));
    setFixedSize(Px(4680), Px(3195));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    const auto place = [](auto* l, const char* name, const QRect& twips) {
        l->setObjectName(QLatin1String(name));
        l->setGeometry(Px(twips));
        return l;
    };
    using settings::dialogs::PressLabel;
    Lb_App_Title = place(new QLabel(this), "Lb_App_Title", {300, 300, 4080, 360});
    Lb_App_Title->setFont(platform::qt::PGothicFont(12));
    Lb_copylight = place(new QLabel(this), "Lb_copylight", {300, 840, 4080, 300});
    Lb_copylight->setWordWrap(true);
    Lb_URL = place(new PressLabel(this), "Lb_URL", {300, 1320, 4080, 240});
    Lb_URL->setStyleSheet(QStringLiteral("color: #404040;"));
    Lb_URL->setCursor(Qt::PointingHandCursor);
    PicURL = place(new PressLabel(this), "PicURL", {300, 1740, 1620, 270});
    PicURL->setPixmap(BannerPicture());
    PicURL->setCursor(Qt::PointingHandCursor);
    PicURL->setAccessibleName(QStringLiteral("ホームページ"));
    Img_OK = place(new PressLabel(this), "Img_OK", {2985, 2580, 1635, 360});
    Img_OK->setAccessibleName(QStringLiteral("OK"));
    // Lies exactly over Img_OK and, created later, above it, so childAt finds this label first.
    Lb_OK = place(new QLabel(this), "Lb_OK", {2985, 2580, 1635, 360});
    Lb_OK->setText(QStringLiteral("OK"));
    Lb_OK->setAlignment(Qt::AlignCenter);
    connect(Lb_URL, &PressLabel::clicked, this, [this] { OpenUrl(device_.Homepage_URL); });
    connect(PicURL, &PressLabel::clicked, this, [] { OpenUrl(kBannerUrl); });
    connect(Img_OK, &PressLabel::clicked, this, &QWidget::hide);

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

// drawRect's right line falls at left plus width: in a window 300 pixels wide it is at 2 + 295 =
// 297, leaving two pixels free, as on the left.
void FormVersion::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));  // Shape1
    p.drawRect(rect().adjusted(2, 2, -3, -3));
}

// Pressed at (500, 400) with the window at (450, 380), the offset is (50, 20); a pointer at (530,
// 410) then puts the window at (480, 390).
void FormVersion::DragMove_Window(int button, const QPoint& global) {
    if (button != 1) {
        return;
    }
    dragging_ = true;
    move(global - drag_offset_);
}

void FormVersion::mousePressEvent(QMouseEvent* event) {
    dragging_ = false;
    if (event->button() != Qt::LeftButton) {
        return;
    }
    QWidget* at = childAt(event->position().toPoint());
    // childAt returns null on the bare face, for which the window itself stands.
    pressed_ = at ? at : this;
    drag_offset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    // This link opens on the press, so the release handler leaves it out.
    if (pressed_ == Lb_URL) {
        Lb_URL->click();
    }
}

void FormVersion::mouseMoveEvent(QMouseEvent* event) {
    // The face and the texts on it move the window, the links do not; only the left button alone
    // moves it.
    if (pressed_ && pressed_ != Lb_URL && pressed_ != PicURL) {
        // Comparing the whole button set yields 0 as soon as another button is held too. A drag
        // may also start on OK, and its release then does not count as a click.
        DragMove_Window(event->buttons() == Qt::LeftButton ? 1 : 0, event->globalPosition().toPoint());
    }
}

void FormVersion::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    QWidget* at = childAt(event->position().toPoint());
    // A click: released where it was pressed, without moving the window.
    if (!dragging_ && pressed_ && pressed_ == (at ? at : this)) {
        if (pressed_ == PicURL) {
            PicURL->click();
        } else if (pressed_ == Img_OK || pressed_ == Lb_OK) {
            Img_OK->click();
        }
    }
    // Cleared after every left release, so later moves without a new press are ignored.
    pressed_ = nullptr;
    dragging_ = false;
}

}  // namespace app
