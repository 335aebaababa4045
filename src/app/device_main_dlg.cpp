#include "app/device_main_dlg.h"

#include "app/desktop_notices.h"
#include "device/device_change.h"
#include "device/hid_device_manager.h"
#include "device/socket_hid_backend.h"
#include "pages/file_actions.h"
#include "pages/home_page.h"
#include "pages/keys_page.h"
#include "pages/macro_page.h"
#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "pages/performance_page.h"
#include "pages/settings_page.h"
#include "pages/wait_dlg.h"
#include "platform/desktop_mouse_settings.h"
#include "platform/device_notifications.h"
#include "platform/text.h"
#include "platform/text_output.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "text/user_settings.h"
#include "ui/file_dialogs.h"
#include "ui/ormui.h"
#include "worker/task_codes.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace ORMUI;

namespace {

// Texts of the completion messages and the Bluetooth window message.
constexpr int kTextBluetoothMessage = 56;
constexpr int kTextResetQuestion = 200;
constexpr int kTextResetTitle = 201;
constexpr int kTextAppliedTitle = 115;
constexpr int kTextApplied = 210;
constexpr int kTextResetDoneTitle = 112;
constexpr int kTextResetDone = 212;

// lParam of the completion message.
constexpr int kCompletionApply = 1;
constexpr int kCompletionReset = 2;
constexpr int kCompletionRead = 3;
constexpr int kCompletionRestore = 4;
// How long closing the window waits for the worker's step to end: the window
// is gone within two seconds of the user's request whatever the mouse does.
constexpr std::chrono::milliseconds kWorkerStopWait{1500};

constexpr int kMessageSize = 16;

// The tab the window opens a usable mouse on: the keys page.
constexpr int kKeysTabIndex = 1;
constexpr int kHomeTabIndex = 0;

int ReasonText(DatabaseProblem problem)
{
    switch (problem) {
    case DatabaseProblem::FolderBlocked:
        return kTextDatabaseFolderBlocked;
    case DatabaseProblem::IsFolder:
        return kTextDatabaseIsFolder;
    case DatabaseProblem::NoAccess:
        return kTextDatabaseNoAccess;
    case DatabaseProblem::Busy:
        return kTextDatabaseBusy;
    case DatabaseProblem::DiskFull:
        return kTextDatabaseDiskFull;
    default:
        return kTextDatabaseUnreadable;
    }
}

FrameLook FrameLookFor(const DeviceLook& look, bool recording)
{
    FrameLook frame;
    frame.recording = recording;
    frame.state_text = DeviceStateText(look);
    frame.link_live = look.connected && look.link_state != LinkState::None;
    frame.pages_usable = IsUsableLook(look);
    frame.actions = frame.pages_usable;
    return frame;
}

}  // namespace

bool HasHideSwitch(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += argument + " ";
    return line.find("-hide") != std::string::npos;
}

DeviceMainDlg::DeviceMainDlg(DeviceMainParts parts) : parts_(std::move(parts))
{
    desktop_mouse_ = parts_.desktop_mouse;
    if (!desktop_mouse_) {
        own_desktop_mouse_ = OpenDesktopMouseSettings();
        desktop_mouse_ = own_desktop_mouse_.get();
    }
    notices_ = parts_.notices;
    if (!notices_) {
        own_notices_ = std::make_unique<DbusDesktopNotices>();
        notices_ = own_notices_.get();
    }
}

DeviceMainDlg::~DeviceMainDlg()
{
    ShutDown();
    // Joins a worker that outlived the window, then closes what it used.
    worker_.reset();
    if (parts_.store)
        parts_.store->Close();
    wait_.reset();
}

bool DeviceMainDlg::CreateMain(bool show)
{
    if (!Create(nullptr, "QX-V9", kWsPopup | kWsClipSiblings | kWsClipChildren, 0,
                {0, 0, kMainWidth, kMainHeight}))
        return false;
    CenterWindow();
    if (show)
        ShowWindow(true);
    return true;
}

// ---- Start-up -----------------------------------------------------------------------

void DeviceMainDlg::InitUI()
{
    BuildMainFrame(*this, parts_.background);
    pages_.Add(std::make_unique<HomePage>());
    pages_.Add(std::make_unique<KeysPage>(Host()));
    pages_.Add(std::make_unique<PerformancePage>(Host()));
    pages_.Add(std::make_unique<MacroPage>(Host(), *parts_.clock));
    auto settings = std::make_unique<SettingsPage>(Host(), SettingsParts());
    settings_page_ = settings.get();
    pages_.Add(std::move(settings));
    RouteFrame();
    // No page is built yet: the first look of the mouse, moments later,
    // chooses between the home page and the keys page.
}

