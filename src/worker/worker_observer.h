// What the device worker tells the window. The worker knows no widget: the
// window implements this by posting each call to its UI thread, so every
// method may be called from the worker thread and must not block on the UI.
#pragma once

#include <string>
#include <vector>

#include "store/records.h"

// A copy of what the window shows about the device, taken under the device
// manager's lock: the window never reads the manager's table itself.
struct DeviceLook {
    bool connected = false;     // a supported interface was found
    bool pages_enabled = false; // the mouse behind it can be reached
    LinkState link_state = LinkState::None;
    bool inaccessible = false;  // a supported interface exists but cannot be opened
};

// How a task that the user waits for ended.
// Dropped: taken while nothing was connected; the window shows no message.
// MacrosTooLarge: refused before anything was sent; the window says why.
// MouseBusy: another program's command sequence held the mouse for the whole
// wait; nothing was sent.
// DatabaseUnusable: the database is not open, or could not keep what the
// mouse sent; the window names the file and why.
// PartlyApplied: the mouse took the new macros, then a command failed: its
// buttons may play the wrong macro until everything is sent again.
// DatabaseBusy: another program holds the database locked, so what the
// mouse sent was not stored; the start-up read is tried again while idle
// once the lock is gone, a Read when the user asks again.
enum class TaskResult {
    Succeeded,
    Failed,
    Dropped,
    MacrosTooLarge,
    MouseBusy,
    DatabaseUnusable,
    PartlyApplied,
    DatabaseBusy,
};

class WorkerObserver {
public:
    virtual ~WorkerObserver() = default;

    // After a scan: the device and no-device looks.
    virtual void DeviceLookChanged(const DeviceLook& look) = 0;
    // The store changed under the pages (read, profile switch, reset):
    // refill every page from the store for `profile`.
    virtual void ReloadPages(int profile) = 0;
    virtual void ShowVersionTexts(const std::string& device, const std::string& receiver) = 0;
    virtual void ShowBattery(int level, int state) = 0;
    // Notifications from the mouse: the stored values already changed.
    virtual void ShowDpiStage(int stage_index) = 0;   // 0-based
    virtual void ShowReportRate(int rate_code) = 0;
    virtual void ShowLightMode(int mode) = 0;         // selects without sending
    // Profile reset: put the desktop pointer settings back to their defaults.
    virtual void RestorePointerDefaults() = 0;
    // Factory restore: hide the macro page's editing and recording panels and
    // put the desktop pointer settings back to their defaults.
    virtual void FactoryRestoreDone() = 0;
    // A read left these profiles' stored changes as they were, as the mouse
    // has not received them: the window asks whether to send them or to
    // take the mouse's values (a kTaskReadDevice).
    virtual void UnappliedKept(const std::vector<int>& profiles) { static_cast<void>(profiles); }
    // Completion of a task, once for every task taken from the queue: closes
    // the wait dialog tied to it (if any) and, for apply and profile reset,
    // shows the result.
    virtual void TaskFinished(int task_id, int code, TaskResult result) = 0;
};
