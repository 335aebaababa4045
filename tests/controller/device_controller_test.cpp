// The controller on a real store and an in-process virtual mouse, its worker
// stepped on a ManualClock: what each finished task tells the user, the
// changes the mouse has not received, the look of a mouse that goes away or
// stops answering, the battery and its notices, the factory restore, and a
// database that cannot be used.
#include "controller/controller_test_support.h"

#include "platform/device_lock.h"
#include "protocol/mouse_lock.h"
#include "protocol/notifications.h"
#include "support/store_probe.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "worker/task_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

using controller_test::ControllerRig;
using qxtest::StoredValue;

namespace {

// What the user is told of a finished task; empty title when nothing.
UserMessage Told(const ControllerRig& rig, const TaskDone& done)
{
    return rig.controller->MessageOf(done.completion).value_or(UserMessage{});
}

TEST(DeviceController, StartsWithTheMouseReadAndItsNewsKept)
{
    ControllerRig rig;
    rig.device.mouse->WithMemory([](VirtualMouseMemory& m) {
        m.battery_level = 81;
        m.firmware = "207";
    });
    rig.Start();

    const auto looks = rig.Events<LookChanged>();
    ASSERT_FALSE(looks.empty());
    EXPECT_TRUE(looks.front().first);
    EXPECT_TRUE(rig.controller->LookShown());
    EXPECT_EQ(rig.controller->Look().link_state, LinkState::Cable);
    const auto reads = rig.Events<TaskDone>();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].code, kTaskInitialRead);
    EXPECT_EQ(reads[0].result, TaskResult::Succeeded);
    EXPECT_TRUE(reads[0].initial_read_done);
    EXPECT_EQ(reads[0].completion.say, Say::Nothing);
    EXPECT_TRUE(rig.controller->VersionsKnown());
    EXPECT_EQ(rig.controller->BatteryLevel(), 81);
    EXPECT_FALSE(rig.controller->HasUnappliedChanges());
    EXPECT_EQ(rig.controller->CurrentProfile(), 1);
    EXPECT_TRUE(rig.controller->DatabaseMessage().empty());
}

