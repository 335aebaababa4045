// What the window shows is what the mouse holds or will get: the DPI stage
// chosen after an edit, the report rate on a cable, the look of a mouse that
// went away behind its receiver, the battery, the mark of changes the mouse
// has not received, and the help of every option. Driven by control ids, on
// a real store and an in-process virtual mouse through the real transport.
#include "app/window_test_support.h"

#include "pages/home_page.h"
#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "pages/performance_page.h"
#include "protocol/notifications.h"
#include "support/fake_power_supply.h"
#include "support/store_probe.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ORMUI;
using namespace qxtest;
using P = PerformancePage;

namespace {

constexpr int kHomeTab = 0;
constexpr int kPerformanceTab = 2;

std::string Tooltip(WindowRig& rig, int id)
{
    return rig.Control(id)->toolTip().toStdString();
}

bool Checked(WindowRig& rig, int id)
{
    return rig.window->GetControl<ButtonBase>(id)->GetCheck();
}

std::vector<int> ShownRates(WindowRig& rig)
{
    std::vector<int> shown;
    for (int id = P::kFirstRate; id < P::kFirstRate + 7; ++id) {
        if (rig.Control(id)->IsVisible())
            shown.push_back(id);
    }
    return shown;
}

// Apply, its completion answered; true when it said the mouse has the settings.
bool Apply(WindowRig& rig)
{
    BoxAnswerer answer(CUIMessageBox::kOkId);
    if (!rig.Click(kApplyButton) || !WaitFor([&] { return answer.Seen(); }))
        return false;
    return answer.Box().title == LanText(115);
}

bool Activate(WindowRig& rig)
{
    rig.window->activateWindow();
    return WaitFor([&] { return rig.window->isActiveWindow(); });
}

// ---- The active DPI stage ---------------------------------------------------------------

// Stage 5 typed and entered, then stage 4 clicked: apply sends stage 4, and
// the page still shows stage 4 when apply is done.
TEST(WindowTruth, ApplySendsTheStageChosenAfterAnEdit)
{
    for (const bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "typed and entered" : "typed, not entered");
        WindowRig rig;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
        ASSERT_TRUE(Activate(rig));
        auto* five = rig.window->GetControl<DPIControl>(P::kFirstStage + 4);
        ASSERT_TRUE(five->UserFocus());
        ASSERT_TRUE(five->UserType("5000", enter));
        ASSERT_TRUE(rig.Click(P::kFirstStage + 3));
        ASSERT_TRUE(Apply(rig));

        EXPECT_EQ(StoredValue(rig.store, 1, ConfigKey::DpiIndex), 3);
        EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(4)), 5000);
        VirtualMouseMemory memory = rig.device.Memory();
        EXPECT_EQ(ConfigByte(memory.profiles[0], 13), 4);  // stage 4, counted from 1
        EXPECT_EQ(memory.dpi_stage, 4);
        EXPECT_EQ(ConfigByte(memory.profiles[0], 22) | ConfigByte(memory.profiles[0], 23) << 8, 5000);
        EXPECT_TRUE(Checked(rig, P::kFirstStage + 3));
        EXPECT_FALSE(Checked(rig, P::kFirstStage + 4));

        // Once more: nothing typed comes back to take the stage.
        ASSERT_TRUE(Apply(rig));
        EXPECT_EQ(rig.device.Memory().dpi_stage, 4);
        EXPECT_TRUE(Checked(rig, P::kFirstStage + 3));
    }
}

// ---- The report rate on a cable -----------------------------------------------------

// The mouse holds 250 Hz from the factory: on a cable the page shows it among
// the four rates, and 1000 Hz alone only once the profile holds 1000 Hz.
TEST(WindowTruth, OnACableTheRateShownIsTheRateApplySends)
{
    WindowRig rig(VirtualKind::Cable);
    ASSERT_TRUE(rig.Start());
    ASSERT_EQ(StoredValue(rig.store, 1, ConfigKey::ReportRate), 2);
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    EXPECT_EQ(ShownRates(rig), (std::vector<int>{114, 115, 116, 117}));
    EXPECT_TRUE(Checked(rig, 115));
    EXPECT_FALSE(Checked(rig, 117));
    ASSERT_TRUE(Apply(rig));
    EXPECT_EQ(rig.device.Memory().report_rate, 2);

    ASSERT_TRUE(rig.Click(117));
    ASSERT_TRUE(Apply(rig));
    EXPECT_EQ(rig.device.Memory().report_rate, 4);
    ASSERT_TRUE(rig.Click(kReadButton));
    ASSERT_TRUE(WaitFor([&] { return ShownRates(rig) == std::vector<int>{117}; }));
    EXPECT_TRUE(Checked(rig, 117));
}

// ---- A mouse that goes away behind its receiver -------------------------------------

