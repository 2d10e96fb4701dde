// The help window of the settings dialogs and the one routine that shows it.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "settings/elm327_info.h"

namespace settings::dialogs {

// Where a window of the size (frame included) goes beside another window: to its right, else to its
// left, below or above it, inside the available area. Where no side has room for the whole size,
// it goes to the side with the most room, as small as that room needs but not below the minimum;
// where no side has even that, into the corner of the area.
QRect BesideRect(const QRect& other, const QSize& size, const QSize& minimum, const QRect& area);

// A modeless window that shows one help text beside the dialog that asked for it, above every
// other window.
class FormHelp : public QWidget {
    Q_OBJECT
  public:
    // Loads the window, captioned.
    explicit FormHelp(const ELM327_Info& device, QWidget* parent = nullptr);

    // Moves the window beside the dialog, on the dialog's screen.
    void PlaceBeside(const QWidget& dialog);

    QPlainTextEdit* TB_View;
    QPushButton* Bt_Close;
};

// Owns the help window from its first use until Unload.
class HelpWizard {
  public:
    explicit HelpWizard(const ELM327_Info& device) : device_(device) {}

    // Kind 1, 2 or 3: shows the window with the help of the common settings, of the exclusion and
    // marker settings or of the log settings. Any other kind does nothing. The window stands beside
    // the dialog that asks for it when another dialog (or none) asked before, and goes beside it
    // again when it would cover it; otherwise it stays where the user left it.
    void Help_Show(int32_t kind, QWidget* dialog = nullptr);

    // Hides the window when it is showing.
    void Hide();

    // The window, nullptr before its first use.
    FormHelp* Window() const { return form_.get(); }

    // Unloads the window; false when it was not loaded.
    bool Unload();

  private:
    const ELM327_Info& device_;
    std::unique_ptr<FormHelp> form_;
    QPointer<QWidget> beside_;  // the dialog the window was last placed beside
};

}  // namespace settings::dialogs
