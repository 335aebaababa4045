// From the page to the mouse and back: every control set as a user would,
// applied by the worker to a virtual mouse through the real transport, and the
// mouse's configuration block compared byte for byte; the lighting mode sent
// at once, kept when the mouse does not answer; the mouse's own reports
// moving the page.
#include "worker/device_worker.h"
#include "worker/task_codes.h"
#include "protocol/device_commands.h"
#include "performance_test_support.h"
#include "worker/worker_test_support.h"
#include "support/store_probe.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace qxtest;

using namespace ORMUI;
using P = PerformancePage;
using qxtest::Bytes;

namespace {

// Profile keys count from 1: the mouse's memory holds profile 2 at index 1, and its block starts
// with the byte 1.
constexpr int kProfile = 2;  // not the first, so a wrong profile index shows

// Report bytes 9..54 of a profile with the program's default settings.
std::array<uint8_t, kVirtualConfigSize> DefaultBlock(int profile)
{
    // Index i of the array is report byte i + 9, which is why the tests write expected[at - 9].
    // Byte 9 holds the profile key minus one. The stage byte counts from 1, so the stored DpiIndex
    // 2 goes out as 3. Each DPI value is two bytes, low byte first: 0xB0, 0x04 is 0x04B0, or 1200.
    return {
        uint8_t(profile - 1), 0x01, 0x02, 0x06, 0x03,          // profile, light 1, 250 Hz, 6 stages, stage 3
        0xB0, 0x04, 0x40, 0x06, 0x60, 0x09,                    // 1200, 1600, 2400
        0x10, 0x0E, 0x20, 0x1C, 0x40, 0x38,                    // 3600, 7200, 14400
        0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,  // red, green, blue
        0xFF, 0xFF, 0x00, 0x80, 0x00, 0x80, 0x00, 0xFF, 0xFF,  // yellow, purple, cyan
        0x00, 0x00, 0x00, 0x00, 0x00,                          // 44..48
        0x00, 0x01, 0x30, 0x08, 0x14, 0x01,                    // wheel, lift-off, sensor, response, sleep, e-sports
    };
}

// The fixture stands in for the main window between the worker and the page:
// the worker's calls reach the page on the test's thread.
class PerformanceApplyTest : public perf_test::PageFixture, public WorkerObserver {
public:
    // Runs before each test. The active profile is set before the scan, so the initial read fills
    // the page for profile 2, and the read's ReloadPages call is what sets profile. The link must
    // come out as Receiver because the virtual device is built as one.
    void SetUp() override
    {
        Open();
        ASSERT_TRUE(t.store.SetActiveProfile(kProfile));
        worker.ScanDevices();
        RunTask(kTaskInitialRead);
        ASSERT_EQ(profile, kProfile);
        ASSERT_EQ(link_state, LinkState::Receiver);
    }

    // Starts from the fixture's host and replaces only set_light_mode, so a lighting pick on the
    // page calls the worker's SetLightMode.
    PageHost Host() override
    {
        PageHost host = PageFixture::Host();
        host.set_light_mode = [this](int mode) { worker.SetLightMode(mode); };
        return host;
    }

    // Every task the page queues is recorded in tasks before the worker gets it, and tests that
    // expect nothing sent at once check that this list stays empty. RunTask queues on the worker
    // directly, so its tasks never appear here.
    int Queue(int code) override
    {
        tasks.push_back(code);
        return worker.QueueTask(code);
    }

    // WorkerObserver: what the window does with the worker's calls.
    void DeviceLookChanged(const DeviceLook& look) override { link_state = look.link_state; }
    // Does what the window does after a read or a profile change: the shown profile becomes the
    // fixture's profile, and the page is filled from the store for it.
    void ReloadPages(int shown) override
    {
        profile = shown;
        Fill();
    }
    void ShowVersionTexts(const std::string&, const std::string&) override {}
    void ShowBattery(int, int) override {}
    // The three Show calls are how the mouse's own reports reach the page: each forwards its value
    // unchanged to the page's notification handler.
    void ShowDpiStage(int stage_index) override { Page().OnDpiStage(stage_index); }
    void ShowReportRate(int rate_code) override { Page().OnReportRate(rate_code); }
    void ShowLightMode(int mode) override { Page().OnLightMode(mode); }
    void RestorePointerDefaults() override {}
    void FactoryRestoreDone() override {}
    // Each finished task is appended with its result, and RunTask answers with the last entry.
    void TaskFinished(int, int code, TaskResult result) override { finished.emplace_back(code, result); }

