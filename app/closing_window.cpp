// Closing the main window: refused while connected; then everything is stored, the frames that no
// log file could hold are rescued to the desktop, what failed is said, and the other windows go.
// An end asked for from outside closes the same way, once the windows that wait for an answer are
// closed; when the connection it ends waits for its log writer, the table and the settings are
// stored before that wait as well.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "app/form1.h"
#include "platform/folders.h"

namespace app {

using platform::qt::S;

void Form1::RequestEnd() {
    end_requested_ = true;
    if (!end_deferred_) {
        EndOutsideTheirLoops();
    }
}

void Form1::EndOutsideTheirLoops() {
    end_deferred_ = false;
    const auto later = [this] {
        end_deferred_ = true;
        QTimer::singleShot(0, this, [this] { EndOutsideTheirLoops(); });
    };
    // A window that waits for an answer (a dialog's colour choice or message box, "保存しました")
    // runs an event loop of its own inside the handler that opened it, and that handler goes on
    // with its dialog once the loop has returned. So such windows are closed one at a time, the
    // innermost first, each once the loop of the one closed before has returned; the end goes on
    // from the loop outside them all.
    const int level = QThread::currentThread()->loopLevel();
    if (level >= end_below_level_) {
        later();
        return;
    }
    if (QWidget* waiting = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(waiting)) {
            dialog->reject();
            end_below_level_ = level;
        } else {
            waiting->close();
        }
        later();
        return;
    }
    end_below_level_ = std::numeric_limits<int>::max();
    if (connect_running_) {
        DisconnectClicked();
        return;
    }
    close();
}

void Form1::StoreBeforeTheLogBacklog() {
    // A backlog of slow log files can take longer than the system lets a program take to end. Once
    // nothing is received any more and the last view tick has handed the table over, the table and
    // the settings are stored at once; closing stores them again when the writer is done, and says
    // then what failed.
    if (!end_requested_ || !connect_running_ || RxFlag != 0 || stored_before_log_backlog_ ||
        std::any_of(windows_.begin(), windows_.end(),
                    [](const auto& w) { return w && w->window.TimerBackView.Enabled(); })) {
        return;
    }
    stored_before_log_backlog_ = true;
    StoreAll();
}

std::optional<platform::MessageRequest> Form1::StoreAll() {
    return StoreAtClosing(*this, S(TB_LogComment->text()), ShownTable(), program_folder_);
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
    if (auto failed = StoreAll()) {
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
            window->window.Excel_DB.SaveCarriedFrames(desktop, log_environment_);
        if (auto message = UnwrittenFramesMessage(rescue, window->window.Excel_DB.DroppedFrameCount(),
                                                  desktop, device.Application_title)) {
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
