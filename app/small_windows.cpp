/*
 * Builds three Qt windows from twip measures and gives them their behaviour. The about window
 * sends its labels' mouse events through one event filter, where dragging_ tells a click from a
 * drag. The consent window writes its answer into the caller's settings object, which both it and
 * the about window hold by reference, so that object must outlive them. The progress window shows
 * a fraction by sliding a dark cover along a light track.
 */
#include "app/small_windows.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/pictures.h"
#include "app/terms_document.h"
#include "app/twips.h"
#include "platform/qt/qt_platform.h"

namespace app {

using platform::qt::Q;

// QUrl lower-cases the scheme while parsing, so the comparisons need no case handling. An empty
// address, or one with no scheme, gives false without reaching the desktop.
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

    // Each label gets the window as its event filter; a label made without this helper would not
    // pass its clicks and drags to eventFilter.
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
    // Two labels share one rectangle: the later one lies on top and carries the text over the
    // picture, so the event filter accepts either as OK.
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
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so -3 at the
    // right and bottom balances 2 at the left and top: in a width of 100 it runs from pixel 2 to
    // 97.
    p.drawRect(rect().adjusted(2, 2, -3, -3));
}

void FormVersion::DragMove_Window(int button, const QPoint& global) {
    if (button != 1) {
        return;
    }
    // The first move of a drag only records the pointer's distance from the window's corner. With
    // the corner at (100, 100) and the pointer at (130, 110) the offset is (30, 10); a later
    // pointer at (150, 120) puts the corner at (120, 110).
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
        // The release that ends a drag must not count as OK, so the flag is tested here before it
        // is cleared below.
        if ((watched == Img_OK || watched == Lb_OK) && !dragging_) {
            hide();
        }
        dragging_ = false;
    } else if (event->type() == QEvent::MouseMove && !link) {
        // Only the left button alone moves the window.
        DragMove_Window(mouse->buttons() == Qt::LeftButton ? 1 : 0, mouse->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}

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
    // The two radio buttons share a parent and exclude each other, so choosing the second later
    // switches the first off and disables OK through the connection above. At this point the first
    // was never on and sends no signal, so OK is disabled directly.
    RB_Enable[1]->setChecked(true);
    Bt_agree[0]->setEnabled(false);
    connect(Bt_agree[0], &QPushButton::clicked, this, [this] {
        device_.t_TERMS_OF_USE = RB_Enable[0]->isChecked() ? 1 : 0;
        hide();
    });
    // Cancel leaves t_TERMS_OF_USE as it was, so an unanswered 0 stays 0.
    connect(Bt_agree[1], &QPushButton::clicked, this, &QWidget::hide);
}

int ProgressCoverLeft(int track_width, double fraction) {
    // For example, 1770 * 0.45 = 796.5 gives 796. The fraction is not clamped.
    return static_cast<int>(std::nearbyint(track_width * fraction));
}

Form2::Form2(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("Form2"));
    setFixedSize(Px(3600), Px(1500));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ProgressPicture());
    Image1->setGeometry(Px(QRect(240, 240, 480, 480)));
    Lb_msg = new QLabel(this);
    Lb_msg->setObjectName(QStringLiteral("Lb_msg"));
    Lb_msg->setGeometry(Px(QRect(960, 300, 2520, 300)));
    for (int i = 0; i < 2; ++i) {
        // The cover is a child of the track and is clipped to it: as it moves right, its overhang
        // vanishes and the track appears at the left. The track must therefore be made first.
        Pic_ProgressBar[i] = new QWidget(i == 0 ? static_cast<QWidget*>(this) : Pic_ProgressBar[0]);
        Pic_ProgressBar[i]->setObjectName(QStringLiteral("Pic_ProgressBar_%1").arg(i));
        Pic_ProgressBar[i]->setAutoFillBackground(true);
        QPalette pal = Pic_ProgressBar[i]->palette();
        pal.setColor(QPalette::Window, i == 0 ? QColor(192, 255, 192) : QColor(0, 64, 64));
        Pic_ProgressBar[i]->setPalette(pal);
    }
    Pic_ProgressBar[0]->setGeometry(Px(QRect(960, 900, 1770, 150)));
    Pic_ProgressBar[1]->setGeometry(0, 0, Px(1770), Px(150));
    SetProgress(0);
}

void Form2::SetProgress(double fraction) {
    Pic_ProgressBar[1]->move(Px(ProgressCoverLeft(1770, fraction)), 0);
}

}  // namespace app
