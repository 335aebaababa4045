/*
 * Main window: builds the frame and pages, routes control clicks and window messages, and turns a
 * DeviceController's events into page updates, message boxes, tray refreshes and desktop notices.
 * The post call made in MakeControllerParts brings the controller's calls onto the UI thread.
 * Tasks are queued through QueueTask, and RunWithWait runs a modal WaitDlg until OnTaskDone ends
 * it and records the result. Calls that must not run under an open dialog go through
 * after_dialogs_. ShutDown is the one teardown path, and the window state makes it run only once.
 */
#include "app/device_main_dlg.h"

#include "app/desktop_notices.h"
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
#include "platform/text.h"
#include "platform/text_output.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/file_dialogs.h"
#include "ui/ormui.h"
#include "worker/task_codes.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace ORMUI;

namespace {

// How long closing the window waits for the worker's step to end: the window
// is gone within two seconds of the user's request whatever the mouse does.
constexpr std::chrono::milliseconds kWorkerStopWait{1500};

// Size passed to SetMessage for the line ShowWindowMessage draws.
constexpr int kMessageSize = 16;

// The tab the window opens a usable mouse on: the keys page.
constexpr int kKeysTabIndex = 1;
// The tab shown while the mouse is not usable.
constexpr int kHomeTabIndex = 0;

// Actions are enabled exactly when the pages are usable; the link counts as live only when the
// mouse is connected and its link is something other than None.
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

// Calls the visitor's overload for the event's type.
template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

}  // namespace

// The arguments are joined with spaces and searched as one string, so "-hide" matches anywhere,
// also inside a longer argument. An empty list gives false.
bool HasHideSwitch(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments)
        line += argument + " ";
    return line.find("-hide") != std::string::npos;
}

// unapplied_question_ is handed RunWithWait as its way to run a task behind a wait.
DeviceMainDlg::DeviceMainDlg(DeviceMainParts parts)
    : parts_(std::move(parts)),
      milestones_(parts_.report),
      unapplied_question_(controller_, *this, [this](int code) { return RunWithWait(code); }),
      controller_(MakeControllerParts(), *this)
{
    // Injected parts take precedence; without them the window opens and owns its own. Either way
    // the raw pointers always point at a live object.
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
    // ShutDown runs first because it calls wait_->TaskFinished, so wait_ must still exist at that
    // point.
    ShutDown();
    wait_.reset();
}

ControllerParts DeviceMainDlg::MakeControllerParts()
{
    // A copy of parts_ in which only post is replaced.
    ControllerParts controller = parts_;
    // The one place the controller's news crosses to the UI thread.
    controller.post = [this](std::function<void()> call) {
        // Already on the UI thread the call runs at once; from any other thread it is queued
        // through RunOnUiThread.
        if (QThread::currentThread() == thread())
            call();
        else
            RunOnUiThread(std::move(call));
    };
    return controller;
}

bool DeviceMainDlg::CreateMain(bool show)
{
    // A frameless popup of fixed size kMainWidth by kMainHeight.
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
    // pages_ owns the settings page; settings_page_ is only a pointer kept for the
    // desktop-settings refreshes.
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
    // Every callback captures this, so the host must not outlive the window.
    host.current_profile = [this] { return controller_.CurrentProfile(); };
    host.link = [this] { return controller_.Look().link_state; };
    host.queue_task = [this](int code) { return QueueTask(code); };
    host.set_light_mode = [this](int mode) { controller_.SetLightMode(mode); };
    host.confirm = [this](int title, int message) {
        return AskQuestion(LanText(message), this, LanText(title));
    };
    host.tell = [this](int title, int message) {
        ShowMessageBox(LanText(message), this, LanText(title), kMessageBoxOk);
    };
    host.look = [this] { return controller_.Look(); };
    host.run_with_wait = [this](int code) { RunWithWait(code); };
    host.post_message = [this](unsigned msg, uintptr_t wparam, intptr_t lparam) {
        PostMessage(msg, wparam, lparam);
    };
    host.edited = [this] {
        controller_.MarkEdited();
        ShowUnapplied();
        RefreshTray();
    };
    // Returns whether the store took the change; the unapplied marker is refreshed either way.
    host.store_sent_at_once = [this](const std::function<void(ConfigValues&)>& change, int code) {
        const bool stored = controller_.StoreSentAtOnce(change, code);
        ShowUnapplied();
        return stored;
    };
    host.refill_pages = [this] { pages_.FillAll(); };
    host.file_dialogs = &Dialogs();
    // Without a text output the typing key code is 0 and typing counts as allowed.
    host.typing_key_code = [this] { return parts_.text_output ? parts_.text_output->TypingKeyCode() : 0u; };
    host.can_type = [this] { return !parts_.text_output || parts_.text_output->CanType(); };
    host.recording_changed = [this](bool recording) { SetRecording(recording); };
    host.store_refused = [this] { TellChangeNotStored(); };
    return host;
}

