// The reports the mouse sends by itself when something changes on the device
// (DPI stage, report rate, lighting, battery, an emoji button): the idle poll,
// what each report changes in the store, and what the window must show.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>

#include "platform/clock.h"

class HidDeviceManager;
class SettingsStore;

constexpr size_t kNotificationLength = 21;
constexpr uint32_t kNotificationThrottleMs = 200;
constexpr int kNotificationWaitMs = 1000;

enum NotificationKind : uint8_t {
    kNotifyStageAndRate = 0x10,
    kNotifyLightMode = 0x11,
    kNotifyEmoji = 0x50,
    kNotifyEmojiAlt = 0x60,
    kNotifyBattery = 0xD0,
};

// One report as ReadInputReport returns it (byte 0 is report byte 1).
struct Notification {
    uint8_t kind = 0;
    uint8_t first = 0;   // report byte 10
    uint8_t second = 0;  // report byte 11
};
// Nothing unless the report carries the marks AA FA and is not a 38 38 report.
bool DecodeNotification(std::span<const uint8_t> report, Notification& out);

// What a poll found, for the window and the worker.
struct PollOutcome {
    enum class Kind { Nothing, StageWriteBack, StageAndRate, LightMode, Battery, Emoji, Other };
    Kind kind = Kind::Nothing;
    bool read_failed = false;  // the device could not be read (gone, or none)
    bool stored = true;        // the store took what the report changes
    Notification report;
    // StageAndRate: the stage changed (stage_index is new to the window), and
    // the 0-based stage as kept, which may be none of the six.
    bool stage_changed = false;
    int stage_index = 0;
    int report_rate = 0;   // StageAndRate: the stored report-rate code
    int light_mode = 0;    // LightMode: the stored mode
    int battery_level = 0;
    int battery_state = 0;
    int emoji = 0;
};

// The idle poll with what it remembers between calls: the last stage and
// report rate the mouse reported and when the last poll started.
class NotificationPoller {
public:
    explicit NotificationPoller(Clock& clock) : clock_(clock) {}

    // At most one read per 200 ms, waiting up to 1000 ms for a report. Stores
    // what the report changes for `profile`; a report that carries 0xFF asks
    // for the stored stage to be written back (StageWriteBack) and changes
    // nothing. The stage and rate are kept as the mouse sent them (a stage
    // of none of the six too); the stage counts as changed when it differs
    // from the stored one, so a report that repeats it writes and shows
    // nothing. The wait ends early, with nothing read, once `cut_short`
    // turns true (a task is waiting).
    PollOutcome Poll(HidDeviceManager& manager, SettingsStore& store, int profile, std::stop_token stop = {},
                     const std::function<bool()>& cut_short = {});

    // The store part of Poll, for a report already read. When the store does
    // not take the change, `stored` is false and the outcome shows nothing
    // new, so the window keeps showing what the store holds.
    PollOutcome Apply(const Notification& report, SettingsStore& store, int profile);

    int LastStage() const { return last_stage_; }  // the stage byte as the mouse sent it
    int LastRate() const { return last_rate_; }

private:
    Clock& clock_;
    int last_stage_ = -1;  // the stage byte; -1 before the first report
    int last_rate_ = 0;
    uint32_t last_poll_ = 0;
};
