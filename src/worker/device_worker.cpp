/*
 * Runs device work on a worker thread. The UI queues task codes with QueueTask, and each Step
 * first tries to reopen a lost link, then runs the oldest task or, when none waits, idles. Tasks
 * that talk to the mouse run inside WithMouse, which holds the mouse lock, and build a
 * CommandContext from the shared manager, store and current profile_. Results go back through
 * observer_.TaskFinished, and finishing tasks are followed by a pause. Idle steps check the link,
 * retry an unknown battery or a read a busy store blocked, then wait on device input or the
 * queue's wake descriptor, timed by MsUntilDue.
 */
#include "worker/device_worker.h"

#include <algorithm>

#include "buttons/emoji_table.h"
#include "device/hid_device_manager.h"
#include "device/report_transport.h"
#include "protocol/mouse_lock.h"
#include "platform/timer_resolution.h"
#include "protocol/device_commands.h"
#include "store/settings_store.h"

namespace {

// Tasks after which the worker closes the wait dialog and pauses.
bool IsFinishingTask(int code)
{
    // The initial read, arrival, removal and factory defaults are not finishing tasks, so no pause
    // follows them.
    switch (code) {
    case kTaskProfileChanged:
    case kTaskApply:
    case kTaskReadDevice:
    case kTaskLighting:
    case kTaskDpiStage:
    case kTaskResetProfile:
        return true;
    default:
        return false;
    }
}

TaskResult ToTaskResult(SequenceResult result)
{
    // Every other sequence result becomes Failed.
    switch (result) {
    case SequenceResult::Done:
        return TaskResult::Succeeded;
    case SequenceResult::MacrosTooLarge:
        return TaskResult::MacrosTooLarge;
    case SequenceResult::PartlyApplied:
        return TaskResult::PartlyApplied;
    default:
        return TaskResult::Failed;
    }
}

TaskResult ToTaskResult(bool ok)
{
    return ok ? TaskResult::Succeeded : TaskResult::Failed;
}

}  // namespace

DeviceWorker::DeviceWorker(Clock& clock, HidDeviceManager& manager, SettingsStore& store,
                           std::vector<DeviceModeEntry> modes, WorkerObserver& observer, TextOutput& text_output)
    : CThreadBasic(clock),
      manager_(manager),
      store_(store),
      modes_(std::move(modes)),
      observer_(observer),
      text_output_(text_output),
      poller_(clock)
{
}

DeviceWorker::~DeviceWorker()
{
    // Stop runs in the destructor body, which comes before any member is destroyed.
    Stop();
}

int DeviceWorker::QueueTask(int code)
{
    return queue_.Append(code);
}

CommandContext DeviceWorker::Context()
{
    return CommandContext{manager_, store_, profile_, StopToken(), {}};
}

void DeviceWorker::ScanDevices()
{
    // The battery shows unknown before the rescan. Clearing lost_path_ and offline_shown_ lets a
    // later loss be detected and shown afresh.
    observer_.ShowBattery(0, kChargeUnknown);
    manager_.SetCurrentDeviceType(kServedDeviceType);
    manager_.Rescan(FilterList(modes_), StopToken());
    lost_path_.clear();
    offline_shown_ = false;
    const DeviceTableSnapshot snapshot = manager_.Snapshot();
    std::vector<HidDeviceInfo> found;
    DeviceLook look;
    // Connected means the list of devices of the current type was obtained and holds at least one;
    // pages are usable only with a link as well.
    look.connected = manager_.DevicesOfCurrentType(found) && !found.empty();
    look.link_state = snapshot.link_state;
    look.pages_enabled = look.connected && snapshot.link_state != LinkState::None;
    look.inaccessible = !snapshot.inaccessible.empty();
    connected_ = look.connected;
    observer_.DeviceLookChanged(look);
    if (snapshot.link_state == LinkState::Bluetooth)
        ShowSystemBattery(snapshot);
}

void DeviceWorker::Step()
{
    // A waiting task makes ResyncLink try to reopen at once rather than after kLinkRetryMs.
    ResyncLink(!queue_.IsEmpty());
    std::optional<QueuedTask> task = queue_.TakeFirst();
    if (!task) {
        // Idle returns true only when its wait was woken and a task is now queued. The link is
        // then checked again as if a task waited, since time has passed.
        if (!Idle())
            return;
        task = queue_.TakeFirst();
        if (!task)
            return;
        ResyncLink(true);
    }
    RunQueued(*task);
}

