// The device worker: the one thread that talks to the mouse. It takes one
// task code per step from its queue and runs that task's commands and page
// refills. Between tasks it sleeps until a report from the mouse, a task or
// its next periodic check is due, and then handles that one. It knows no
// widget: everything the window must show goes through WorkerObserver.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "worker/task_codes.h"
#include "worker/task_queue.h"
#include "worker/thread_basic.h"
#include "worker/worker_observer.h"
#include "device/device_descriptor.h"
#include "platform/system_battery.h"
#include "platform/device_lock.h"
#include "protocol/notifications.h"

class HidDeviceManager;
class HidHandle;
struct DeviceTableSnapshot;
class SettingsStore;
class TextOutput;
struct CommandContext;
struct DeviceReading;
enum class UnsentEdits;

constexpr uint32_t kWorkerIntervalMs = 30;
constexpr uint32_t kArrivalSettleMs = 1000;
constexpr uint32_t kAfterTaskMs = 100;
// While idle: how often the receiver is asked whether its mouse is on, and
// how often the system's battery reading of a Bluetooth mouse is taken.
constexpr uint32_t kReceiverCheckMs = 2000;
constexpr uint32_t kSystemBatteryCheckMs = 10000;
// How often a mouse that did not answer for its battery is asked again.
constexpr uint32_t kBatteryRetryMs = 10000;
// How often an interface that failed is tried again while idle; a task
// tries at once.
constexpr uint32_t kLinkRetryMs = 2000;
// The longest idle sleep when nothing is due: a wait on a clock that only
// moves by its sleeps (tests) must end somewhere.
constexpr uint32_t kLongestIdleWaitMs = 60000;
// How often a start-up read that found the database locked looks whether
// the lock is gone.
constexpr uint32_t kLockedReadRetryMs = 1000;

class DeviceWorker : public CThreadBasic {
public:
    // `modes` is the descriptor's mode table; scans keep the served type's entries.
    DeviceWorker(Clock& clock, HidDeviceManager& manager, SettingsStore& store,
                 std::vector<DeviceModeEntry> modes, WorkerObserver& observer, TextOutput& text_output);
    ~DeviceWorker() override;

    // Any thread. Returns the task's id, which its TaskFinished call repeats.
    int QueueTask(int code);
    size_t PendingTasks() const { return queue_.Size(); }

    // Rebuilds the filters from the mode table, rescans and tells the window
    // how the device looks. On the worker thread, or before Start().
    void ScanDevices();

    // One step: a task if one is queued, otherwise the idle wait and what
    // ended it (a report, a task, a periodic check). Public so that tests can
    // drive the worker step by step without its thread.
    void Step() override;

    // The window's state that tasks use; any thread.
    void SetCurrentProfile(int profile) { profile_ = profile; }
    int CurrentProfile() const { return profile_; }
    void SetLightMode(int mode) { light_mode_ = mode; }
    int LightMode() const { return light_mode_; }
    // How long a task waits for another program's command sequence on the mouse.
    void SetMouseWait(std::chrono::milliseconds wait) { mouse_wait_ = wait; }
    bool IsConnected() const { return connected_; }
    bool InitialReadDone() const { return initial_read_done_; }
    // Where a Bluetooth mouse's battery is read; before Start().
    void SetBatterySources(SystemBatterySources sources) { battery_sources_ = std::move(sources); }
    // After a factory restore: the next connection reads the mouse again.
    void ForgetInitialRead() { initial_read_done_ = false; }

private:
    void RunQueued(const QueuedTask& task);
    TaskResult RunTask(int code);
    TaskResult ReadDevice(bool with_firmware);
    TaskResult ReadTask(UnsentEdits unapplied);
    // The result of a read that failed; a locked database is waited out.
    TaskResult ReadFailure(const CommandContext& context);
    void ShowKept(const DeviceReading& reading);
    void RetryLockedRead();
    TaskResult InitialRead();
    TaskResult Arrival();
    TaskResult Removal();
    TaskResult ApplyTask();
    TaskResult ResetProfileTask();
    TaskResult FactoryDefaultsTask();
    // Runs a command sequence holding the mouse's lock across processes;
    // MouseBusy when another program kept it for the whole wait.
    TaskResult WithMouse(const std::function<TaskResult()>& sequence);
    // The result of a sequence that failed: the database's fault when it
    // cannot be written.
    TaskResult FailureOf(TaskResult result) const;
    void LoadActiveProfile();
    // A battery the read could not get is shown as unknown and asked for
    // again while idle.
    void ShowReadBattery(const DeviceReading& reading);
    void RetryBattery();
    // The idle wait; true when a task was queued while it waited, which then
    // ended it.
    bool Idle();
    // Reads and handles what the mouse sent.
    void HandleReport();
    // Milliseconds until the next periodic check is due (0: now), at most
    // kLongestIdleWaitMs.
    int MsUntilDue(const DeviceTableSnapshot& snapshot) const;
    // An interface whose read or write failed is opened again before the next
    // task, or every kLinkRetryMs while idle; until it opens, the window shows
    // the mouse offline and the worker does not wait on it.
    void ResyncLink(bool task_waiting);
    bool LinkLost() const { return !lost_path_.empty(); }
    void ShowOffline();
    // While idle: what the program does not hear from the mouse by itself,
    // whether the mouse behind a receiver is on, and a Bluetooth battery.
    void WatchLink();
    void WatchOnlineReceiver();
    void CheckReceiverAfterFailure();
    void WatchOfflineReceiver(const DeviceTableSnapshot& snapshot);
    // Whether the mouse behind the receiver of `handle` is on, by the
    // receiver status query; nothing when it did not answer, or when another
    // program's command sequence holds the mouse (the query would land in its
    // middle, so it is not sent).
    std::optional<bool> MouseBehindReceiverOn(HidHandle& handle);
    void ShowSystemBattery(const DeviceTableSnapshot& snapshot);
    int StoredLightMode();
    CommandContext Context();

    HidDeviceManager& manager_;
    SettingsStore& store_;
    const std::vector<DeviceModeEntry> modes_;
    WorkerObserver& observer_;
    TextOutput& text_output_;
    TaskQueue queue_;
    NotificationPoller poller_;

    std::atomic<bool> connected_{false};
    std::atomic<bool> initial_read_done_{false};
    std::atomic<int> profile_{1};
    std::atomic<int> light_mode_{0};
    SystemBatterySources battery_sources_;
    std::atomic<std::chrono::milliseconds> mouse_wait_{kDeviceLockWait};
    bool battery_unknown_ = false;  // worker thread only, as the two below
    bool battery_retried_ = false;
    uint32_t last_battery_retry_ = 0;
    uint32_t last_receiver_check_ = 0;
    uint32_t last_battery_check_ = 0;
    std::string lost_path_;  // the interface that failed, until it opens again
    uint32_t last_link_retry_ = 0;
    bool offline_shown_ = false;
    bool read_locked_out_ = false;  // the start-up read found the database locked
    uint32_t last_locked_check_ = 0;
};
