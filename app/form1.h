// The main window (Form1): the program's global state (MainFields), its controls and menus, and what
// start-up, Connect and closing ask of it. Its member functions are defined by subject:
//   form1.cpp            the controls and menus, and their layout as the window is resized
//   view_faces.cpp       the table view's two faces: their edit menu, keys, focus and input method
//   startup_ui.cpp       what start-up asks of the window (StartupUi)
//   connect_ui.cpp       the Connect and Disconnect buttons and what Connect asks of the window (ConnectUi)
//   connection_glue.cpp  the hidden connection windows, their routines and view ticks, and the switch
//                        to the live face while connected
//   closing_window.cpp   closing: its refusal, what it stores, the frames no log file could hold
// The rules of start-up, Connect and closing, without windows, are in startup.h, connect.h and closing.h.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <limits>
#include <memory>

#include "adapters/connection.h"
#include "adapters/driver_libraries.h"
#include "app/closing.h"
#include "app/connect.h"
#include "app/form2.h"
#include "app/form_version.h"
#include "app/live_table_view.h"
#include "app/startup.h"
#include "app/view_edit.h"
#include "platform/qt/qt_platform.h"
#include "settings/dialogs/settings_windows.h"
#include "view/view_state.h"

namespace app {

// One hidden connection window together with the view states its view ticks draw from. The window
// resets them through its hook at the start of each connection.
struct HiddenWindow {
    HiddenWindow(adapters::WindowKind kind, platform::ViewTimer& timer) : window(kind, timer) {
        window.ResetViewState = [this](const settings::ELM327_Info& device) {
            views.StartConnection(window.Extended(), device);
        };
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    adapters::ConnectionWindow window;
    view::WindowViewStates views;
};

class Form1 : public QMainWindow, public MainFields, private StartupUi, private ConnectUi {
    Q_OBJECT
  public:
    // The program folder holds libzentrik.so, drivers/, config.dat and lglist.dat.
    explicit Form1(std::filesystem::path program_folder, QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up sequence; false when the program must end.
    bool Load();

    // Ending asked for from outside the window (a signal, the end of the desktop session): as the
    // menu's 終了 after Disconnect. A window that waits for an answer is closed first, unanswered.
    // A running connection is asked to end, and the window closes once Connect has returned;
    // otherwise it closes now.
    void RequestEnd();

    // The routines Connect calls, by window and adapter kind.
    ConnectionTable routines;

    // Controls, named as their objectName.
    QPushButton* Bt_Connect;
    QPushButton* Bt_Disconnect;
    QComboBox* Cmb_Serect_Device;
    QLineEdit* TB_Protocol;
    QLineEdit* TB_ODB_Hard_Version;
    QLineEdit* TB_Status;
    QLineEdit* TB_LogComment;
    // The editor face of the table view. Its document keeps a colour and a background per
    // character; its layout lays out only the lines shown, however long the table.
    QPlainTextEdit* RTB_MainView;
    // The same view while connected: the live table the view ticks hand over (see ShowTable).
    LiveTableView* RTB_MainView_Live;

    // The hand-over of a view tick: the finished table replaces the view's content in one pass.
    void ShowTable(const platform::RichText& table);
    QPushButton* Bt_SaveFile;
    QLabel* Pic_Caution;
    QPushButton* Bt_ViewClear;
    QLabel* Label1[5];

    QMenu* menu_file;
    QAction* menu_file_close;
    QMenu* menu_tool;
    QAction* menu_common_setting;
    QAction* menu_opt_function1;
    QAction* menu_opt_log1;
    QMenu* menu_help;
    QAction* menu_help_version;
    QMenu* menu_View;
    QAction* menu_View_All_Copy;
    QAction* menu_View_Ctrl_Z;
    QAction* menu_View_Ctrl_X;
    QAction* menu_View_Ctrl_C;
    QAction* menu_View_Ctrl_V;
    QAction* menu_View_DEL;
    QAction* menu_View_Text_Red;
    QAction* menu_View_Text_Blue;
    QAction* menu_View_Text_Black;
    QAction* menu_View_Marker_Pink;
    QAction* menu_View_Marker_Yellow;
    QAction* menu_View_Marker_black;
    QAction* menu_View_Marker_white;
    QAction* menu_View_Date;

    Form2* progress_window() const { return form2_.get(); }
    FormVersion* about_window() const { return form_version_.get(); }

    // The hidden connection window of a kind, created on first use with its view states.
    adapters::ConnectionWindow& Window(adapters::WindowKind kind);
    bool WindowLoaded(adapters::WindowKind kind) const {
        return windows_[static_cast<size_t>(kind)] != nullptr;
    }

    const std::filesystem::path& ProgramFolder() const { return program_folder_; }
    // What the log writers of the connections use of this window, taken by each Connect; tests slow
    // the writer thread through its file hook.
    logging::LogEnvironment& log_environment() { return log_environment_; }
    // Message boxes go through these (Qt's by default; tests answer them themselves).
    void UseMessageBoxes(platform::MessageBoxes& boxes) { active_boxes_ = &boxes; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The view's pop-up menu, its keys, the focus rule and the input-method colours.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // form1.cpp
    void BuildControls();
    void BuildMenus();

    // view_faces.cpp
    // Both faces of the table view, made at their place among the controls of the client area.
    void BuildView(QWidget* client);
    // The view's edit menu: its actions, the selection rule and the events of both view faces.
    void BuildViewMenu();
    std::array<QAction*, kViewItemCount> ViewActions() const;
    // Both faces of the view and their viewports, whose events eventFilter sees.
    std::array<QWidget*, 4> ViewWidgets() const;
    bool LiveFaceShown() const { return !RTB_MainView_Live->isHidden(); }
    void UpdateViewMenuStates();
    void RunViewMenuItem(ViewItem item);
    // A key of a view item; true when it was used.
    bool ViewKey(const QKeyEvent& key);
    // The table the user sees: the live face's while connected, else the editor's.
    platform::RichText ShownTable() const;
    void InitViewMenuStates() override;
    void ImeColorSet() override;

    // startup_ui.cpp: StartupUi
    platform::MessageBoxes& Boxes() override { return *active_boxes_; }
    platform::MessagePump& Pump() override { return pump_; }
    platform::TextBox& DeviceInfoBox() override;
    void SetCaption(const std::string& caption) override;
    void RunTermsWindow(const std::string& caption) override;
    void ShowProgressWindow(const std::string& message) override;
    void SetProgressMessage(const std::string& message) override;
    void SetProgress(double fraction) override;
    void HideProgressWindow() override;
    void AddDeviceEntry(const std::string& text) override;
    void SelectFirstDevice() override;
    settings::LogListLoad LoadSavedTable() override;
    void SetComment(const std::string& comment) override;
    void SetIdleButtons() override;

    // connect_ui.cpp: the two buttons, and ConnectUi
    void ConnectClicked();
    void DisconnectClicked();
    void SetConnectedLocks(bool locked) override;
    void ShowCaution(bool shown) override;
    std::string CommentText() const override;
    void SetStatus(const std::string& text) override;
    void FocusStatus() override;
    void SetProtocol(const std::string& text) override;

    // connection_glue.cpp
    // Fills `routines`: each runs its connection window's routine for one adapter kind.
    void BuildRoutines();
    // What the connection routines use of this window.
    adapters::MainWindowPort Port();
    // The view tick of a connection window.
    void ViewTick(adapters::WindowKind kind);
    // Whether FormBG's view timer runs; a FormBG not yet created has none running.
    bool FormBGViewTimerRuns() const;
    // Shows the live face of the view while connected, the editor otherwise.
    void SwitchViewFace(bool live);

    // closing_window.cpp
    // An end asked for from outside: closes the windows that wait for an answer, then ends from the
    // event loop outside theirs, as RequestEnd says.
    void EndOutsideTheirLoops();
    // After each pump of a wait for the log writer: an end asked for while Connect waits for it
    // stores the table and the settings as soon as the table is final.
    void StoreBeforeTheLogBacklog();
    // Stores the comment, the table shown and the settings; the message that says what failed.
    std::optional<platform::MessageRequest> StoreAll();
    // Writes the frames that no log file could hold to the desktop; adds what to say about it.
    void SaveUnwrittenFrames(std::vector<platform::MessageRequest>& messages);
    void UnloadOtherWindows();

    std::filesystem::path program_folder_;
    adapters::DriverLibraries drivers_;
    platform::ZentrikLibrary zentrik_;
    platform::qt::QtMessageBoxes boxes_;
    platform::MessageBoxes* active_boxes_ = &boxes_;
    platform::qt::QtMessagePump pump_;
    PumpThen log_wait_pump_{pump_, [this] { StoreBeforeTheLogBacklog(); }};
    std::unique_ptr<platform::TextBox> device_info_box_;
    std::unique_ptr<platform::TextBox> status_box_;
    std::unique_ptr<platform::TextBox> protocol_box_;
    std::unique_ptr<platform::TextBox> selector_box_;
    logging::LogEnvironment log_environment_;
    std::array<std::unique_ptr<platform::qt::QtViewTimer>, 4> view_timers_;
    std::array<std::unique_ptr<HiddenWindow>, 4> windows_;
    std::unique_ptr<Form2> form2_;
    std::unique_ptr<FormVersion> form_version_;
    logging::SystemClock clock_;
    // The clause that the input method converts is drawn black on white (set at start-up).
    bool ime_target_colors_ = false;
    // Connect is running (from its click to its return), and an end was asked for meanwhile.
    bool connect_running_ = false;
    bool end_requested_ = false;
    // The end waits for a later pass of the event loop, below this level of nested event loops
    // (that of a window it closed).
    bool end_deferred_ = false;
    int end_below_level_ = std::numeric_limits<int>::max();
    bool stored_before_log_backlog_ = false;
    settings::dialogs::SettingsWindows settings_windows_{device, *this};
};

}  // namespace app