void DeviceWorker::RunQueued(const QueuedTask& task)
{
    // Exact short sleeps while a task runs, and only then.
    const FineTimerScope fine_timer;
    TaskResult result = TaskResult::Succeeded;
    // Arrival and removal rescan first, which can change connected_. Every other task sees
    // connected_ as the last scan left it.
    if (task.code == kTaskArrival)
        result = Arrival();
    else if (task.code == kTaskRemoval)
        result = Removal();
    // With no connected device every task is reported Dropped, including an arrival or removal
    // whose scan found nothing.
    if (!connected_) {
        observer_.TaskFinished(task.id, task.code, TaskResult::Dropped);
        return;
    }
    if (task.code != kTaskArrival && task.code != kTaskRemoval)
        result = RunTask(task.code);
    if (result == TaskResult::Failed && IsFinishingTask(task.code))
        CheckReceiverAfterFailure();
    observer_.TaskFinished(task.id, task.code, result);
    // The pause comes after TaskFinished, so the window hears the result first.
    if (IsFinishingTask(task.code))
        Pause(kAfterTaskMs);
}

TaskResult DeviceWorker::RunTask(int code)
{
    // Codes not listed here succeed at once without touching the device.
    switch (code) {
    case kTaskInitialRead:
        return InitialRead();
    case kTaskProfileChanged:
        LoadActiveProfile();
        observer_.ReloadPages(profile_);
        return TaskResult::Succeeded;
    case kTaskApply:
        return ApplyTask();
    case kTaskReadDevice:
        return ReadTask(UnsentEdits::Discard);
    case kTaskLighting:
        return WithMouse([this] {
            CommandContext context = Context();
            return ToTaskResult(WriteLightMode(context, light_mode_));
        });
    case kTaskDpiStage:
        return WithMouse([this] {
            CommandContext context = Context();
            return ToTaskResult(WriteDpiStage(context));
        });
    case kTaskResetProfile:
        return ResetProfileTask();
    case kTaskFactoryDefaults:
        return FactoryDefaultsTask();
    default:
        return TaskResult::Succeeded;
    }
}

void DeviceWorker::LoadActiveProfile()
{
    std::vector<ProfileData> profiles;
    // An active profile of 0 or below leaves profile_ unchanged; the loaded list itself is not
    // used here.
    if (const int active = store_.LoadProfiles(profiles); active > 0)
        profile_ = active;
}

TaskResult DeviceWorker::ReadTask(UnsentEdits unapplied)
{
    if (!store_.IsOpened())
        return TaskResult::DatabaseUnusable;
    const TaskResult result = WithMouse([this, unapplied] {
        CommandContext context = Context();
        DeviceReading reading;
        if (!ReadAll(context, reading, unapplied))
            return context.store_busy ? TaskResult::DatabaseBusy : FailureOf(TaskResult::Failed);
        ShowReadBattery(reading);
        ShowKept(reading);
        return TaskResult::Succeeded;
    });
    // Pages reload whatever the result, so the window shows what the store now holds.
    observer_.ReloadPages(profile_);
    return result;
}

TaskResult DeviceWorker::ReadFailure(const CommandContext& context)
{
    if (!context.store_busy)
        return FailureOf(TaskResult::Failed);
    // A busy store sets read_locked_out_ and stamps the time; RetryLockedRead uses both to queue
    // another initial read later.
    read_locked_out_ = true;
    last_locked_check_ = GetClock().NowMs();
    return TaskResult::DatabaseBusy;
}

void DeviceWorker::ShowKept(const DeviceReading& reading)
{
    if (!reading.kept.empty())
        observer_.UnappliedKept(reading.kept);
}