SettingsPageParts DeviceMainDlg::SettingsParts()
{
    SettingsPageParts parts;
    parts.desktop_mouse = desktop_mouse_;
    parts.software_version = [this] {
        const std::string& version = controller_.Descriptor().version;
        // Falls back to kDefaultVersion when the descriptor names no version.
        return version.empty() ? std::string(kDefaultVersion) : version;
    };
    parts.device_version = [this] { return controller_.DeviceVersion(); };
    parts.receiver_version = [this] { return controller_.ReceiverVersion(); };
    parts.apply_language = [this](int code) { SwitchLanguage(code); };
    parts.restore_factory = [this] { return RestoreFactorySettings(); };
    parts.leave_unapplied = [this] { return unapplied_question_.MayGoOn(Leaving::FactoryRestore); };
    parts.open_mouse_panel = [] { return OpenDesktopMouseSettingsPanel(); };
    return parts;
}

bool DeviceMainDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    SetIcon("logo\\logo.png");
    // Typing in this window is never composed text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The tray is made before the controller starts, so the controller's first events can already
    // refresh it.
    MakeTray();

    controller_.LoadDescriptor();
    if (const std::string& version = controller_.Descriptor().version; !version.empty())
        GetControl(kFrameVersion)->SetTitle(version);
    if (const auto moved = controller_.OpenDatabase().moved_aside) {
        const std::filesystem::path file = *moved;
        // The path is copied into the call; the box shows once initialisation has returned.
        RunOnUiThread([this, file] { ShowMovedAside(file); });
    }
    FillProfileList();
    pages_.FillAll();
    // The worker starts only after the lists and pages are filled.
    controller_.Start();
    // Said once the window is up, not in the middle of building it.
    RunOnUiThread([this] { TellStartupProblems(); });
    return true;
}

void DeviceMainDlg::TellDatabaseProblem()
{
    const std::string message = controller_.DatabaseMessage();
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
    // Calls queued earlier may arrive after shutdown.
    if (IsShutDown())
        return;
    ShowWindowMessage();
    const DeviceDescriptor& descriptor = controller_.Descriptor();
    if (descriptor.state != DescriptorState::Read) {
        const int text = descriptor.state == DescriptorState::Missing ? kTextDescriptorMissing : kTextDescriptorDamaged;
        const std::string message = FormatText(LanText(text), {parts_.config_file.string()});
        // Also written to stderr, so the problem shows even where no box can be seen.
        std::fprintf(stderr, "qx-v9: %s\n", message.c_str());
        ShowMessageBox(message, this, "QX-V9", kMessageBoxOk);
    }
    TellUnusableLanguageFiles();
    TellDatabaseProblem();
}

void DeviceMainDlg::TellUnusableLanguageFiles()
{
    for (const std::filesystem::path& file : UnusableLanguageFiles()) {
        // insert().second is false for a file already reported, so each file is told once per run,
        // even across language switches.
        if (!told_language_files_.insert(file).second)
            continue;
        const std::string message = FormatText(LanText(kTextLanguageFileFallback), {file.string()});
        std::fprintf(stderr, "qx-v9: %s\n", message.c_str());
        ShowMessageBox(message, this, "QX-V9", kMessageBoxOk);
    }
}