// Each row: a mouse set up to end the task one way, and what the user hears.
TEST(DeviceController, EachFinishedTaskTellsTheUserWhatHappened)
{
    struct Case {
        const char* name;
        int code;
        std::function<void(ControllerRig&)> arrange;
        TaskResult result;
        int title;
        int text;
        bool question;
    };
    auto nothing = [](ControllerRig&) {};
    auto silent = [](ControllerRig& rig) {
        VirtualFaults faults;
        faults.no_answer = true;
        rig.device.mouse->SetFaults(faults);
    };
    auto part = [](ControllerRig& rig) {
        VirtualFaults faults;
        faults.wrong_mark = 3;  // every try of the first button-slot command
        faults.only_code = 0x09;
        rig.device.mouse->SetFaults(faults);
    };
    auto macros = [](ControllerRig& rig) {
        for (int i = 0; i < 33; ++i)
            ASSERT_GT(rig.store.AddMacro("m" + std::to_string(i)), 0);
    };
    const Case cases[] = {
        {"apply", kTaskApply, nothing, TaskResult::Succeeded, kTextAppliedTitle, kTextApplied, false},
        {"apply to a silent mouse", kTaskApply, silent, TaskResult::Failed, kTextApplyFailedTitle, kTextApplyFailed,
         false},
        {"apply taken in part", kTaskApply, part, TaskResult::PartlyApplied, kTextApplyFailedTitle,
         kTextAppliedPartly, true},
        {"apply of too many macros", kTaskApply, macros, TaskResult::MacrosTooLarge, kTextApplyFailedTitle,
         kTextMacrosTooLarge, false},
        {"reset", kTaskResetProfile, nothing, TaskResult::Succeeded, kTextResetProfile, kTextResetDone, false},
        {"reset of a silent mouse", kTaskResetProfile, silent, TaskResult::Failed, kTextApplyFailedTitle,
         kTextResetFailed, false},
        {"read", kTaskReadDevice, nothing, TaskResult::Succeeded, 0, 0, false},
        {"restore", kTaskFactoryDefaults, nothing, TaskResult::Succeeded, kTextFactoryRestoredTitle,
         kTextFactoryRestored, false},
        {"restore of a silent mouse", kTaskFactoryDefaults, silent, TaskResult::Failed,
         kTextFactoryRestoreFailedTitle, kTextFactoryRestoreNotSent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.Start();
        c.arrange(rig);
        const TaskDone done = rig.Run(c.code);
        EXPECT_EQ(done.result, c.result);
        const UserMessage told = Told(rig, done);
        EXPECT_EQ(told.title, c.title ? LanText(c.title) : "");
        EXPECT_EQ(told.text, c.text ? LanText(c.text) : "");
        EXPECT_EQ(told.question, c.question);
    }
}

TEST(DeviceController, AMouseAnotherProgramHoldsIsSaidBusyAndNothingIsSent)
{
    ControllerRig rig;
    rig.Start();
    const size_t commands = rig.device.CommandCount();
    const MouseLock other = LockCurrentMouse(*rig.device.manager, std::chrono::milliseconds(0));
    ASSERT_TRUE(other.lock.Held());
    // Held by "another program" for longer than the wait: the worker's wait
    // is set to nothing so that the test does not sleep.
    ControllerParts parts = rig.Parts();
    rig.controller.reset();
    parts.mouse_wait = std::chrono::milliseconds(0);
    rig.events.clear();
    rig.controller = std::make_unique<DeviceController>(parts, rig);
    rig.controller->LoadDescriptor();
    rig.controller->OpenDatabase();
    rig.controller->Start();
    for (const int code : {kTaskApply, kTaskReadDevice, kTaskResetProfile}) {
        SCOPED_TRACE(code);
        const TaskDone done = rig.Run(code);
        EXPECT_EQ(done.result, TaskResult::MouseBusy);
        const UserMessage told = Told(rig, done);
        EXPECT_EQ(told.title, LanText(kTextMouseBusyTitle));
        EXPECT_EQ(told.text, LanText(kTextMouseBusy));
    }
    EXPECT_EQ(rig.device.CommandCount(), commands);
}

TEST(DeviceController, ATaskWithoutAMouseEndsSilently)
{
    ControllerRig rig;
    rig.Start();
    rig.Unplug();
    const TaskDone done = rig.Run(kTaskApply);
    EXPECT_EQ(done.result, TaskResult::Dropped);
    EXPECT_FALSE(rig.controller->MessageOf(done.completion).has_value());
    EXPECT_FALSE(rig.controller->Look().connected);
}

// ---- Changes the mouse has not received ---------------------------------------------

// The store's mark is the truth: edits set it, whoever made them; what the
// mouse took, or a read the user chose, clears it.
TEST(DeviceController, TheUnappliedStateFollowsEditsAndWhatTheMouseTook)
{
    ControllerRig rig;
    rig.Start();
    int dpi = 900;
    const auto edit = [&] {
        dpi += 100;
        ASSERT_TRUE(rig.store.UpdateConfig(1, [&](ConfigValues& v) { v.dpi[0] = dpi; }));
        rig.controller->MarkEdited();
    };
    struct Step {
        const char* name;
        bool edit;
        int code;
        bool silent;  // the mouse answers nothing during the task
        bool unapplied;
    };
    const Step steps[] = {
        {"an edit", true, 0, false, true},
        {"apply", false, kTaskApply, false, false},
        {"an edit, then read", true, kTaskReadDevice, false, false},
        {"an edit, then a failed apply", true, kTaskApply, true, true},
        {"a read that failed keeps it", false, kTaskReadDevice, true, true},
        {"an arrival read keeps it", false, kTaskArrival, false, true},
        {"apply", false, kTaskApply, false, false},
        {"a profile loaded keeps nothing", false, kTaskProfileChanged, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.edit)
            edit();
        VirtualFaults faults;
        faults.no_answer = step.silent;
        rig.device.mouse->SetFaults(faults);
        if (step.code)
            rig.Run(step.code);
        EXPECT_EQ(rig.controller->HasUnappliedChanges(), step.unapplied);
        EXPECT_EQ(rig.store.HasUnappliedChanges(1), step.unapplied);
    }
}

// A reset or a restore marks everything until the mouse took it.
TEST(DeviceController, AResetOrRestoreIsUnappliedUntilTheMouseTookIt)
{
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "the mouse does not answer" : "the mouse answers");
        ControllerRig rig;
        rig.Start();
        VirtualFaults faults;
        faults.no_answer = silent;
        rig.device.mouse->SetFaults(faults);
        ASSERT_EQ(rig.controller->ResetProfile(), DeviceController::Choice::Done);
        EXPECT_TRUE(rig.controller->HasUnappliedChanges());
        rig.Run(kTaskResetProfile);
        EXPECT_EQ(rig.controller->HasUnappliedChanges(), silent);

        ASSERT_TRUE(rig.controller->RestoreFactorySettings());
        EXPECT_TRUE(rig.controller->HasUnappliedChanges());
        const size_t before = rig.Events<TaskDone>().size();
        for (int step = 0; step < 10 && rig.Events<TaskDone>().size() == before; ++step)
            rig.controller->Step();
        ASSERT_GT(rig.Events<TaskDone>().size(), before);
        EXPECT_EQ(rig.Events<TaskDone>().back().code, kTaskFactoryDefaults);
        EXPECT_EQ(rig.controller->HasUnappliedChanges(), silent);
        EXPECT_EQ(rig.controller->UnappliedProfiles(false).size(), silent ? 5u : 0u);
    }
}

