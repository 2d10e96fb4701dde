/*
 * Opens, owns and closes the settings dialogs, with one owning slot per kind. Open fills a slot,
 * shows the dialog and disables the main window; the dialog's finished signal later empties the
 * slot from a zero timer. At closing, Unload empties the slots at once instead of waiting for that
 * timer.
 */
#include "settings/dialogs/settings_windows.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace settings::dialogs {

SettingsWindows::SettingsWindows(ELM327_Info& device, QWidget& main_window)
    : device_(device), main_window_(main_window), help_(device) {}

SettingsWindows::~SettingsWindows() = default;

template <class Dialog>
void SettingsWindows::Open(std::unique_ptr<Dialog>& slot) {
    slot = std::make_unique<Dialog>(device_, main_window_, help_);
    Dialog* dialog = slot.get();
    // Unloaded dialogs go once their handlers have returned.
    connect(dialog, &QDialog::finished, this, [this, &slot, dialog] {
        QTimer::singleShot(0, this, [&slot, dialog] {
            // By now the slot may be empty after UnloadDialog or hold a dialog opened since, and
            // either must be left alone.
            if (slot.get() == dialog) {
                slot.reset();
            }
        });
    });
    // Kept above the main window without being its child, which the main window's disabling would
    // reach.
    if (QWindow* owner = main_window_.windowHandle()) {
        // winId makes Qt create the native window; before that, windowHandle may be null and could
        // not take a parent.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(owner);
    }
    if (main_window_.isVisible()) {  // centred over the main window
        const QPoint corner = main_window_.frameGeometry().center() - dialog->rect().center();
        dialog->move(std::max(0, corner.x()), std::max(0, corner.y()));
    }
    dialog->show();
    main_window_.setEnabled(false);
}

void SettingsWindows::ShowCommonSetting() {
    Open(common_setting_);
}

void SettingsWindows::ShowOption1() {
    Open(option1_);
}

void SettingsWindows::ShowOptionLog1() {
    Open(option_log1_);
}

template <class Dialog>
bool SettingsWindows::UnloadDialog(std::unique_ptr<Dialog>& slot) {
    if (!slot) {
        return false;
    }
    if (slot->isVisible()) {
        slot->reject();  // runs the dialog's unload
    }
    // The timer started through reject later finds the slot empty and does nothing.
    slot.reset();
    return true;
}

void SettingsWindows::Unload() {
    const auto pump_if = [](bool was_loaded) {
        if (was_loaded) {
            QCoreApplication::processEvents();
        }
    };
    pump_if(UnloadDialog(common_setting_));
    pump_if(UnloadDialog(option1_));
    pump_if(UnloadDialog(option_log1_));
    pump_if(help_.Unload());
}

}  // namespace settings::dialogs
