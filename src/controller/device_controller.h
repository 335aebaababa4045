// The mouse and its store for a front end, without Qt: opens the settings
// database and tells what is wrong with it, runs the device worker and the
// hot-plug watch, keeps what the mouse last told (look, versions, battery)
// with the current profile and whether the store holds changes the mouse has
// not received, and turns each finished task into what the user is told.
// Everything here runs on the front end's thread; the worker's news comes
// to it as ControllerEvents.
#pragma once

#include "controller/controller_events.h"
#include "controller/database.h"
#include "device/device_descriptor.h"
#include "platform/device_lock.h"
#include "platform/system_battery.h"
#include "protocol/battery_notices.h"
#include "protocol/device_commands.h"
#include "store/settings_store.h"
#include "worker/device_worker.h"
#include "worker/worker_observer.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Clock;
class DeviceNotifications;
class HidDeviceManager;
class SettingsStore;
class TextOutput;
struct DeviceChange;

struct ControllerParts {
    SettingsStore* store = nullptr;
    HidDeviceManager* manager = nullptr;
    Clock* clock = nullptr;
    TextOutput* text_output = nullptr;
    std::filesystem::path config_file;  // config.xml
    std::filesystem::path data_folder;  // holds db/, where the database lives
    // Hot-plug through udev and the virtual mouse folder; tests call
    // OnDeviceChange themselves.
    bool watch_devices = true;
    // The worker runs on its own thread; without, the caller runs its steps (Step).
    bool worker_thread = true;
    // How long a task waits while another program holds the mouse.
    std::chrono::milliseconds mouse_wait = kDeviceLockWait;
    // Where the battery of a mouse on Bluetooth is read.
    SystemBatterySources battery_sources;
    // Runs a call on the front end's thread after what is queued there; the
    // worker's and the hot-plug watch's news travel through it.
    std::function<void(std::function<void()>)> post;
};

// A message or question for the user, in the current language.
struct UserMessage {
    std::string title;
    std::string text;
    bool question = false;  // yes runs the task again
};

class DeviceController : private WorkerObserver {
public:
    DeviceController(ControllerParts parts, ControllerObserver& observer);
    // Joins the worker, then closes the database.
    ~DeviceController() override;
    DeviceController(const DeviceController&) = delete;
    DeviceController& operator=(const DeviceController&) = delete;

    // ---- Start-up, in this order, and shut-down -----------------------------------
    // Reads config.xml.
    void LoadDescriptor();
    // Opens the mouse's database and reads its current profile.
    DatabaseOpening OpenDatabase();
    // The worker: the first scan, the first read, the hot-plug watch.
    void Start();
    // Stops the hot-plug watch and the worker, waiting at most `wait` for the
    // worker's step, and closes the database. False when a write the kernel
    // holds keeps the worker running: the database stays open for it until
    // the controller is destroyed. Nothing is told after this.
    bool Stop(std::chrono::milliseconds wait);
    bool Stopped() const { return stopped_; }
    // One step of a worker started without its thread.
    void Step();

    // ---- The database ---------------------------------------------------------------
    // Opened at start-up and again when the mouse arrives or the user reads,
    // applies or resets; true when it is open. A try is told as DatabaseRetried.
    bool EnsureDatabase();
    // What is wrong with the database, naming the file; empty when nothing is.
    std::string DatabaseMessage() const;
    SettingsStore& Store() const { return *parts_.store; }

    // ---- Tasks and what the user does -------------------------------------------------
    // Queues a task for the worker; its id, or 0 once stopped.
    int QueueTask(int code);
    // Hot-plug: queues a rescan when the change concerns the mouse.
    void OnDeviceChange(const DeviceChange& change);
    // The lighting mode the worker keeps the mouse on.
    void SetLightMode(int mode);

    enum class Choice { Unchanged, Refused, Done };
    // Makes `profile` the active one and loads it to the mouse; Refused when
    // the store kept the other one.
    Choice SelectProfile(int profile);
    // The current profile's defaults back in the store; Refused when the store
    // did not take them. Nothing is sent: the caller runs kTaskResetProfile.
    Choice ResetProfile();
    // The database emptied with its defaults recreated and the mouse's restore
    // queued. False when the database could not be reopened: nothing goes to
    // the mouse.
    bool RestoreFactorySettings();
    // The DPI stage `stage_index` (0-based) stored and sent alone, as the
    // mouse's own button would set it.
    Choice ChooseStage(int stage_index);
    // The store took an edit: it marked what the mouse has not received.
    void MarkEdited() { RefreshUnapplied(); }
    // Stores a change of the current profile's settings that goes to the
    // mouse at once by task `code`, or that the mouse holds already when
    // `code` is 0: the mark the change set goes again once the mouse has
    // it, unless the profile held other unsent settings before. False when
    // the store refused the change.
    bool StoreSentAtOnce(const std::function<void(ConfigValues&)>& change, int code);
    // The profiles whose stored changes the mouse has not received, all of
    // them or only the current one.
    std::vector<int> UnappliedProfiles(bool current_only) const;
    // The user chose the mouse's values over the changes of `profiles`:
    // their marks go, so the next read of the mouse overwrites them.
    void ForgetUnapplied(const std::vector<int>& profiles);

    // What a finished task's completion tells the user; none for Say::Nothing,
    // or a database problem there is none of.
    std::optional<UserMessage> MessageOf(const Completion& completion) const;

    // ---- What the mouse last told -----------------------------------------------------
    const DeviceDescriptor& Descriptor() const { return descriptor_; }
    int CurrentProfile() const { return profile_; }
    const DeviceLook& Look() const { return look_; }
    bool LookShown() const { return look_shown_; }
    bool VersionsKnown() const { return versions_read_; }
    const std::string& DeviceVersion() const { return device_version_; }
    const std::string& ReceiverVersion() const { return receiver_version_; }
    int BatteryLevel() const { return battery_level_; }
    int BatteryState() const { return battery_state_; }
    // The current profile holds changes the mouse has not received, as the
    // store last said.
    bool HasUnappliedChanges() const { return unapplied_; }

private:
    // A change sent at once, and the marks just after it was stored.
    struct SentAtOnce {
        int profile = 0;
        std::vector<UnappliedMark> marks;
    };
    void RefreshUnapplied();
    void ClearSentAtOnce(const SentAtOnce& sent);
    void OpenStore();
    void LoadProfile();
    int StoredLightMode();
    void WatchDevices();
    // Carries a worker call to the front end's thread; dropped once stopped.
    void Post(std::function<void()> call);
    void Tell(const ControllerEvent& event) { observer_.OnControllerEvent(event); }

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
    void UnappliedKept(const std::vector<int>& profiles) override;
    void TaskFinished(int task_id, int code, TaskResult result) override;

    ControllerParts parts_;
    ControllerObserver& observer_;
    DeviceDescriptor descriptor_;
    // The device name of the database file the controller opened.
    std::string database_name_;
    BatteryNoticeRule battery_notices_;
    int profile_ = 1;
    DeviceLook look_;
    bool look_shown_ = false;
    std::string device_version_ = "0.0.0";
    std::string receiver_version_ = "0.0.0";
    bool versions_read_ = false;
    int battery_level_ = 0;
    int battery_state_ = kChargeUnknown;
    bool unapplied_ = false;
    // By task id: changes sent at once whose marks go when their task succeeds.
    std::map<int, SentAtOnce> sent_at_once_;
    bool stopped_ = false;
    std::unique_ptr<DeviceNotifications> notifications_;
    // Last: it is stopped and joined first, while what it calls still exists.
    std::unique_ptr<DeviceWorker> worker_;
};
