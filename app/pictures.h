// The program's own pictures, drawn at start-up in the sizes the windows give them.
#pragma once

#include <QPixmap>

namespace app {

QPixmap CautionPicture();   // 160 x 19: shown while connected
QPixmap OkButtonPicture();  // 109 x 24: the about window's OK face
QPixmap BannerPicture();    // 108 x 18: the about window's link to the home page
QPixmap ProgressPicture();  // 32 x 32: the progress window's picture
QPixmap ProgramIcon();      // 32 x 32

}  // namespace app