PageHost DeviceMainDlg::Host()
{
    PageHost host;
    host.store = parts_.store;
    host.current_profile = [this] { return current_profile_; };
    host.link = [this] { return look_.link_state; };
    host.queue_task = [this](int code) { return QueueTask(code); };
    host.set_light_mode = [this](int mode) {
        if (worker_)
            worker_->SetLightMode(mode);
    };
    host.confirm = [this](int title, int message) {
        return AskQuestion(LanText(message), this, LanText(title));
    };
    host.tell = [this](int title, int message) {
        ShowMessageBox(LanText(message), this, LanText(title), kMessageBoxOk);
    };
    host.look = [this] { return look_; };
    host.run_with_wait = [this](int code) { RunWithWait(code); };
    host.post_message = [this](unsigned msg, uintptr_t wparam, intptr_t lparam) {
        PostMessage(msg, wparam, lparam);
    };
    host.edited = [this] {
        SetUnapplied(true);
        RefreshTray();
    };
    host.refill_pages = [this] { pages_.FillAll(); };
    host.file_dialogs = &Dialogs();
    host.typing_key_code = [this] { return parts_.text_output ? parts_.text_output->TypingKeyCode() : 0u; };
    host.recording_changed = [this](bool recording) { SetRecording(recording); };
    host.store_refused = [this] { TellChangeNotStored(); };
    return host;
}

SettingsPageParts DeviceMainDlg::SettingsParts()
{
    SettingsPageParts parts;
    parts.desktop_mouse = desktop_mouse_;
    parts.software_version = [this] {
        return descriptor_.version.empty() ? std::string(kDefaultVersion) : descriptor_.version;
    };
    parts.device_version = [this] { return device_version_; };
    parts.receiver_version = [this] { return receiver_version_; };
    parts.apply_language = [this](int code) { SwitchLanguage(code); };
    parts.restore_factory = [this] { return RestoreFactorySettings(); };
    parts.open_mouse_panel = [] { return OpenDesktopMouseSettingsPanel(); };
    return parts;
}

bool DeviceMainDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    SetIcon("logo\\logo.png");
    // Typing in this window is never composed text.
    setAttribute(Qt::WA_InputMethodEnabled, false);

    // Only a desktop can hold a tray icon; elsewhere the menu is kept alone.
    const QString platform = QGuiApplication::platformName();
    TrayCalls tray_calls;
    tray_calls.toggle_window = [this] { ToggleWindow(); };
    tray_calls.choose = [this](TrayAction action, int value) { OnTrayChoice(action, value); };
    tray_ = std::make_unique<TrayIcon>(std::move(tray_calls), platform != "offscreen" && platform != "minimal");

    LoadDescriptor();
    OpenDatabase();
    StartWorker();
    // Said once the window is up, not in the middle of building it.
    RunOnUiThread([this] { TellStartupProblems(); });
    return true;
}

void DeviceMainDlg::LoadDescriptor()
{
    descriptor_ = LoadDeviceDescriptor(parts_.config_file);
    if (!descriptor_.version.empty())
        GetControl(kFrameVersion)->SetTitle(descriptor_.version);
}

void DeviceMainDlg::OpenDatabase()
{
    OpenStore();
    if (const auto moved = parts_.store->TakeMovedAsideFile()) {
        const std::filesystem::path file = *moved;
        RunOnUiThread([this, file] { ShowMovedAside(file); });
    }
    LoadProfilesFromStore();
}

void DeviceMainDlg::LoadProfilesFromStore()
{
    std::vector<ProfileData> profiles;
    if (const int active = parts_.store->LoadProfiles(profiles); active > 0)
        current_profile_ = active;
    if (worker_)
        worker_->SetCurrentProfile(current_profile_);
    FillProfileList();
    pages_.FillAll();
}

bool DeviceMainDlg::EnsureDatabase()
{
    SettingsStore& store = *parts_.store;
    if (store.IsOpened())
        return true;
    OpenStore();
    if (store.IsOpened()) {
        if (const auto moved = store.TakeMovedAsideFile())
            ShowMovedAside(*moved);
        LoadProfilesFromStore();
    }
    ShowWindowMessage();
    return store.IsOpened();
}

