// The main window: a thin window over the device controller. It routes every
// control and window message to its handler, shows the pages, message boxes
// and the wait dialog, and presents the controller's events.
#pragma once

#include "app/after_dialogs.h"
#include "app/startup_milestones.h"
#include "app/unapplied_question.h"
#include "app/window_tray.h"
#include "controller/device_controller.h"
#include "pages/page_set.h"
#include "pages/settings_page.h"
#include "ui/control_routes.h"
#include "ui/mdialog.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Clock;
class DesktopMouseSettings;
class DesktopNotices;
class HidDeviceManager;
class SettingsStore;
class TextOutput;
struct DeviceChange;
namespace ORMUI {
class FileDialogs;
class FrameBackground;
class WaitDlg;
}

// What the window works with: the controller's parts, and the window's own.
// The program hands in the process-wide store and device manager; tests hand
// in their own. The controller's `post` is the window's to fill.
struct DeviceMainParts : ControllerParts {
    // The desktop's pointer settings; when none is given the window opens
    // the session's own.
    DesktopMouseSettings* desktop_mouse = nullptr;
    // The window's background, when the program started reading it early.
    std::shared_ptr<ORMUI::FrameBackground> background;
    // Asks the user for files and folders; Qt's dialogs when null. Tests
    // hand in their answers.
    ORMUI::FileDialogs* file_dialogs = nullptr;
    // Started hidden with -hide (autostart): closing the window then keeps
    // the program in the tray, where there is one.
    bool started_hidden = false;
    // Battery notices go here; the session's notification service when null.
    DesktopNotices* notices = nullptr;
    // Whether the desktop has a tray right now; Qt's answer when null.
    std::function<bool()> tray_available;
    // Milestones for tooling: "look none" or "look <link state>" after each
    // scan, "shown", "read", "ready" (both), "activated".
    std::function<void(std::string_view)> report;
};

// The start-up switch that keeps the window hidden: a plain, case-sensitive
// substring search over the whole command line, so "-hide" anywhere counts.
bool HasHideSwitch(const std::vector<std::string>& arguments);

// The window's design size.
constexpr int kMainWidth = 1121;
constexpr int kMainHeight = 780;

// The window's state, with its only transitions:
//   Open       pages follow the mouse's look;
//   Recording  a page records input: the frame's selector and actions stay
//              disabled, and the home page a lost mouse calls for waits
//              until the recording ends (Open <-> Recording, SetRecording);
//   ShutDown   the worker stopped and the window destroyed: nothing more is
//              shown or queued (from either, ShutDown; never left).
enum class WindowState { Open, Recording, ShutDown };

class DeviceMainDlg : public ORMUI::MDialog, private ControllerObserver {
public:
    explicit DeviceMainDlg(DeviceMainParts parts);
    ~DeviceMainDlg() override;

    // Creates the window at its design size and centres it; InitUI and
    // OnInitDialog run inside. Shown when `show`.
    bool CreateMain(bool show);
    // Stops the worker and the hot-plug watch, ends a wait, closes the
    // database and destroys the window. Safe to call again.
    void ShutDown();
    bool IsShutDown() const { return state_ == WindowState::ShutDown; }

    // Appends a task for the worker; its id, or 0 when the worker is gone.
    int QueueTask(int code) { return controller_.QueueTask(code); }
    // Hot-plug: queues a rescan when the change concerns the mouse. UI thread.
    void OnDeviceChange(const DeviceChange& change) { controller_.OnDeviceChange(change); }
    // A later start of the program asked to see the window.
    void BringToFront();
    // Every text of the window again, in the current language.
    void ApplyLanguage();
    // Makes `code` the current language and shows every text in it.
    void SwitchLanguage(int code);
    // Restoring factory settings: the database emptied with its defaults
    // recreated, the pages showing them and the mouse's restore queued. False
    // when the database could not be reopened: nothing goes to the mouse.
    bool RestoreFactorySettings();

