#include "controller/device_controller.h"

#include "device/device_change.h"
#include "device/hid_device_manager.h"
#include "device/socket_hid_backend.h"
#include "platform/device_notifications.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/user_settings.h"
#include "worker/task_codes.h"

DeviceController::DeviceController(ControllerParts parts, ControllerObserver& observer)
    : parts_(std::move(parts)), observer_(observer)
{
}

DeviceController::~DeviceController()
{
    notifications_.reset();
    // Joins a worker that outlived Stop(), while everything it uses is here,
    // then closes what it used.
    worker_.reset();
    parts_.store->Close();
}

// ---- Start-up and shut-down ---------------------------------------------------------

void DeviceController::LoadDescriptor()
{
    descriptor_ = LoadDeviceDescriptor(parts_.config_file);
}

DatabaseOpening DeviceController::OpenDatabase()
{
    OpenStore();
    DatabaseOpening opening{parts_.store->IsOpened(), parts_.store->TakeMovedAsideFile()};
    LoadProfile();
    return opening;
}

void DeviceController::OpenStore()
{
    // Written only when it changes: each write replaces the settings file.
    if (ReadDeviceType() != kServedDeviceType)
        WriteDeviceType(kServedDeviceType);
    parts_.manager->SetCurrentDeviceType(kServedDeviceType);
    parts_.manager->ClearCurrentDevice();

    // A settings file that could not be written reads back 0: the served
    // type stands in, so the database still gets the mouse's name.
    int type = ReadDeviceType();
    if (type == 0)
        type = kServedDeviceType;
    database_name_ = DeviceNameForType(descriptor_, type);
    // A database that cannot be opened answers every read with nothing: the
    // pages show their empty look, the worker reads nothing into it, and the
    // front end says which file and why.
    parts_.store->Close();
    static_cast<void>(parts_.store->OpenForDevice(parts_.data_folder, database_name_));
    parts_.store->SetDeviceType(type);
}

void DeviceController::LoadProfile()
{
    std::vector<ProfileData> profiles;
    if (const int active = parts_.store->LoadProfiles(profiles); active > 0)
        profile_ = active;
    if (worker_)
        worker_->SetCurrentProfile(profile_);
    RefreshUnapplied();
}

int DeviceController::StoredLightMode()
{
    ConfigValues values;
    return parts_.store->ReadConfig(profile_, values) ? values.light_mode : 0;
}

void DeviceController::Start()
{
    worker_ = std::make_unique<DeviceWorker>(*parts_.clock, *parts_.manager, *parts_.store, descriptor_.modes,
                                             static_cast<WorkerObserver&>(*this), *parts_.text_output);
    worker_->SetCurrentProfile(profile_);
    worker_->SetLightMode(StoredLightMode());
    worker_->SetBatterySources(parts_.battery_sources);
    worker_->SetMouseWait(parts_.mouse_wait);
    WatchDevices();
    worker_->ScanDevices();
    worker_->QueueTask(kTaskInitialRead);
    if (parts_.worker_thread)
        worker_->Start(kWorkerIntervalMs);
}

void DeviceController::WatchDevices()
{
    if (!parts_.watch_devices)
        return;
    notifications_ = std::make_unique<DeviceNotifications>([this](const DeviceChange& event) {
        // A virtual mouse's socket tells nothing about it: ask it here, on
        // the watching thread, so the front end never waits on a device.
        DeviceChange change = event;
        if (change.kind == DeviceChangeKind::Arrival && !change.identity.known) {
            SocketHidBackend virtual_mice(VirtualDeviceFolder());
            ReadArrivalIdentity(virtual_mice, change);
        }
        Post([this, change] { OnDeviceChange(change); });
    });
}

bool DeviceController::Stop(std::chrono::milliseconds wait)
{
    stopped_ = true;
    notifications_.reset();
    // A write the kernel holds on a wedged mouse does not see the stop: the
    // worker finishes its step on its own, and the database stays open for
    // it until the controller is destroyed.
    const bool stopped = !worker_ || worker_->StopWithin(wait);
    if (stopped)
        parts_.store->Close();
    return stopped;
}

void DeviceController::Step()
{
    if (worker_ && !stopped_)
        worker_->Step();
}

// ---- The database -------------------------------------------------------------------