void DeviceMainDlg::ShowWindowMessage()
{
    const DeviceDescriptor& descriptor = controller_.Descriptor();
    const DeviceLook& look = controller_.Look();
    std::string message;
    if (descriptor.state != DescriptorState::Read)
        message = FormatText(LanText(descriptor.state == DescriptorState::Missing ? kTextDescriptorMissing
                                                                                    : kTextDescriptorDamaged),
                             {parts_.config_file.string()});
    else
        message = controller_.DatabaseMessage();
    // The Bluetooth note appears only when there is no descriptor or database message to show.
    if (message.empty() && look.connected && look.link_state == LinkState::Bluetooth)
        message = LanText(kTextBluetoothMessage);
    // The line sits in the home page's free space; over another page it
    // would cover its controls, and message boxes say it there.
    if (current_page_ != kTabHome)
        message.clear();
    SetMessage(message, kMessageRect, kMessageSize);
}

// ---- Shut-down ----------------------------------------------------------------------

void DeviceMainDlg::ShutDown()
{
    // The state check makes repeat calls harmless: the destructor, closing and quitting all end up
    // here.
    if (IsShutDown())
        return;
    state_ = WindowState::ShutDown;
    // Held calls are dropped so that none of them runs on a window that is going away.
    after_dialogs_.Clear();
    if (tray_)
        tray_->Remove();
    // The window goes even when the worker's step does not end in time; the
    // controller then keeps the database open until it is destroyed.
    static_cast<void>(controller_.Stop(kWorkerStopWait));
    // Ends a running wait, so its modal loop returns.
    if (wait_)
        wait_->TaskFinished(wait_->TaskId());
    DestroyWindow();
}

void DeviceMainDlg::OnClose()
{
    CloseWindow();
}

void DeviceMainDlg::CloseWindow()
{
    // A window started hidden, with a tray available, only hides on close and says so in a notice.
    if (parts_.started_hidden && tray_->Available()) {
        ShowWindow(false);
        tray_->TellKeptInTray(*notices_);
        return;
    }
    // The unapplied-changes question can cancel the close.
    if (unapplied_question_.MayGoOn(Leaving::Close))
        ShutDown();
}

void DeviceMainDlg::QuitFromTray()
{
    // Dialogs are cancelled first so that the held quit can run as soon as they close. The quit
    // checks IsShutDown again, since the window may have gone meanwhile.
    after_dialogs_.CancelDialogs();
    after_dialogs_.Run([this] {
        if (!IsShutDown() && unapplied_question_.MayGoOn(Leaving::Quit))
            ShutDown();
    });
}

// ---- Tasks --------------------------------------------------------------------------

TaskResult DeviceMainDlg::RunWithWait(int code)
{
    // The wait is modal: while one runs no handler can start another.
    if (IsShutDown() || (wait_ && wait_->InModalLoop()))
        return TaskResult::Dropped;
    // A new wait replaces the previous one, which by now is no longer running.
    wait_ = std::make_unique<WaitDlg>();
    wait_->CreateOver(this);
    // Made before its task is queued, so no completion can miss it.
    waited_result_.reset();
    // OnTaskDone matches completions against this id.
    waited_task_ = QueueTask(code);
    wait_->TieToTask(waited_task_);
    wait_->Run();
    // Dropped when the wait ended without this task's result arriving.
    return waited_result_.value_or(TaskResult::Dropped);
}

void DeviceMainDlg::ShowCompletion(const TaskDone& done)
{
    const std::optional<UserMessage> message = controller_.MessageOf(done.completion);
    // On a yes, a question reruns the same task code under a new wait.
    if (message && message->question) {
        if (AskQuestion(message->text, this, message->title))
            RunWithWait(done.code);
    } else if (message) {
        ShowMessageBox(message->text, this, message->title, kMessageBoxOk);
    }
    if (done.result == TaskResult::DatabaseUnusable)
        ShowWindowMessage();
}