std::string DeviceMainDlg::DatabaseMessage() const
{
    const SettingsStore& store = *parts_.store;
    const std::string file = store.DatabasePath().empty() ? parts_.data_folder.string() : store.DatabasePath().string();
    if (store.Problem() == DatabaseProblem::ReadOnly)
        return FormatText(LanText(kTextDatabaseReadOnly), {file});
    if (store.IsOpened())
        return {};
    return FormatText(LanText(kTextDatabaseUnusable), {file, LanText(ReasonText(store.Problem()))});
}

void DeviceMainDlg::TellDatabaseProblem()
{
    const std::string message = DatabaseMessage();
    if (!message.empty())
        ShowMessageBox(message, this, LanText(kTextDatabaseTitle), kMessageBoxOk);
}

void DeviceMainDlg::TellChangeNotStored()
{
    ShowMessageBox(FormatText(LanText(kTextChangeNotStored), {parts_.store->DatabasePath().string()}), this,
                   LanText(kTextDatabaseTitle), kMessageBoxOk);
}

void DeviceMainDlg::TellStartupProblems()
{
    if (shut_down_)
        return;
    ShowWindowMessage();
    if (descriptor_.state != DescriptorState::Read) {
        const int text = descriptor_.state == DescriptorState::Missing ? kTextDescriptorMissing : kTextDescriptorDamaged;
        const std::string message = FormatText(LanText(text), {parts_.config_file.string()});
        std::fprintf(stderr, "qx-v9: %s\n", message.c_str());
        ShowMessageBox(message, this, "QX-V9", kMessageBoxOk);
    }
    TellUnusableLanguageFiles();
    TellDatabaseProblem();
}

void DeviceMainDlg::TellUnusableLanguageFiles()
{
    for (const std::filesystem::path& file : UnusableLanguageFiles()) {
        if (!told_language_files_.insert(file).second)
            continue;
        const std::string message = FormatText(LanText(kTextLanguageFileFallback), {file.string()});
        std::fprintf(stderr, "qx-v9: %s\n", message.c_str());
        ShowMessageBox(message, this, "QX-V9", kMessageBoxOk);
    }
}

void DeviceMainDlg::ShowWindowMessage()
{
    std::string message;
    if (descriptor_.state != DescriptorState::Read)
        message = FormatText(LanText(descriptor_.state == DescriptorState::Missing ? kTextDescriptorMissing
                                                                                     : kTextDescriptorDamaged),
                             {parts_.config_file.string()});
    else
        message = DatabaseMessage();
    if (message.empty() && look_.connected && look_.link_state == LinkState::Bluetooth)
        message = LanText(kTextBluetoothMessage);
    // The line sits in the home page's free space; over another page it
    // would cover its controls, and message boxes say it there.
    if (current_page_ != kTabHome)
        message.clear();
    SetMessage(message, kMessageRect, kMessageSize);
}

void DeviceMainDlg::OpenStore()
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
    SettingsStore& store = *parts_.store;
    store.Close();
    // A database that cannot be opened answers every read with nothing: the
    // pages show their empty look, the worker reads nothing into it, and the
    // window says which file and why.
    static_cast<void>(store.OpenForDevice(parts_.data_folder, database_name_));
    store.SetDeviceType(type);
}

int DeviceMainDlg::StoredLightMode()
{
    ConfigValues values;
    return parts_.store->ReadConfig(current_profile_, values) ? values.light_mode : 0;
}

void DeviceMainDlg::StartWorker()
{
    worker_ = std::make_unique<DeviceWorker>(*parts_.clock, *parts_.manager, *parts_.store,
                                             descriptor_.modes, static_cast<WorkerObserver&>(*this),
                                             *parts_.text_output);
    worker_->SetCurrentProfile(current_profile_);
    worker_->SetLightMode(StoredLightMode());
    worker_->SetBatterySources(parts_.battery_sources);
    worker_->SetMouseWait(parts_.mouse_wait);
    WatchDevices();
    worker_->ScanDevices();
    worker_->QueueTask(kTaskInitialRead);
    worker_->Start(kWorkerIntervalMs);
}

void DeviceMainDlg::WatchDevices()
{
    if (!parts_.watch_devices)
        return;
    notifications_ = std::make_unique<DeviceNotifications>([this](const DeviceChange& event) {
        // A virtual mouse's socket tells nothing about it: ask it here, on
        // the watching thread, so the window never waits on a device.
        DeviceChange change = event;
        if (change.kind == DeviceChangeKind::Arrival && !change.identity.known) {
            SocketHidBackend virtual_mice(VirtualDeviceFolder());
            ReadArrivalIdentity(virtual_mice, change);
        }
        RunOnUiThread([this, change] { OnDeviceChange(change); });
    });
}

// ---- Shut-down ----------------------------------------------------------------------