bool DeviceController::EnsureDatabase()
{
    SettingsStore& store = *parts_.store;
    if (store.IsOpened())
        return true;
    OpenStore();
    DatabaseRetried retried{store.IsOpened(), {}};
    if (retried.opened) {
        retried.moved_aside = store.TakeMovedAsideFile();
        LoadProfile();
    }
    Tell(retried);
    return retried.opened;
}

std::string DeviceController::DatabaseMessage() const
{
    return ::DatabaseMessage(*parts_.store, parts_.data_folder);
}

std::optional<UserMessage> DeviceController::MessageOf(const Completion& completion) const
{
    switch (completion.say) {
    case Say::Nothing:
        return std::nullopt;
    case Say::DatabaseProblem: {
        if (completion.text && parts_.store->IsOpened())
            return UserMessage{LanText(completion.title),
                               FormatText(LanText(completion.text), {parts_.store->DatabasePath().string()})};
        const std::string message = DatabaseMessage();
        if (message.empty())
            return std::nullopt;
        return UserMessage{LanText(completion.title), message};
    }
    case Say::Message:
    case Say::Question:
        break;
    }
    return UserMessage{LanText(completion.title), LanText(completion.text), completion.say == Say::Question};
}

// ---- Tasks and what the user does ---------------------------------------------------

int DeviceController::QueueTask(int code)
{
    if (!worker_ || stopped_)
        return 0;
    return worker_->QueueTask(code);
}

void DeviceController::OnDeviceChange(const DeviceChange& change)
{
    if (!worker_ || stopped_)
        return;
    const int task = DeviceChangeTask(change, FilterList(descriptor_.modes), parts_.manager->Snapshot(),
                                      worker_->IsConnected());
    if (task == kTaskNone)
        return;
    // The mouse is read into the database: a chance to open it again.
    if (task == kTaskArrival)
        EnsureDatabase();
    QueueTask(task);
}

void DeviceController::SetLightMode(int mode)
{
    if (worker_)
        worker_->SetLightMode(mode);
}

DeviceController::Choice DeviceController::SelectProfile(int profile)
{
    if (profile <= 0 || profile == profile_)
        return Choice::Unchanged;
    if (!parts_.store->SetActiveProfile(profile))
        return Choice::Refused;
    profile_ = profile;
    RefreshUnapplied();
    if (worker_)
        worker_->SetCurrentProfile(profile);
    QueueTask(kTaskProfileChanged);
    return Choice::Done;
}

DeviceController::Choice DeviceController::ResetProfile()
{
    const bool reset = parts_.store->ResetProfile(profile_, look_.link_state);
    RefreshUnapplied();
    return reset ? Choice::Done : Choice::Refused;
}

bool DeviceController::RestoreFactorySettings()
{
    // The file the controller opened: a restore into another file would leave
    // this one to bring the old settings back at the next start.
    if (!parts_.store->RestoreFactoryDefaults(parts_.data_folder, database_name_))
        return false;
    LoadProfile();
    if (worker_)
        worker_->ForgetInitialRead();
    QueueTask(kTaskFactoryDefaults);
    return true;
}

DeviceController::Choice DeviceController::ChooseStage(int stage_index)
{
    if (stage_index < 0 || stage_index >= kDpiStages)
        return Choice::Unchanged;
    const bool stored =
        StoreSentAtOnce([stage_index](ConfigValues& v) { v.dpi_index = stage_index; }, kTaskDpiStage);
    return stored ? Choice::Done : Choice::Refused;
}

// ---- Changes the mouse has not received ------------------------------------------------

void DeviceController::RefreshUnapplied()
{
    SettingsStore& store = *parts_.store;
    // Marks that cannot be read count as changes: nothing may overwrite them.
    unapplied_ = store.IsOpened() && store.UnappliedParts(profile_) != 0;
}

bool DeviceController::StoreSentAtOnce(const std::function<void(ConfigValues&)>& change, int code)
{
    SettingsStore& store = *parts_.store;
    const int before = store.UnappliedParts(profile_);
    if (!store.UpdateConfig(profile_, change)) {
        RefreshUnapplied();
        return false;
    }
    // Settings marked before stay marked: the mouse gets only this one now.
    SentAtOnce sent{profile_, {}};
    const bool ours = before >= 0 && (before & kUnappliedSettings) == 0 && store.ListUnapplied(sent.marks) >= 0;
    const int task = code ? QueueTask(code) : 0;
    if (ours && !code)
        ClearSentAtOnce(sent);
    else if (ours && task)
        sent_at_once_[task] = std::move(sent);
    RefreshUnapplied();
    return true;
}