// The lighting mode and the DPI stage go to the mouse at once: once it took
// them they are no change it lacks, but settings marked before stay marked.
TEST(DeviceController, AChangeSentAtOnceIsUnappliedOnlyUntilTheMouseTookIt)
{
    struct Case {
        const char* name;
        bool marked_before;
        bool silent;
        int code;  // 0: the mouse holds it already
        bool unapplied;
    };
    const Case cases[] = {
        {"lighting taken", false, false, kTaskLighting, false},
        {"lighting not taken", false, true, kTaskLighting, true},
        {"lighting over an unsent edit", true, false, kTaskLighting, true},
        {"stage taken", false, false, kTaskDpiStage, false},
        {"stage the mouse reported", false, false, 0, false},
        {"stage over an unsent edit", true, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerRig rig;
        rig.Start();
        if (c.marked_before) {
            ASSERT_TRUE(rig.store.UpdateConfig(1, [](ConfigValues& v) { v.dpi[0] = 1234; }));
        }
        VirtualFaults faults;
        faults.no_answer = c.silent;
        rig.device.mouse->SetFaults(faults);
        const size_t before = rig.Events<TaskDone>().size();
        ASSERT_TRUE(rig.controller->StoreSentAtOnce([](ConfigValues& v) { v.dpi_index = 2; v.light_mode = 3; },
                                                    c.code));
        for (int step = 0; c.code && step < 10 && rig.Events<TaskDone>().size() == before; ++step)
            rig.controller->Step();
        if (c.code) {
            ASSERT_GT(rig.Events<TaskDone>().size(), before);
        }
        EXPECT_EQ(rig.controller->HasUnappliedChanges(), c.unapplied);
        EXPECT_EQ(StoredValue(rig.store, 1, ConfigKey::DpiIndex), 2);
    }
}

// The first read, an arrival or a read the user did not confirm never
// overwrites a profile the mouse lacks changes of: it reads the rest and
// tells which it kept. A confirmed read takes the mouse's values.
TEST(DeviceController, AReadNeverOverwritesChangesTheMouseLacks)
{
    ControllerRig rig;
    // What the user changed while the program was closed (or in qxv9ctl).
    rig.Start([&rig] {
        ASSERT_TRUE(rig.store.UpdateConfig(1, [](ConfigValues& v) { v.dpi[0] = 4321; }));
        KeyMacroData assignment;
        assignment.profile = 2;
        assignment.key_code = 3;
        assignment.macro_type = 1;
        assignment.macro_value = 4;
        ASSERT_NE(rig.store.SaveKeyAssignment(assignment), 0);
    });

    EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 4321);
    const auto kept = rig.Events<UnappliedKept>();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].profiles, (std::vector<int>{1, 2}));
    EXPECT_TRUE(rig.controller->HasUnappliedChanges());
    EXPECT_EQ(rig.controller->UnappliedProfiles(false), (std::vector<int>{1, 2}));
    EXPECT_EQ(rig.controller->UnappliedProfiles(true), (std::vector<int>{1}));

    rig.Unplug();
    rig.Plug();
    for (int step = 0; step < 20 && rig.Events<UnappliedKept>().size() < 2; ++step)
        rig.controller->Step();
    EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 4321);
    ASSERT_EQ(rig.Events<UnappliedKept>().size(), 2u);
    EXPECT_EQ(rig.Events<UnappliedKept>()[1].profiles, (std::vector<int>{1, 2}));

    // The user discarded them, with a mouse there to read.
    EXPECT_EQ(rig.Run(kTaskReadDevice).result, TaskResult::Succeeded);
    EXPECT_NE(StoredValue(rig.store, 1, DpiValueKey(0)), 4321);
    EXPECT_FALSE(rig.controller->HasUnappliedChanges());
    EXPECT_TRUE(rig.controller->UnappliedProfiles(false).empty());
}