    // Runs the whole queue, not just this task, so any task already pending runs first. The result
    // is that of the last task to finish, and at least one must finish for back() to have an
    // entry.
    TaskResult RunTask(int code)
    {
        worker.QueueTask(code);
        RunQueue();
        return finished.back().second;
    }
    // Steps the worker until it reports no pending task. Tests that queued through the page use
    // this to run the lighting task before they look at the mouse.
    void RunQueue()
    {
        while (worker.PendingTasks() > 0)
            worker.Step();
    }
    // Takes a profile key counted from 1 and returns a copy of that profile's block from the
    // virtual mouse's memory, indexed like DefaultBlock.
    std::array<uint8_t, kVirtualConfigSize> MouseBlock(int profile_key)
    {
        return device.Memory().profiles[size_t(profile_key - 1)].config;
    }
    // Makes the mouse's copy differ in every byte, so only an apply can
    // bring it back.
    void ScribbleOnTheMouse()
    {
        // Only profile 2 is overwritten. Profile 1 stays as the read left it, which lets the tests
        // check that apply touches nothing but the active profile.
        device.mouse->WithMemory([](VirtualMouseMemory& memory) {
            memory.profiles[kProfile - 1].config.fill(0xEE);
        });
    }
    // The report enters through the backend as the hardware would send it. The clock moves on by
    // the throttle interval before a single Step, in which the worker takes the report in and
    // calls the Show methods above.
    void PushNotification(uint8_t kind, uint8_t first, uint8_t second)
    {
        device.Backend().PushInputReport(device.path, VirtualMouse::Notification(kind, first, second));
        clock.Advance(kNotificationThrottleMs);
        worker.Step();
    }
    // Returns the last command the mouse received, or an empty Bytes when none has been sent.
    Bytes LastCommand() const
    {
        const auto commands = device.Commands();
        return commands.empty() ? Bytes{} : commands.back();
    }

    // Each helper acts as a user on one control and returns whether the control took the input;
    // Get resolves the id to that control type.
    bool TypeStage(int id, const std::string& text) { return Get<DPIControl>(id)->UserType(text); }
    bool Click(int id) { return Get(id)->Click(); }
    bool Select(int id, int index) { return Get<MComboBox>(id)->UserSelect(index); }