void DeviceMainDlg::ShutDown()
{
    if (shut_down_)
        return;
    shut_down_ = true;
    if (tray_)
        tray_->Remove();
    notifications_.reset();
    // A write the kernel holds on a wedged mouse does not see the stop: the
    // window goes anyway, and the worker finishes its step on its own. The
    // database is closed only once the worker has stopped, here or when the
    // window object is destroyed.
    const bool stopped = !worker_ || worker_->StopWithin(kWorkerStopWait);
    if (wait_)
        wait_->TaskFinished(wait_->TaskId());
    if (stopped && parts_.store)
        parts_.store->Close();
    DestroyWindow();
}

void DeviceMainDlg::OnClose()
{
    CloseWindow();
}

void DeviceMainDlg::CloseWindow()
{
    if (!parts_.started_hidden || !TrayAvailable()) {
        ShutDown();
        return;
    }
    ShowWindow(false);
    if (told_kept_in_tray_)
        return;
    told_kept_in_tray_ = true;
    const std::string title = LanText(kTextTrayKeptTitle);
    const std::string text = LanText(kTextTrayKept);
    if (!notices_->Notify(title, text) && tray_)
        tray_->ShowMessage(title, text);
}

// ---- Tasks and hot-plug -------------------------------------------------------------

int DeviceMainDlg::QueueTask(int code)
{
    if (!worker_ || shut_down_)
        return 0;
    return worker_->QueueTask(code);
}

