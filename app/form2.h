// The start-up progress window (Form2).
#pragma once

#include <QLabel>
#include <QWidget>

namespace app {

// Start-up progress: a picture, a message and a two-part bar (a light track under a dark cover
// whose left edge marks the fraction done).
class Form2 : public QWidget {
    Q_OBJECT
  public:
    explicit Form2(QWidget* parent = nullptr);

    // Each shows at once what it is given, painted before it returns: start-up goes on to work that
    // may hold up the message pump for long.
    void ShowPainted();
    void SetMessage(const QString& message);
    void SetProgress(double fraction);

    QLabel* Image1;
    QLabel* Lb_msg;
    QWidget* Pic_ProgressBar[2];
};

// Left edge of the progress cover, in the track's units: round(width * fraction), halves to even.
int ProgressCoverLeft(int track_width, double fraction);

}  // namespace app