    // Members initialize in declaration order: the clock first, then the device that uses it, then
    // the output. The worker comes last because it takes the clock, the device's manager, the
    // store, this observer and the output.
    ManualClock clock;
    qxtest::TestDevice device{clock, VirtualKind::Receiver};
    worker_test::RecordingOutput output;
    DeviceWorker worker{clock, *device.manager, t.store, qxtest::TestModes(), *this, output};
    // Pairs of task code and result, in the order the tasks finished.
    std::vector<std::pair<int, TaskResult>> finished;
};

// ---- Every control, applied -------------------------------------------------------------

TEST_F(PerformanceApplyTest, EveryControlReachesTheMouseByteForByte)
{
    // One row per user action. stored lists the store values expected right after the action and
    // before any apply; bytes lists the report bytes that apply must change from DefaultBlock.
    struct Case {
        const char* name;
        std::function<bool(PerformanceApplyTest&)> act;
        std::vector<std::pair<const char*, const char*>> stored;
        std::vector<std::pair<int, uint8_t>> bytes;  // report byte, value; the rest stay default
    };
    // 149 typed into stage 1 is raised to 200, which goes out as 0xC8, 0x00 at bytes 14 and 15,
    // and byte 13 becomes 1 because stage 1 is now current. 250 in stage 4 rounds to 300, or
    // 0x012C. The slider moves in steps of 100, so progress 75 and one up give 7600, or 0x1DB0, in
    // stage 3's bytes 18 and 19. Rows with empty bytes end on a default, so apply must write the
    // whole default block back.
    const Case cases[] = {
        {"stage 1 typed 149", [](auto& f) { return f.TypeStage(101, "149"); },
         {{KeyName(DpiValueKey(0)), "200"}, {KeyName(ConfigKey::DpiIndex), "0"}}, {{13, 1}, {14, 0xC8}, {15, 0x00}}},
        {"stage 2 typed 151", [](auto& f) { return f.TypeStage(102, "151"); },
         {{KeyName(DpiValueKey(1)), "200"}, {KeyName(ConfigKey::DpiIndex), "1"}}, {{13, 2}, {16, 0xC8}, {17, 0x00}}},
        {"stage 4 typed 250", [](auto& f) { return f.TypeStage(104, "250"); },
         {{KeyName(DpiValueKey(3)), "300"}, {KeyName(ConfigKey::DpiIndex), "3"}}, {{13, 4}, {20, 0x2C}, {21, 0x01}}},
        {"stage 5 typed 20000", [](auto& f) { return f.TypeStage(105, "20000"); },
         {{KeyName(DpiValueKey(4)), "14400"}, {KeyName(ConfigKey::DpiIndex), "4"}}, {{13, 5}, {22, 0x40}, {23, 0x38}}},
        {"stage 6 clicked", [](auto& f) { return f.Click(106); }, {{KeyName(ConfigKey::DpiIndex), "5"}}, {{13, 6}}},
        {"slider 75 and one up", [](auto& f) {
             // f is a generic lambda's parameter, so calling the member template Get through it
             // needs the template keyword.
             return f.template Get<DPISlider>(P::kDpiSlider)->UserSetProgress(75) && f.Click(P::kDpiUp);
         },
         {{KeyName(DpiValueKey(2)), "7600"}}, {{18, 0xB0}, {19, 0x1D}}},
        {"slider at the bottom and one down", [](auto& f) {
             return f.template Get<DPISlider>(P::kDpiSlider)->UserSetProgress(2) && f.Click(P::kDpiDown);
         },
         {{KeyName(DpiValueKey(2)), "200"}}, {{18, 0xC8}, {19, 0x00}}},
        {"slider at the top and one up", [](auto& f) {
             return f.template Get<DPISlider>(P::kDpiSlider)->UserSetProgress(144) && f.Click(P::kDpiUp);
         },
         {{KeyName(DpiValueKey(2)), "14400"}}, {{18, 0x40}, {19, 0x38}}},
        {"125 Hz", [](auto& f) { return f.Click(114); }, {{KeyName(ConfigKey::ReportRate), "1"}}, {{11, 1}}},
        {"500 Hz", [](auto& f) { return f.Click(116); }, {{KeyName(ConfigKey::ReportRate), "3"}}, {{11, 3}}},
        {"1000 Hz", [](auto& f) { return f.Click(117); }, {{KeyName(ConfigKey::ReportRate), "4"}}, {{11, 4}}},
        {"report rate reset on the receiver", [](auto& f) { return f.Click(117) && f.Click(P::kRateReset); },
         {{KeyName(ConfigKey::ReportRate), "2"}}, {}},
        {"lighting, fourth entry", [](auto& f) { return f.Select(P::kLightMode, 3); },
         {{KeyName(ConfigKey::LightMode), "3"}}, {{10, 3}}},
        {"sleep 1 hour", [](auto& f) { return f.Select(P::kSleepTime, 6); }, {{KeyName(ConfigKey::SleepLight), "60"}}, {{53, 60}}},
        {"sleep 1 minute", [](auto& f) { return f.Select(P::kSleepTime, 0); }, {{KeyName(ConfigKey::SleepLight), "1"}}, {{53, 1}}},
        {"lift-off 2.0 mm", [](auto& f) { return f.Click(131); }, {{KeyName(ConfigKey::LiftoffHeight), "2"}}, {{50, 2}}},
        {"lift-off back to 1.0 mm", [](auto& f) { return f.Click(131) && f.Click(130); },
         {{KeyName(ConfigKey::LiftoffHeight), "1"}}, {}},
        {"sensor A off", [](auto& f) { return f.Click(135); }, {{KeyName(ConfigKey::SensorFlag), "16"}}, {{51, 0x20}}},
        {"sensor B on", [](auto& f) { return f.Click(136); }, {{KeyName(ConfigKey::SensorFlag), "28"}}, {{51, 0x31}}},
        {"sensor A and C, nothing else", [](auto& f) { return f.Click(136) && f.Click(136); },
         {{KeyName(ConfigKey::SensorFlag), "20"}}, {{51, 0x30}}},
        {"wheel option 1", [](auto& f) { return f.Click(142); }, {{KeyName(ConfigKey::ScrollFlag), "1"}}, {{49, 1}}},
        {"e-sports on", [](auto& f) { return f.Click(146); }, {{KeyName(ConfigKey::EsportsFlag), "2"}}, {{54, 2}}},
        {"response typed 25", [](auto& f) { return f.template Get<MEdit>(P::kResponseTime)->UserType("25"); },
         {{KeyName(ConfigKey::ButtonRespondTime), "20"}}, {{52, 20}}},
        {"response typed -3: no minus gets in", [](auto& f) { return f.template Get<MEdit>(P::kResponseTime)->UserType("-3"); },
         {{KeyName(ConfigKey::ButtonRespondTime), "3"}}, {{52, 3}}},
        {"response emptied", [](auto& f) { return f.template Get<MEdit>(P::kResponseTime)->UserType("\b"); },
         {{KeyName(ConfigKey::ButtonRespondTime), "0"}}, {{52, 0}}},
        {"response one up", [](auto& f) { return f.template Get<NumberEdit>(P::kResponseTime)->ClickUp(); },
         {{KeyName(ConfigKey::ButtonRespondTime), "9"}}, {{52, 9}}},
        {"DPI reset after edits", [](auto& f) {
             return f.TypeStage(101, "5000") && f.Click(105) && f.Click(P::kDpiReset);
         },
         {{KeyName(DpiValueKey(0)), "1200"}, {KeyName(ConfigKey::DpiIndex), "2"}, {KeyName(ConfigKey::DpiCount), "5"}}, {}},
    };
    // Each row starts from the profile's defaults, and the profile-changed task refills the page
    // from the reset store. The mouse is scribbled only afterwards, so the final comparison shows
    // what apply alone wrote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(t.store.ResetConfigToDefaults(kProfile, link_state));
        RunTask(kTaskProfileChanged);
        ScribbleOnTheMouse();

        ASSERT_TRUE(c.act(*this));
        // The store is checked before anything is sent, which keeps what the page stored apart
        // from what apply wrote.
        for (const auto& [key, value] : c.stored)
            EXPECT_EQ(Stored(key), value) << key;
        RunQueue();  // the lighting task, when the row queued one
        ASSERT_EQ(RunTask(kTaskApply), TaskResult::Succeeded);

        // Starts from the defaults and overwrites only the row's bytes; a row with no bytes
        // expects the default block unchanged.
        auto expected = DefaultBlock(kProfile);
        for (const auto& [at, value] : c.bytes)
            expected[size_t(at - 9)] = value;
        EXPECT_EQ(MouseBlock(kProfile), expected);
        // Profile 1 must still hold its own defaults, with 0 in byte 9, so apply wrote only the
        // active profile.
        EXPECT_EQ(MouseBlock(1), DefaultBlock(1));
    }
}

