// The device worker driven step by step on a ManualClock: every task code,
// tasks dropped without a device, hot-plug, the notifications of the idle
// poll, the receiver whose mouse comes online, and one fault table: odd values
// from the mouse, failing commands, and what store, mouse and window show.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buttons/button_function.h"
#include "protocol/device_commands.h"
#include "store/store_test_support.h"
#include "worker_test_support.h"
#include "support/store_probe.h"
#include "support/fake_power_supply.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

using namespace qxtest;

namespace {

using qxtest::Bytes;
using worker_test::Finished;
using worker_test::RunIdle;
using worker_test::WorkerRig;

// Collects the byte at index 2 of each logged command, which the tests compare with the kCmd
// constants and with literal code lists. Each command must hold at least three bytes.
std::vector<uint8_t> Codes(const std::vector<Bytes>& commands)
{
    std::vector<uint8_t> codes;
    for (const Bytes& command : commands)
        codes.push_back(command[2]);
    return codes;
}

// Every row of every table, to tell whether a task changed the store.
qxtest::Rows Dump(SettingsStore& store)
{
    // Rows gathered from every table, each tagged with its table's name, so that two dumps taken
    // before and after a task compare equal only if no table changed.
    qxtest::Rows all;
    // The dump reads the database file directly through qxtest::Query rather than through the
    // store's own accessors.
    const auto path = store.DatabasePath();
    // Ordering the table names keeps two dumps of an unchanged store in the same order, so a plain
    // vector comparison works.
    for (const auto& table : qxtest::Query(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        // The table name is quoted as an identifier, so names that need quoting are still read.
        for (auto row : qxtest::Query(path, "SELECT * FROM \"" + table[0] + "\"")) {
            // The table name goes in front of each row so that equal rows from two different
            // tables never match each other.
            row.insert(row.begin(), table[0]);
            all.push_back(row);
        }
    }
    return all;
}

// Each test gets a fresh clock and rig. Time advances only when the test or the worker moves the
// clock.
class WorkerTest : public ::testing::Test {
protected:
    ManualClock clock;
    // The rig is built from clock, and members are initialised in declaration order, so clock has
    // to stay declared before rig.
    WorkerRig rig{clock};
};

// Nothing is run here. The rig's construction already scanned, and the scan alone produced exactly
// one look and a first battery report of level 0.
TEST_F(WorkerTest, ScanShowsTheDeviceLook)
{
    // Looks() is copied into a local before indexing, so later observer calls cannot change it.
    const auto looks = rig.observer.Looks();
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_TRUE(looks[0].connected);
    EXPECT_TRUE(looks[0].pages_enabled);
    EXPECT_EQ(looks[0].link_state, LinkState::Cable);
    EXPECT_FALSE(looks[0].inaccessible);
    EXPECT_EQ(rig.observer.Batteries().front(), std::make_pair(0, 2));
    EXPECT_TRUE(rig.worker.IsConnected());
}

TEST_F(WorkerTest, InitialReadFillsTheStoreOnce)
{
    // Byte 10 of the mouse's first profile is what lands in the store as profile 1's LightMode (5
    // here), and the battery level reaches the observer unchanged.
    rig.device.mouse->WithMemory([](VirtualMouseMemory& m) {
        ConfigByte(m.profiles[0], 10) = 5;
        m.battery_level = 77;
        m.firmware = "207";
    });
    // The firmware string "207" is shown as "2.0.7", one part per character. The receiver part
    // stays "0.0.0" on a cable.
    EXPECT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
    EXPECT_TRUE(rig.worker.InitialReadDone());
    EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 5);
    EXPECT_EQ(rig.observer.Reloads(), std::vector<int>{1});
    EXPECT_EQ(rig.observer.Batteries().back(), std::make_pair(77, 0));
    ASSERT_EQ(rig.observer.Versions().size(), 1u);
    EXPECT_EQ(rig.observer.Versions()[0], std::make_pair(std::string("2.0.7"), std::string("0.0.0")));

    // Read once: a second task 1 reads nothing.
    const size_t sent = rig.device.CommandCount();
    // The second run still succeeds but sends no command, because the command count stays at its
    // value from before.
    EXPECT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
    EXPECT_EQ(rig.device.CommandCount(), sent);
}

TEST_F(WorkerTest, ReceiverVersionIsShownBehindAReceiver)
{
    ManualClock receiver_clock;
    // A separate rig on its own clock. The fixture's cable rig is not used by this test.
    WorkerRig receiver(receiver_clock, VirtualKind::Receiver);
    receiver.Run(kTaskInitialRead);
    ASSERT_EQ(receiver.observer.Versions().size(), 1u);
    EXPECT_EQ(receiver.observer.Versions()[0].second, "2.1.0");
    EXPECT_EQ(receiver.observer.Looks().back().link_state, LinkState::Receiver);
}

TEST_F(WorkerTest, TasksTakenWithoutADeviceAreDropped)
{
    // The mouse goes away between the click on apply and the worker taking it.
    rig.device.Unplug();
    // The first Step takes the removal and the second takes the apply, in queue order. Both report
    // Dropped because the device is already gone.
    rig.worker.QueueTask(kTaskRemoval);
    const int apply = rig.worker.QueueTask(kTaskApply);
    rig.worker.Step();
    EXPECT_FALSE(rig.worker.IsConnected());
    EXPECT_EQ(rig.observer.LastFinished().result, TaskResult::Dropped);
    rig.worker.Step();
    const Finished finished = rig.observer.LastFinished();
    EXPECT_EQ(finished.id, apply);
    EXPECT_EQ(finished.result, TaskResult::Dropped);
    EXPECT_FALSE(rig.observer.Looks().back().connected);
    EXPECT_FALSE(rig.observer.Looks().back().pages_enabled);
    // Every other code that needs a device is dropped the same way, and none of them reloads a
    // page.
    for (const int code : {kTaskInitialRead, kTaskProfileChanged, kTaskReadDevice, kTaskLighting, kTaskDpiStage,
                           kTaskResetProfile, kTaskFactoryDefaults})
        EXPECT_EQ(rig.Run(code).result, TaskResult::Dropped) << code;
    EXPECT_TRUE(rig.observer.Reloads().empty());
}

TEST_F(WorkerTest, UnplugAndPlugRescanAndReadAgain)
{
    // The first read is done before the unplug, so the arrival's reload is the second one in
    // Reloads().
    rig.Run(kTaskInitialRead);
    rig.device.Unplug();
    rig.Run(kTaskRemoval);
    EXPECT_FALSE(rig.observer.Looks().back().connected);

    rig.device.Plug();
    // Taken before Run so the settle wait that the arrival task sleeps through is included in the
    // measured gap.
    const uint32_t queued_at = clock.NowMs();
    EXPECT_EQ(rig.Run(kTaskArrival).result, TaskResult::Succeeded);
    // The new interface gets a second before the rescan.
    EXPECT_GE(rig.observer.LookTimes().back() - queued_at, kArrivalSettleMs);
    EXPECT_TRUE(rig.observer.Looks().back().connected);
    EXPECT_EQ(rig.observer.Reloads().size(), 2u);
    // The test expects the battery read to be the first logged command.
    EXPECT_EQ(rig.device.Commands().front()[2], kCmdReadBattery);
}

TEST_F(WorkerTest, EveryApplyRunsAndReportsOnItsOwn)
{
    std::vector<int> ids;
    // Three applies are queued before any step runs, so none of them can merge with another.
    for (int i = 0; i < 3; ++i)
        ids.push_back(rig.worker.QueueTask(kTaskApply));
    for (int i = 0; i < 3; ++i) {
        const uint32_t before = clock.NowMs();
        rig.worker.Step();
        // Each Step finishes exactly one apply, oldest first, and the clock has moved at least
        // kAfterTaskMs by the time it returns.
        EXPECT_EQ(rig.observer.LastFinished().id, ids[static_cast<size_t>(i)]);
        EXPECT_EQ(rig.observer.LastFinished().result, TaskResult::Succeeded);
        EXPECT_GE(clock.NowMs() - before, kAfterTaskMs);
    }
    const auto codes = Codes(rig.device.Commands());
    // Each apply sends its own end-of-macros and report-rate commands, so three applies give three
    // of each.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kCmdEndMacroData), 3);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kCmdWriteReportRate), 3);
}

TEST_F(WorkerTest, ProfileLightingAndStageTasks)
{
    // Only the store's active profile changes. The profile-changed task then has to pick it up
    // into the worker and reload page 4.
    EXPECT_TRUE(rig.t.store.SetActiveProfile(4));
    rig.Run(kTaskProfileChanged);
    EXPECT_EQ(rig.worker.CurrentProfile(), 4);
    EXPECT_EQ(rig.observer.Reloads().back(), 4);

    // The light mode sits in the worker, not in the store, and the lighting task sends it at bytes
    // 8 and 11 of its command.
    rig.worker.SetLightMode(3);
    EXPECT_EQ(rig.Run(kTaskLighting).result, TaskResult::Succeeded);
    Bytes sent = rig.device.Commands().back();
    EXPECT_EQ(sent[2], kCmdWriteLightMode);
    EXPECT_EQ(sent[8], 3);
    EXPECT_EQ(sent[11], 3);
    EXPECT_EQ(rig.device.Memory().light_mode, 3);

    // The stored stage index starts at 0 and the mouse's starts at 1: stored "1" is sent as 2.
    // Bytes 12 and 13 form the little-endian DPI value of that stage, 1600 here.
    EXPECT_TRUE(rig.t.store.SetConfigValue(4, KeyName(ConfigKey::DpiIndex), "1"));
    EXPECT_EQ(rig.Run(kTaskDpiStage).result, TaskResult::Succeeded);
    sent = rig.device.Commands().back();
    EXPECT_EQ(sent[2], kCmdWriteDpiStage);
    EXPECT_EQ(sent[11], 2);
    EXPECT_EQ(sent[12] | sent[13] << 8, 1600);
}

TEST_F(WorkerTest, ReadTaskReloadsThePagesEvenWhenTheReadFails)
{
    // With no answer at all the read fails, yet the pages are still reloaded exactly once.
    rig.device.mouse->SetFaults({.no_answer = true});
    EXPECT_EQ(rig.Run(kTaskReadDevice).result, TaskResult::Failed);
    EXPECT_EQ(rig.observer.Reloads().size(), 1u);
}

TEST_F(WorkerTest, ProfileResetShowsTheStoredLightMode)
{
    // The reset shows the light mode that was stored for profile 1, hands it to the worker, and
    // signals pointer defaults once.
    EXPECT_TRUE(rig.t.store.SetConfigValue(1, KeyName(ConfigKey::LightMode), "4"));
    EXPECT_EQ(rig.Run(kTaskResetProfile).result, TaskResult::Succeeded);
    EXPECT_EQ(rig.observer.Lights(), std::vector<int>{4});
    EXPECT_EQ(rig.worker.LightMode(), 4);
    EXPECT_EQ(rig.observer.PointerDefaults(), 1u);
    EXPECT_EQ(Codes(rig.device.Commands()), (std::vector<uint8_t>{0x09, 0x09, 0x09, 0x09, 0x09, 0x0F, 0x22, 0x23}));
}

TEST_F(WorkerTest, FactoryRestoreSendsTheRecreatedDefaultsOfProfileOne)
{
    // The factory task must give the same result whether the store was first emptied or first
    // restored to its defaults.
    for (const bool emptied : {false, true}) {
        SCOPED_TRACE(emptied ? "store emptied" : "store restored");
        // Profile 3 is given a non-default value and made current, so the test can see the task
        // switch back to profile 1.
        EXPECT_TRUE(rig.t.store.SetConfigValue(3, KeyName(ConfigKey::ReportRate), "9"));
        rig.worker.SetCurrentProfile(3);
        if (emptied)
            ASSERT_TRUE(rig.t.store.ClearAll());
        else
            ASSERT_TRUE(rig.t.store.RestoreFactoryDefaults(rig.t.folder.path(), "QX-V9"));
        // Commands logged before this pass are skipped, so each pass compares only its own codes.
        const size_t before = rig.device.CommandCount();
        EXPECT_EQ(rig.Run(kTaskFactoryDefaults).result, TaskResult::Succeeded);
        EXPECT_EQ(rig.worker.CurrentProfile(), 1);
        EXPECT_EQ(rig.t.store.GetActiveProfile(), 1);
        EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::ReportRate), 4);  // on the cable
        const auto sent = rig.device.Commands();
        // The signed cast is needed for iterator arithmetic on the offset.
        const auto codes = Codes({sent.begin() + static_cast<long>(before), sent.end()});
        EXPECT_EQ(codes, (std::vector<uint8_t>{0x0D, 0x0D, 0x10, 0x09, 0x09, 0x09, 0x09, 0x09, 0x0F, 0x30}));
        // The mouse got the defaults, not an empty configuration.
        const auto memory = rig.device.Memory();
        // Byte 11 holds the report rate (4 on the cable), and bytes 14 and 15 hold a little-endian
        // 1200, so the defaults reached the mouse.
        EXPECT_EQ(ConfigByte(memory.profiles[0], 11), 4);
        EXPECT_EQ(ConfigByte(memory.profiles[0], 14) | ConfigByte(memory.profiles[0], 15) << 8, 1200);
        EXPECT_EQ(rig.observer.Lights().back(), 1);
        EXPECT_EQ(rig.observer.Reloads().back(), 1);
    }
    // One completion per pass of the loop.
    EXPECT_EQ(rig.observer.FactoryDone(), 2u);
}