TEST(DeviceController, ForgottenChangesAreOverwrittenByTheNextRead)
{
    ControllerRig rig;
    rig.Start([&rig] { ASSERT_TRUE(rig.store.UpdateConfig(1, [](ConfigValues& v) { v.dpi[0] = 4321; })); });
    ASSERT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 4321);
    rig.controller->ForgetUnapplied({1});
    EXPECT_FALSE(rig.controller->HasUnappliedChanges());
    rig.Run(kTaskArrival);
    EXPECT_NE(StoredValue(rig.store, 1, DpiValueKey(0)), 4321);
}

// The mouse's own reports change the store but are no changes for it.
TEST(DeviceController, TheMousesOwnReportsAreToldAndLeaveNothingUnapplied)
{
    ControllerRig rig;
    rig.Start();
    rig.Notify(kNotifyStageAndRate, 2, 1);
    rig.Notify(kNotifyLightMode, 3, 0);
    ASSERT_EQ(rig.Events<StageChanged>().size(), 1u);
    EXPECT_EQ(rig.Events<StageChanged>()[0].stage_index, 1);
    ASSERT_EQ(rig.Events<ReportRateChanged>().size(), 1u);
    EXPECT_EQ(rig.Events<ReportRateChanged>()[0].rate_code, 1);
    ASSERT_EQ(rig.Events<LightModeChanged>().size(), 1u);
    EXPECT_EQ(rig.Events<LightModeChanged>()[0].mode, 3);
    EXPECT_FALSE(rig.controller->HasUnappliedChanges());
}

// ---- Looks ----------------------------------------------------------------------------

TEST(DeviceController, AMouseSwitchedOffBehindItsReceiverLooksOfflineAndIsReadWhenBack)
{
    ControllerRig rig(VirtualKind::Receiver);
    rig.Start();
    ASSERT_TRUE(rig.controller->Look().pages_enabled);

    rig.device.mouse->SetMouseOnline(false);
    for (int step = 0; step < 5 && rig.controller->Look().pages_enabled; ++step) {
        rig.clock.Advance(kReceiverCheckMs);
        rig.controller->Step();
    }
    const LookChanged offline = rig.Events<LookChanged>().back();
    EXPECT_TRUE(offline.look.connected);
    EXPECT_FALSE(offline.look.pages_enabled);
    EXPECT_TRUE(offline.previous.pages_enabled);
    EXPECT_FALSE(offline.first);
    EXPECT_EQ(rig.controller->BatteryState(), kChargeUnknown);

    // What changed on the mouse meanwhile is read when it answers again.
    rig.device.mouse->WithMemory([](VirtualMouseMemory& m) { ConfigByte(m.profiles[0], 50) = 2; });
    rig.device.mouse->SetMouseOnline(true);
    for (int step = 0; step < 10 && StoredValue(rig.store, 1, ConfigKey::LiftoffHeight) != 2; ++step) {
        rig.clock.Advance(kReceiverCheckMs);
        rig.controller->Step();
    }
    EXPECT_TRUE(rig.controller->Look().pages_enabled);
    EXPECT_EQ(StoredValue(rig.store, 1, ConfigKey::LiftoffHeight), 2);
}

TEST(DeviceController, AnApplyToAMouseSwitchedOffShowsItOfflineFirstAndOffersNoRetry)
{
    for (const int code : {kTaskApply, kTaskResetProfile}) {
        SCOPED_TRACE(code);
        ControllerRig rig(VirtualKind::Receiver);
        rig.Start();
        ASSERT_TRUE(rig.controller->Look().pages_enabled);
        rig.device.mouse->SetMouseOnline(false);
        rig.events.clear();

        const TaskDone done = rig.Run(code);
        EXPECT_EQ(done.result, TaskResult::Failed);
        EXPECT_EQ(done.completion.say, Say::Message);
        EXPECT_EQ(done.completion.text, code == kTaskApply ? kTextApplyMouseOffline : kTextResetMouseOffline);
        // The header turned offline before the failure was told.
        const auto offline = std::find_if(rig.events.begin(), rig.events.end(), [](const ControllerEvent& e) {
            const LookChanged* change = std::get_if<LookChanged>(&e);
            return change && change->look.connected && !change->look.pages_enabled;
        });
        const auto told = std::find_if(rig.events.begin(), rig.events.end(),
                                       [](const ControllerEvent& e) { return std::holds_alternative<TaskDone>(e); });
        ASSERT_NE(offline, rig.events.end());
        EXPECT_LT(offline - rig.events.begin(), told - rig.events.begin());
    }
}

