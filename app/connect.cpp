/*
 * Runs one connection from start to end within a single call. Connect locks the controls, prepares
 * a spreadsheet if logging needs one, stores the trimmed comment, and calls the routine found by
 * window and adapter kind. While that routine runs, RxFlag starts at 1; Disconnect only sets it to
 * 0, and the routine must notice this and return. A refused comment and an unknown adapter kind
 * also pass through the unlocking and spreadsheet clean-up at the end.
 */
#include "app/connect.h"

#include "platform/text_codec.h"

namespace app {

adapters::WindowKind ChooseConnectionWindow(const settings::ELM327_Info& device) {
    // Either setting alone selects a FormBG2 window; t_msgID_type 128 then selects its _29 form.
    const bool filtering = device.t_Save_ID_DisableMode == 1 || device.t_MsgFmtTyp == 1;
    const bool extended = device.t_msgID_type == 128;
    if (filtering) {
        return extended ? adapters::WindowKind::FormBG2_29 : adapters::WindowKind::FormBG2;
    }
    return extended ? adapters::WindowKind::FormBG_29 : adapters::WindowKind::FormBG;
}

std::string TrimmedComment(const std::string& text) {
    // Only the plain space is trimmed; a text of nothing but spaces becomes empty, which Connect
    // can refuse.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(' ');
    std::u16string comment = platform::Utf8ToUtf16(text.substr(first, last - first + 1));
    // The limit counts UTF-16 units, not UTF-8 bytes: 50 kana take 150 bytes and are kept whole.
    if (comment.size() > 50) {
        comment.resize(50);
    }
    return platform::Utf16ToUtf8(comment);
}

void Connect(MainFields& f, ConnectUi& ui, const ConnectionTable& routines,
             const SpreadsheetFactory& spreadsheets) {
    const settings::ELM327_Info& d = f.device;
    const bool spreadsheet_logging =
        d.ExcelInstallCheck >= 1 && d.t_LogSave_Enable == 1 && d.t_LogSaveFormat == 1;

    ui.SetConnectedLocks(true);
    if (d.t_ViewCaution == 1) {
        ui.ShowCaution(true);
    }
    if (spreadsheet_logging) {
        // ExcelInstallCheck 3 leaves the choice to t_Excel_soft; 1 and 2 fix it.
        if (d.ExcelInstallCheck == 1 || (d.ExcelInstallCheck == 3 && d.t_Excel_soft == 1)) {
            f.objExcel = spreadsheets("Excel.Application");
        } else if (d.ExcelInstallCheck == 2 || (d.ExcelInstallCheck == 3 && d.t_Excel_soft == 2)) {
            f.objExcel = spreadsheets("Ket.Application");
        }
        if (f.objExcel) {
            f.objExcel->Visible = false;
            f.objExcel->ScreenUpdating = false;
            f.objExcel->Interactive = false;
            f.objExcel->DisplayAlerts = false;
        }
    }

    const std::string comment = TrimmedComment(ui.CommentText());
    if (comment.empty() && d.t_LogSave_subFolder == 1) {
        ui.Boxes().Show(
            {"「コメントをサブフォルダにして保存する」が有効になっています。\r\nコメントを記入して下さい。",
             d.Application_title, platform::MsgButtons::Ok, platform::MsgIcon::Critical,
             platform::MsgAnswer::Ok});
    } else {
        f.device.t_LogComment = comment;
        ui.SetStatus("通信初期処理中");
        ui.FocusStatus();
        const int32_t vender = d.t_select_Vender;
        if (vender >= 1 && vender <= 3) {
            f.RxFlag = 1;
            // Otherwise the notice of the previous connection could be shown again.
            f.connection_notice.clear();
            const ConnectionRoutine& routine =
                routines[static_cast<size_t>(ChooseConnectionWindow(d))][static_cast<size_t>(vender - 1)];
            // An empty table entry counts as success.
            const int32_t status = routine ? routine(f) : f.IfCan_u.IFCAN_ERROR_SUCCESS;
            f.RxFlag = 0;
            // The failure of the Interface routine, then what the connection left to say.
            std::string text = vender == 2 && status != f.IfCan_u.IFCAN_ERROR_SUCCESS
                                   ? f.IfCan_u.Get_Status_Message(status)
                                   : std::string();
            adapters::AppendStatusPart(text, f.connection_notice);
            ui.SetStatus(text);
        }
    }

    ui.SetProtocol("---");
    ui.SetConnectedLocks(false);
    ui.FocusStatus();
    ui.ShowCaution(false);
    // Switches the application's behaviour back on before Quit; if the factory gave no object,
    // there is nothing to undo.
    if (spreadsheet_logging && f.objExcel) {
        f.objExcel->ScreenUpdating = true;
        f.objExcel->Interactive = true;
        f.objExcel->DisplayAlerts = true;
        f.objExcel->Quit();
        f.objExcel.reset();
    }
}

void Disconnect(MainFields& f) {
    f.RxFlag = 0;
}

}  // namespace app