TaskResult DeviceWorker::ReadDevice(bool with_firmware)
{
    // What the mouse holds has nowhere to go.
    if (!store_.IsOpened())
        return TaskResult::DatabaseUnusable;
    // The active profile is loaded first so that the context built inside carries it.
    LoadActiveProfile();
    return WithMouse([this, with_firmware] {
        CommandContext context = Context();
        DeviceReading reading;
        if (!ReadAll(context, reading))
            return ReadFailure(context);
        read_locked_out_ = false;
        ShowReadBattery(reading);
        observer_.ReloadPages(profile_);
        ShowKept(reading);

        std::string device;
        // The receiver text stays 0.0.0 when the link does not go through a receiver. Both
        // receiver kinds are read into the same string, one after the other.
        std::string receiver = "0.0.0";
        ReadVersionText(manager_, VersionKind::Mouse, device, StopToken());
        if (IsReceiverLink(manager_.GetLinkState())) {
            ReadVersionText(manager_, VersionKind::Receiver, receiver, StopToken());
            ReadVersionText(manager_, VersionKind::Receiver3, receiver, StopToken());
        }
        // When the firmware version is wanted and its read succeeds, it replaces the mouse's
        // version text.
        if (with_firmware) {
            std::string firmware;
            if (ReadFirmwareVersion(context, firmware))
                device = firmware;
        }
        observer_.ShowVersionTexts(device, receiver);
        return TaskResult::Succeeded;
    });
}

TaskResult DeviceWorker::WithMouse(const std::function<TaskResult()>& sequence)
{
    // mouse_wait_ is loaded on each call, so a change to it applies from the next task.
    const MouseLock mouse = LockCurrentMouse(manager_, mouse_wait_.load(), StopToken());
    if (mouse.Usable())
        return sequence();
    // A lock held elsewhere gives MouseBusy; any other unusable lock gives Failed.
    return mouse.Busy() ? TaskResult::MouseBusy : TaskResult::Failed;
}

TaskResult DeviceWorker::FailureOf(TaskResult result) const
{
    // A read-only store turns any failure into DatabaseUnusable.
    return store_.Problem() == DatabaseProblem::ReadOnly ? TaskResult::DatabaseUnusable : result;
}

TaskResult DeviceWorker::InitialRead()
{
    // Runs once per worker: after a success, later initial reads succeed without touching the
    // device.
    if (initial_read_done_)
        return TaskResult::Succeeded;
    const TaskResult result = ReadDevice(true);
    if (result == TaskResult::Succeeded)
        initial_read_done_ = true;
    return result;
}

TaskResult DeviceWorker::Arrival()
{
    // The new interface needs a moment before it answers.
    if (!Pause(kArrivalSettleMs))
        return TaskResult::Failed;
    ScanDevices();
    const TaskResult read = ReadDevice(true);
    const TaskResult initial = InitialRead();
    // A failed device read wins. Otherwise the initial read's result counts, which reads the
    // device again only while no initial read has yet succeeded.
    return read == TaskResult::Succeeded ? initial : read;
}

TaskResult DeviceWorker::Removal()
{
    ScanDevices();
    // Removal rereads without the firmware version.
    return ReadDevice(false);
}

TaskResult DeviceWorker::ApplyTask()
{
    // A closed database would send nothing the user set.
    if (!store_.IsOpened())
        return TaskResult::DatabaseUnusable;
    return WithMouse([this] {
        CommandContext context = Context();
        return ToTaskResult(ApplyAll(context));
    });
}

int DeviceWorker::StoredLightMode()
{
    ConfigValues values;
    // Falls back to the last known light_mode_ when the config cannot be read or WireLightMode
    // rejects its mode.
    if (!store_.ReadConfig(profile_, values) || !WireLightMode(values.light_mode))
        return light_mode_.load();
    return values.light_mode;
}

TaskResult DeviceWorker::ResetProfileTask()
{
    if (!store_.IsOpened())
        return TaskResult::DatabaseUnusable;
    const TaskResult result = WithMouse([this] {
        CommandContext context = Context();
        return ToTaskResult(ApplyProfileReset(context));
    });
    // Pointer settings return to defaults in the window whether or not the reset reached the
    // mouse.
    observer_.RestorePointerDefaults();
    // Shown without running the list's handler, which would queue a lighting task.
    light_mode_ = StoredLightMode();
    observer_.ShowLightMode(light_mode_);
    return result;
}