void DeviceMainDlg::ShowMovedAside(const std::filesystem::path& file)
{
    ShowMessageBox(FormatText(LanText(kTextDatabaseMovedAside), {file.string()}), this, "QX-V9",
                   kMessageBoxOk);
}

void DeviceMainDlg::BringToFront()
{
    milestones_.Tell("activated");
    if (isMinimized())
        showNormal();
    ShowWindow(true);
    // The question about kept changes waits until any open dialog has closed.
    if (!kept_profiles_.empty())
        after_dialogs_.Run([this] { AskAboutKept(); });
}

// ---- Control events -----------------------------------------------------------------

intptr_t DeviceMainDlg::OnMessage(int id, int event, intptr_t p1, intptr_t p2)
{
    // Frame routes come first; otherwise the pages are asked, and 1 means one of them handled the
    // event.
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
    // p1 carries the index of the newly chosen tab.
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
        // The frame's maximise look follows the window's actual state after OnMaximize.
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
        // Only a read asks about unapplied changes first, since it replaces what the pages show;
        // an apply goes straight on.
        if (id == kReadButton && !unapplied_question_.MayGoOn(Leaving::Read))
            break;
        RunWithWait(id == kApplyButton ? kTaskApply : kTaskReadDevice);
        break;
    case kResetProfileButton:
        OnResetProfile();
        break;
    case kImportProfileButton:
        OnImportProfile();
        break;
    case kExportProfileButton:
        OnExportProfile(controller_.CurrentProfile());
        break;
    default:
        return 0;
    }
    return 1;
}

intptr_t DeviceMainDlg::OnTabChange(intptr_t index)
{
    // The tab's item id names the page; a negative id means no page is chosen.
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
    // Read before Show, which builds the page on its first showing.
    const bool was_built = pages_.IsBuilt(place);
    if (!pages_.Show(*this, place) || was_built)
        return;
    // Built just now: the mouse's news so far went by it.
    Page& page = *pages_.Find(place);
    // A page built only now is given the current state: look and versions only if already known,
    // battery always.
    if (controller_.LookShown())
        page.OnLook(controller_.Look());
    if (controller_.VersionsKnown())
        page.OnVersions(controller_.DeviceVersion(), controller_.ReceiverVersion());
    page.OnBattery(controller_.BatteryLevel(), controller_.BatteryState());
}

void DeviceMainDlg::OnProfileSelected()
{
    // The list's item data is the profile number.
    const int profile = int(GetControl<MComboBox>(kProfileList)->GetCurData());
    if (profile != controller_.CurrentProfile() && !unapplied_question_.MayGoOn(Leaving::SwitchProfile)) {
        // Kept on the profile whose changes stay.
        FillProfileList();
        return;
    }
    switch (controller_.SelectProfile(profile)) {
    case DeviceController::Choice::Unchanged:
        break;
    case DeviceController::Choice::Refused:
        // The store keeps the other profile active: show what it holds.
        FillProfileList();
        TellChangeNotStored();
        break;
    case DeviceController::Choice::Done:
        // A read the question ran may have filled the list meanwhile.
        FillProfileList();
        pages_.FillAll();
        break;
    }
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
    if (controller_.ResetProfile() == DeviceController::Choice::Refused) {
        pages_.FillAll();
        TellChangeNotStored();
        return;
    }
    // Built pages hear of the reset before refilling, and then the reset is sent to the mouse
    // under a wait.
    pages_.ForEachBuilt([](Page& page) { page.OnProfileReset(); });
    pages_.FillAll();
    RunWithWait(kTaskResetProfile);
}

bool DeviceMainDlg::RestoreFactorySettings()
{
    if (!controller_.RestoreFactorySettings())
        return false;
    FillProfileList();
    pages_.FillAll();
    return true;
}