void DeviceMainDlg::OnDeviceChange(const DeviceChange& change)
{
    if (!worker_ || shut_down_)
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

void DeviceMainDlg::RunWithWait(int code)
{
    // The wait is modal: while one runs no handler can start another.
    if (!worker_ || shut_down_ || (wait_ && wait_->InModalLoop()))
        return;
    wait_ = std::make_unique<WaitDlg>();
    wait_->CreateOver(this);
    // Made before its task is queued, so no completion can miss it.
    wait_->TieToTask(worker_->QueueTask(code));
    wait_->Run();
}

void DeviceMainDlg::ShowCompletion(int kind, TaskResult result)
{
    if (result == TaskResult::MouseBusy) {
        ShowMessageBox(LanText(kTextMouseBusy), this, LanText(kTextMouseBusyTitle), kMessageBoxOk);
        return;
    }
    if (result == TaskResult::DatabaseUnusable) {
        if (kind == kCompletionRead && parts_.store->IsOpened())
            ShowMessageBox(FormatText(LanText(kTextReadNotStored), {parts_.store->DatabasePath().string()}), this,
                           LanText(kTextDatabaseTitle), kMessageBoxOk);
        else
            TellDatabaseProblem();
        ShowWindowMessage();
        return;
    }
    if (kind == kCompletionRead)
        return;
    if (kind == kCompletionRestore) {
        ShowMessageBox(LanText(kTextFactoryRestoreNotSent), this, LanText(kTextFactoryRestoreFailedTitle),
                       kMessageBoxOk);
        return;
    }
    if (kind == kCompletionApply && result == TaskResult::PartlyApplied) {
        // The next apply sends the macros and the buttons together again.
        if (AskQuestion(LanText(kTextAppliedPartly), this, LanText(kTextApplyFailedTitle)))
            RunWithWait(kTaskApply);
        return;
    }
    int title = kTextApplyFailedTitle;
    int text = kind == kCompletionApply ? kTextApplyFailed : kTextResetFailed;
    if (result == TaskResult::Succeeded) {
        title = kind == kCompletionApply ? kTextAppliedTitle : kTextResetDoneTitle;
        text = kind == kCompletionApply ? kTextApplied : kTextResetDone;
    } else if (result == TaskResult::MacrosTooLarge) {
        text = kTextMacrosTooLarge;
    }
    ShowMessageBox(LanText(text), this, LanText(title), kMessageBoxOk);
}

void DeviceMainDlg::ShowMovedAside(const std::filesystem::path& file)
{
    ShowMessageBox(FormatText(LanText(kTextDatabaseMovedAside), {file.string()}), this, "QX-V9",
                   kMessageBoxOk);
}

void DeviceMainDlg::BringToFront()
{
    Report("activated");
    if (isMinimized())
        showNormal();
    ShowWindow(true);
}

// ---- Control events -----------------------------------------------------------------

intptr_t DeviceMainDlg::OnMessage(int id, int event, intptr_t p1, intptr_t p2)
{
    if (routes_.Owns(id))
        return routes_.Dispatch(id, event, p1, p2);
    return pages_.Dispatch(id, event, p1, p2) ? 1 : 0;
}

bool DeviceMainDlg::Handles(int id) const
{
    return routes_.Owns(id) || pages_.Owns(id);
}

void DeviceMainDlg::RouteFrame()
{
    using Events = ControlRoutes::Events;
    routes_.Add({kFrameTabs}, Events::Any, [this](int, int, intptr_t p1, intptr_t) { return OnTabChange(p1); });
    routes_.Add({kFrameClose, kFrameMinimize, kFrameMaximize, kFrameLink, kProfileList, kApplyButton,
                 kReadButton, kResetProfileButton, kImportProfileButton, kExportProfileButton},
                Events::Clicks, [this](int id, int, intptr_t, intptr_t) { return OnFrameClick(id); });
}

intptr_t DeviceMainDlg::OnFrameClick(int id)
{
    switch (id) {
    case kFrameClose:
        CloseWindow();
        break;
    case kFrameMinimize:
        OnMinimize();
        break;
    case kFrameMaximize:
        OnMaximize();
        ShowMaximized(*this, isMaximized());
        break;
    case kFrameLink:
        // The header link has no address to open.
        break;
    case kProfileList:
        OnProfileSelected();
        break;
    case kApplyButton:
    case kReadButton:
        // Nothing to send from, or to read into: say why instead.
        if (!EnsureDatabase()) {
            TellDatabaseProblem();
            break;
        }
        RunWithWait(id == kApplyButton ? kTaskApply : kTaskReadDevice);
        break;
    case kResetProfileButton:
        OnResetProfile();
        break;
    case kImportProfileButton:
        OnImportProfile();
        break;
    case kExportProfileButton:
        OnExportProfile(current_profile_);
        break;
    default:
        return 0;
    }
    return 1;
}

intptr_t DeviceMainDlg::OnTabChange(intptr_t index)
{
    const int page = GetControl<MTabCtrl>(kFrameTabs)->GetItemID(int(index));
    if (page < 0)
        return 0;
    FollowPage(*this, page);
    current_page_ = page;
    ShowPage(PlaceOfTab(page));
    ShowWindowMessage();
    return 1;
}

void DeviceMainDlg::SelectPage(int index)
{
    const int page = SelectPageTab(*this, index);
    if (page < 0)
        return;
    current_page_ = page;
    ShowPage(PlaceOfTab(page));
    ShowWindowMessage();
}

void DeviceMainDlg::ShowPage(int place)
{
    const bool was_built = pages_.IsBuilt(place);
    if (!pages_.Show(*this, place) || was_built)
        return;
    // Built just now: the mouse's news so far went by it.
    Page& page = *pages_.Find(place);
    if (look_shown_)
        page.OnLook(look_);
    if (versions_read_)
        page.OnVersions(device_version_, receiver_version_);
    page.OnBattery(battery_level_, battery_state_);
}

void DeviceMainDlg::OnProfileSelected()
{
    const int profile = int(GetControl<MComboBox>(kProfileList)->GetCurData());
    if (profile <= 0 || profile == current_profile_)
        return;
    if (!parts_.store->SetActiveProfile(profile)) {
        // The store keeps the other profile active: show what it holds.
        FillProfileList();
        TellChangeNotStored();
        return;
    }
    current_profile_ = profile;
    pages_.FillAll();
    if (worker_)
        worker_->SetCurrentProfile(profile);
    QueueTask(kTaskProfileChanged);
}

void DeviceMainDlg::OnResetProfile()
{
    if (!AskQuestion(LanText(kTextResetQuestion), this, LanText(kTextResetTitle)))
        return;
    if (!EnsureDatabase()) {
        TellDatabaseProblem();
        return;
    }
    // Nothing was sent: the store did not take the defaults.
    if (!parts_.store->ResetProfile(current_profile_, look_.link_state)) {
        pages_.FillAll();
        TellChangeNotStored();
        return;
    }
    pages_.ForEachBuilt([](Page& page) { page.OnProfileReset(); });
    pages_.FillAll();
    RunWithWait(kTaskResetProfile);
}

bool DeviceMainDlg::RestoreFactorySettings()
{
    // The file the window opened: a restore into another file would leave
    // this one to bring the old settings back at the next start.
    if (!parts_.store->RestoreFactoryDefaults(parts_.data_folder, database_name_))
        return false;
    std::vector<ProfileData> profiles;
    if (const int active = parts_.store->LoadProfiles(profiles); active > 0)
        current_profile_ = active;
    FillProfileList();
    pages_.FillAll();
    if (worker_) {
        worker_->SetCurrentProfile(current_profile_);
        worker_->ForgetInitialRead();
    }
    QueueTask(kTaskFactoryDefaults);
    return true;
}

void DeviceMainDlg::OnImportProfile()
{
    const FileActionContext context{*parts_.store, Dialogs(), this};
    if (!ImportProfileWithDialog(context, current_profile_))
        return;
    // Shown at once; the worker loads the profile again as after a switch.
    FillProfileList();
    pages_.FillAll();
    QueueTask(kTaskProfileChanged);
}

void DeviceMainDlg::OnExportProfile(int profile)
{
    if (!IsProfile(profile))
        return;
    const FileActionContext context{*parts_.store, Dialogs(), this};
    ExportProfileWithDialog(context, profile);
}

FileDialogs& DeviceMainDlg::Dialogs()
{
    if (parts_.file_dialogs)
        return *parts_.file_dialogs;
    if (!qt_dialogs_)
        qt_dialogs_ = std::make_unique<QtFileDialogs>();
    return *qt_dialogs_;
}

// ---- Window messages ----------------------------------------------------------------

intptr_t DeviceMainDlg::OnWindowMessage(unsigned msg, uintptr_t wparam, intptr_t lparam)
{
    switch (msg) {
    case kWmProfileFile:
        if (wparam == 1)
            OnImportProfile();
        else if (wparam == 2)
            OnExportProfile(int(lparam));
        return 1;
    case kWmTaskFinished:
        ShowCompletion(int(lparam), static_cast<TaskResult>(wparam));
        return 0;
    case kWmApplyLanguage:
        ApplyLanguage();
        break;
    case kWmMacroListMenu:
    case kWmMacroInsertMenu:
    case kWmRecordListMenu:
        if (pages_.DispatchWindowMessage(msg, wparam, lparam))
            return 1;
        break;
    default:
        break;
    }
    return MDialog::OnWindowMessage(msg, wparam, lparam);
}

void DeviceMainDlg::ApplyLanguage()
{
    ShowLook(look_);
    ApplyFrameTexts(*this);
    FillProfileList();
    pages_.ApplyTexts();
    pages_.FillAll();
    TellUnusableLanguageFiles();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<MDialog*>(widget);
        if (dialog && dialog != this && dialog->isVisible())
            dialog->ApplyTexts();
    }
}

