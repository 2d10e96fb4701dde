// The Connect and Disconnect buttons of the main window, and what Connect asks of it (ConnectUi):
// the locks while connected, the caution picture, the comment, the status and the protocol.
#include "app/form1.h"

namespace app {

using platform::qt::Q;
using platform::qt::S;

void Form1::ConnectClicked() {
    if (!Bt_Connect->isEnabled()) {
        return;
    }
    connect_running_ = true;
    Connect(*this, *this, routines);
    connect_running_ = false;
    if (end_requested_) {
        close();
    }
}

void Form1::DisconnectClicked() {
    Disconnect(*this);
    Bt_Disconnect->setEnabled(false);
}

void Form1::SetConnectedLocks(bool locked) {
    Bt_Connect->setEnabled(!locked);
    Bt_Disconnect->setEnabled(locked);
    RTB_MainView->setReadOnly(locked);
    SwitchViewFace(locked);
    menu_opt_function1->setEnabled(!locked);
    menu_common_setting->setEnabled(!locked);
    menu_opt_log1->setEnabled(!locked);
    Cmb_Serect_Device->setEnabled(!locked);
    TB_LogComment->setReadOnly(locked);
}

void Form1::ShowCaution(bool shown) {
    Pic_Caution->setVisible(shown);
}

std::string Form1::CommentText() const {
    return S(TB_LogComment->text());
}

void Form1::SetStatus(const std::string& text) {
    status_box_->SetText(text);
}

void Form1::FocusStatus() {
    TB_Status->setFocus();
}

void Form1::SetProtocol(const std::string& text) {
    TB_Protocol->setText(Q(text));
}

}  // namespace app