TEST_F(WorkerTest, MacrosThatDoNotFitAreReportedAsSuch)
{
    // 33 macros are more than an apply can send. The task reports MacrosTooLarge before any
    // command goes out.
    for (int i = 0; i < 33; ++i)
        EXPECT_GT(rig.t.store.AddMacro("m" + std::to_string(i)), 0);
    EXPECT_EQ(rig.Run(kTaskApply).result, TaskResult::MacrosTooLarge);
    EXPECT_EQ(rig.device.CommandCount(), 0u);
}

// ---- Notifications through the idle step.

class IdleTest : public WorkerTest {
protected:
    // Pushes one notification, moves the clock by the throttle interval, then runs one idle step
    // that can read it.
    void Notify(uint8_t kind, uint8_t first, uint8_t second)
    {
        rig.device.Backend().PushInputReport(rig.device.path, VirtualMouse::Notification(kind, first, second));
        clock.Advance(kNotificationThrottleMs);
        rig.worker.Step();
    }
};

TEST_F(IdleTest, EachKindChangesTheStoreAndThePage)
{
    rig.Run(kTaskInitialRead);
    // The mouse's stage 4 is stored as index 3 and the rate 1 is stored as given, and each value
    // is reported to the page once.
    Notify(0x10, 4, 1);
    EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::DpiIndex), 3);
    EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::ReportRate), 1);
    EXPECT_EQ(rig.observer.Stages(), std::vector<int>{3});
    EXPECT_EQ(rig.observer.Rates(), std::vector<int>{1});

    // A repeated stage is not reported again. Only the changed rate is added to Rates().
    Notify(0x10, 4, 3);  // same stage: only the rate
    EXPECT_EQ(rig.observer.Stages(), std::vector<int>{3});
    EXPECT_EQ(rig.observer.Rates(), (std::vector<int>{1, 3}));

    Notify(0x11, 9, 0);  // a mode the program does not list is kept as the mouse sent it
    EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 9);
    EXPECT_EQ(rig.observer.Lights(), std::vector<int>{9});
    EXPECT_EQ(rig.worker.LightMode(), 9);

    // A level of 150 is shown as 100, and the second byte passes through as the status.
    Notify(0xD0, 150, 1);
    EXPECT_EQ(rig.observer.Batteries().back(), std::make_pair(100, 1));

    Notify(0x60, 1, 0);
    EXPECT_EQ(rig.output.Typed(), u"[微笑]");
    // The second notification adds nothing to the typed text; only the first one typed it.
    Notify(0x50, 110, 0);
    EXPECT_EQ(rig.output.Typed(), u"[微笑]");
}

