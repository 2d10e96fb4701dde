/*
 * Draws small pictures with QPainter at fixed pixel sizes, so that no image files are needed. Each
 * function starts from Blank, paints on the pixmap and returns it by value. A QPixmap needs the
 * application object, so these may not be called before main has made it.
 */
#include "app/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/qt/qt_platform.h"

namespace app {
namespace {

// A new QPixmap has undefined content, so it is filled before anything is painted; with no colour
// given it starts transparent.
QPixmap Blank(int w, int h, QColor fill = Qt::transparent) {
    QPixmap pixmap(w, h);
    pixmap.fill(fill);
    return pixmap;
}

}  // namespace

QPixmap CautionPicture() {
    QPixmap pixmap = Blank(160, 19, QColor(255, 230, 0));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // x runs through -19, -11, -3, 5 and 13. Each stripe is 4 wide and leans 19 to the right over
    // the full height, so the first meets the top edge at 0 to 4 and the last at 32 to 36.
    for (int x = -19; x < 20; x += 8) {  // hazard stripes at the left end
        QPolygon stripe;
        stripe << QPoint(x, 19) << QPoint(x + 4, 19) << QPoint(x + 23, 0) << QPoint(x + 19, 0);
        p.drawPolygon(stripe);
    }
    p.setPen(Qt::black);
    p.setFont(platform::qt::PGothicFont(8));
    p.drawText(QRect(22, 0, 138, 19), Qt::AlignCenter, QStringLiteral("受信中：ウィンドウ操作注意"));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, 159, 18);
    return pixmap;
}

QPixmap OkButtonPicture() {
    QPixmap pixmap = Blank(109, 24);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 24);
    g.setColorAt(0, QColor(250, 250, 250));
    g.setColorAt(1, QColor(200, 205, 215));
    p.setBrush(g);
    p.setPen(QColor(120, 120, 130));
    // The half-pixel offset centres the one-pixel outline on whole pixels: its right side runs at
    // 108.5 and fills the last of the 109 columns.
    p.drawRoundedRect(QRectF(0.5, 0.5, 108, 23), 5, 5);
    return pixmap;
}

QPixmap BannerPicture() {
    QPixmap pixmap = Blank(108, 18, QColor(0, 64, 64));
    QPainter p(&pixmap);
    p.setPen(QColor(192, 255, 192));
    p.setFont(platform::qt::PGothicFont(7.5));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Brannoch Web"));
    return pixmap;
}

QPixmap ProgressPicture() {
    QPixmap pixmap = Blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 64, 64), 2));
    p.setBrush(QColor(192, 255, 192));
    // The pen is 2 wide and reaches 1 beyond the ellipse, from 1 to 31, which still fits in 32.
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.drawLine(16, 16, 16, 6);
    p.drawLine(16, 16, 24, 20);
    return pixmap;
}

QPixmap ProgramIcon() {
    QPixmap pixmap = Blank(32, 32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 64, 64));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setPen(QPen(QColor(192, 255, 192), 2));
    QPainterPath wave;  // a CAN bus signal
    wave.moveTo(4, 20);
    wave.lineTo(9, 20);
    wave.lineTo(9, 11);
    wave.lineTo(15, 11);
    wave.lineTo(15, 20);
    wave.lineTo(19, 20);
    wave.lineTo(19, 11);
    wave.lineTo(23, 11);
    wave.lineTo(23, 20);
    wave.lineTo(28, 20);
    // The brush is still the background colour, so the area that drawPath fills under the open
    // line does not show.
    p.drawPath(wave);
    return pixmap;
}

}  // namespace app