TEST(DeviceController, FollowsTheMouseAwayAndBack)
{
    ControllerRig rig;
    rig.Start();
    rig.Unplug();
    rig.controller->Step();
    EXPECT_FALSE(rig.controller->Look().connected);
    rig.Plug();
    rig.controller->Step();
    EXPECT_TRUE(rig.controller->Look().connected);
    EXPECT_EQ(rig.Events<TaskDone>().back().code, kTaskArrival);
    EXPECT_EQ(rig.Events<TaskDone>().back().result, TaskResult::Succeeded);
}

// ---- The battery ----------------------------------------------------------------------

TEST(DeviceController, TheBatteryIsKeptAndANoticeGivenOncePerCrossing)
{
    ControllerRig rig(VirtualKind::Receiver);
    rig.Start();
    struct Reading {
        int level;
        int state;
        std::optional<BatteryNoticeKind> notice;
    };
    const Reading readings[] = {
        {40, 0, {}}, {14, 0, BatteryNoticeKind::Low}, {13, 0, {}}, {6, 0, {}}, {30, 1, {}},
        {15, 0, BatteryNoticeKind::Low}, {16, 0, {}}, {4, 0, BatteryNoticeKind::AlmostEmpty},
    };
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.level);
        rig.Notify(kNotifyBattery, uint8_t(r.level), uint8_t(r.state));
        const BatteryChanged told = rig.Events<BatteryChanged>().back();
        EXPECT_EQ(told.level, r.level);
        EXPECT_EQ(rig.controller->BatteryLevel(), r.level);
        EXPECT_EQ(rig.controller->BatteryState(), r.state);
        ASSERT_EQ(told.notice.has_value(), r.notice.has_value());
        EXPECT_TRUE(!r.notice || told.notice->kind == *r.notice);
    }
}

// ---- Profiles and stages ----------------------------------------------------------------

TEST(DeviceController, AProfileChosenIsStoredAndLoadedToTheMouse)
{
    ControllerRig rig;
    rig.Start();
    EXPECT_EQ(rig.controller->SelectProfile(1), DeviceController::Choice::Unchanged);
    EXPECT_EQ(rig.controller->SelectProfile(3), DeviceController::Choice::Done);
    EXPECT_EQ(rig.controller->CurrentProfile(), 3);
    EXPECT_EQ(rig.store.GetActiveProfile(), 3);
    rig.controller->Step();
    EXPECT_EQ(rig.Events<TaskDone>().back().code, kTaskProfileChanged);
    EXPECT_EQ(rig.Events<TaskDone>().back().result, TaskResult::Succeeded);
    EXPECT_EQ(rig.Events<ProfileReloaded>().back().profile, 3);

    EXPECT_EQ(rig.controller->ChooseStage(4), DeviceController::Choice::Done);
    EXPECT_EQ(StoredValue(rig.store, 3, ConfigKey::DpiIndex), 4);
    rig.controller->Step();
    EXPECT_EQ(rig.Events<TaskDone>().back().code, kTaskDpiStage);
    EXPECT_EQ(rig.controller->ChooseStage(-1), DeviceController::Choice::Unchanged);
    EXPECT_EQ(rig.controller->ChooseStage(kDpiStages), DeviceController::Choice::Unchanged);
}

// ---- The factory restore ------------------------------------------------------------

TEST(DeviceController, AFactoryRestoreEmptiesTheStoreAndRestoresTheMouse)
{
    ControllerRig rig;
    rig.Start();
    ASSERT_EQ(rig.controller->SelectProfile(3), DeviceController::Choice::Done);
    ASSERT_TRUE(rig.store.UpdateConfig(3, [](ConfigValues& v) { v.dpi[0] = 3200; }));
    rig.controller->MarkEdited();
    rig.controller->Step();

    ASSERT_TRUE(rig.controller->RestoreFactorySettings());
    EXPECT_EQ(rig.controller->CurrentProfile(), 1);
    EXPECT_EQ(StoredValue(rig.store, 3, DpiValueKey(0)), ConfigValues::Defaults().dpi[0]);
    const size_t pointer_defaults = rig.Events<PointerDefaultsDue>().size();
    rig.controller->Step();
    const TaskDone done = rig.Events<TaskDone>().back();
    EXPECT_EQ(done.code, kTaskFactoryDefaults);
    EXPECT_EQ(done.result, TaskResult::Succeeded);
    const std::optional<UserMessage> said = rig.controller->MessageOf(done.completion);
    ASSERT_TRUE(said.has_value()) << "a restore ends with a word";
    EXPECT_EQ(said->title, LanText(kTextFactoryRestoredTitle));
    EXPECT_EQ(rig.Events<PointerDefaultsDue>().size(), pointer_defaults + 1);
    EXPECT_FALSE(rig.controller->HasUnappliedChanges());
    const VirtualMouseMemory memory = rig.device.Memory();
    for (size_t p = 0; p < memory.profiles.size(); ++p)
        EXPECT_EQ(memory.profiles[p].slots, FactoryProfiles()[p].slots) << "profile " << p + 1;
}