TEST_F(IdleTest, FFQueuesTheStageWriteBack)
{
    // A stored stage index of 4 is what the queued write must send.
    EXPECT_TRUE(rig.t.store.SetConfigValue(1, KeyName(ConfigKey::DpiIndex), "4"));
    // An 0xFF stage stores the rate but not the stage, and queues a stage write instead of
    // reporting a stage.
    Notify(0x10, 0xFF, 2);
    EXPECT_EQ(rig.worker.PendingTasks(), 1u);
    EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::ReportRate), 2);
    EXPECT_TRUE(rig.observer.Stages().empty());
    rig.worker.Step();
    EXPECT_EQ(rig.observer.LastFinished().code, kTaskDpiStage);
    const Bytes sent = rig.device.Commands().back();
    EXPECT_EQ(sent[2], kCmdWriteDpiStage);
    // The stored index 4 goes out as 5, the same one-based shift the stage task uses.
    EXPECT_EQ(sent[11], 5);
}

TEST_F(IdleTest, AQueuedTaskGoesBeforeThePoll)
{
    // The report is pushed and the throttle has passed, but Run first takes the queued stage task,
    // so no light change is seen yet.
    rig.device.Backend().PushInputReport(rig.device.path, VirtualMouse::Notification(0x11, 2, 0));
    clock.Advance(kNotificationThrottleMs);
    rig.Run(kTaskDpiStage);
    EXPECT_TRUE(rig.observer.Lights().empty());
    // Only the next idle step polls and handles the waiting report.
    rig.worker.Step();
    EXPECT_EQ(rig.observer.Lights(), std::vector<int>{2});
}

// Time moves only by sleeps, as on a ManualClock, and the test acts once
// when it reaches a chosen tick: in the middle of a wait of the worker.
class CueClock : public ManualClock {
public:
    // Fires the cue only from inside a sleep, once the clock reaches cue_at_. A cue set for a time
    // already passed fires at the next sleep.
    void SleepMs(uint32_t ms) override
    {
        // The clock is advanced first, so the cue sees the time after the sleep.
        ManualClock::SleepMs(ms);
        if (cue_ && NowMs() >= cue_at_)
            std::exchange(cue_, nullptr)();
    }
    // Replaces any cue that has not fired yet. Only one cue is held at a time.
    void Cue(uint32_t at, std::function<void()> action)
    {
        cue_at_ = at;
        cue_ = std::move(action);
    }

private:
    // Compared with NowMs() after every sleep while cue_ is set.
    uint32_t cue_at_ = 0;
    // Cleared by std::exchange before it is called, so it fires only once, and an action may set a
    // new cue without losing it.
    std::function<void()> cue_;
};

// The user clicks apply 300 ms into the poll's wait for a report; the mouse
// sends a report at that moment or a little later, while the apply runs.
struct ClickDuringThePoll {
    // The whole scenario runs in the constructor: an initial read, the throttle wait, then one
    // idle Step. During that Step's wait the cue pushes a report (delayed by report_after_ms) and
    // queues an apply.
    explicit ClickDuringThePoll(uint32_t report_after_ms)
    {
        // The constructor body runs after clock and rig are built, because members are initialised
        // first in declaration order.
        rig.Run(kTaskInitialRead);
        clock.Advance(kNotificationThrottleMs);
        poll_start = clock.NowMs();
        // The cue time is counted from the start of the poll, 300 ms in, not from when the cue is
        // set.
        clock.Cue(poll_start + 300, [this, report_after_ms] {
            clicked_at = clock.NowMs();
            rig.device.Backend().PushInputReport(rig.device.path, VirtualMouse::Notification(0x11, 2, 0),
                                                 report_after_ms);
            rig.worker.QueueTask(kTaskApply);
        });
        // The request count is taken before the Step, so the first request after it is the apply's
        // first command.
        commands_before = rig.device.Backend().Requests(rig.device.path).size();
        rig.worker.Step();
    }

    CueClock clock;
    WorkerRig rig{clock};
    uint32_t poll_start = 0;
    uint32_t clicked_at = 0;
    size_t commands_before = 0;
};