TaskResult DeviceWorker::FactoryDefaultsTask()
{
    // The store was returned to its five default profiles; should it have been
    // emptied instead, they are recreated here, so the mouse never receives an
    // empty configuration. Profile 1 becomes current.
    std::vector<ProfileData> profiles;
    // A non-positive active profile or an empty list fails; whether the store is open decides
    // between Failed and DatabaseUnusable.
    if (store_.LoadProfiles(profiles) == 0 || profiles.empty())
        return store_.IsOpened() ? TaskResult::Failed : TaskResult::DatabaseUnusable;
    // profile_ is switched before the restore so the context below targets the first profile.
    const int first = profiles.front().profile;
    if (!store_.SetActiveProfile(first))
        return FailureOf(TaskResult::Failed);
    profile_ = first;

    BatteryReading battery;
    const TaskResult result = WithMouse([this, &battery] {
        CommandContext context = Context();
        return ToTaskResult(RestoreDefaults(context, manager_.GetLinkState(), battery));
    });
    observer_.ReloadPages(profile_);
    if (result == TaskResult::Succeeded) {
        // The battery filled in by RestoreDefaults is shown only on success.
        battery_unknown_ = battery.state == kChargeUnknown;
        observer_.ShowBattery(battery.level, battery.state);
    }
    light_mode_ = StoredLightMode();
    observer_.ShowLightMode(light_mode_);
    observer_.FactoryRestoreDone();
    return result;
}

void DeviceWorker::ShowReadBattery(const DeviceReading& reading)
{
    // Clearing battery_retried_ makes the next retry due at once (period 0 in MsUntilDue).
    battery_unknown_ = !reading.battery_read;
    battery_retried_ = false;
    observer_.ShowBattery(reading.battery.level, reading.battery.state);
}

void DeviceWorker::RetryBattery()
{
    // The first poll after the read asks again; a mouse that still does
    // not answer is asked only now and then, so tasks do not wait on it.
    const uint32_t now = GetClock().NowMs();
    // Skipped when the level is known, on Bluetooth, or when a retry was made less than
    // kBatteryRetryMs ago. Unsigned subtraction keeps now - last correct across a wraparound of
    // the millisecond clock.
    if (!battery_unknown_ || manager_.GetLinkState() == LinkState::Bluetooth
        || (battery_retried_ && now - last_battery_retry_ < kBatteryRetryMs))
        return;
    battery_retried_ = true;
    last_battery_retry_ = now;
    // The result is discarded; a failure leaves battery_unknown_ set for a later retry.
    static_cast<void>(WithMouse([this] {
        CommandContext context = Context();
        BatteryReading battery;
        if (!ReadBattery(context, battery))
            return TaskResult::Failed;
        battery_unknown_ = false;
        observer_.ShowBattery(battery.level, battery.state);
        return TaskResult::Succeeded;
    }));
}

void DeviceWorker::RetryLockedRead()
{
    // Asked without waiting, so that a lock held for long never holds up
    // the user's tasks.
    const uint32_t now = GetClock().NowMs();
    // Acts only while a busy store blocks the read, no initial read has succeeded, and
    // kLockedReadRetryMs have passed.
    if (!read_locked_out_ || initial_read_done_ || now - last_locked_check_ < kLockedReadRetryMs)
        return;
    last_locked_check_ = now;
    // The stamp above makes a still-locked store wait another full period.
    if (store_.IsLockedByAnotherProgram())
        return;
    read_locked_out_ = false;
    QueueTask(kTaskInitialRead);
}

bool DeviceWorker::Idle()
{
    // The periodic checks run only while a device is connected and its link is not lost.
    if (connected_ && !LinkLost()) {
        WatchLink();
        RetryBattery();
        RetryLockedRead();
    }
    // A task the checks queued themselves runs with the next step.
    queue_.ClearWake();
    if (!queue_.IsEmpty())
        return false;
    // A stop request wakes the wait; the callback is removed when Idle returns.
    const std::stop_callback wake_on_stop(StopToken(), [this] { queue_.Wake(); });
    const InputWait wait = WaitForInput(manager_, queue_.WakeFd(), MsUntilDue(manager_.Snapshot()));
    // A timeout, a wake or any other outcome than a device report skips the pause after this step.
    // Only a wake with a queued task returns true to Step.
    if (wait != InputWait::Report) {
        SkipPauseAfterStep();
        return wait == InputWait::Woken && !queue_.IsEmpty();
    }
    // A handled report returns false, so the next step starts over with ResyncLink.
    HandleReport();
    return false;
}