    // What the window shows, for tests and tooling.
    int CurrentPage() const { return current_page_; }
    int CurrentProfile() const { return controller_.CurrentProfile(); }
    const DeviceLook& Look() const { return controller_.Look(); }
    // The store holds changes the mouse has not received (the apply button is marked).
    bool HasUnappliedChanges() const { return controller_.HasUnappliedChanges(); }
    bool LookShown() const { return controller_.LookShown(); }
    bool InitialReadShown() const { return milestones_.ReadTold(); }
    ORMUI::WaitDlg* Wait() const { return wait_.get(); }
    // True when the frame or a built page handles control `id`.
    bool Handles(int id) const;
    bool IsPageBuilt(int place_id) const { return pages_.IsBuilt(place_id); }
    const DeviceDescriptor& Descriptor() const { return controller_.Descriptor(); }
    // The tray icon's model and menu, also where the desktop has no tray;
    // taken out of the tray at shut-down.
    TrayIcon* Tray() const { return tray_ ? tray_->Icon() : nullptr; }

protected:
    void InitUI() override;
    bool OnInitDialog() override;
    intptr_t OnNcActivate(bool active) override;
    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override;
    intptr_t OnWindowMessage(unsigned msg, uintptr_t wparam, intptr_t lparam) override;
    void OnClose() override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ControllerParts MakeControllerParts();
    // The controller's news, on the UI thread.
    void OnControllerEvent(const ControllerEvent& event) override;
    void OnLook(const LookChanged& change);
    void OnProfileReloaded();
    void OnDatabaseRetried(const DatabaseRetried& retried);
    void OnVersions(const VersionsRead& versions);
    void OnBattery(const BatteryChanged& battery);
    void OnTaskDone(const TaskDone& done);
    // A read kept changes the mouse lacks: asked once the window is shown
    // and no dialog is open.
    void OnUnappliedKept(const std::vector<int>& profiles);
    void AskAboutKept();

    // Opened at start-up and again when the mouse arrives or the user reads,
    // applies or resets; true when it is open.
    bool EnsureDatabase() { return controller_.EnsureDatabase(); }
    void TellDatabaseProblem();
    void TellChangeNotStored();
    // Start-up problems, said once the window is up: config.xml, the
    // language files, the database.
    void TellStartupProblems();
    void TellUnusableLanguageFiles();
    // The window's message line: a file the program cannot use, else the
    // Bluetooth notice of the look.
    void ShowWindowMessage();

    PageHost Host();
    SettingsPageParts SettingsParts();
    // The desktop's pointer defaults back, and the settings page showing them.
    void RestoreDesktopDefaults();
    void RouteFrame();
    intptr_t OnFrameClick(int id);
    intptr_t OnTabChange(intptr_t index);
    // Selects tab `index` as the program, builds its page when needed.
    void SelectPage(int index);
    // Builds the page of `place` on its first show and fills it.
    void ShowPage(int place);
    void OnProfileSelected();
    void OnResetProfile();
    void OnImportProfile();
    void OnExportProfile(int profile);
    ORMUI::FileDialogs& Dialogs();
    // Runs a task under the wait dialog; how it ended (Dropped when it did
    // not run).
    TaskResult RunWithWait(int code);
    // What a finished task tells the user, once its wait has ended.
    void ShowCompletion(const TaskDone& done);
    void ShowMovedAside(const std::filesystem::path& file);

    void FillProfileList();
    void ShowFrame();

    void MakeTray();
    void RefreshTray();
    void ChooseProfileFromTray(int profile);
    void ChooseStageFromTray(int stage_index);
    void ToggleWindow();
    // The close button and the desktop's close: into the tray after an
    // autostart where there is one, else the end of the program once the
    // changes the mouse lacks are applied or discarded.
    void CloseWindow();
    // The tray's quit: ends the dialogs open as cancelled, then asks as a close.
    void QuitFromTray();
    void ShowUnapplied();
    // While a page records input the frame's selector and actions stay disabled.
    void SetRecording(bool recording);
    bool Recording() const { return state_ == WindowState::Recording; }

    DeviceMainParts parts_;
    ORMUI::ControlRoutes routes_;
    PageSet pages_;
    std::unique_ptr<ORMUI::WaitDlg> wait_;
    std::unique_ptr<ORMUI::FileDialogs> qt_dialogs_;
    std::unique_ptr<DesktopMouseSettings> own_desktop_mouse_;
    DesktopMouseSettings* desktop_mouse_ = nullptr;
    SettingsPage* settings_page_ = nullptr;
    std::unique_ptr<DesktopNotices> own_notices_;
    DesktopNotices* notices_ = nullptr;
    StartupMilestones milestones_;
    std::set<std::filesystem::path> told_language_files_;
    int current_page_ = 1;
    WindowState state_ = WindowState::Open;
    std::unique_ptr<WindowTray> tray_;
    AfterDialogs after_dialogs_{*this};
    UnappliedQuestion unapplied_question_;
    // Profiles a read kept, while their question waits to be asked.
    std::vector<int> kept_profiles_;
    // The task the wait dialog runs, and how it ended.
    int waited_task_ = 0;
    std::optional<TaskResult> waited_result_;
    // Last: destroyed first, so that its worker is joined while the window
    // it tells is whole.
    DeviceController controller_;
};