TEST(IdlePoll, AnApplyClickedDuringThePollStartsAtOnce)
{
    // A zero clicked_at would mean the cue never fired and the step never waited.
    ClickDuringThePoll click(0);
    ASSERT_NE(click.clicked_at, 0u);
    EXPECT_EQ(click.rig.observer.LastFinished().code, kTaskApply);
    EXPECT_EQ(click.rig.observer.LastFinished().result, TaskResult::Succeeded);
    const std::vector<VirtualRequest> requests = click.rig.device.Backend().Requests(click.rig.device.path);
    ASSERT_GT(requests.size(), click.commands_before);
    const uint32_t first_command = requests[click.commands_before].at_ms;
    // The apply starts within 10 ms of the click instead of waiting for the poll's wait to run
    // out.
    EXPECT_LE(first_command - click.clicked_at, 10u);
    // The difference is unsigned, so a command logged before poll_start would wrap and fail this
    // check.
    EXPECT_LT(first_command - click.poll_start, uint32_t(kNotificationWaitMs));
}

TEST(IdlePoll, AReportSentAroundTheClickIsHandledOnce)
{
    // At the click the poll reads it; during the apply the apply keeps it
    // for the next poll. Never is it taken for an answer or handled twice.
    for (uint32_t after : {0u, 20u}) {
        SCOPED_TRACE(after);
        ClickDuringThePoll click(after);
        EXPECT_EQ(click.rig.observer.LastFinished().result, TaskResult::Succeeded);
        // Three further polls give any report that was kept for later a chance to be handled
        // twice.
        for (int poll = 0; poll < 3; ++poll) {
            click.clock.Advance(kAfterTaskMs + kNotificationThrottleMs);
            click.rig.worker.Step();
        }
        const std::vector<int> lights = click.rig.observer.Lights();
        // Exactly one handling of light mode 2, and it reached the store.
        EXPECT_EQ(std::count(lights.begin(), lights.end(), 2), 1);
        EXPECT_EQ(StoredValue(click.rig.t.store, 1, ConfigKey::LightMode), 2);
    }
}

TEST(IdlePoll, NothingIsReadWhileNoReportArrives)
{
    CueClock clock;
    WorkerRig rig(clock);
    rig.Run(kTaskInitialRead);
    // Both intervals pass so no after-task pause or throttle is left to shorten the wait.
    clock.Advance(kAfterTaskMs + kNotificationThrottleMs);
    const size_t reads = rig.device.Backend().ReadCount(rig.device.path);
    // On a cable nothing is due: the worker sleeps its longest wait.
    const uint32_t start = clock.NowMs();
    rig.worker.Step();
    // With nothing queued, no receiver to ask and no report, a single step sleeps the longest idle
    // wait and reads nothing.
    EXPECT_GE(clock.NowMs() - start, kLongestIdleWaitMs);
    EXPECT_EQ(rig.device.Backend().ReadCount(rig.device.path), reads);
    EXPECT_EQ(rig.worker.PendingTasks(), 0u);

    // A report that comes during the wait ends it and is read once.
    const uint32_t sent_at = clock.NowMs() + 500;
    clock.Cue(sent_at, [&] {
        rig.device.Backend().PushInputReport(rig.device.path, VirtualMouse::Notification(0x11, 3, 0));
    });
    rig.worker.Step();
    EXPECT_EQ(rig.observer.Lights(), std::vector<int>{3});
    // The wait ends within 10 ms of the report, and the report costs exactly one read.
    EXPECT_LE(clock.NowMs() - sent_at, 10u);
    EXPECT_EQ(rig.device.Backend().ReadCount(rig.device.path), reads + 1);
}

TEST(ReceiverWatch, AMouseThatComesOnlineIsRescannedAndRead)
{
    ManualClock clock;
    // The receiver is present but its mouse is offline, so the look is connected with disabled
    // pages and no link.
    WorkerRig rig(clock, VirtualKind::ReceiverOffline);
    ASSERT_TRUE(rig.observer.Looks().back().connected);
    EXPECT_FALSE(rig.observer.Looks().back().pages_enabled);
    EXPECT_EQ(rig.observer.Looks().back().link_state, LinkState::None);

    // Each idle step asks, then sleeps until the next check is due.
    clock.Advance(kReceiverCheckMs);
    const uint32_t checked = clock.NowMs();
    // The check finds no mouse and queues nothing, and the step sleeps until the next check is
    // due.
    rig.worker.Step();
    EXPECT_EQ(rig.worker.PendingTasks(), 0u);
    EXPECT_GE(clock.NowMs() - checked, kReceiverCheckMs);

    // The next step's check sees the mouse and queues an arrival. The step after that runs the
    // arrival, which rescans and does the initial read.
    rig.device.mouse->SetMouseOnline(true);
    rig.worker.Step();
    ASSERT_EQ(rig.worker.PendingTasks(), 1u);
    rig.worker.Step();
    EXPECT_EQ(rig.observer.LastFinished().code, kTaskArrival);
    EXPECT_EQ(rig.observer.LastFinished().result, TaskResult::Succeeded);
    EXPECT_TRUE(rig.observer.Looks().back().pages_enabled);
    EXPECT_EQ(rig.observer.Looks().back().link_state, LinkState::Receiver);
    EXPECT_TRUE(rig.worker.InitialReadDone());
}

// The receiver status queries written to the rig's receiver, with their times.
std::vector<uint32_t> StatusQueryTimes(WorkerRig& rig)
{
    std::vector<uint32_t> times;
    // Status queries are recognised by their first five bytes. The size check keeps the indexing
    // inside shorter writes.
    for (const VirtualRequest& request : rig.device.Writes(rig.device.path)) {
        const Bytes& b = request.bytes;
        if (b.size() >= 5 && b[1] == 0x01 && b[2] == 0x00 && b[3] == 0x81 && b[4] == 0x01)
            times.push_back(request.at_ms);
    }
    return times;
}

TEST(ReceiverWatch, WhileTheMouseIsOnOnlyTheReceiverIsAskedEveryTwoSeconds)
{
    ManualClock clock;
    WorkerRig rig(clock, VirtualKind::Receiver);
    ASSERT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
    const size_t looks = rig.observer.Looks().size();
    const size_t commands = rig.device.CommandCount();
    const size_t asked_before = StatusQueryTimes(rig).size();

    // Twenty seconds of idle steps with a stop condition that never fires, so the whole span runs.
    RunIdle(rig, clock, 20000, [] { return false; });
    // Not one command to the mouse, and the look unchanged.
    EXPECT_EQ(rig.device.CommandCount(), commands);
    EXPECT_EQ(rig.observer.Looks().size(), looks);
    const std::vector<uint32_t> times = StatusQueryTimes(rig);
    // Twenty seconds at a spacing between kReceiverCheckMs and 3000 ms gives at least 8 queries
    // after those of the read.
    ASSERT_GE(times.size() - asked_before, 8u);
    // Starts one past the earlier queries so every gap measured lies inside the idle span.
    for (size_t i = asked_before + 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], kReceiverCheckMs);
        EXPECT_LT(times[i] - times[i - 1], 3000u);
    }
}