void DeviceMainDlg::OnImportProfile()
{
    const FileActionContext context{*parts_.store, Dialogs(), this};
    if (!ImportProfileWithDialog(context, controller_.CurrentProfile()))
        return;
    // Shown at once; the worker loads the profile again as after a switch.
    FillProfileList();
    pages_.FillAll();
    // Queued without a wait, so the window stays usable.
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
    // Injected dialogs take precedence; otherwise Qt dialogs are made at first use and kept for
    // the window's life.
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
        // wparam chooses import or export; for an export, lparam carries the profile number.
        if (wparam == kProfileFileImport)
            OnImportProfile();
        else if (wparam == kProfileFileExport)
            OnExportProfile(int(lparam));
        return 1;
    case kWmApplyLanguage:
        // After ApplyLanguage this falls through, so MDialog's handler also receives the message.
        ApplyLanguage();
        break;
    case kWmMacroListMenu:
    case kWmMacroInsertMenu:
    case kWmRecordListMenu:
        // Menu messages go to the pages; any they leave unhandled pass on to the base handler.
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
    const DeviceLook& look = controller_.Look();
    // The current look is passed as both current and previous. Once a look has been shown, a
    // usable mouse keeps its page and an unusable one goes home; before any look, a usable mouse
    // would open the keys page.
    OnLook({look, look, !controller_.LookShown()});
    ApplyFrameTexts(*this);
    FillProfileList();
    pages_.ApplyTexts();
    pages_.FillAll();
    TellUnusableLanguageFiles();
    // Other visible MDialogs also take the new texts.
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
    // Profiles are read again from the store each time the list is filled.
    parts_.store->LoadProfiles(profiles);
    auto* list = GetControl<MComboBox>(kProfileList);
    list->DelAllItems();
    // A stored name is the number of the text that names the profile.
    for (const ProfileData& profile : profiles)
        list->AddItem(LanText(ParseDecimal(profile.name)), profile.profile);
    // Selection is by item data, that is by profile number.
    list->SelectData(controller_.CurrentProfile());
    RefreshTray();
}

void DeviceMainDlg::ShowFrame()
{
    ShowFrameLook(*this, FrameLookFor(controller_.Look(), Recording()));
}

void DeviceMainDlg::SetRecording(bool recording)
{
    if (IsShutDown())
        return;
    // Leaving a recording returns the window to the open state.
    state_ = recording ? WindowState::Recording : WindowState::Open;
    ShowFrame();
    // The page change a lost mouse asked for while recording.
    if (!recording && controller_.LookShown() && !IsUsableLook(controller_.Look()))
        SelectPage(kHomeTabIndex);
}

void DeviceMainDlg::ShowUnapplied()
{
    ShowUnappliedChanges(*this, controller_.HasUnappliedChanges());
}

void DeviceMainDlg::paintEvent(QPaintEvent* event)
{
    MDialog::paintEvent(event);
    // Nothing happens until milestones_ reports a painted frame; then Shown is told through a
    // zero-delay timer.
    if (!milestones_.FramePainted())
        return;
    // After this frame has reached the screen.
    QTimer::singleShot(0, this, [this] { milestones_.Shown(); });
}

void DeviceMainDlg::hideEvent(QHideEvent* event)
{
    MDialog::hideEvent(event);
    // Hiding is reported as well.
    milestones_.Hidden();
}

// ---- The controller's events, on the UI thread ----------------------------------------