void DeviceMainDlg::SwitchLanguage(int code)
{
    SetCurrentLanguage(code);
    ApplyLanguage();
}

intptr_t DeviceMainDlg::OnNcActivate(bool active)
{
    // Another program may have changed the desktop's settings meanwhile.
    if (active && current_page_ == kTabSettings)
        settings_page_->ShowDesktopSettings();
    return MDialog::OnNcActivate(active);
}

// ---- What the window shows ----------------------------------------------------------

void DeviceMainDlg::FillProfileList()
{
    std::vector<ProfileData> profiles;
    parts_.store->LoadProfiles(profiles);
    auto* list = GetControl<MComboBox>(kProfileList);
    list->DelAllItems();
    // A stored name is the number of the text that names the profile.
    for (const ProfileData& profile : profiles)
        list->AddItem(LanText(ParseDecimal(profile.name)), profile.profile);
    list->SelectData(current_profile_);
    RefreshTray();
}

void DeviceMainDlg::ShowLook(const DeviceLook& look)
{
    const bool was_usable = look_shown_ && IsUsableLook(look_);
    const bool newly_inaccessible = look.inaccessible && !(look_shown_ && look_.inaccessible);
    look_ = look;
    look_shown_ = true;

    ShowFrameLook(*this, FrameLookFor(look, recording_));
    pages_.ForEachBuilt([&look](Page& page) { page.OnLook(look); });
    ShowWindowMessage();

    // A mouse that just became usable opens on the keys page; a change of
    // link while usable keeps the page the user is on. A recording keeps
    // its page until it stops.
    if (!recording_ && !IsUsableLook(look))
        SelectPage(kHomeTabIndex);
    else if (!recording_ && !was_usable)
        SelectPage(kKeysTabIndex);
    if (newly_inaccessible)
        std::fprintf(stderr, "%s\n", LanText(kTextDeviceNotAccessible).c_str());
    if (!look.connected || look.link_state == LinkState::None)
        battery_notices_.Forget();
    RefreshTray();
    Report(look.connected ? "look " + std::to_string(static_cast<int>(look.link_state)) : "look none");
}

void DeviceMainDlg::SetRecording(bool recording)
{
    recording_ = recording;
    ShowFrameLook(*this, FrameLookFor(look_, recording_));
    // The page change a lost mouse asked for while recording.
    if (!recording && look_shown_ && !IsUsableLook(look_))
        SelectPage(kHomeTabIndex);
}