TEST(ReceiverWatch, AMouseThatGoesAwayBehindItsReceiverTurnsTheLookOfflineWithinThreeSeconds)
{
    // Switched off right after a check, just before one, and in between.
    for (const uint32_t after_check : {40u, 1000u, 1900u}) {
        SCOPED_TRACE(after_check);
        ManualClock clock;
        WorkerRig rig(clock, VirtualKind::Receiver);
        ASSERT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
        const size_t asked = StatusQueryTimes(rig).size();
        // The first idle run stops at the next query; the second stops after_check ms after it.
        RunIdle(rig, clock, 5000, [&] { return StatusQueryTimes(rig).size() > asked; });
        const uint32_t checked = StatusQueryTimes(rig).back();
        RunIdle(rig, clock, 5000, [&] { return clock.NowMs() - checked >= after_check; });
        const size_t looks = rig.observer.Looks().size();

        rig.device.mouse->SetMouseOnline(false);
        const uint32_t off = clock.NowMs();
        // Idles until a new look appears, with a 10 s limit, so a look that never changes shows up
        // as a failed assertion.
        RunIdle(rig, clock, 10000, [&] { return rig.observer.Looks().size() > looks; });
        ASSERT_GT(rig.observer.Looks().size(), looks);
        const DeviceLook look = rig.observer.Looks().back();
        EXPECT_TRUE(look.connected);
        EXPECT_FALSE(look.pages_enabled);
        EXPECT_EQ(look.link_state, LinkState::None);
        // Whatever the offset, the offline look appears within 3000 ms of the switch-off.
        EXPECT_LE(rig.observer.LookTimes().back() - off, 3000u);
        // Only the mouse went offline; the receiver is still there, so the worker stays connected.
        EXPECT_TRUE(rig.worker.IsConnected());  // the receiver is still there

        // Back on: read again as on arrival.
        const size_t reloads = rig.observer.Reloads().size();
        rig.device.mouse->SetMouseOnline(true);
        // Idles until an arrival task has finished, which must succeed, re-enable the pages and
        // reload them.
        RunIdle(rig, clock, 10000, [&] { return rig.observer.LastFinished().code == kTaskArrival; });
        EXPECT_EQ(rig.observer.LastFinished().result, TaskResult::Succeeded);
        EXPECT_TRUE(rig.observer.Looks().back().pages_enabled);
        EXPECT_EQ(rig.observer.Looks().back().link_state, LinkState::Receiver);
        EXPECT_GT(rig.observer.Reloads().size(), reloads);
    }
}

TEST(ReceiverWatch, AReceiverThatDoesNotAnswerKeepsItsMouseOnline)
{
    ManualClock clock;
    WorkerRig rig(clock, VirtualKind::Receiver);
    ASSERT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
    const size_t looks = rig.observer.Looks().size();
    // With no answers the status is unknown, and the look must not change for ten seconds.
    rig.device.mouse->SetFaults({.no_answer = true});
    RunIdle(rig, clock, 10000, [] { return false; });
    EXPECT_EQ(rig.observer.Looks().size(), looks);
    EXPECT_TRUE(rig.observer.Looks().back().pages_enabled);
}

TEST(ReceiverWatch, NoStatusQueryWhileAnotherProgramHoldsTheMouse)
{
    // Online, and offline where the receiver's own handle is asked.
    for (const VirtualKind kind : {VirtualKind::Receiver, VirtualKind::ReceiverOffline}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ManualClock clock;
        WorkerRig rig(clock, kind);
        const size_t asked = StatusQueryTimes(rig).size();
        {
            // The lock is taken with a zero timeout under the device's path, as another holder
            // would take it.
            const DeviceLock other =
                DeviceLock::Take(DeviceLockFolder(), rig.device.path, std::chrono::milliseconds(0));
            ASSERT_TRUE(other.Held());
            // Three full check intervals pass while the lock is held, and no status query is
            // written.
            RunIdle(rig, clock, 3 * kReceiverCheckMs, [] { return false; });
            EXPECT_EQ(StatusQueryTimes(rig).size(), asked);
        }
        // Once other has left its scope, a query follows within one interval plus 100 ms.
        RunIdle(rig, clock, kReceiverCheckMs + 100, [&] { return StatusQueryTimes(rig).size() > asked; });
        EXPECT_GT(StatusQueryTimes(rig).size(), asked);
    }
}

TEST(ReceiverWatch, ACableIsNeverAskedForItsReceiver)
{
    ManualClock clock;
    WorkerRig rig(clock, VirtualKind::Cable);
    // Ten seconds of idle steps on a cable produce no status query at all.
    RunIdle(rig, clock, 10000, [] { return false; });
    EXPECT_TRUE(StatusQueryTimes(rig).empty());
}

// A mouse on Bluetooth cannot be asked: its battery is what the system says.
TEST(BluetoothBattery, TheSystemsReadingIsShownAndFollowed)
{
    ManualClock clock;
    WorkerRig rig(clock, VirtualKind::Bluetooth);
    ASSERT_EQ(rig.observer.Looks().back().link_state, LinkState::Bluetooth);
    // Before any system source is set, the battery is shown as level 0 with an unknown status.
    EXPECT_EQ(rig.observer.Batteries().back(), std::make_pair(0, int(kChargeUnknown)));

    const DeviceModeEntry mode = ModeOf(TestModes(), LinkState::Bluetooth);  // a copy: the list is a temporary
    FakePowerSupply system(rig.t.folder.path() / "sys");
    // A plain battery without IDs. The shown value must come from the entry whose IDs match the
    // mode, not from this one.
    system.AddPlain("BAT0", "12");
    system.Add("hid-aa:bb:cc:dd:ee:ff-battery", uint16_t(mode.vid), uint16_t(mode.pid), "64\n", "Discharging\n");
    SystemBatterySources sources;
    sources.power_supply = system.Root();
    // Limits the reading to the fake power-supply folder.
    sources.ask_upower = false;
    rig.worker.SetBatterySources(sources);
    // A rescan makes the worker read the new sources at once: 64 and discharging.
    rig.worker.ScanDevices();
    EXPECT_EQ(rig.observer.Batteries().back(), std::make_pair(64, int(kChargeDischarging)));

    // Read again while idle, not on every step.
    std::ofstream(system.Root() / "hid-aa:bb:cc:dd:ee:ff-battery" / "capacity") << "65\n";
    std::ofstream(system.Root() / "hid-aa:bb:cc:dd:ee:ff-battery" / "status") << "Charging\n";
    const size_t shown = rig.observer.Batteries().size();
    RunIdle(rig, clock, 3 * kSystemBatteryCheckMs, [] { return false; });
    const std::vector<uint32_t> times = rig.observer.BatteryTimes();
    // Three check intervals of idling give at least two more reports after the changed files.
    ASSERT_GE(times.size(), shown + 2);
    EXPECT_EQ(rig.observer.Batteries()[shown], std::make_pair(65, int(kChargeCharging)));
    // Each report is spaced at least kSystemBatteryCheckMs from the last and less than one second
    // more, so the idle steps do not read it every time.
    for (size_t i = shown + 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], kSystemBatteryCheckMs);
        EXPECT_LT(times[i] - times[i - 1], kSystemBatteryCheckMs + 1000);
    }

    // Gone from the system: not known.
    std::filesystem::remove_all(system.Root() / "hid-aa:bb:cc:dd:ee:ff-battery");
    RunIdle(rig, clock, kSystemBatteryCheckMs + 1000,
            [&] { return rig.observer.Batteries().size() > times.size(); });
    EXPECT_EQ(rig.observer.Batteries().back(), std::make_pair(0, int(kChargeUnknown)));
}