TEST(WindowTruth, AMouseSwitchedOffBehindItsReceiverTurnsTheWindowOfflineAndBack)
{
    WindowRig rig(VirtualKind::Receiver);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    auto* state = rig.window->GetControl<CDeviceState>(kFrameDeviceState);
    EXPECT_TRUE(state->IsLit());

    rig.device.mouse->SetMouseOnline(false);
    ASSERT_TRUE(WaitFor([&] { return !rig.window->Look().pages_enabled; }));
    EXPECT_TRUE(rig.window->Look().connected);
    EXPECT_EQ(state->GetTitle(), LanText(53));
    EXPECT_FALSE(state->IsLit());
    EXPECT_FALSE(rig.Control(kFrameTabs)->IsEnabled());
    EXPECT_FALSE(rig.Control(kApplyButton)->IsVisible());
    EXPECT_EQ(rig.window->CurrentPage(), kTabHome);
    // The receiver is plugged in: the hint speaks of the mouse.
    MControl* hint = rig.Control(HomePage::kNoDeviceText);
    EXPECT_TRUE(hint->IsVisible());
    EXPECT_EQ(hint->GetTitle(), LanText(kTextMouseNotAnswering));
    EXPECT_NE(hint->GetTitle(), LanText(57));
    EXPECT_EQ(rig.window->GetControl<BatteryCtrl>(kFrameBattery)->GetState(), BatteryCtrl::kUnknown);

    // What changed on the mouse meanwhile is read when it answers again.
    rig.device.mouse->WithMemory([](VirtualMouseMemory& m) { ConfigByte(m.profiles[0], 50) = 2; });
    rig.device.mouse->SetMouseOnline(true);
    ASSERT_TRUE(WaitFor([&] { return rig.window->Look().pages_enabled; }));
    EXPECT_EQ(state->GetTitle(), LanText(52));
    EXPECT_TRUE(state->IsLit());
    EXPECT_TRUE(rig.Control(kApplyButton)->IsVisible());
    EXPECT_EQ(rig.window->CurrentPage(), kTabKeys);
    EXPECT_TRUE(WaitFor([&] { return StoredValue(rig.store, 1, ConfigKey::LiftoffHeight) == 2; }));
}

// ---- The battery ------------------------------------------------------------------------

TEST(WindowTruth, TheBatteryIsShownAsATooltipAndOnTheHomePage)
{
    WindowRig rig;
    rig.device.mouse->WithMemory([](VirtualMouseMemory& m) {
        m.battery_level = 81;
        m.charge_state = 0;
    });
    ASSERT_TRUE(rig.Start());
    const std::string help = "\n" + LanText(kTextBatteryHelp);
    const std::string line = "Battery: 81%";
    EXPECT_EQ(Tooltip(rig, kFrameBattery), line + help);

    ASSERT_TRUE(rig.ShowTab(kHomeTab));
    const std::string status = rig.Control(HomePage::kStatus)->GetTitle();
    EXPECT_NE(status.find(LanText(651) + " 1.0.3\n" + line), std::string::npos) << status;

    // The mouse's own report of its battery.
    rig.device.Backend().PushInputReport(rig.device.path, VirtualMouse::Notification(kNotifyBattery, 55, 1));
    ASSERT_TRUE(WaitFor([&] { return Tooltip(rig, kFrameBattery) == "Battery: 55%, charging" + help; }));
    EXPECT_NE(rig.Control(HomePage::kStatus)->GetTitle().find("Battery: 55%, charging"), std::string::npos);

    // In another language, at once.
    SetCurrentLanguage(3082);
    rig.window->ApplyLanguage();
    EXPECT_EQ(Tooltip(rig, kFrameBattery), "Batería: 55 %, cargando\n" + LanText(kTextBatteryHelp));
    SetCurrentLanguage(1033);
    rig.window->ApplyLanguage();

    // Gone: nothing is known.
    rig.Unplug();
    ASSERT_TRUE(WaitFor([&] { return !rig.window->Look().connected; }));
    EXPECT_EQ(Tooltip(rig, kFrameBattery), "Battery: unknown" + help);
}

// The program cannot ask a mouse on Bluetooth; the system's reading stands in.
TEST(WindowTruth, OnBluetoothTheBatteryIsTheSystemsReading)
{
    for (const bool known : {true, false}) {
        SCOPED_TRACE(known ? "the system knows it" : "the system does not");
        WindowRig rig(VirtualKind::Bluetooth);
        const DeviceModeEntry mode = ModeOf(TestModes(), LinkState::Bluetooth);  // a copy: the list is a temporary
        FakePowerSupply system(rig.folder.path() / "sys");
        if (known)
            system.Add("hid-aa:bb:cc:dd:ee:ff-battery", uint16_t(mode.vid), uint16_t(mode.pid), "47\n", "Discharging\n");
        // Nothing to read on Bluetooth: the look is all there is to wait for.
        rig.window = std::make_unique<DeviceMainDlg>(rig.Parts());
        ASSERT_TRUE(rig.window->CreateMain(true));
        ASSERT_TRUE(WaitFor([&] { return rig.window->Look().link_state == LinkState::Bluetooth; }));
        const std::string line = known ? "Battery: 47%" : "Battery: unknown";
        EXPECT_TRUE(WaitFor([&] { return Tooltip(rig, kFrameBattery) == line + "\n" + LanText(kTextBatteryHelp); }))
            << Tooltip(rig, kFrameBattery);
        EXPECT_EQ(rig.window->GetControl<BatteryCtrl>(kFrameBattery)->GetLevel(), known ? 47 : 0);
        // Reachable by the system: the link's light stays on.
        EXPECT_TRUE(rig.window->GetControl<CDeviceState>(kFrameDeviceState)->IsLit());
    }
}

