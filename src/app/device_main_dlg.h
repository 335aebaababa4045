// The main window: its frame and pages, the device worker behind it, the
// routes from every control and window message to their handlers, and the
// window's side of start-up and shut-down.
#pragma once

#include "app/tray_icon.h"
#include "device/device_descriptor.h"
#include "pages/page_set.h"
#include "platform/device_lock.h"
#include "pages/settings_page.h"
#include "platform/system_battery.h"
#include "protocol/battery_notices.h"
#include "protocol/device_commands.h"
#include "ui/control_routes.h"
#include "ui/mdialog.h"
#include "worker/device_worker.h"
#include "worker/worker_observer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Clock;
class DesktopMouseSettings;
class DesktopNotices;
class DeviceNotifications;
class HidDeviceManager;
class SettingsStore;
class TextOutput;
struct DeviceChange;
namespace ORMUI {
class FileDialogs;
class FrameBackground;
class WaitDlg;
}

// What the window works with. The program hands in the process-wide store
// and device manager; tests hand in their own.
struct DeviceMainParts {
    SettingsStore* store = nullptr;
    HidDeviceManager* manager = nullptr;
    Clock* clock = nullptr;
    TextOutput* text_output = nullptr;
    // The desktop's pointer settings; when none is given the window opens
    // the session's own.
    DesktopMouseSettings* desktop_mouse = nullptr;
    std::filesystem::path config_file;  // config.xml
    std::filesystem::path data_folder;  // holds db/, where the database lives
    // Hot-plug through udev and the virtual mouse folder; tests call
    // OnDeviceChange themselves.
    bool watch_devices = true;
    // How long a task waits while another program holds the mouse.
    std::chrono::milliseconds mouse_wait = kDeviceLockWait;
    // The window's background, when the program started reading it early.
    std::shared_ptr<ORMUI::FrameBackground> background;
    // Where the battery of a mouse on Bluetooth is read.
    SystemBatterySources battery_sources;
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

class DeviceMainDlg : public ORMUI::MDialog, private WorkerObserver {
public:
    explicit DeviceMainDlg(DeviceMainParts parts);
    ~DeviceMainDlg() override;

    // Creates the window at its design size and centres it; InitUI and
    // OnInitDialog run inside. Shown when `show`.
    bool CreateMain(bool show);
    // Stops the worker and the hot-plug watch, ends a wait, closes the
    // database and destroys the window. Safe to call again.
    void ShutDown();
    bool IsShutDown() const { return shut_down_; }

    // Appends a task for the worker; its id, or 0 when the worker is gone.
    int QueueTask(int code);
    // Hot-plug: queues a rescan when the change concerns the mouse. UI thread.
    void OnDeviceChange(const DeviceChange& change);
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
    int CurrentProfile() const { return current_profile_; }
    const DeviceLook& Look() const { return look_; }
    // The store holds changes the mouse has not received (the apply button is marked).
    bool HasUnappliedChanges() const { return unapplied_; }
    bool LookShown() const { return look_shown_; }
    bool InitialReadShown() const { return read_reported_; }
    ORMUI::WaitDlg* Wait() const { return wait_.get(); }
    // True when the frame or a built page handles control `id`.
    bool Handles(int id) const;
    bool IsPageBuilt(int place_id) const { return pages_.IsBuilt(place_id); }
    const DeviceDescriptor& Descriptor() const { return descriptor_; }
    // The tray icon's model and menu, also where the desktop has no tray;
    // taken out of the tray at shut-down.
    TrayIcon* Tray() const { return tray_.get(); }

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
    // Device initialisation, in its fixed order.
    void LoadDescriptor();
    void OpenDatabase();
    void WatchDevices();
    void StartWorker();

    // The database is opened at start-up and again when the mouse arrives
    // or the user reads, applies or resets; true when it is open.
    bool EnsureDatabase();
    void OpenStore();
    void LoadProfilesFromStore();
    // What is wrong with the database, naming the file; empty when nothing is.
    std::string DatabaseMessage() const;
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
    void RunWithWait(int code);
    void ShowCompletion(int kind, TaskResult result);
    void ShowMovedAside(const std::filesystem::path& file);

    void FillProfileList();
    void ShowLook(const DeviceLook& look);
    void ShowBatteryNow(int level, int state);

    // The tray icon and what it offers.
    void RefreshTray();
    TrayState CurrentTrayState();
    void OnTrayChoice(TrayAction action, int value);
    void ChooseProfileFromTray(int profile);
    void ChooseStageFromTray(int stage_index);
    void ToggleWindow();
    bool TrayAvailable() const;
    // The close button and the desktop's close: into the tray after an
    // autostart where there is one, else the end of the program.
    void CloseWindow();
    void SetUnapplied(bool unapplied);
    // While a page records input the frame's selector and actions stay disabled.
    void SetRecording(bool recording);
    // What a finished task means for the changes the mouse has not received.
    void FollowUnapplied(int code, TaskResult result);
    int StoredLightMode();
    void Report(std::string_view event);
    void ReportReady();
    // Runs `call` on the UI thread: now when already there, else queued.
    void OnUiThread(std::function<void()> call);

    // WorkerObserver, called on the worker thread.
    void DeviceLookChanged(const DeviceLook& look) override;
    void ReloadPages(int profile) override;
    void ShowVersionTexts(const std::string& device, const std::string& receiver) override;
    void ShowBattery(int level, int state) override;
    void ShowDpiStage(int stage_index) override;
    void ShowReportRate(int rate_code) override;
    void ShowLightMode(int mode) override;
    void RestorePointerDefaults() override;
    void FactoryRestoreDone() override;
    void TaskFinished(int task_id, int code, TaskResult result) override;

    DeviceMainParts parts_;
    DeviceDescriptor descriptor_;
    ORMUI::ControlRoutes routes_;
    PageSet pages_;
    std::unique_ptr<DeviceWorker> worker_;
    std::unique_ptr<DeviceNotifications> notifications_;
    std::unique_ptr<ORMUI::WaitDlg> wait_;
    std::unique_ptr<ORMUI::FileDialogs> qt_dialogs_;
    std::unique_ptr<DesktopMouseSettings> own_desktop_mouse_;
    DesktopMouseSettings* desktop_mouse_ = nullptr;
    SettingsPage* settings_page_ = nullptr;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<DesktopNotices> own_notices_;
    DesktopNotices* notices_ = nullptr;
    BatteryNoticeRule battery_notices_;

    std::set<std::filesystem::path> told_language_files_;
    int current_page_ = 1;
    int current_profile_ = 1;
    DeviceLook look_;
    // The device name of the database file the window opened.
    std::string database_name_;
    std::string device_version_ = "0.0.0";
    std::string receiver_version_ = "0.0.0";
    bool versions_read_ = false;
    int battery_level_ = 0;
    int battery_state_ = kChargeUnknown;
    bool look_shown_ = false;
    bool told_kept_in_tray_ = false;
    bool unapplied_ = false;
    bool recording_ = false;
    bool shown_pending_ = false;
    bool shown_reported_ = false;
    bool read_reported_ = false;
    bool ready_reported_ = false;
    bool shut_down_ = false;
};