TEST_F(PerformanceApplyTest, EverySettingChangedOnThePageReadsBackFromTheMouse)
{
    // 850 rounds up to 900 and 1649 down to 1600. Clicking stage 4 makes it current, so the slider
    // at 50 and one step up give 5100 in stage 4. Sensor A off then B on leaves 24, and sleep
    // entry 2 is 5 minutes.
    ASSERT_TRUE(TypeStage(101, "850"));
    ASSERT_TRUE(TypeStage(102, "1649"));
    ASSERT_TRUE(TypeStage(106, "12000"));
    ASSERT_TRUE(Click(104));
    ASSERT_TRUE(Get<DPISlider>(P::kDpiSlider)->UserSetProgress(50));
    ASSERT_TRUE(Click(P::kDpiUp));
    ASSERT_TRUE(Click(116));
    ASSERT_TRUE(Select(P::kLightMode, 4));
    ASSERT_TRUE(Select(P::kSleepTime, 2));
    ASSERT_TRUE(Click(131));
    ASSERT_TRUE(Click(135));
    ASSERT_TRUE(Click(136));
    ASSERT_TRUE(Click(142));
    ASSERT_TRUE(Click(146));
    ASSERT_TRUE(Get<MEdit>(P::kResponseTime)->UserType("17"));
    // Runs the lighting task that the list pick queued, so the mouse already has mode 4 before
    // apply.
    RunQueue();
    ASSERT_EQ(RunTask(kTaskApply), TaskResult::Succeeded);

    // What a read from the mouse gives a database that never saw the page.
    qxtest::TestStore other;
    // The context reads profile 2 through the same device manager; its two trailing fields are
    // value-initialized.
    CommandContext context{*device.manager, other.store, kProfile, {}, {}};
    DeviceReading reading;
    ASSERT_TRUE(ReadAll(context, reading));
    const std::pair<const char*, const char*> expected[] = {
        {KeyName(DpiValueKey(0)), "900"}, {KeyName(DpiValueKey(1)), "1600"}, {KeyName(DpiValueKey(2)), "2400"},
        {KeyName(DpiValueKey(3)), "5100"}, {KeyName(DpiValueKey(4)), "7200"}, {KeyName(DpiValueKey(5)), "12000"},
        {KeyName(ConfigKey::DpiIndex), "3"},          {KeyName(ConfigKey::ReportRate), "3"},         {KeyName(ConfigKey::LightMode), "4"},
        {KeyName(ConfigKey::SleepLight), "5"},        {KeyName(ConfigKey::LiftoffHeight), "2"},      {KeyName(ConfigKey::SensorFlag), "24"},
        {KeyName(ConfigKey::ScrollFlag), "1"},        {KeyName(ConfigKey::EsportsFlag), "2"},       {KeyName(ConfigKey::ButtonRespondTime), "17"},
    };
    for (const auto& [key, value] : expected) {
        std::string read;
        EXPECT_TRUE(other.store.GetConfigValue(kProfile, key, read)) << key;
        EXPECT_EQ(read, value) << key;
        // Each value must also match the page's own store, so the page, the store and the mouse
        // agree.
        EXPECT_EQ(Stored(key), value) << key;
    }
}

