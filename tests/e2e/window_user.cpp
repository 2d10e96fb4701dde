// A user at the built program's window, for the end-to-end tests that start the program itself:
// loaded into it with LD_PRELOAD, it waits until the main window shows, opens a window of a dialog's
// own and creates a file once that window is open, so that the test knows when to ask the program
// to end. What it opens is told by TESMARO_E2E_WINDOW:
//   colour   the colour choice of 共通設定
//   refusal  ログ機能's refusal of a dropped folder (the folder: TESMARO_E2E_FOLDER)
//   saved    the "保存しました" box of a snapshot taken while connected
// and the file by TESMARO_E2E_READY.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace {

QWidget* ShownWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

// Runs from the event loop, away from the watcher's own timer: what it opens may run a loop of its own.
void Later(std::function<void()> step) {
    QTimer::singleShot(0, qApp, std::move(step));
}

void DropFolder(QLineEdit* box, const QString& folder) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder)});
    const QPoint at(box->width() / 2, box->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
}

void Click(QWidget* main, const char* name) {
    if (auto* button = main->findChild<QAbstractButton*>(QLatin1String(name))) {
        Later([button] { button->click(); });
    }
}

// Opens the dialog of the menu item and then does `inside` in it.
void InDialog(QWidget* main, const char* item, const char* dialog_name,
              std::function<void(QWidget&)> inside) {
    if (auto* action = main->findChild<QAction*>(QLatin1String(item))) {
        action->trigger();
    }
    if (QWidget* dialog = ShownWindow(QLatin1String(dialog_name))) {
        Later([dialog, inside = std::move(inside)] { inside(*dialog); });
    }
}

void Open(QWidget* main, const QByteArray& what) {
    if (what == "colour") {
        InDialog(main, "menu_common_setting", "FormCommonSetting", [](QWidget& dialog) {
            if (auto* button =
                    dialog.findChild<QAbstractButton*>(QStringLiteral("Bt_DataChangeColor_Dialog"))) {
                button->click();
            }
        });
    } else if (what == "refusal") {
        InDialog(main, "menu_opt_log1", "FormOptionLog1", [](QWidget& dialog) {
            if (auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("TB_LogSaveFilePath"))) {
                DropFolder(box, qEnvironmentVariable("TESMARO_E2E_FOLDER"));
            }
        });
    } else if (what == "saved") {
        Click(main, "Bt_Connect");
    }
}

// The next step once the first is done; true when there is none (left).
bool Then(QWidget* main, const QByteArray& what) {
    if (what != "saved") {
        return true;
    }
    // The snapshot is taken while connected, from a pump of the receive loop.
    auto* disconnect = main->findChild<QAbstractButton*>(QStringLiteral("Bt_Disconnect"));
    if (disconnect == nullptr || !disconnect->isEnabled()) {
        return false;
    }
    Click(main, "Bt_SaveFile");
    return true;
}

bool Opened(const QByteArray& what) {
    QWidget* modal = QApplication::activeModalWidget();
    if (what == "colour") {
        return qobject_cast<QColorDialog*>(modal) != nullptr;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    return box != nullptr && (what != "saved" || box->text() == QStringLiteral("保存しました"));
}

// Looks at the windows every 20 ms: for the main window, then for the step after the first, then
// for the window that was to be opened.
class Watcher : public QObject {
  public:
    Watcher() : QObject(qApp), what_(qgetenv("TESMARO_E2E_WINDOW")) {
        connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
        timer_.start(20);
    }

  private:
    void Look() {
        if (main_ == nullptr) {
            QWidget* main = ShownWindow(QStringLiteral("Form1"));
            if (main != nullptr && main->isEnabled()) {
                main_ = main;
                Later([main, what = what_] { Open(main, what); });
            }
        } else if (!last_step_) {
            last_step_ = Then(main_, what_);
        } else if (Opened(what_)) {
            QFile(qEnvironmentVariable("TESMARO_E2E_READY")).open(QIODevice::WriteOnly);
            timer_.stop();
        }
    }

    const QByteArray what_;
    QTimer timer_;
    QWidget* main_ = nullptr;
    bool last_step_ = false;
};

// Called while the application is being made: the watcher starts with its first events.
void Start() {
    QMetaObject::invokeMethod(
        qApp, [] { new Watcher; }, Qt::QueuedConnection);  // owned by the application
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
