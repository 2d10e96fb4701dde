// Window positions are given in twips: 15 twips to a pixel at 96 dots per inch.
#pragma once

#include <QRect>

namespace app {

constexpr int Px(int twips) {
    return (twips + 7) / 15;
}
inline QRect Px(const QRect& twips) {
    return QRect(Px(twips.x()), Px(twips.y()), Px(twips.width()), Px(twips.height()));
}

}  // namespace app
