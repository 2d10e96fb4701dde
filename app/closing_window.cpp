// Closing the main window: refused while connected; then everything is stored, the frames that no
// log file could hold are rescued to the desktop, what failed is said, and the other windows go.
// An end asked for from outside closes the same way.
#include <QCloseEvent>
#include <QCoreApplication>

#include "app/form1.h"
#include "platform/folders.h"

namespace app {

using platform::qt::S;

void Form1::RequestEnd() {
    end_requested_ = true;
    if (connect_running_) {
        DisconnectClicked();
        return;
    }
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    if (ClosingRefused(*this, RTB_MainView->isReadOnly(), FormBGViewTimerRuns())) {
        event->ignore();
        return;
    }
    QCoreApplication::processEvents();
    // Everything is written before anything is said: a message waits for the user, and an end asked
    // for by a signal or by the session may not wait that long.
    std::vector<platform::MessageRequest> messages;
    if (auto failed =
            StoreAtClosing(*this, S(TB_LogComment->text()),
                           platform::qt::FromQTextDocument(*RTB_MainView->document()), program_folder_)) {
        messages.push_back(std::move(*failed));
    }
    SaveUnwrittenFrames(messages);
    for (const platform::MessageRequest& message : messages) {
        active_boxes_->Show(message);
    }
    UnloadOtherWindows();
    event->accept();
}

void Form1::SaveUnwrittenFrames(std::vector<platform::MessageRequest>& messages) {
    // Frames of log files that could not be written wait in their connection window for the next
    // output; before the windows go, they are written to the desktop as a last resort. What was
    // written, what could not be and what was dropped is said.
    for (auto& window : windows_) {
        if (!window) {
            continue;
        }
        const std::filesystem::path desktop = platform::DesktopFolder();
        const logging::Excel_OutputDB::Rescue rescue =
            window->Excel_DB.SaveCarriedFrames(desktop, log_environment_);
        if (auto message = UnwrittenFramesMessage(rescue, window->Excel_DB.DroppedFrameCount(), desktop,
                                                  device.Application_title)) {
            messages.push_back(std::move(*message));
        }
    }
}

void Form1::UnloadOtherWindows() {
    // In the order Form2, the connection windows, FormVersion, the dialogs, the help and the terms
    // window, pumping once after each one that was loaded.
    if (form2_) {
        form2_.reset();
        QCoreApplication::processEvents();
    }
    for (const auto kind : {adapters::WindowKind::FormBG, adapters::WindowKind::FormBG_29,
                            adapters::WindowKind::FormBG2, adapters::WindowKind::FormBG2_29}) {
        const auto w = static_cast<size_t>(kind);
        if (windows_[w]) {
            windows_[w].reset();
            view_timers_[w].reset();
            QCoreApplication::processEvents();
        }
    }
    if (form_version_) {
        form_version_.reset();
        QCoreApplication::processEvents();
    }
    settings_windows_.Unload();
}

}  // namespace app
