// The settings dialogs and the help window of the main window: opened from its Tools menu, each
// dialog disables the main window until it is unloaded.
#pragma once

#include <QObject>
#include <QWidget>
#include <memory>

#include "settings/dialogs/form_common_setting.h"
#include "settings/dialogs/form_help.h"
#include "settings/dialogs/form_option1.h"
#include "settings/dialogs/form_option_log1.h"
#include "settings/elm327_info.h"

namespace settings::dialogs {

class SettingsWindows : public QObject {
  public:
    SettingsWindows(ELM327_Info& device, QWidget& main_window);
    ~SettingsWindows() override;

    // Each creates its dialog afresh, shows it and disables the main window.
    void ShowCommonSetting();
    void ShowOption1();
    void ShowOptionLog1();

    // The dialogs while they are loaded, else nullptr.
    FormCommonSetting* common_setting() const { return common_setting_.get(); }
    FormOption1* option1() const { return option1_.get(); }
    FormOptionLog1* option_log1() const { return option_log1_.get(); }
    HelpWizard& help() { return help_; }

    // At closing: unloads FormCommonSetting, FormOption1, FormOptionLog1 and FormHelp in this order,
    // pumping the window messages once after each one that was loaded.
    void Unload();

  private:
    template <class Dialog>
    void Open(std::unique_ptr<Dialog>& slot);
    template <class Dialog>
    bool UnloadDialog(std::unique_ptr<Dialog>& slot);

    ELM327_Info& device_;
    QWidget& main_window_;
    HelpWizard help_;
    std::unique_ptr<FormCommonSetting> common_setting_;
    std::unique_ptr<FormOption1> option1_;
    std::unique_ptr<FormOptionLog1> option_log1_;
};

}  // namespace settings::dialogs