// ---- Faults: each command of apply, reset and read failing in each way.

struct Fault {
    // Added to the SCOPED_TRACE, so a failing check names the way the command failed.
    const char* name;
    VirtualFaults faults;
};

// Every row with a failing command is run once for each of these three ways of failing.
const Fault kAnswerFaults[] = {
    {"no answer", {.no_answer = true}},
    {"wrong mark", {.wrong_mark = -1}},
    {"wrong echo", {.wrong_echo = -1}},
};

// One row of the fault table: a value in the mouse or the store, or a
// command that fails (by its code, in each way of kAnswerFaults), the task,
// how it must end, and what the store, the mouse and the window show then.
struct FaultRow {
    // The description shown in the trace for a failing row.
    const char* name;
    // The task code run by rig.Run.
    int task;
    int command;  // the command that fails; -1 none
    // The result Run must report for this row.
    TaskResult result;
    // May be null. It runs before the store is dumped, so what it stores is part of the row's
    // before state.
    void (*prepare)(WorkerRig& rig);
    // Never null. It gets the store dump taken after prepare and before the task.
    void (*check)(WorkerRig& rig, const qxtest::Rows& before);
};

// Writes one byte of the mouse's first profile configuration, the profile the store holds as
// profile 1.
void SetMouseConfig(WorkerRig& rig, int report_byte, uint8_t value)
{
    rig.device.mouse->WithMemory([=](VirtualMouseMemory& m) { ConfigByte(m.profiles[0], report_byte) = value; });
}

// ASSERT here only leaves this helper, so the row's run goes on after a failed store write.
void SetStored(WorkerRig& rig, ConfigKey key, int value)
{
    ASSERT_TRUE(rig.t.store.SetConfigValue(1, KeyName(key), std::to_string(value)));
}

// Reads back the byte that SetMouseConfig writes, from a snapshot of the mouse's memory.
uint8_t MouseConfig(WorkerRig& rig, int report_byte)
{
    return ConfigByte(rig.device.Memory().profiles[0], report_byte);
}

// Used directly as a row's check where the store must be exactly as before.
void ExpectStoreUnchanged(WorkerRig& rig, const qxtest::Rows& before)
{
    EXPECT_EQ(Dump(rig.t.store), before);
}

// A macro and a button that plays it, for the rows where image and slots must agree.
void StoreMacroButton(WorkerRig& rig)
{
    // A single macro with one step, and a button assignment decoded to play it, so image and slots
    // both refer to the same macro.
    const int macro = rig.t.store.AddMacro("m");
    ASSERT_GT(macro, 0);
    MacroRecord step;
    step.type = 2;
    step.value = 0x41;
    // The macro's ID is only known after AddMacro, so the lambda fills it in before the record is
    // added.
    ASSERT_GT(rig.t.store.AddMacroRecord([&] { step.macro_id = macro; return step; }()), 0);
    std::vector<MacroData> macros;
    ASSERT_EQ(rig.t.store.ListMacros(macros), 1);
    // The decoding needs the listed macros, so the list is read after the macro and its step
    // exist.
    const auto play = DecodeFunctionCode(0, {0x70, 0x00, 0x01, 0x00}, 1, macros);
    ASSERT_TRUE(play);
    ASSERT_GT(rig.t.store.SaveKeyAssignment(*play), 0);
}

// One macro of the given steps in the store.
void StoreMacro(WorkerRig& rig, const std::vector<std::pair<int, int>>& steps)
{
    // Replaces whatever steps the new macro has with the given (type, value) pairs, in order.
    const int macro = rig.t.store.AddMacro("long");
    ASSERT_GT(macro, 0);
    std::vector<MacroRecord> records;
    for (const auto& [type, value] : steps) {
        MacroRecord step;
        step.macro_id = macro;
        step.type = type;
        step.value = value;
        records.push_back(step);
    }
    ASSERT_TRUE(rig.t.store.ReplaceMacroRecords(macro, records));
}

// The first event of the first macro in the mouse's memory.
std::vector<uint8_t> FirstMacroEvent(WorkerRig& rig)
{
    // Only the four bytes at offset 64 are compared. The rows that use this store a single macro.
    const auto memory = rig.device.Memory().macro_memory;
    return {memory.begin() + 64, memory.begin() + 68};
}

bool SlotPlaysMacro(WorkerRig& rig)
{
    // Compares the first byte of slot 0 of profile 1 with the same byte StoreMacroButton decoded
    // its assignment from.
    return rig.device.ButtonSlot(1, 0)[0] == 0x70;
}

