// Tesmaro: one running copy per program folder; start-up, then the main window until it closes,
// by its menu, a signal or the end of the desktop session.
#include <QApplication>

#include "app/form1.h"
#include "platform/folders.h"
#include "platform/qt/end_requests.h"
#include "platform/qt/qt_platform.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
    // The program takes no command line: Qt sees the program name only.
    int qt_argc = argc > 0 ? 1 : 0;
    QApplication application(qt_argc, argv);
    const auto translator = platform::qt::InstallJapanese(application);

    const std::filesystem::path folder = platform::ProgramFolder();
    const platform::SingleInstance instance(folder);
    if (!instance.Acquired()) {
        return 0;
    }
    app::Form1 main_window(folder);
    if (!main_window.Load()) {
        return 0;
    }
    // A signal or the end of the desktop session closes the program as its menu does. Until start-up
    // is over they end it at once: closing then stores nothing anyway.
    const platform::qt::EndRequests ending([&main_window] { main_window.RequestEnd(); });
    main_window.show();
    return QApplication::exec();
}