void DeviceMainDlg::SetUnapplied(bool unapplied)
{
    unapplied_ = unapplied;
    ShowUnappliedChanges(*this, unapplied);
}

void DeviceMainDlg::FollowUnapplied(int code, TaskResult result)
{
    switch (code) {
    case kTaskApply:
    case kTaskReadDevice:
    case kTaskInitialRead:
    case kTaskArrival:
    case kTaskRemoval:
        // Sent, or read back over the store: the two agree.
        if (result == TaskResult::Succeeded)
            SetUnapplied(false);
        else if (result == TaskResult::PartlyApplied)
            SetUnapplied(true);
        break;
    case kTaskResetProfile:
    case kTaskFactoryDefaults:
        // The store was reset before the task; only a reset the mouse took
        // leaves nothing behind for it.
        SetUnapplied(result != TaskResult::Succeeded);
        break;
    case kTaskLighting:
        // Sent at once, or left for the next apply.
        if (result == TaskResult::Failed)
            SetUnapplied(true);
        break;
    default:
        break;
    }
}

void DeviceMainDlg::Report(std::string_view event)
{
    if (parts_.report)
        parts_.report(event);
}

void DeviceMainDlg::ReportReady()
{
    if (ready_reported_ || !shown_reported_ || !read_reported_)
        return;
    ready_reported_ = true;
    Report("ready");
}

void DeviceMainDlg::paintEvent(QPaintEvent* event)
{
    MDialog::paintEvent(event);
    if (shown_reported_ || shown_pending_)
        return;
    shown_pending_ = true;
    // After this frame has reached the screen.
    QTimer::singleShot(0, this, [this] {
        shown_pending_ = false;
        shown_reported_ = true;
        Report("shown");
        ReportReady();
    });
}

void DeviceMainDlg::hideEvent(QHideEvent* event)
{
    MDialog::hideEvent(event);
    shown_reported_ = false;
}

void DeviceMainDlg::OnUiThread(std::function<void()> call)
{
    auto guarded = [this, call = std::move(call)] {
        if (!shut_down_)
            call();
    };
    if (QThread::currentThread() == thread())
        guarded();
    else
        RunOnUiThread(std::move(guarded));
}

// ---- WorkerObserver: the worker's news, carried to the UI thread ---------------------

void DeviceMainDlg::DeviceLookChanged(const DeviceLook& look)
{
    OnUiThread([this, look] { ShowLook(look); });
}

void DeviceMainDlg::ReloadPages(int profile)
{
    OnUiThread([this, profile] {
        current_profile_ = profile;
        FillProfileList();
        pages_.FillAll();
    });
}

void DeviceMainDlg::ShowVersionTexts(const std::string& device, const std::string& receiver)
{
    OnUiThread([this, device, receiver] {
        // Kept for the settings page, which may be built later.
        device_version_ = device;
        receiver_version_ = receiver;
        versions_read_ = true;
        pages_.ForEachBuilt([&](Page& page) { page.OnVersions(device, receiver); });
    });
}

void DeviceMainDlg::ShowBattery(int level, int state)
{
    OnUiThread([this, level, state] { ShowBatteryNow(level, state); });
}

void DeviceMainDlg::ShowDpiStage(int stage_index)
{
    OnUiThread([this, stage_index] {
        pages_.ForEachBuilt([=](Page& page) { page.OnDpiStage(stage_index); });
        RefreshTray();
    });
}

void DeviceMainDlg::ShowReportRate(int rate_code)
{
    OnUiThread([this, rate_code] { pages_.ForEachBuilt([=](Page& page) { page.OnReportRate(rate_code); }); });
}

void DeviceMainDlg::ShowLightMode(int mode)
{
    OnUiThread([this, mode] { pages_.ForEachBuilt([=](Page& page) { page.OnLightMode(mode); }); });
}

void DeviceMainDlg::RestorePointerDefaults()
{
    OnUiThread([this] { RestoreDesktopDefaults(); });
}

void DeviceMainDlg::FactoryRestoreDone()
{
    // The macro page hid its editing panels when the restored store filled it.
    OnUiThread([this] { RestoreDesktopDefaults(); });
}

void DeviceMainDlg::RestoreDesktopDefaults()
{
    // A value the desktop refuses is simply shown as the desktop keeps it.
    static_cast<void>(RestoreDesktopMouseDefaults(*desktop_mouse_));
    settings_page_->ShowDesktopSettings();
}

