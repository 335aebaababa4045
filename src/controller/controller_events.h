// What the controller tells its front end, as typed events. The front end
// implements ControllerObserver; the controller calls it on the front end's
// own thread only (news from the worker and the hot-plug watch is carried
// there through ControllerParts::post), so a handler may touch its widgets.
#pragma once

#include "controller/task_completion.h"
#include "protocol/battery_notices.h"
#include "worker/worker_observer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// After a scan: how the mouse looks now, and how it looked before.
struct LookChanged {
    DeviceLook look;
    DeviceLook previous;
    bool first = false;  // no look was shown before
};

// The store changed under the pages (read, profile switch, reset, a
// database opened again): refill everything from it for `profile`.
struct ProfileReloaded {
    int profile = 0;
};

// The database, closed since start-up, was tried again: opened, or still not.
struct DatabaseRetried {
    bool opened = false;
    std::optional<std::filesystem::path> moved_aside;
};

struct VersionsRead {
    std::string device;
    std::string receiver;
};

// A battery reading, with the desktop notice it calls for.
struct BatteryChanged {
    int level = 0;
    int state = 0;
    std::optional<BatteryNotice> notice;
};

// The mouse's own reports: the stored values already changed.
struct StageChanged {
    int stage_index = 0;  // 0-based
};
struct ReportRateChanged {
    int rate_code = 0;
};
struct LightModeChanged {
    int mode = 0;  // selects without sending
};

// A profile reset or factory restore: the desktop's pointer settings go
// back to their defaults.
struct PointerDefaultsDue {};

// A read of the mouse left these profiles' changes in the store, as the
// mouse has not received them: the user chooses between sending them and
// taking the mouse's values.
struct UnappliedKept {
    std::vector<int> profiles;
};

// A task left the queue. `completion` says what the user is told; the
// unapplied state already followed it.
struct TaskDone {
    int task_id = 0;
    int code = 0;
    TaskResult result = TaskResult::Succeeded;
    Completion completion;
    bool initial_read_done = false;  // an initial read or arrival has read the mouse
};

using ControllerEvent = std::variant<LookChanged, ProfileReloaded, DatabaseRetried, VersionsRead, BatteryChanged,
                                     StageChanged, ReportRateChanged, LightModeChanged, PointerDefaultsDue, UnappliedKept,
                                     TaskDone>;

class ControllerObserver {
public:
    virtual ~ControllerObserver() = default;
    virtual void OnControllerEvent(const ControllerEvent& event) = 0;
};