TEST(DeviceController, ARestoreThatCannotReopenTheDatabaseSendsNothing)
{
    ControllerRig rig;
    rig.Start();
    const size_t commands = rig.device.CommandCount();
    // A folder where the database file belongs once the controller let go of it.
    const std::filesystem::path file = rig.store.DatabasePath();
    rig.store.Close();
    std::filesystem::remove(file);
    std::filesystem::create_directories(file);
    EXPECT_FALSE(rig.controller->RestoreFactorySettings());
    rig.controller->Step();
    EXPECT_EQ(rig.device.CommandCount(), commands);
}

// ---- A database that cannot be used -----------------------------------------------------

TEST(DeviceController, ADatabaseInTheWayIsNamedAndNothingIsSentFromIt)
{
    ControllerRig rig;
    const DeviceDescriptor descriptor = LoadDeviceDescriptor(rig.Parts().config_file);
    const auto file = SettingsStore::DatabaseFile(rig.data_folder, DeviceNameForType(descriptor, 101));
    std::filesystem::create_directories(file);
    rig.Start();
    EXPECT_FALSE(rig.store.IsOpened());
    const std::string message = rig.controller->DatabaseMessage();
    EXPECT_EQ(message, FormatText(LanText(kTextDatabaseUnusable), {file.string(), LanText(kTextDatabaseIsFolder)}));

    const TaskDone done = rig.Run(kTaskApply);
    EXPECT_EQ(done.result, TaskResult::DatabaseUnusable);
    const UserMessage told = Told(rig, done);
    EXPECT_EQ(told.title, LanText(kTextDatabaseTitle));
    EXPECT_EQ(told.text, message);

    // Still in the way: tried, not opened. Then out of the way: opened.
    EXPECT_FALSE(rig.controller->EnsureDatabase());
    ASSERT_FALSE(rig.Events<DatabaseRetried>().empty());
    EXPECT_FALSE(rig.Events<DatabaseRetried>().back().opened);
    std::filesystem::remove(file);
    EXPECT_TRUE(rig.controller->EnsureDatabase());
    EXPECT_TRUE(rig.Events<DatabaseRetried>().back().opened);
    EXPECT_TRUE(rig.controller->DatabaseMessage().empty());
}

TEST(DeviceController, ADamagedDatabaseIsMovedAsideAndNamed)
{
    ControllerRig rig;
    const DeviceDescriptor descriptor = LoadDeviceDescriptor(rig.Parts().config_file);
    const auto file = SettingsStore::DatabaseFile(rig.data_folder, DeviceNameForType(descriptor, 101));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "not a database, not at all, but long enough to be looked at";
    DeviceController controller(rig.Parts(), rig);
    controller.LoadDescriptor();
    const DatabaseOpening opening = controller.OpenDatabase();
    EXPECT_TRUE(opening.opened);
    ASSERT_TRUE(opening.moved_aside.has_value());
    EXPECT_TRUE(std::filesystem::exists(*opening.moved_aside));
}

// ---- Shut-down --------------------------------------------------------------------------

TEST(DeviceController, NothingIsToldOrQueuedOnceStopped)
{
    ControllerRig rig;
    rig.Start();
    EXPECT_TRUE(rig.controller->Stop(std::chrono::milliseconds(100)));
    EXPECT_TRUE(rig.controller->Stopped());
    EXPECT_FALSE(rig.store.IsOpened());
    const size_t events = rig.events.size();
    EXPECT_EQ(rig.controller->QueueTask(kTaskApply), 0);
    rig.Unplug();
    rig.controller->Step();
    EXPECT_EQ(rig.events.size(), events);
}

}  // namespace