void DeviceMainDlg::TaskFinished(int task_id, int code, TaskResult result)
{
    OnUiThread([this, task_id, code, result] {
        if (wait_)
            wait_->TaskFinished(task_id);
        FollowUnapplied(code, result);
        if ((code == kTaskInitialRead || code == kTaskArrival) && worker_->InitialReadDone() && !read_reported_) {
            read_reported_ = true;
            Report("read");
            ReportReady();
        }
        if ((code == kTaskApply || code == kTaskResetProfile) && result != TaskResult::Dropped)
            PostMessage(kWmTaskFinished, uintptr_t(result),
                        code == kTaskApply ? kCompletionApply : kCompletionReset);
        // A read the user asked for says why it did not happen.
        if (code == kTaskReadDevice && (result == TaskResult::MouseBusy || result == TaskResult::DatabaseUnusable))
            PostMessage(kWmTaskFinished, uintptr_t(result), kCompletionRead);
        // The store already holds the factory settings: a mouse that did not
        // take them must be said, as a failed apply is.
        if (code == kTaskFactoryDefaults && result != TaskResult::Succeeded)
            PostMessage(kWmTaskFinished, uintptr_t(result), kCompletionRestore);
        if (result == TaskResult::DatabaseUnusable)
            ShowWindowMessage();
        RefreshTray();
    });
}

void DeviceMainDlg::ShowBatteryNow(int level, int state)
{
    battery_level_ = level;
    battery_state_ = state;
    ShowFrameBattery(*this, level, state);
    pages_.ForEachBuilt([=](Page& page) { page.OnBattery(level, state); });
    if (const std::optional<BatteryNotice> notice = battery_notices_.Next(level, state))
        notices_->Notify(BatteryNoticeTitle(*notice), BatteryNoticeBody(*notice));
    RefreshTray();
}

// ---- The tray icon ------------------------------------------------------------------

TrayState DeviceMainDlg::CurrentTrayState()
{
    TrayState state;
    state.look = look_;
    state.battery_level = battery_level_;
    state.battery_state = battery_state_;
    state.profile = current_profile_;
    std::vector<ProfileData> profiles;
    parts_.store->LoadProfiles(profiles);
    for (const ProfileData& profile : profiles)
        state.profiles.push_back({profile.profile, LanText(ParseDecimal(profile.name))});
    ConfigValues values;
    if (parts_.store->ReadConfig(current_profile_, values)) {
        const int count = std::clamp(values.dpi_count, 1, kDpiStages);
        state.stage_dpi.assign(values.dpi.begin(), values.dpi.begin() + count);
        state.stage_index = values.dpi_index;
    }
    return state;
}

void DeviceMainDlg::RefreshTray()
{
    if (tray_ && !shut_down_)
        tray_->Show(CurrentTrayState());
}

void DeviceMainDlg::OnTrayChoice(TrayAction action, int value)
{
    if (shut_down_)
        return;
    switch (action) {
    case TrayAction::ShowWindow:
        BringToFront();
        break;
    case TrayAction::Profile:
        ChooseProfileFromTray(value);
        break;
    case TrayAction::Stage:
        ChooseStageFromTray(value);
        break;
    case TrayAction::Quit:
        ShutDown();
        break;
    }
}

void DeviceMainDlg::ChooseProfileFromTray(int profile)
{
    // The profile list's choice and the apply button, as the user would.
    if (!IsProfile(profile) || !GetControl<MComboBox>(kProfileList)->SelectData(profile))
        return;
    OnProfileSelected();
    if (current_profile_ == profile)
        OnFrameClick(kApplyButton);
}

void DeviceMainDlg::ChooseStageFromTray(int stage_index)
{
    if (stage_index < 0 || stage_index >= kDpiStages)
        return;
    if (!parts_.store->UpdateConfig(current_profile_, [stage_index](ConfigValues& v) { v.dpi_index = stage_index; })) {
        RefreshTray();
        TellChangeNotStored();
        return;
    }
    pages_.ForEachBuilt([=](Page& page) { page.OnDpiStage(stage_index); });
    // The stage alone goes at once, as the mouse's own DPI button would set it.
    QueueTask(kTaskDpiStage);
    RefreshTray();
}

void DeviceMainDlg::ToggleWindow()
{
    if (isVisible() && !isMinimized()) {
        ShowWindow(false);
        return;
    }
    BringToFront();
}

bool DeviceMainDlg::TrayAvailable() const
{
    if (parts_.tray_available)
        return parts_.tray_available();
    return QSystemTrayIcon::isSystemTrayAvailable();
}