// ---- Lighting at once ----------------------------------------------------------------------

TEST_F(PerformanceApplyTest, ALightingPickGoesToTheMouseAtOnce)
{
    // Counted before the pick, so the test can prove the lighting task sends exactly one command.
    const size_t before = device.CommandCount();
    ASSERT_TRUE(Select(P::kLightMode, 3));
    // The pick queues the lighting task and nothing else.
    EXPECT_EQ(tasks, std::vector<int>{kTaskLighting});
    RunQueue();
    ASSERT_EQ(finished.back(), std::make_pair(int(kTaskLighting), TaskResult::Succeeded));
    ASSERT_EQ(device.CommandCount(), before + 1);

    // The command is 65 bytes with byte 0 left at zero. Bytes 1 to 3 and byte 5 are fixed, byte 8
    // carries the profile key minus one, and byte 11 carries the mode.
    Bytes expected(65, 0);
    expected[1] = 0x55;
    expected[2] = 0x21;
    expected[3] = 0xA5;
    expected[5] = 0x03;
    expected[8] = kProfile - 1;
    expected[11] = 0x03;
    // For profile 2 and mode 3 the sum is 0x03 + 1 + 0x03 = 7; uint8_t keeps only its low byte.
    expected[4] = uint8_t(0x03 + (kProfile - 1) + 0x03);  // sum of bytes 5..64
    EXPECT_EQ(LastCommand(), expected);
    EXPECT_EQ(device.Memory().light_mode, 3);
    // The mode also lands at report byte 10 of the profile's block, so the block and the mouse's
    // live mode agree.
    EXPECT_EQ(MouseBlock(kProfile)[10 - 9], 3);
}

