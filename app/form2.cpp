/*
 * Shows start-up progress in a small window whose changes reach the screen without a return to the
 * event loop. ShowPainted comes first, and SetMessage and SetProgress then repaint synchronously.
 */
#include "app/form2.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>
#include <cmath>

#include "app/pictures.h"
#include "app/twips.h"

namespace app {

// Under the default rounding mode 1770 * 0.25 = 442.5 gives 442 and 1770 * 0.75 = 1327.5 gives
// 1328. The fraction is not clamped.
int ProgressCoverLeft(int track_width, double fraction) {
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
    // The track must be made first, since it is the parent of the cover; Qt then clips the cover
    // at the track's edges.
    for (int i = 0; i < 2; ++i) {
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

void Form2::ShowPainted() {
    show();
    // The window system shows a window some time after it is asked to, and until then nothing
    // painted reaches the screen: wait for it, half a second at most.
    QTimer give_up;
    // The timer also wakes the blocking processEvents below, which could otherwise wait on without
    // an event.
    give_up.setSingleShot(true);
    give_up.start(500);
    while (!windowHandle()->isExposed() && give_up.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    repaint();
}

void Form2::SetMessage(const QString& message) {
    Lb_msg->setText(message);
    repaint();
}

void Form2::SetProgress(double fraction) {
    // At 0 the cover hides the whole track; at 1 it has moved out of it.
    Pic_ProgressBar[1]->move(Px(ProgressCoverLeft(1770, fraction)), 0);
    repaint();
}

}  // namespace app