void DeviceWorker::HandleReport()
{
    // Reads at once what the wait saw. A device that cannot be waited on is
    // read as before, a wait that a queued task cuts short.
    const PollOutcome outcome =
        poller_.Poll(manager_, store_, profile_, StopToken(), [this] { return !queue_.IsEmpty(); });
    using Kind = PollOutcome::Kind;
    switch (outcome.kind) {
    // Writing the stage back to the device is done as a queued task, not here.
    case Kind::StageWriteBack:
        QueueTask(kTaskDpiStage);
        break;
    case Kind::StageAndRate:
        if (outcome.stage_changed)
            observer_.ShowDpiStage(outcome.stage_index);
        observer_.ShowReportRate(outcome.report_rate);
        break;
    case Kind::LightMode:
        // light_mode_ follows the mouse, so a later lighting task writes the mode the mouse
        // reported.
        light_mode_ = outcome.light_mode;
        observer_.ShowLightMode(outcome.light_mode);
        break;
    case Kind::Battery:
        observer_.ShowBattery(outcome.battery_level, outcome.battery_state);
        break;
    case Kind::Emoji:
        TypeEmoji(outcome.emoji, text_output_, GetClock());
        break;
    default:
        break;
    }
}

int DeviceWorker::MsUntilDue(const DeviceTableSnapshot& snapshot) const
{
    // The wait starts at kLongestIdleWaitMs and falls to the soonest due check. With a period of
    // 1000 and 400 ms elapsed it becomes 600; an overdue check makes it 0.
    const uint32_t now = GetClock().NowMs();
    uint32_t wait = kLongestIdleWaitMs;
    auto due_in = [&wait, now](uint32_t last, uint32_t period) {
        const uint32_t elapsed = now - last;
        wait = std::min(wait, elapsed >= period ? 0 : period - elapsed);
    };
    // While the link is lost only the reconnect timer matters.
    if (LinkLost()) {
        due_in(last_link_retry_, kLinkRetryMs);
        return static_cast<int>(wait);
    }
    if (!connected_)
        return static_cast<int>(wait);
    if (snapshot.link_state == LinkState::Bluetooth)
        due_in(last_battery_check_, kSystemBatteryCheckMs);
    const bool receiver = std::any_of(snapshot.devices.begin(), snapshot.devices.end(), [&](const HidDeviceInfo& d) {
        return d.dev_type == snapshot.device_type && IsReceiverLink(d.dev_mode);
    });
    if (receiver && snapshot.link_state != LinkState::Cable && snapshot.link_state != LinkState::Bluetooth)
        due_in(last_receiver_check_, kReceiverCheckMs);
    // The first battery retry is due at once (period 0), later ones every kBatteryRetryMs.
    if (battery_unknown_ && snapshot.link_state != LinkState::Bluetooth)
        due_in(last_battery_retry_, battery_retried_ ? kBatteryRetryMs : 0);
    if (read_locked_out_ && !initial_read_done_)
        due_in(last_locked_check_, kLockedReadRetryMs);
    return static_cast<int>(wait);
}

void DeviceWorker::ResyncLink(bool task_waiting)
{
    // When the current handle is first seen failed, its path is kept and the retry time is
    // backdated by kLinkRetryMs, so the reopen below is tried in this same call.
    if (!LinkLost()) {
        const std::shared_ptr<HidHandle> current = manager_.CurrentDevice();
        if (!current || !current->Failed())
            return;
        lost_path_ = current->Path();
        last_link_retry_ = GetClock().NowMs() - kLinkRetryMs;
    }
    const uint32_t now = GetClock().NowMs();
    // Otherwise a reopen is tried once per kLinkRetryMs, or at once when a task waits.
    if (!task_waiting && now - last_link_retry_ < kLinkRetryMs)
        return;
    last_link_retry_ = now;
    // Whatever the old connection held is stale: a new one starts clean.
    if (manager_.Backend().Open(lost_path_)) {
        ScanDevices();
        // The scan showed the battery as unknown: the next idle step asks.
        battery_unknown_ = true;
        battery_retried_ = false;
        return;
    }
    // A failed reopen shows the offline look only once, until a scan clears offline_shown_.
    ShowOffline();
}

void DeviceWorker::ShowOffline()
{
    if (offline_shown_)
        return;
    offline_shown_ = true;
    DeviceLook look;
    // connected stays true while every other field of the look keeps its default.
    look.connected = true;
    observer_.DeviceLookChanged(look);
}