void DeviceController::ClearSentAtOnce(const SentAtOnce& sent)
{
    // A later edit changed the mark: it keeps it.
    static_cast<void>(parts_.store->MarkSent(sent.marks, sent.profile, kUnappliedSettings));
}

std::vector<int> DeviceController::UnappliedProfiles(bool current_only) const
{
    std::vector<int> profiles;
    std::vector<UnappliedMark> marks;
    if (!parts_.store->IsOpened())
        return profiles;
    // Unreadable marks count as changes of the current profile.
    if (parts_.store->ListUnapplied(marks) < 0)
        return {profile_};
    for (const UnappliedMark& mark : marks) {
        // Another profile's settings go to the mouse only once it is the
        // current one: no apply or read now touches them.
        const int parts = mark.profile == profile_ ? mark.parts : mark.parts & ~kUnappliedSettings;
        if (parts != 0 && (!current_only || mark.profile == profile_))
            profiles.push_back(mark.profile);
    }
    return profiles;
}

void DeviceController::ForgetUnapplied(const std::vector<int>& profiles)
{
    for (const int profile : profiles)
        static_cast<void>(parts_.store->MarkApplied(profile));
    RefreshUnapplied();
}

// ---- WorkerObserver: the worker's news, carried to the front end's thread -------------

void DeviceController::Post(std::function<void()> call)
{
    parts_.post([this, call = std::move(call)] {
        if (!stopped_)
            call();
    });
}

void DeviceController::DeviceLookChanged(const DeviceLook& look)
{
    Post([this, look] {
        const LookChanged change{look, look_, !look_shown_};
        look_ = look;
        look_shown_ = true;
        if (!look.connected || look.link_state == LinkState::None)
            battery_notices_.Forget();
        Tell(change);
    });
}

void DeviceController::ReloadPages(int profile)
{
    Post([this, profile] {
        profile_ = profile;
        RefreshUnapplied();
        Tell(ProfileReloaded{profile});
    });
}

void DeviceController::ShowVersionTexts(const std::string& device, const std::string& receiver)
{
    Post([this, device, receiver] {
        device_version_ = device;
        receiver_version_ = receiver;
        versions_read_ = true;
        Tell(VersionsRead{device, receiver});
    });
}

void DeviceController::ShowBattery(int level, int state)
{
    Post([this, level, state] {
        battery_level_ = level;
        battery_state_ = state;
        Tell(BatteryChanged{level, state, battery_notices_.Next(level, state)});
    });
}

void DeviceController::ShowDpiStage(int stage_index)
{
    Post([this, stage_index] { Tell(StageChanged{stage_index}); });
}

void DeviceController::ShowReportRate(int rate_code)
{
    Post([this, rate_code] { Tell(ReportRateChanged{rate_code}); });
}

void DeviceController::ShowLightMode(int mode)
{
    Post([this, mode] { Tell(LightModeChanged{mode}); });
}

void DeviceController::RestorePointerDefaults()
{
    Post([this] { Tell(PointerDefaultsDue{}); });
}

void DeviceController::FactoryRestoreDone()
{
    Post([this] { Tell(PointerDefaultsDue{}); });
}

void DeviceController::UnappliedKept(const std::vector<int>& profiles)
{
    Post([this, profiles] {
        RefreshUnapplied();
        Tell(::UnappliedKept{profiles});
    });
}

void DeviceController::TaskFinished(int task_id, int code, TaskResult result)
{
    Post([this, task_id, code, result] {
        // The worker has shown a receiver's silent mouse offline before this.
        const bool offline = look_.connected && look_.link_state == LinkState::None;
        TaskDone done{task_id, code, result, CompletionOf(code, result, offline), false};
        done.initial_read_done = (code == kTaskInitialRead || code == kTaskArrival) && worker_->InitialReadDone();
        if (const auto sent = sent_at_once_.find(task_id); sent != sent_at_once_.end()) {
            if (result == TaskResult::Succeeded)
                ClearSentAtOnce(sent->second);
            sent_at_once_.erase(sent);
        }
        RefreshUnapplied();
        Tell(done);
    });
}