TEST_F(PerformanceApplyTest, AMouseThatDoesNotAnswerGetsTheModeWithTheNextApply)
{
    // Two failures: the mouse takes the write but never answers, or it refuses writes.
    VirtualFaults silent;
    silent.no_answer = true;
    VirtualFaults deaf;
    deaf.refuse_writes = 1000;
    for (const VirtualFaults& fault : {silent, deaf}) {
        SCOPED_TRACE(fault.no_answer ? "takes but does not answer" : "takes nothing");
        device.mouse->SetFaults(fault);
        ASSERT_TRUE(Select(P::kLightMode, 5));
        RunQueue();
        // The failed task leaves the pick in place: the store holds 5 and the list keeps showing
        // it.
        EXPECT_EQ(finished.back(), std::make_pair(int(kTaskLighting), TaskResult::Failed));
        EXPECT_EQ(Stored(ConfigKey::LightMode), "5");
        EXPECT_EQ(Get<MComboBox>(P::kLightMode)->GetCurData(), 5);

        // In the silent case the mouse may have taken mode 5, so its block is scribbled before the
        // faults are cleared; after that only apply can put 5 at byte 10.
        ScribbleOnTheMouse();
        device.mouse->SetFaults({});
        ASSERT_EQ(RunTask(kTaskApply), TaskResult::Succeeded);
        auto expected = DefaultBlock(kProfile);
        expected[10 - 9] = 5;
        EXPECT_EQ(MouseBlock(kProfile), expected);
        EXPECT_EQ(device.Memory().light_mode, 5);

        // Mode 1 is the default. It is picked and run with no fault, so the next fault starts from
        // it and its pick of 5 is a change again.
        ASSERT_TRUE(Select(P::kLightMode, 1));
        RunQueue();
    }
}

TEST_F(PerformanceApplyTest, AfterAProfileChangeTheListShowsAndSendsTheNewProfile)
{
    // Profile 4 gets mode 6 before it becomes active, so the list can show 6 only if the profile
    // change refilled the page for profile 4.
    ASSERT_TRUE(t.store.SetConfigValue(4, KeyName(ConfigKey::LightMode), "6"));
    ASSERT_TRUE(t.store.SetActiveProfile(4));
    RunTask(kTaskProfileChanged);
    ASSERT_EQ(profile, 4);
    EXPECT_EQ(Get<MComboBox>(P::kLightMode)->GetCurData(), 6);

    ASSERT_TRUE(Select(P::kLightMode, 0));
    RunQueue();
    // The pick is stored in profile 4 only; profile 2 keeps its default mode 1.
    EXPECT_EQ(StoredValue(t.store, 4, ConfigKey::LightMode), 0);
    EXPECT_EQ(StoredValue(t.store, kProfile, ConfigKey::LightMode), 1);
    // Byte 8 is profile 4 minus one, and byte 11 is the picked mode 0.
    EXPECT_EQ(LastCommand()[8], 3);
    EXPECT_EQ(LastCommand()[11], 0);
    EXPECT_EQ(MouseBlock(4)[10 - 9], 0);
}

// ---- The mouse talks back ------------------------------------------------------------------

TEST_F(PerformanceApplyTest, TheMousesDpiButtonMovesTheActiveStage)
{
    // The notification carries the stage counted from 1, so 5 is stored as DpiIndex 4 and checks
    // 105. The slider shows stage 5's default 7200 as 72, and rate code 3 checks 500 Hz.
    PushNotification(kNotifyStageAndRate, 5, 3);
    EXPECT_EQ(Stored(ConfigKey::DpiIndex), "4");
    EXPECT_EQ(Stored(ConfigKey::ReportRate), "3");
    EXPECT_TRUE(Checked(105));
    EXPECT_FALSE(Checked(103));
    EXPECT_EQ(Page().CurrentStage(), 105);
    EXPECT_EQ(Slider(), 72);
    EXPECT_TRUE(Checked(116));

    // The slider now edits the stage the mouse chose.
    ASSERT_TRUE(Click(P::kDpiUp));
    EXPECT_EQ(Stored(DpiValueKey(4)), "7300");
    EXPECT_TRUE(tasks.empty());
}