// Run by EachRowEndsAsItMust. Each row starts from a mouse whose light mode byte is 6 and whose
// first slot differs from the store.
const FaultRow kFaultRows[] = {
    // Values that came from the mouse: read, shown, and sent back unchanged.
    {"report rate 5 in the mouse is read as 5", kTaskReadDevice, -1, TaskResult::Succeeded,
     [](WorkerRig& rig) { SetMouseConfig(rig, 11, 5); },
     [](WorkerRig& rig, const qxtest::Rows&) {
         // The value 5 comes back as 5, and page 1 is reloaded.
         EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::ReportRate), 5);
         EXPECT_EQ(rig.observer.Reloads().back(), 1);
     }},
    {"report rate 0 from the mouse is applied back as 0", kTaskApply, -1, TaskResult::Succeeded,
     [](WorkerRig& rig) { SetStored(rig, ConfigKey::ReportRate, 0); },
     [](WorkerRig& rig, const qxtest::Rows&) {
         // A stored 0 reaches both the configuration byte and the separate report rate field
         // unchanged.
         EXPECT_EQ(MouseConfig(rig, 11), 0);
         EXPECT_EQ(rig.device.Memory().report_rate, 0);
     }},
    {"lift-off 3 from the mouse is applied back as 3", kTaskApply, -1, TaskResult::Succeeded,
     [](WorkerRig& rig) { SetStored(rig, ConfigKey::LiftoffHeight, 3); },
     [](WorkerRig& rig, const qxtest::Rows&) { EXPECT_EQ(MouseConfig(rig, 50), 3); }},
    {"sleep 2 from the mouse survives a profile reset's sending", kTaskResetProfile, -1, TaskResult::Succeeded,
     [](WorkerRig& rig) { SetStored(rig, ConfigKey::SleepLight, 2); },
     [](WorkerRig& rig, const qxtest::Rows&) { EXPECT_EQ(MouseConfig(rig, 53), 2); }},
    {"light mode 9 from the mouse is sent back as 9", kTaskLighting, -1, TaskResult::Succeeded,
     [](WorkerRig& rig) { rig.worker.SetLightMode(9); },
     [](WorkerRig& rig, const qxtest::Rows&) { EXPECT_EQ(rig.device.Memory().light_mode, 9); }},
    {"a colour beyond 24 bits is still refused before anything is sent", kTaskApply, -1, TaskResult::Failed,
     [](WorkerRig& rig) { SetStored(rig, DpiRgbKey(0), 0x1000000); },
     [](WorkerRig& rig, const qxtest::Rows& before) {
         // A value above 0xFFFFFF is refused before the first command, so nothing is logged and
         // the store stays as it was.
         EXPECT_EQ(rig.device.CommandCount(), 0u);
         ExpectStoreUnchanged(rig, before);
     }},
    // Values the program itself allows: the image holds as much as it can.
    {"five pauses of 15 000 ms wait 65 535 ms", kTaskApply, -1, TaskResult::Succeeded,
     [](WorkerRig& rig) {
         // Five pauses of 15000 ms add up to 75000 ms, which does not fit in 16 bits, so the event
         // holds the largest value, 65535 (0xFFFF).
         StoreMacro(rig, {{2, 0x41}, {1, 15000}, {1, 15000}, {1, 15000}, {1, 15000}, {1, 15000}, {3, 0x41}});
     },
     [](WorkerRig& rig, const qxtest::Rows& before) {
         // The image is limited but the store keeps the five pauses as they were entered.
         EXPECT_EQ(FirstMacroEvent(rig), (std::vector<uint8_t>{0xFF, 0xFF, 0x42, 0x04}));
         ExpectStoreUnchanged(rig, before);
     }},
    {"a stored pointer move of 100 goes 15", kTaskApply, -1, TaskResult::Succeeded,
     [](WorkerRig& rig) { StoreMacro(rig, {{12, 100}}); },
     [](WorkerRig& rig, const qxtest::Rows&) {
         EXPECT_EQ(FirstMacroEvent(rig), (std::vector<uint8_t>{0x00, 0x00, 0xC6, 0xF0}));
     }},
    // Information is not configuration.
    {"a battery that does not answer leaves the read whole", kTaskReadDevice, kCmdReadBattery,
     TaskResult::Succeeded, nullptr,
     [](WorkerRig& rig, const qxtest::Rows&) {
         // A battery read that gets no answer does not stop the configuration read: the mouse's 6
         // is still stored.
         EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 6);
         EXPECT_EQ(rig.observer.Batteries().back(), std::make_pair(0, int(kChargeUnknown)));
         // Asked again at the next poll, once the mouse answers.
         rig.device.mouse->SetFaults({});
         rig.worker.Step();
         EXPECT_EQ(rig.observer.Batteries().back(), std::make_pair(100, 0));
     }},
    {"a battery that does not answer: the first read and its versions still happen", kTaskInitialRead,
     kCmdReadBattery, TaskResult::Succeeded, nullptr,
     [](WorkerRig& rig, const qxtest::Rows&) {
         EXPECT_TRUE(rig.worker.InitialReadDone());
         ASSERT_FALSE(rig.observer.Versions().empty());
         // Versions are still reported even though the battery read got no answer.
         EXPECT_EQ(rig.observer.Versions().back().first, "1.0.3");
         EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 6);
     }},
    {"a firmware version that does not answer: the read stands", kTaskInitialRead, kCmdReadFirmwareVersion,
     TaskResult::Succeeded, nullptr,
     [](WorkerRig& rig, const qxtest::Rows&) {
         EXPECT_TRUE(rig.worker.InitialReadDone());
         // One version report, from the same first read.
         EXPECT_EQ(rig.observer.Versions().size(), 1u);
         EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 6);
     }},
    {"a factory restore whose battery does not answer is done", kTaskFactoryDefaults, kCmdReadBattery,
     TaskResult::Succeeded, nullptr,
     [](WorkerRig& rig, const qxtest::Rows&) {
         // The restore counts as done even though the battery is shown as unknown.
         EXPECT_EQ(rig.observer.Batteries().back(), std::make_pair(0, int(kChargeUnknown)));
     }},
    // Commands that fail: seen, and the store as it was.
    {"the configuration cannot be read", kTaskReadDevice, kCmdReadConfig, TaskResult::Failed, nullptr,
     ExpectStoreUnchanged},
    {"a first read that fails is not done: the next arrival reads again", kTaskInitialRead, kCmdReadConfig,
     TaskResult::Failed, nullptr,
     [](WorkerRig& rig, const qxtest::Rows& before) {
         // A failed first read is not marked done and leaves the store unchanged.
         EXPECT_FALSE(rig.worker.InitialReadDone());
         ExpectStoreUnchanged(rig, before);
         rig.device.mouse->SetFaults({});
         rig.device.Unplug();
         // The test expects the removal to report Dropped.
         EXPECT_EQ(rig.Run(kTaskRemoval).result, TaskResult::Dropped);
         rig.device.Plug();
         // The arrival repeats the first read, which now succeeds and stores the mouse's 6.
         EXPECT_EQ(rig.Run(kTaskArrival).result, TaskResult::Succeeded);
         EXPECT_TRUE(rig.worker.InitialReadDone());
         EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 6);
     }},
    {"the buttons cannot be read", kTaskReadDevice, kCmdReadButtonSlots, TaskResult::Failed, nullptr,
     ExpectStoreUnchanged},
    {"an apply whose first report fails sent nothing", kTaskApply, kCmdWriteMacroData, TaskResult::Failed,
     nullptr,
     [](WorkerRig& rig, const qxtest::Rows& before) {
         EXPECT_EQ(rig.device.Memory().macro_downloads, 0);
         ExpectStoreUnchanged(rig, before);
     }},
    {"an apply whose slots fail after the image is partly applied", kTaskApply, kCmdWriteButtonSlots,
     TaskResult::PartlyApplied, StoreMacroButton,
     [](WorkerRig& rig, const qxtest::Rows& before) {
         // One macro download means the image reached the mouse before the slots failed.
         EXPECT_EQ(rig.device.Memory().macro_downloads, 1);
         ExpectStoreUnchanged(rig, before);
         // The next apply sends the image and the slots together.
         rig.device.mouse->SetFaults({});
         // The next apply downloads the image again, together with the slots, so the slot ends up
         // playing the macro.
         EXPECT_EQ(rig.Run(kTaskApply).result, TaskResult::Succeeded);
         EXPECT_EQ(rig.device.Memory().macro_downloads, 2);
         EXPECT_TRUE(SlotPlaysMacro(rig));
     }},
    {"an apply whose end of macros fails is partly applied", kTaskApply, kCmdEndMacroData,
     TaskResult::PartlyApplied, nullptr, ExpectStoreUnchanged},
    {"an apply whose configuration fails is partly applied", kTaskApply, kCmdWriteConfig,
     TaskResult::PartlyApplied, nullptr, ExpectStoreUnchanged},
    {"an apply whose stage fails is partly applied", kTaskApply, kCmdWriteDpiStage, TaskResult::PartlyApplied,
     nullptr, ExpectStoreUnchanged},
    {"an apply whose report rate fails is partly applied", kTaskApply, kCmdWriteReportRate,
     TaskResult::PartlyApplied, nullptr, ExpectStoreUnchanged},
    {"a profile reset whose slots fail", kTaskResetProfile, kCmdWriteButtonSlots, TaskResult::Failed, nullptr,
     ExpectStoreUnchanged},
    {"a profile reset whose configuration fails", kTaskResetProfile, kCmdWriteConfig, TaskResult::Failed,
     nullptr, ExpectStoreUnchanged},
    {"a profile reset whose stage fails", kTaskResetProfile, kCmdWriteDpiStage, TaskResult::Failed, nullptr,
     ExpectStoreUnchanged},
    {"a profile reset whose report rate fails", kTaskResetProfile, kCmdWriteReportRate, TaskResult::Failed,
     nullptr, ExpectStoreUnchanged},
    {"a lighting write that fails", kTaskLighting, kCmdWriteLightMode, TaskResult::Failed, nullptr,
     ExpectStoreUnchanged},
    {"a stage write that fails", kTaskDpiStage, kCmdWriteDpiStage, TaskResult::Failed, nullptr,
     ExpectStoreUnchanged},
    {"a factory restore whose first report fails", kTaskFactoryDefaults, kCmdWriteMacroData, TaskResult::Failed,
     nullptr, [](WorkerRig& rig, const qxtest::Rows&) { EXPECT_EQ(rig.observer.FactoryDone(), 1u); }},
    {"a factory restore whose slots fail: the next connection keeps the defaults the mouse lacks", kTaskFactoryDefaults,
     kCmdWriteButtonSlots, TaskResult::PartlyApplied, nullptr,
     [](WorkerRig& rig, const qxtest::Rows&) {
         // The slots failed, yet the restore counted as done and the store holds the defaults
         // (light mode 1) while the mouse keeps 6.
         EXPECT_EQ(rig.observer.FactoryDone(), 1u);
         EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 1) << "the store holds the defaults";
         rig.device.mouse->SetFaults({});
         rig.device.Unplug();
         EXPECT_EQ(rig.Run(kTaskRemoval).result, TaskResult::Dropped);
         rig.device.Plug();
         // Reconnecting does not read over the defaults. Kept() reports profiles 1 to 5 as held
         // back from being overwritten.
         EXPECT_EQ(rig.Run(kTaskArrival).result, TaskResult::Succeeded);
         EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 1) << "the user's restore is not lost";
         ASSERT_FALSE(rig.observer.Kept().empty());
         EXPECT_EQ(rig.observer.Kept().back(), (std::vector<int>{1, 2, 3, 4, 5}));
         // The user chooses the mouse's values: store and mouse agree again.
         EXPECT_EQ(rig.Run(kTaskReadDevice).result, TaskResult::Succeeded);
         EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 6);
     }},
    {"a factory restore whose configuration fails", kTaskFactoryDefaults, kCmdWriteConfig,
     TaskResult::PartlyApplied, nullptr,
     [](WorkerRig& rig, const qxtest::Rows&) { EXPECT_EQ(rig.observer.FactoryDone(), 1u); }},
};

