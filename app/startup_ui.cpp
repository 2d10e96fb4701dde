// What start-up asks of the main window (StartupUi): the caption, the terms window, the progress
// window, the device selector, the saved table, the comment and the buttons when idle.
#include <QCoreApplication>
#include <QScrollBar>

#include "app/form1.h"
#include "app/formterms.h"
#include "settings/loglist_file.h"

namespace app {

using platform::qt::Q;

// The same object goes in twice, as the program's fields and as the windows that start-up drives.
// A false result means that the program must end.
bool Form1::Load() {
    return RunStartup(*this, drivers_, *this, program_folder_);
}

platform::TextBox& Form1::DeviceInfoBox() {
    return *device_info_box_;
}

void Form1::SetCaption(const std::string& caption) {
    setWindowTitle(Q(caption));
}

void Form1::RunTermsWindow(const std::string& caption) {
    auto terms = std::make_unique<Formterms>(device);
    terms->setWindowTitle(Q(caption));
    terms->show();
    // WaitForMoreEvents sleeps until an event arrives, so the loop does not spin. Hiding or
    // closing the window ends it, and the pointer then destroys the window.
    while (terms->isVisible()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void Form1::ShowProgressWindow(const std::string& message) {
    if (!form2_) {
        form2_ = std::make_unique<Form2>();
        form2_->setWindowTitle(windowTitle());
    }
    form2_->SetMessage(Q(message));
    form2_->SetProgress(0);
    form2_->ShowPainted();
}

void Form1::SetProgressMessage(const std::string& message) {
    form2_->SetMessage(Q(message));
}

void Form1::SetProgress(double fraction) {
    if (form2_) {
        form2_->SetProgress(fraction);
    }
}

void Form1::HideProgressWindow() {
    form2_->hide();
}

void Form1::AddDeviceEntry(const std::string& text) {
    // Adding to an empty combo box selects its first entry, so signals are blocked and the index
    // goes back to -1. SelectFirstDevice then makes a real change from -1 to 0, which raises the
    // signal.
    const QSignalBlocker block(Cmb_Serect_Device);
    Cmb_Serect_Device->addItem(Q(text));
    Cmb_Serect_Device->setCurrentIndex(-1);
}

void Form1::SelectFirstDevice() {
    Cmb_Serect_Device->setCurrentIndex(0);
}

settings::LogListLoad Form1::LoadSavedTable() {
    platform::RichText table;
    const settings::LogListLoad loaded = settings::LogList_Load(table, program_folder_);
    platform::qt::FillQTextDocument(table, *RTB_MainView->document());
    RTB_MainView->moveCursor(QTextCursor::End);
    RTB_MainView->verticalScrollBar()->setValue(RTB_MainView->verticalScrollBar()->maximum());
    return loaded;
}

void Form1::SetComment(const std::string& comment) {
    TB_LogComment->setText(Q(comment));
}

void Form1::SetIdleButtons() {
    Bt_Connect->setEnabled(true);
    Bt_Disconnect->setEnabled(false);
}

}  // namespace app