TEST_F(PerformanceApplyTest, TheMousesLightingReportSelectsWithoutSending)
{
    // Counted before the report, so the test can prove the worker sent nothing in reply.
    const size_t before = device.CommandCount();
    // A mode the program does not list is kept and shown as the mouse sent it.
    PushNotification(kNotifyLightMode, 9, 0);
    // The page, the store and the worker all take 9, though the list has no entry for it.
    EXPECT_EQ(Get<MComboBox>(P::kLightMode)->GetCurData(), 9);
    EXPECT_EQ(Stored(ConfigKey::LightMode), "9");
    EXPECT_EQ(Page().LightMode(), 9);
    EXPECT_EQ(worker.LightMode(), 9);
    EXPECT_TRUE(tasks.empty());
    EXPECT_EQ(device.CommandCount(), before);
}

TEST_F(PerformanceApplyTest, AReadFromTheMouseRefillsThePage)
{
    // Report bytes are set directly in the mouse's memory: the stage byte becomes 6, and 0x40,
    // 0x1F at bytes 24 and 25 make 0x1F40, or 8000, for stage 6.
    device.mouse->WithMemory([](VirtualMouseMemory& memory) {
        auto& profile = memory.profiles[kProfile - 1];
        ConfigByte(profile, 13) = 6;     // stage 6
        ConfigByte(profile, 24) = 0x40;  // 8000
        ConfigByte(profile, 25) = 0x1F;
        ConfigByte(profile, 50) = 2;
        ConfigByte(profile, 54) = 2;
    });
    // The read refills the page through ReloadPages, so stage 6 is checked and the slider shows
    // 8000 as 80.
    ASSERT_EQ(RunTask(kTaskReadDevice), TaskResult::Succeeded);
    EXPECT_TRUE(Checked(106));
    EXPECT_EQ(StageValue(106), 8000);
    EXPECT_EQ(Slider(), 80);
    EXPECT_TRUE(Checked(131));
    EXPECT_TRUE(Checked(146));
}

// Codes the mouse holds that the page lists no choice for: read, shown as
// none of the choices, and sent back unchanged by the next apply.
TEST_F(PerformanceApplyTest, CodesTheMouseHoldsAreReadShownAndAppliedBack)
{
    // 5, 3 and 2 are codes for which the page lists no choice in report rate, lift-off and sleep.
    device.mouse->WithMemory([](VirtualMouseMemory& memory) {
        auto& profile = memory.profiles[kProfile - 1];
        ConfigByte(profile, 11) = 5;   // report rate
        ConfigByte(profile, 50) = 3;   // lift-off
        ConfigByte(profile, 53) = 2;   // sleep
    });
    ASSERT_EQ(RunTask(kTaskReadDevice), TaskResult::Succeeded);
    EXPECT_EQ(Stored(ConfigKey::ReportRate), "5");
    // None of the four rate buttons is checked for code 5.
    for (int id = 114; id <= 117; ++id)
        EXPECT_FALSE(Checked(id)) << id;
    EXPECT_FALSE(Checked(130));
    EXPECT_FALSE(Checked(131));
    EXPECT_EQ(Get<MComboBox>(P::kSleepTime)->GetCurData(), 2);

    // Apply must send the unlisted codes back as they were read, and the mouse's live report rate
    // becomes 5 as well.
    ASSERT_EQ(RunTask(kTaskApply), TaskResult::Succeeded);
    const auto memory = device.Memory();
    EXPECT_EQ(ConfigByte(memory.profiles[kProfile - 1], 11), 5);
    EXPECT_EQ(ConfigByte(memory.profiles[kProfile - 1], 50), 3);
    EXPECT_EQ(ConfigByte(memory.profiles[kProfile - 1], 53), 2);
    EXPECT_EQ(memory.report_rate, 5);
}

}  // namespace