void DeviceWorker::WatchLink()
{
    const uint32_t now = GetClock().NowMs();
    const bool battery_due = now - last_battery_check_ >= kSystemBatteryCheckMs;
    const bool receiver_due = now - last_receiver_check_ >= kReceiverCheckMs;
    if (!battery_due && !receiver_due)
        return;
    const DeviceTableSnapshot snapshot = manager_.Snapshot();
    // On Bluetooth the system's battery level is read whenever its period has passed; the receiver
    // check has its own timer below.
    if (battery_due && snapshot.link_state == LinkState::Bluetooth)
        ShowSystemBattery(snapshot);
    if (!receiver_due)
        return;
    last_receiver_check_ = now;
    // Through a receiver, the check is whether the mouse is still on. With no link, it looks for a
    // receiver whose mouse has come back.
    if (IsReceiverLink(snapshot.link_state))
        WatchOnlineReceiver();
    else if (snapshot.link_state == LinkState::None)
        WatchOfflineReceiver(snapshot);
}

std::optional<bool> DeviceWorker::MouseBehindReceiverOn(HidHandle& handle)
{
    // With a zero wait, a receiver held by another holder gives an unknown answer instead of
    // blocking.
    const DeviceLock lock =
        DeviceLock::Take(DeviceLockFolder(), handle.Path(), std::chrono::milliseconds(0), StopToken());
    if (lock.state() == DeviceLock::State::Busy)
        return std::nullopt;
    ReceiverReport status = ReceiverStatusQuery();
    // A failed exchange, or a reply that is not the status answer, also gives an unknown answer.
    if (!ExchangeReceiverReport(handle, status, GetClock(), StopToken()) || status[2] != kReceiverStatusAnswer)
        return std::nullopt;
    return (status[4] & 0x08) != 0;
}

void DeviceWorker::CheckReceiverAfterFailure()
{
    // A mouse switched off behind its receiver fails every command: the
    // window shows it offline before it says the task failed, and offers no
    // retry that cannot work.
    if (!IsReceiverLink(manager_.Snapshot().link_state))
        return;
    // Stamped so that the periodic receiver check does not repeat this one at once.
    last_receiver_check_ = GetClock().NowMs();
    WatchOnlineReceiver();
}

void DeviceWorker::WatchOnlineReceiver()
{
    // The receiver answers for its mouse: one exchange with the receiver
    // alone, whether the mouse is on or not.
    const std::shared_ptr<HidHandle> receiver = manager_.CurrentDevice();
    if (!receiver)
        return;
    // A receiver that does not answer counts as online, as in a scan.
    if (MouseBehindReceiverOn(*receiver) == false)
        ScanDevices();
}

void DeviceWorker::WatchOfflineReceiver(const DeviceTableSnapshot& snapshot)
{
    // Only the first receiver of each kind decides the link, as in a scan.
    for (const LinkState dev_mode : {LinkState::Receiver, LinkState::Receiver3}) {
        for (const HidDeviceInfo& device : snapshot.devices) {
            if (device.dev_type != snapshot.device_type || device.dev_mode != dev_mode)
                continue;
            // A first matching receiver with no handle, or one that fails to open, ends the search
            // for that kind.
            if (!device.has_handle)
                break;
            std::unique_ptr<HidDevice> opened = manager_.Backend().Open(device.path);
            if (!opened)
                break;
            // The handle is temporary and closes when this loop pass ends.
            HidHandle handle(std::move(opened), device.path);
            if (MouseBehindReceiverOn(handle) == true) {
                // A mouse found on behind a receiver is handled as an arrival task, which rescans
                // and rereads.
                QueueTask(kTaskArrival);
                return;
            }
            break;
        }
    }
}

void DeviceWorker::ShowSystemBattery(const DeviceTableSnapshot& snapshot)
{
    // Stamped on entry, so the next system check waits kSystemBatteryCheckMs even when no
    // Bluetooth device is listed.
    last_battery_check_ = GetClock().NowMs();
    for (const HidDeviceInfo& device : snapshot.devices) {
        if (device.dev_type != snapshot.device_type || device.dev_mode != LinkState::Bluetooth)
            continue;
        // The program cannot ask a mouse on Bluetooth; the system may know.
        const std::optional<SystemBattery> battery =
            ReadSystemBattery({device.vid, device.pid, device.path}, battery_sources_);
        // Only the first Bluetooth device of the current type is read; without a system answer the
        // battery shows unknown.
        if (battery)
            observer_.ShowBattery(battery->level, battery->charging ? kChargeCharging : kChargeDischarging);
        else
            observer_.ShowBattery(0, kChargeUnknown);
        return;
    }
}