// ---- Changes the mouse has not received ----------------------------------------------

TEST(WindowTruth, TheApplyButtonIsMarkedWhileTheMouseLacksStoredChanges)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    auto* apply = rig.window->GetControl<MButton>(kApplyButton);
    auto marked = [&] {
        const bool mark = apply->IsMarked();
        EXPECT_EQ(rig.window->HasUnappliedChanges(), mark);
        EXPECT_EQ(Tooltip(rig, kApplyButton), LanText(mark ? kTextUnappliedChanges : kTextApplyHelp));
        return mark;
    };
    ASSERT_FALSE(marked());

    struct Case {
        const char* name;
        std::function<bool()> edit;   // a change, or none
        std::function<bool()> then;   // what follows it
        bool marked;
    };
    auto click = [&](int id) { return [&rig, id] { return rig.Click(id); }; };
    auto confirm = [&](int id) {
        return [&rig, id] {
            BoxAnswerer yes(CUIMessageBox::kOkId);
            return rig.Click(id) && yes.Seen();
        };
    };
    // Read asks first about the changes it would overwrite: discarded.
    auto read = [&rig] {
        BoxAnswerer discard(CUIMessageBox::kSecondId);
        return rig.Click(kReadButton) && discard.Seen();
    };
    auto nothing = [] { return true; };
    const Case cases[] = {
        {"lift-off, then nothing", click(131), nothing, true},
        {"lift-off, then apply", click(130), [&] { return Apply(rig); }, false},
        {"sensor option, then read", click(136), read, false},
        {"e-sports, then profile reset",
         click(146),
         [&] {
             BoxAnswerer yes(CUIMessageBox::kOkId);
             if (!rig.Click(kResetProfileButton) || !yes.Seen())
                 return false;
             BoxAnswerer done(CUIMessageBox::kOkId);
             return WaitFor([&] { return done.Seen(); });
         },
         false},
        {"a stage typed, then DPI reset",
         [&] { return rig.window->GetControl<DPIControl>(P::kFirstStage)->UserType("900"); }, confirm(P::kDpiReset),
         true},
        {"then read", nothing, read, false},
        {"the lighting mode goes at once",
         [&] { return rig.window->GetControl<MComboBox>(P::kLightMode)->UserSelect(4); },
         [] { return WaitFor([] { return false; }, 100) || true; }, false},
        {"a stage typed", [&] { return rig.window->GetControl<DPIControl>(P::kFirstStage)->UserType("900"); },
         nothing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.edit());
        ASSERT_TRUE(c.then());
        EXPECT_TRUE(WaitFor([&] { return rig.window->HasUnappliedChanges() == c.marked; }));
        EXPECT_EQ(marked(), c.marked);
    }

    // An apply that fails leaves the changes unapplied.
    VirtualFaults faults;
    faults.no_answer = true;
    rig.device.mouse->SetFaults(faults);
    EXPECT_FALSE(Apply(rig));
    EXPECT_TRUE(marked());
    rig.device.mouse->SetFaults({});

    // The mouse's own reports are not changes.
    ASSERT_TRUE(Apply(rig));
    ASSERT_FALSE(marked());
    rig.device.Backend().PushInputReport(rig.device.path, VirtualMouse::Notification(kNotifyStageAndRate, 2, 1));
    ASSERT_TRUE(WaitFor([&] { return Checked(rig, P::kFirstStage + 1); }));
    EXPECT_FALSE(marked());
}

// ---- Help -------------------------------------------------------------------------------

TEST(WindowTruth, EveryOptionCarriesItsHelpInEveryLanguage)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    struct Case {
        int id;
        int key;
    };
    const Case cases[] = {
        {P::kSensorA, kTextAngleSnappingHelp},
        {P::kSensorB, kTextRippleControlHelp},
        {P::kSensorC, kTextMotionSyncHelp},
        {kFrameDeviceState, kTextLinkHelp},
    };
    for (const int language : {1033, 3082, 2070, 1033}) {
        SetCurrentLanguage(language);
        rig.window->ApplyLanguage();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(language) + ", control " + std::to_string(c.id));
            EXPECT_FALSE(LanText(c.key).empty());
            EXPECT_EQ(Tooltip(rig, c.id), LanText(c.key));
        }
        EXPECT_NE(Tooltip(rig, kFrameBattery).find(LanText(kTextBatteryHelp)), std::string::npos);
    }
}

}  // namespace
