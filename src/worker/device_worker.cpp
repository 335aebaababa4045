#include "worker/device_worker.h"

#include "buttons/emoji_table.h"
#include "device/hid_device_manager.h"
#include "device/report_transport.h"
#include "platform/device_lock.h"
#include "platform/timer_resolution.h"
#include "protocol/device_commands.h"
#include "store/settings_store.h"

namespace {

// Tasks after which the worker closes the wait dialog and pauses.
bool IsFinishingTask(int code)
{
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
    observer_.ShowBattery(0, kChargeUnknown);
    manager_.SetCurrentDeviceType(kServedDeviceType);
    manager_.Rescan(FilterList(modes_), StopToken());
    const DeviceTableSnapshot snapshot = manager_.Snapshot();
    std::vector<HidDeviceInfo> found;
    DeviceLook look;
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
    // Exact short sleeps while the step runs, and only then.
    const FineTimerScope fine_timer;
    std::optional<QueuedTask> task = queue_.TakeFirst();
    if (!task) {
        // A task the user queued while the poll waited starts now, not a
        // step later.
        if (!Idle())
            return;
        task = queue_.TakeFirst();
        if (!task)
            return;
    }
    TaskResult result = TaskResult::Succeeded;
    if (task->code == kTaskArrival)
        result = Arrival();
    else if (task->code == kTaskRemoval)
        result = Removal();
    if (!connected_) {
        observer_.TaskFinished(task->id, task->code, TaskResult::Dropped);
        return;
    }
    if (task->code != kTaskArrival && task->code != kTaskRemoval)
        result = RunTask(task->code);
    observer_.TaskFinished(task->id, task->code, result);
    if (IsFinishingTask(task->code))
        Pause(kAfterTaskMs);
}

TaskResult DeviceWorker::RunTask(int code)
{
    switch (code) {
    case kTaskInitialRead:
        return InitialRead();
    case kTaskProfileChanged:
        LoadActiveProfile();
        observer_.ReloadPages(profile_);
        return TaskResult::Succeeded;
    case kTaskApply:
        return ApplyTask();
    case kTaskReadDevice: {
        if (!store_.IsOpened())
            return TaskResult::DatabaseUnusable;
        const TaskResult result = WithMouse([this] {
            CommandContext context = Context();
            DeviceReading reading;
            if (!ReadAll(context, reading))
                return FailureOf(TaskResult::Failed);
            ShowReadBattery(reading);
            return TaskResult::Succeeded;
        });
        observer_.ReloadPages(profile_);
        return result;
    }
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
    if (const int active = store_.LoadProfiles(profiles); active > 0)
        profile_ = active;
}

TaskResult DeviceWorker::ReadDevice(bool with_firmware)
{
    // What the mouse holds has nowhere to go.
    if (!store_.IsOpened())
        return TaskResult::DatabaseUnusable;
    LoadActiveProfile();
    return WithMouse([this, with_firmware] {
        CommandContext context = Context();
        DeviceReading reading;
        if (!ReadAll(context, reading))
            return FailureOf(TaskResult::Failed);
        ShowReadBattery(reading);
        observer_.ReloadPages(profile_);

        std::string device;
        std::string receiver = "0.0.0";
        ReadVersionText(manager_, VersionKind::Mouse, device, StopToken());
        if (IsReceiverLink(manager_.GetLinkState())) {
            ReadVersionText(manager_, VersionKind::Receiver, receiver, StopToken());
            ReadVersionText(manager_, VersionKind::Receiver3, receiver, StopToken());
        }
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
    const DeviceTableSnapshot table = manager_.Snapshot();
    // Without an interface to talk to the commands fail at once: nothing to hold.
    if (table.current < 0)
        return sequence();
    const DeviceLock lock = DeviceLock::Take(DeviceLockFolder(), table.devices[static_cast<size_t>(table.current)].path,
                                             mouse_wait_.load(), StopToken());
    switch (lock.state()) {
    case DeviceLock::State::Held:
        return sequence();
    case DeviceLock::State::Busy:
        return TaskResult::MouseBusy;
    case DeviceLock::State::Failed:
        break;
    }
    return TaskResult::Failed;
}

TaskResult DeviceWorker::FailureOf(TaskResult result) const
{
    return store_.Problem() == DatabaseProblem::ReadOnly ? TaskResult::DatabaseUnusable : result;
}

TaskResult DeviceWorker::InitialRead()
{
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
    return read == TaskResult::Succeeded ? initial : read;
}

TaskResult DeviceWorker::Removal()
{
    ScanDevices();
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
    if (store_.LoadProfiles(profiles) == 0 || profiles.empty())
        return store_.IsOpened() ? TaskResult::Failed : TaskResult::DatabaseUnusable;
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
    battery_unknown_ = !reading.battery_read;
    battery_retried_ = false;
    observer_.ShowBattery(reading.battery.level, reading.battery.state);
}

void DeviceWorker::RetryBattery()
{
    // The first poll after the read asks again; a mouse that still does
    // not answer is asked only now and then, so tasks do not wait on it.
    const uint32_t now = GetClock().NowMs();
    if (!battery_unknown_ || manager_.GetLinkState() == LinkState::Bluetooth
        || (battery_retried_ && now - last_battery_retry_ < kBatteryRetryMs))
        return;
    battery_retried_ = true;
    last_battery_retry_ = now;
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

bool DeviceWorker::Idle()
{
    if (!connected_)
        return false;
    WatchLink();
    RetryBattery();
    // A task the watch queued itself runs with the next step, as before.
    const bool queued_by_watch = !queue_.IsEmpty();
    const PollOutcome outcome =
        poller_.Poll(manager_, store_, profile_, StopToken(), [this] { return !queue_.IsEmpty(); });
    const bool task_waiting = !queued_by_watch && !queue_.IsEmpty();
    using Kind = PollOutcome::Kind;
    switch (outcome.kind) {
    case Kind::StageWriteBack:
        QueueTask(kTaskDpiStage);
        break;
    case Kind::StageAndRate:
        if (outcome.stage_changed)
            observer_.ShowDpiStage(outcome.stage_index);
        observer_.ShowReportRate(outcome.report_rate);
        break;
    case Kind::LightMode:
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
    return task_waiting;
}

void DeviceWorker::WatchLink()
{
    const uint32_t now = GetClock().NowMs();
    const bool battery_due = now - last_battery_check_ >= kSystemBatteryCheckMs;
    const bool receiver_due = now - last_receiver_check_ >= kReceiverCheckMs;
    if (!battery_due && !receiver_due)
        return;
    const DeviceTableSnapshot snapshot = manager_.Snapshot();
    if (battery_due && snapshot.link_state == LinkState::Bluetooth)
        ShowSystemBattery(snapshot);
    if (!receiver_due)
        return;
    last_receiver_check_ = now;
    if (IsReceiverLink(snapshot.link_state))
        WatchOnlineReceiver();
    else if (snapshot.link_state == LinkState::None)
        WatchOfflineReceiver(snapshot);
}

void DeviceWorker::WatchOnlineReceiver()
{
    // The receiver answers for its mouse: one exchange with the receiver
    // alone, whether the mouse is on or not.
    const std::shared_ptr<HidHandle> receiver = manager_.CurrentDevice();
    if (!receiver)
        return;
    ReceiverReport status = ReceiverStatusQuery();
    const bool answered = ExchangeReceiverReport(*receiver, status, GetClock(), StopToken())
                          && status[2] == kReceiverStatusAnswer;
    // A receiver that does not answer counts as online, as in a scan.
    if (answered && (status[4] & 0x08) == 0)
        ScanDevices();
}

void DeviceWorker::WatchOfflineReceiver(const DeviceTableSnapshot& snapshot)
{
    // Only the first receiver of each kind decides the link, as in a scan.
    for (const LinkState dev_mode : {LinkState::Receiver, LinkState::Receiver3}) {
        for (const HidDeviceInfo& device : snapshot.devices) {
            if (device.dev_type != snapshot.device_type || device.dev_mode != dev_mode)
                continue;
            if (!device.has_handle)
                break;
            std::unique_ptr<HidDevice> opened = manager_.Backend().Open(device.path);
            if (!opened)
                break;
            HidHandle handle(std::move(opened), device.path);
            ReceiverReport status = ReceiverStatusQuery();
            if (ExchangeReceiverReport(handle, status, GetClock(), StopToken())
                && status[2] == kReceiverStatusAnswer && (status[4] & 0x08) != 0) {
                QueueTask(kTaskArrival);
                return;
            }
            break;
        }
    }
}

void DeviceWorker::ShowSystemBattery(const DeviceTableSnapshot& snapshot)
{
    last_battery_check_ = GetClock().NowMs();
    for (const HidDeviceInfo& device : snapshot.devices) {
        if (device.dev_type != snapshot.device_type || device.dev_mode != LinkState::Bluetooth)
            continue;
        // The program cannot ask a mouse on Bluetooth; the system may know.
        const std::optional<SystemBattery> battery =
            ReadSystemBattery({device.vid, device.pid, device.path}, battery_sources_);
        if (battery)
            observer_.ShowBattery(battery->level, battery->charging ? kChargeCharging : kChargeDischarging);
        else
            observer_.ShowBattery(0, kChargeUnknown);
        return;
    }
}
