/*
 * Paints the dialogs' small pictures in code, so no image file has to be loaded for them. Each
 * picture function takes a transparent pixmap from Blank, paints on it with a local QPainter and
 * returns it by value. The functions keep no state between calls, but QPixmap and QFont need the
 * running GUI application, so call them only after it exists.
 */
#include "settings/dialogs/dialog_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/qt/qt_platform.h"

namespace settings::dialogs {
namespace {

// A new QPixmap has undefined pixels; the fill makes whatever the shapes leave uncovered
// see-through.
QPixmap Blank(int w, int h) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QPixmap HelpPicture() {
    QPixmap pixmap = Blank(28, 28);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 28);
    face.setColorAt(0, QColor(90, 150, 230));
    face.setColorAt(1, QColor(20, 70, 160));
    p.setPen(QPen(QColor(10, 40, 110), 1));
    p.setBrush(face);
    // The 1-pixel pen straddles the edge: the circle spans 1.5 to 26.5, so its outline covers 1 to
    // 27 and stays inside the 28 pixels.
    p.drawEllipse(QRectF(1.5, 1.5, 25, 25));
    QFont font = platform::qt::PGothicFont(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

QPixmap FolderPicture() {
    QPixmap pixmap = Blank(22, 20);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 20), 1));
    QPainterPath back;  // the folder with its tab
    back.moveTo(1.5, 4.5);
    back.lineTo(8.5, 4.5);
    back.lineTo(10.5, 6.5);
    back.lineTo(20.5, 6.5);
    back.lineTo(20.5, 18.5);
    back.lineTo(1.5, 18.5);
    back.closeSubpath();
    p.setBrush(QColor(230, 180, 60));
    p.drawPath(back);
    // Painted after the back so that it covers the lower part of it.
    QPainterPath front;  // the open flap
    front.moveTo(1.5, 18.5);
    front.lineTo(4.5, 9.5);
    front.lineTo(21.0, 9.5);
    front.lineTo(18.5, 18.5);
    front.closeSubpath();
    p.setBrush(QColor(252, 215, 110));
    p.drawPath(front);
    return pixmap;
}

QPixmap DropFolderPicture() {
    QPixmap pixmap = Blank(210, 13);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(platform::qt::PGothicFont(8));
    p.setPen(QColor(220, 0, 0));
    p.drawText(pixmap.rect(), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kDropFolderText));
    return pixmap;
}

}  // namespace settings::dialogs
