// The about window, the terms-of-use window and the start-up progress window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QWidget>

#include "settings/elm327_info.h"

namespace app {

// Opens an address in the user's browser; only http and https addresses are opened.
bool OpenUrl(const std::string& url);

// The fixed address of the about window's banner.
inline constexpr const char* kBannerUrl = "https://www.brannoch.example/";

// Borderless about window, moved by dragging its face with the left button.
class FormVersion : public QWidget {
    Q_OBJECT
  public:
    explicit FormVersion(const settings::ELM327_Info& device, QWidget* parent = nullptr);

    QLabel* Lb_App_Title;
    QLabel* Lb_copylight;
    QLabel* Lb_URL;
    QLabel* PicURL;
    QLabel* Img_OK;
    QLabel* Lb_OK;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void DragMove_Window(int button, const QPoint& global);
    const settings::ELM327_Info& device_;
    QPoint drag_offset_;
    bool dragging_ = false;
};

// Asks for consent to the terms of use; stores the answer in t_TERMS_OF_USE on OK.
class Formterms : public QDialog {
    Q_OBJECT
  public:
    explicit Formterms(settings::ELM327_Info& device, QWidget* parent = nullptr);

    QTextEdit* RT_terms_of_use;
    QRadioButton* RB_Enable[2];
    QPushButton* Bt_agree[2];

  private:
    settings::ELM327_Info& device_;
};

// Start-up progress: a picture, a message and a two-part bar (a light track under a dark cover
// whose left edge marks the fraction done).
class Form2 : public QWidget {
    Q_OBJECT
  public:
    explicit Form2(QWidget* parent = nullptr);

    void SetProgress(double fraction);

    QLabel* Image1;
    QLabel* Lb_msg;
    QWidget* Pic_ProgressBar[2];
};

// Left edge of the progress cover, in the track's units: round(width * fraction), halves to even.
int ProgressCoverLeft(int track_width, double fraction);

}  // namespace app