TEST(WorkerFaults, EachRowEndsAsItMust)
{
    for (const FaultRow& row : kFaultRows) {
        // Rows with no failing command run once, with this empty fault.
        const Fault kNone[] = {{"no fault", {}}};
        // Rows with a failing command run once for each entry of kAnswerFaults.
        for (const Fault& fault : row.command < 0 ? std::span<const Fault>(kNone) : std::span<const Fault>(kAnswerFaults)) {
            SCOPED_TRACE(std::string(row.name) + ", " + fault.name);
            ManualClock clock;
            // Every run gets a fresh clock and rig, so no fault or store change carries over from
            // one run to the next.
            WorkerRig rig(clock);
            // A mouse that differs from the store: a read would change it.
            rig.device.mouse->WithMemory([](VirtualMouseMemory& m) {
                ConfigByte(m.profiles[0], 10) = 6;
                m.profiles[0].slots[0] = 0xF0;
            });
            // Factory rows start from a store already restored to its defaults.
            if (row.task == kTaskFactoryDefaults) {
                ASSERT_TRUE(rig.t.store.RestoreFactoryDefaults(rig.t.folder.path(), "QX-V9"));
            }
            if (row.prepare)
                row.prepare(rig);
            // Taken after prepare, so the checks compare against the prepared store.
            const auto before = Dump(rig.t.store);
            VirtualFaults faults = fault.faults;
            // Limits the fault to the row's command. Faults are only installed when there is such
            // a command.
            faults.only_code = row.command;
            if (row.command >= 0)
                rig.device.mouse->SetFaults(faults);

            EXPECT_EQ(rig.Run(row.task).result, row.result);
            // Runs after the result check, so a row's check sees the state the task left behind.
            row.check(rig, before);
        }
    }
}

TEST(WorkerFaults, AMouseThatVanishesMidApply)
{
    // The mouse vanishes after this many reports of the apply.
    for (const int after : {1, 2, 3, 5, 8, 9, 10, 11}) {
        SCOPED_TRACE("gone after " + std::to_string(after) + " reports");
        ManualClock clock;
        WorkerRig rig(clock);
        EXPECT_GT(rig.t.store.AddMacro("one"), 0);
        const auto before = Dump(rig.t.store);
        // Only the first report gets no answer when after is 1.
        rig.device.mouse->SetFaults({.vanish_after = after});
        // Once the mouse answered for a piece of the macro image, it holds
        // part of the new settings.
        EXPECT_EQ(rig.Run(kTaskApply).result, after == 1 ? TaskResult::Failed : TaskResult::PartlyApplied);
        // The store is never changed, however far the apply got.
        EXPECT_EQ(Dump(rig.t.store), before);

        // Back again: the arrival rescans and reads, the next apply succeeds.
        rig.device.mouse->SetFaults({});
        rig.device.Plug();
        // The arrival rescans and reads again, and the next apply then succeeds in full.
        EXPECT_EQ(rig.Run(kTaskArrival).result, TaskResult::Succeeded);
        EXPECT_EQ(rig.Run(kTaskApply).result, TaskResult::Succeeded);
    }
}

}  // namespace
