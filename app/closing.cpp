/*
 * Decides whether the main window may close, stores its data and words what could not be kept. No
 * box is shown here: each result is a message request or nothing, so Form1 can finish all writing
 * before the first message waits for the user. During a requested end StoreAtClosing can run
 * twice, before the log backlog and again at closing, and only the second result is shown.
 */
#include "app/closing.h"

#include "app/connect.h"
#include "logging/log_folders.h"
#include "settings/loglist_file.h"
#include "settings/setting_file.h"

namespace app {

// Form1 passes the editor's read-only state as view_locked, which still refuses after RxFlag has
// left 1, until Connect unlocks the controls.
bool ClosingRefused(const MainFields& f, bool view_locked, bool formbg_timer_enabled) {
    return view_locked || f.RxFlag == 1 || formbg_timer_enabled;
}

std::optional<platform::MessageRequest> StoreAtClosing(MainFields& f, const std::string& comment_text,
                                                       const platform::RichText& view,
                                                       const std::filesystem::path& program_folder) {
    if (f.ApplicationOpenFlag != 1) {
        return std::nullopt;
    }
    // Must precede Setting_Save, which is given this device record.
    f.device.t_LogComment = TrimmedComment(comment_text);
    std::string failures;
    // Adds a line only for a failed write, so a failed table does not keep the settings from being
    // tried.
    const auto say = [&](const char* what, const char* file, platform::WriteOutcome outcome) {
        if (!outcome) {
            failures += std::string(failures.empty() ? "" : "\r\n") + what +
                        (program_folder / file).string() + " に保存できませんでした（" +
                        logging::FailureReason(outcome.error, program_folder) + "）。";
        }
    };
    if (!f.keep_saved_table) {
        say("表示中の表を ", settings::kLogListFileName, settings::LogList_Save(view, program_folder));
    }
    if (f.device.t_TERMS_OF_USE == 1) {
        say("設定とコメントを ", settings::kConfigFileName, settings::Setting_Save(f.device, program_folder));
    }
    if (failures.empty()) {
        return std::nullopt;
    }
    return platform::MessageRequest{failures, f.device.Application_title, platform::MsgButtons::Ok,
                                    platform::MsgIcon::Critical, platform::MsgAnswer::Ok};
}

std::optional<platform::MessageRequest> UnwrittenFramesMessage(const logging::Excel_OutputDB::Rescue& rescue,
                                                               int64_t dropped,
                                                               const std::filesystem::path& desktop,
                                                               const std::string& title) {
    std::string text;
    const auto line = [&](const std::string& said) { text += (text.empty() ? "" : "\r\n") + said; };
    if (rescue.saved > 0) {
        line("保存できなかった受信データ " + std::to_string(rescue.saved) + " 件を " + desktop.string() +
             " に保存しました。");
    }
    if (rescue.left > 0) {
        line("保存できなかった受信データ " + std::to_string(rescue.left) + " 件を " + desktop.string() +
             " に保存できませんでした（" + rescue.reason + "）。");
    }
    if (dropped > 0) {
        line("保存待ちのデータが多すぎたため、受信データ " + std::to_string(dropped) +
             " 件は保存できずに破棄しました。");
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Rescued frames alone give a warning; a loss makes it critical. With saved 5, left 2, dropped
    // 0 the text has two lines and the Critical icon.
    const bool lost = rescue.left > 0 || dropped > 0;
    return platform::MessageRequest{text, title, platform::MsgButtons::Ok,
                                    lost ? platform::MsgIcon::Critical : platform::MsgIcon::Exclamation,
                                    platform::MsgAnswer::Ok};
}

}  // namespace app
