// The logging and snapshot dialog: the snapshot format and folder, the log files (on or off, format,
// spreadsheet file type and program, folder, comment sub-folder) and the office programs found at
// start-up. Folders are set by dropping a folder, or a file in it, onto a folder box.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "settings/dialogs/settings_dialog.h"
#include "settings/option_log_rules.h"

namespace settings::dialogs {

class FormOptionLog1 : public SettingsDialog {
    Q_OBJECT
  public:
    FormOptionLog1(ELM327_Info& device, QWidget& main_window, HelpWizard& help);

    void read_setting() override;

    QGroupBox* Frame1;
    QRadioButton* RB_SV_Format[2];
    QGroupBox* Frame2;
    QRadioButton* RB_SaveFilePath[3];
    QLineEdit* TB_SaveFilePath;
    QLabel* Img_save_folder;
    QLabel* Img_save_folder_path;
    QCheckBox* CB_LogFile_Enable;
    QGroupBox* Frame4;
    QGroupBox* GB_LogSave_Format;
    QRadioButton* RB_LogSV_Format[4];  // 2 and 3 stand for a database format and stay disabled
    QGroupBox* GB_Excel_Format;
    QRadioButton* RB_Excel_Format[2];
    QGroupBox* GB_LogSave_path;
    QRadioButton* RB_LogSaveFilePath[3];
    QLineEdit* TB_LogSaveFilePath;
    QLabel* Img_Log_save_folder;
    QLabel* Img_Log_save_folder_path;
    QLabel* Label1;
    QLineEdit* TB_Excel_Status;
    QLineEdit* TB_Excel_Ver;
    QLabel* Label2;
    QLineEdit* TB_Excel_Status2;
    QCheckBox* CB_Excel_soft_KO;
    QLabel* Label3;
    QLineEdit* TB_Access_Status;
    QLineEdit* TB_Access_Ver;
    QCheckBox* CB_LogSave_subFolder;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Store() override;
    OptionLogControls Controls() const;
    void Show(const OptionLogControls& c);
    void ShowEnabled(const OptionLogControls& c);
    // SaveFolder_Drop and LogSaveFolder_Drop: the dropped folder into the box.
    void FolderDrop(const QMimeData* data, QLineEdit* box);

    Bindings<OptionLogControls> bindings_;
    std::array<QWidget*, kLogControlCount> switched_{};
    // Each widget that takes drops, with the box it fills.
    std::vector<std::pair<QObject*, QLineEdit*>> drop_targets_;
};

}  // namespace settings::dialogs