void DeviceMainDlg::OnControllerEvent(const ControllerEvent& event)
{
    // std::visit needs an overload for every event type, so adding an event type without a handler
    // here fails to compile.
    std::visit(Overloaded{
                   [this](const LookChanged& change) { OnLook(change); },
                   [this](const ProfileReloaded&) { OnProfileReloaded(); },
                   [this](const DatabaseRetried& retried) { OnDatabaseRetried(retried); },
                   [this](const VersionsRead& versions) { OnVersions(versions); },
                   [this](const BatteryChanged& battery) { OnBattery(battery); },
                   [this](const StageChanged& stage) {
                       // DPI stage changes go to every built page and update the tray.
                       pages_.ForEachBuilt([&](Page& page) { page.OnDpiStage(stage.stage_index); });
                       RefreshTray();
                   },
                   [this](const ReportRateChanged& rate) {
                       pages_.ForEachBuilt([&](Page& page) { page.OnReportRate(rate.rate_code); });
                   },
                   [this](const LightModeChanged& light) {
                       pages_.ForEachBuilt([&](Page& page) { page.OnLightMode(light.mode); });
                   },
                   [this](const PointerDefaultsDue&) { RestoreDesktopDefaults(); },
                   [this](const UnappliedKept& kept) { OnUnappliedKept(kept.profiles); },
                   [this](const TaskDone& done) { OnTaskDone(done); },
               },
               event);
}

void DeviceMainDlg::OnLook(const LookChanged& change)
{
    const DeviceLook& look = change.look;
    // False on a first look, so the first usable look moves to the keys page.
    const bool was_usable = !change.first && IsUsableLook(change.previous);
    // True when the mouse is inaccessible now, unless an earlier shown look already was. A first
    // look that is inaccessible therefore counts as new.
    const bool newly_inaccessible = look.inaccessible && !(!change.first && change.previous.inaccessible);

    ShowFrame();
    pages_.ForEachBuilt([&look](Page& page) { page.OnLook(look); });
    ShowWindowMessage();

    // A mouse that just became usable opens on the keys page; a change of
    // link while usable keeps the page the user is on. A recording keeps
    // its page until it stops.
    if (!Recording() && !IsUsableLook(look))
        SelectPage(kHomeTabIndex);
    else if (!Recording() && !was_usable)
        SelectPage(kKeysTabIndex);
    if (newly_inaccessible)
        std::fprintf(stderr, "%s\n", LanText(kTextDeviceNotAccessible).c_str());
    RefreshTray();
    // The milestone text carries the link state as its integer value, or "look none" when the
    // mouse is not connected.
    milestones_.Tell(look.connected ? "look " + std::to_string(static_cast<int>(look.link_state)) : "look none");
}

void DeviceMainDlg::OnProfileReloaded()
{
    FillProfileList();
    pages_.FillAll();
}

void DeviceMainDlg::OnDatabaseRetried(const DatabaseRetried& retried)
{
    // The lists are refilled only when the database opened on retry; the message line is refreshed
    // either way.
    if (retried.opened) {
        if (retried.moved_aside)
            ShowMovedAside(*retried.moved_aside);
        FillProfileList();
        pages_.FillAll();
    }
    ShowWindowMessage();
}

void DeviceMainDlg::OnVersions(const VersionsRead& versions)
{
    pages_.ForEachBuilt([&](Page& page) { page.OnVersions(versions.device, versions.receiver); });
}

void DeviceMainDlg::OnBattery(const BatteryChanged& battery)
{
    ShowFrameBattery(*this, battery.level, battery.state);
    pages_.ForEachBuilt([&](Page& page) { page.OnBattery(battery.level, battery.state); });
    // A desktop notice goes out only when the battery event carries one.
    if (battery.notice)
        notices_->Notify(BatteryNoticeTitle(*battery.notice), BatteryNoticeBody(*battery.notice));
    RefreshTray();
}

void DeviceMainDlg::RestoreDesktopDefaults()
{
    // A value the desktop refuses is simply shown as the desktop keeps it.
    static_cast<void>(RestoreDesktopMouseDefaults(*desktop_mouse_));
    settings_page_->ShowDesktopSettings();
}

void DeviceMainDlg::OnUnappliedKept(const std::vector<int>& profiles)
{
    // One question for all: a question already waiting takes these too.
    const bool waiting = !kept_profiles_.empty();
    // Duplicates are skipped, so each profile appears once however many events name it.
    for (const int profile : profiles) {
        if (std::find(kept_profiles_.begin(), kept_profiles_.end(), profile) == kept_profiles_.end())
            kept_profiles_.push_back(profile);
    }
    ShowUnapplied();
    RefreshTray();
    // A window in the tray asks when it is shown again.
    if (!waiting && isVisible())
        after_dialogs_.Run([this] { AskAboutKept(); });
}

