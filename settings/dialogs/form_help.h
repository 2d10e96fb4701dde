// The help window of the settings dialogs and the one routine that shows it.
#pragma once

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "settings/elm327_info.h"

namespace settings::dialogs {

// A modeless window that stays above the others and shows one help text.
class FormHelp : public QWidget {
    Q_OBJECT
  public:
    // Loads the window: topmost, at the top-left corner of the screen, captioned.
    explicit FormHelp(const ELM327_Info& device, QWidget* parent = nullptr);

    QPlainTextEdit* TB_View;
    QPushButton* Bt_Close;
};

// Owns the help window from its first use until Unload.
class HelpWizard {
  public:
    explicit HelpWizard(const ELM327_Info& device) : device_(device) {}

    // Kind 1, 2 or 3: shows the window with the help of the common settings, of the exclusion and
    // marker settings or of the log settings. Any other kind does nothing.
    void Help_Show(int32_t kind);

    // Hides the window when it is showing.
    void Hide();

    // The window, nullptr before its first use.
    FormHelp* Window() const { return form_.get(); }

    // Unloads the window; false when it was not loaded.
    bool Unload();

  private:
    const ELM327_Info& device_;
    std::unique_ptr<FormHelp> form_;
};

}  // namespace settings::dialogs
