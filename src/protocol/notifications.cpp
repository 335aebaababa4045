/*
 * Reads and interprets the reports the mouse sends by itself. Poll limits itself by the clock,
 * reads one input report into a zeroed buffer and lets DecodeNotification check its marks and take
 * three bytes. Apply then turns the result into a PollOutcome, writing stage and rate or light
 * mode to the store through a FromMouse transaction. Between calls the poller keeps the time of
 * the last poll and the last stage and rate bytes.
 */
#include "protocol/notifications.h"

#include <algorithm>
#include <array>

#include "device/report_transport.h"
#include "protocol/config_block.h"
#include "store/settings_store.h"

namespace {

// Positions in a report without its id byte: report byte k is index k - 1.
constexpr size_t kKindAt = 8;
constexpr size_t kFirstAt = 9;
constexpr size_t kSecondAt = 10;
constexpr uint8_t kIgnoredMark = 0x38;
constexpr uint8_t kAskForStage = 0xFF;
constexpr int kMaxBattery = 100;

// What the mouse reports it holds is stored as its own value: nothing the
// user must still send.
bool StoreMouseValues(SettingsStore& store, int profile, const std::function<void(ConfigValues&)>& change)
{
    SettingsStore::Transaction from_mouse(store, SettingsStore::Transaction::Kind::FromMouse);
    // Short-circuits, so nothing is updated when the transaction did not open. It is true only if
    // the open, the update and the commit all succeed.
    return from_mouse.IsOpen() && store.UpdateConfig(profile, change) && from_mouse.Commit();
}

}  // namespace

bool DecodeNotification(std::span<const uint8_t> report, Notification& out)
{
    // Index 10 must exist, so a report needs at least 11 bytes.
    if (report.size() <= kSecondAt || report[0] != kAnswerMark || report[1] != kNotificationMark)
        return false;
    if (report[2] == kIgnoredMark && report[3] == kIgnoredMark)
        return false;
    out.kind = report[kKindAt];
    out.first = report[kFirstAt];
    out.second = report[kSecondAt];
    return true;
}

PollOutcome NotificationPoller::Poll(HidDeviceManager& manager, SettingsStore& store, int profile,
                                     std::stop_token stop, const std::function<bool()>& cut_short)
{
    const uint32_t now = clock_.NowMs();
    // Unsigned subtraction keeps the throttle right when the millisecond counter wraps. With
    // last_poll_ at 0, a clock still under 200 ms also skips.
    if (now - last_poll_ < kNotificationThrottleMs)
        return {};
    last_poll_ = now;
    // A read that returns nothing leaves zeros, which are no notification.
    std::array<uint8_t, kNotificationLength> buffer{};
    PollOutcome nothing;
    // A failed read is reported even though nothing was decoded from the buffer.
    nothing.read_failed = ReadInputReport(manager, buffer, kNotificationWaitMs, stop, cut_short) < 0;
    Notification report;
    if (!DecodeNotification(buffer, report))
        return nothing;
    return Apply(report, store, profile);
}

PollOutcome NotificationPoller::Apply(const Notification& report, SettingsStore& store, int profile)
{
    PollOutcome outcome;
    outcome.report = report;
    // The 0xFF request is checked before the kind, so it wins over any kind's handling.
    if (report.first == kAskForStage || report.second == kAskForStage) {
        outcome.kind = PollOutcome::Kind::StageWriteBack;
        return outcome;
    }
    switch (report.kind) {
    case kNotifyEmoji:
    case kNotifyEmojiAlt:
        outcome.kind = PollOutcome::Kind::Emoji;
        outcome.emoji = report.first;
        return outcome;
    case kNotifyBattery:
        outcome.kind = PollOutcome::Kind::Battery;
        // Levels above 100 are shown as 100.
        outcome.battery_level = std::min<int>(report.first, kMaxBattery);
        outcome.battery_state = report.second;
        return outcome;
    case kNotifyStageAndRate: {
        // Both kept as the mouse sent them, a stage of none of the six too.
        const int stage = ValueFromWire(ConfigKey::DpiIndex, report.first);
        const int rate = ValueFromWire(ConfigKey::ReportRate, report.second);
        bool stage_changed = false;
        outcome.stored = StoreMouseValues(store, profile, [&](ConfigValues& values) {
            // Compared before the overwrite, against the stage the store held until now.
            stage_changed = stage != values.dpi_index;
            values.dpi_index = stage;
            values.report_rate = rate;
        });
        // The rate byte is remembered even when the store refuses, but the stage byte is
        // remembered only after a successful store.
        last_rate_ = report.second;
        if (!outcome.stored)
            return outcome;
        outcome.kind = PollOutcome::Kind::StageAndRate;
        outcome.report_rate = rate;
        last_stage_ = report.first;
        outcome.stage_changed = stage_changed;
        outcome.stage_index = stage;
        return outcome;
    }
    case kNotifyLightMode: {
        const int mode = report.first;
        outcome.stored = StoreMouseValues(store, profile, [mode](ConfigValues& values) { values.light_mode = mode; });
        if (!outcome.stored)
            return outcome;
        outcome.kind = PollOutcome::Kind::LightMode;
        outcome.light_mode = mode;
        return outcome;
    }
    default:
        outcome.kind = PollOutcome::Kind::Other;
        return outcome;
    }
}