void DeviceMainDlg::AskAboutKept()
{
    if (IsShutDown() || kept_profiles_.empty() || !isVisible())
        return;
    // The list is moved out and cleared before asking, so profiles kept during the question start
    // a new list and a new question.
    const std::vector<int> kept = std::move(kept_profiles_);
    kept_profiles_.clear();
    unapplied_question_.AskAboutKept(kept);
}

void DeviceMainDlg::OnTaskDone(const TaskDone& done)
{
    // Every completion is passed to the wait; only the awaited task's result is kept for
    // RunWithWait.
    if (wait_)
        wait_->TaskFinished(done.task_id);
    if (done.task_id == waited_task_)
        waited_result_ = done.result;
    ShowUnapplied();
    if (done.initial_read_done)
        milestones_.Read();
    // Said once the wait that may be running has ended.
    if (done.completion.say != Say::Nothing)
        RunOnUiThread([this, done] {
            if (!IsShutDown())
                ShowCompletion(done);
        });
    // An unusable database is shown on the message line at once, without waiting for the wait to
    // end.
    if (done.result == TaskResult::DatabaseUnusable)
        ShowWindowMessage();
    RefreshTray();
}

// ---- The tray icon ------------------------------------------------------------------

void DeviceMainDlg::MakeTray()
{
    // Only a desktop can hold a tray icon; elsewhere the menu is kept alone.
    const QString platform = QGuiApplication::platformName();
    // The tray's calls, each bound to this window.
    WindowTrayCalls calls;
    calls.bring_to_front = [this] { BringToFront(); };
    calls.toggle_window = [this] { ToggleWindow(); };
    calls.quit = [this] { QuitFromTray(); };
    // A choice made while a dialog is open waits until it closes.
    calls.choose_profile = [this](int profile) {
        after_dialogs_.Run([this, profile] {
            if (!IsShutDown())
                ChooseProfileFromTray(profile);
        });
    };
    calls.choose_stage = [this](int stage_index) { ChooseStageFromTray(stage_index); };
    calls.available = parts_.tray_available;
    // A tray icon is made only when the platform is neither offscreen nor minimal.
    tray_ = std::make_unique<WindowTray>(controller_, std::move(calls),
                                         platform != "offscreen" && platform != "minimal");
}

void DeviceMainDlg::RefreshTray()
{
    if (tray_)
        tray_->Refresh();
}

void DeviceMainDlg::ChooseProfileFromTray(int profile)
{
    // The profile list's choice and the apply button, as the user would.
    if (!IsProfile(profile) || !GetControl<MComboBox>(kProfileList)->SelectData(profile))
        return;
    OnProfileSelected();
    // The apply runs only when the switch actually went through, meaning neither the question nor
    // the store refused it.
    if (controller_.CurrentProfile() == profile)
        OnFrameClick(kApplyButton);
}

void DeviceMainDlg::ChooseStageFromTray(int stage_index)
{
    // The outcome decides what follows: nothing when unchanged, a refresh and a message when
    // refused, and a page and tray update when done.
    switch (controller_.ChooseStage(stage_index)) {
    case DeviceController::Choice::Unchanged:
        return;
    case DeviceController::Choice::Refused:
        RefreshTray();
        TellChangeNotStored();
        return;
    case DeviceController::Choice::Done:
        // [=] copies stage_index into the page call.
        pages_.ForEachBuilt([=](Page& page) { page.OnDpiStage(stage_index); });
        RefreshTray();
        return;
    }
}

void DeviceMainDlg::ToggleWindow()
{
    // A visible, unminimised window hides; a minimised or hidden one goes through BringToFront,
    // which restores it and may ask about kept changes.
    if (isVisible() && !isMinimized()) {
        ShowWindow(false);
        return;
    }
    BringToFront();
}
