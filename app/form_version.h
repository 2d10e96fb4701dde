// The about window (FormVersion) and the opening of its addresses in the user's browser.
#pragma once

#include <QLabel>
#include <QPoint>
#include <QWidget>
#include <string>

#include "settings/dialogs/dialog_widgets.h"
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
    settings::dialogs::PressLabel* Lb_URL;
    settings::dialogs::PressLabel* PicURL;
    settings::dialogs::PressLabel* Img_OK;
    QLabel* Lb_OK;

  protected:
    // The labels leave the mouse to the window, which tells them apart by where the button went down.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void DragMove_Window(int button, const QPoint& global);
    const settings::ELM327_Info& device_;
    QWidget* pressed_ = nullptr;  // where the left button went down, while it is held
    QPoint drag_offset_;
    bool dragging_ = false;
};

}  // namespace app
