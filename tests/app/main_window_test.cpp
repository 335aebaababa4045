// The main window on a real store and an in-process virtual mouse, driven as
// a user would: tabs, the action buttons, hot-plug, failures and questions.
#include "app/window_test_support.h"

#include "text/lan_text.h"
#include "worker/task_codes.h"
#include "text/text_keys.h"
#include "protocol/config_block.h"
#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "pages/home_page.h"
#include "pages/keys_page.h"
#include "pages/macro_page.h"
#include "pages/mouse_key_config_dlg.h"
#include "pages/performance_page.h"
#include "pages/settings_page.h"
#include "pages/wait_dlg.h"
#include "buttons/button_labels.h"

#include "device/device_change.h"
#include "support/modal_driver.h"
#include "support/store_probe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <span>
#include <thread>

using namespace ORMUI;
using namespace qxtest;

namespace {
// These are tab indices for ShowTab, not the page ids such as kTabHome that CurrentPage returns.
constexpr int kHomeTab = 0;
constexpr int kPerformanceTab = 2;
}  // namespace

namespace {

// The configuration the mouse holds for `profile` is what the store says.
void ExpectMouseHolds(WindowRig& rig, int profile)
{
    // The store's configuration for the profile is encoded as it would be sent. The test fails at
    // once if encoding gives nothing.
    const auto sent = EncodeConfigBlock(StoredConfig(rig.store, profile), profile);
    ASSERT_TRUE(sent.has_value());
    const VirtualMouseMemory memory = rig.device.Memory();
    // Profiles are numbered from 1, but the memory array starts at 0, so profile 1 is at index 0.
    const auto& held = memory.profiles[size_t(profile - 1)].config;
    // Only the first held.size() bytes of the encoded block are compared, so the block must be at
    // least that long.
    EXPECT_TRUE(std::equal(held.begin(), held.end(), sent->bytes.begin()));
}

// The function stored for `key_code` in profile 1; 0 for none.
int StoredKeyType(WindowRig& rig, int key_code)
{
    KeyMacroData row;
    // GetKeyAssignment returns false when profile 1 has no row for the key, and that case reads as
    // 0.
    return rig.store.GetKeyAssignment(1, key_code, row) ? row.macro_type : 0;
}

bool ActionBarShown(WindowRig& rig)
{
    // Every control of the bar must be visible. This is not the negation of ActionBarHidden: if
    // the bar is half shown, both return false.
    for (int id : {int(kProfileList), 88, 89, 90, 91, 92}) {
        if (!rig.Control(id)->IsVisible())
            return false;
    }
    return true;
}

bool ActionBarHidden(WindowRig& rig)
{
    // Every control must be hidden, so one visible control is enough to return false.
    for (int id : {int(kProfileList), 88, 89, 90, 91, 92}) {
        if (rig.Control(id)->IsVisible())
            return false;
    }
    return true;
}

// The whole no-device look: state text, tabs, home page, hidden actions.
void ExpectNoDeviceLook(WindowRig& rig, int state_text)
{
    // LanText(state_text) is looked up in the current language, so this still holds after a
    // language change.
    EXPECT_EQ(rig.Control(kFrameDeviceState)->GetTitle(), LanText(state_text));
    EXPECT_FALSE(rig.Control(kFrameTabs)->IsEnabled());
    EXPECT_EQ(rig.window->CurrentPage(), kTabHome);
    EXPECT_TRUE(rig.Control(kHomePage)->IsVisible());
    EXPECT_TRUE(rig.Control(HomePage::kNoDeviceArea)->IsVisible());
    EXPECT_FALSE(rig.Control(kFrameDecoration)->IsVisible());
    EXPECT_TRUE(ActionBarHidden(rig));
}

}  // namespace

TEST(MainWindow, OpensOnTheKeysPageWithTheMouseReadAndSwitchesEveryTab)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // Designed at 1121 x 780, shown as large as the test's screen allows.
    EXPECT_EQ(rig.window->DesignSize(), QSize(kMainWidth, kMainHeight));
    // The window has to fit entirely inside the screen's available area, not merely overlap it.
    EXPECT_TRUE(rig.window->screen()->availableGeometry().contains(rig.window->geometry()));
    EXPECT_EQ(rig.Control(kFrameDeviceState)->GetTitle(), LanText(51));
    EXPECT_TRUE(rig.Control(kFrameTabs)->IsEnabled());
    EXPECT_EQ(rig.window->CurrentPage(), kTabKeys);
    EXPECT_TRUE(ActionBarShown(rig));
    // The home page was never on show, so it was never built.
    EXPECT_FALSE(rig.window->IsPageBuilt(kHomePage));
    EXPECT_EQ(rig.Control(kFrameVersion)->GetTitle(), rig.window->Descriptor().version);

    struct Case {
        int index;
        int page_id;
        int page;
    };
    // Each case gives the tab index to click, the page id CurrentPage must report, and the one
    // page control that must be visible. The sequence ends back on the keys tab.
    const Case kCases[] = {
        {2, kTabPerformance, kPerformancePage}, {3, kTabMacros, kMacroPage},
        {4, kTabSettings, kSettingsPage},       {0, kTabHome, kHomePage},
        {1, kTabKeys, kKeysPage},
    };
    auto* tabs = rig.window->GetControl<MTabCtrl>(kFrameTabs);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.page_id);
        ASSERT_TRUE(tabs->ClickItem(c.index));
        EXPECT_EQ(rig.window->CurrentPage(), c.page_id);
        // Exactly one page may be visible. kSparePage is never the target of a case, so it must
        // stay hidden throughout.
        for (int page : {kKeysPage, kPerformancePage, kMacroPage, kSparePage, kSettingsPage, kHomePage})
            EXPECT_EQ(rig.Control(page)->IsVisible(), page == c.page);
        // The decoration is on every page but the home page.
        EXPECT_EQ(rig.Control(kFrameDecoration)->IsVisible(), c.page_id != kTabHome);
    }
}

TEST(MainWindow, EveryControlAUserCanOperateHasAHandler)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // Every page is built on its first show.
    auto* tabs = rig.window->GetControl<MTabCtrl>(kFrameTabs);
    // Clicking every tab first builds every page, so Controls() below also returns the controls of
    // pages that start unbuilt.
    for (int index = 0; index < tabs->GetItemCount(); ++index)
        ASSERT_TRUE(tabs->ClickItem(index));
    for (MControl* control : rig.window->Controls()) {
        // A control counts as operable if it is a button, combo box, edit, slider or tab control.
        const bool operable = dynamic_cast<ButtonBase*>(control) || dynamic_cast<MComboBox*>(control)
                              || dynamic_cast<MEdit*>(control) || dynamic_cast<MSlider*>(control)
                              || dynamic_cast<MTabCtrl*>(control);
        // Help marks only show their tooltip; the header link has nowhere to go.
        if (!operable || dynamic_cast<CHelpButton*>(control))
            continue;
        EXPECT_TRUE(rig.window->Handles(control->GetID())) << "control " << control->GetID();
    }
    // A help mark answers nothing.
    EXPECT_FALSE(rig.window->Handles(100));
}

TEST(MainWindow, ApplyReachesTheMouseAndSaysSo)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    auto* stage = rig.window->GetControl<DPIControl>(PerformancePage::kFirstStage);
    // Typing into the first DPI stage already stores 800 for profile 1, before Apply is pressed.
    ASSERT_TRUE(stage->UserType("800"));
    ASSERT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 800);

    // The answerer is created before the click so that it can answer the box the apply raises.
    BoxAnswerer answer(CUIMessageBox::kOkId);
    ASSERT_TRUE(rig.Click(kApplyButton));
    // The wait dialog is still reachable after the task and must be finished and hidden.
    ASSERT_NE(rig.window->Wait(), nullptr);
    EXPECT_TRUE(rig.window->Wait()->IsFinished());
    EXPECT_FALSE(rig.window->Wait()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return answer.Seen(); }));
    EXPECT_EQ(answer.Box().title, LanText(115));
    EXPECT_EQ(answer.Box().message, LanText(210));
    // Only the first button of the box is shown, so the message is a notice rather than a
    // question.
    EXPECT_TRUE(answer.Box().buttons[0]);
    EXPECT_FALSE(answer.Box().buttons[1]);
    ExpectMouseHolds(rig, 1);
}

TEST(MainWindow, AWriteTheKernelHoldsDoesNotKeepTheWindowOpen)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // The lighting write blocks where no stop reaches it, as a write to a
    // wedged device does in the kernel.
    std::atomic<bool> writing{false};
    // The log sees every report. Only a received report with 0x21 at index 2 sets the flag and
    // then holds the device for 4 seconds.
    rig.device.mouse->SetReportLog([&writing](bool received, std::span<const uint8_t> report) {
        if (!received || report.size() < 3 || report[2] != 0x21)
            return;
        writing = true;
        std::this_thread::sleep_for(std::chrono::seconds(4));
    });
    rig.window->QueueTask(kTaskLighting);
    // The wait can last up to 10000, so that ShutDown is only called once the blocking write has
    // actually started.
    ASSERT_TRUE(WaitFor([&] { return writing.load(); }, 10000));

    // The write blocks for 4 seconds and ShutDown is allowed less than 2. ShutDown therefore has
    // to return while the write is still in progress.
    const auto asked = std::chrono::steady_clock::now();
    rig.window->ShutDown();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2));
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_TRUE(rig.store.IsOpened()) << "the worker still runs: the database stays open for it";

    rig.window.reset();  // waits for the worker's write to end
    EXPECT_FALSE(rig.store.IsOpened());
}

TEST(MainWindow, ApplyDroppedBecauseTheMouseWentAwayEndsTheWaitSilently)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // The removal is queued before the apply: by the time the worker takes
    // the apply, nothing is connected.
    rig.Unplug();
    // An OK answerer is in scope, so a box raised by the dropped apply would be answered and
    // recorded instead of blocking the test.
    BoxAnswerer answer(CUIMessageBox::kOkId);
    ASSERT_TRUE(rig.Click(kApplyButton));
    EXPECT_TRUE(rig.window->Wait()->IsFinished());
    ASSERT_TRUE(WaitFor([&] { return !rig.window->Look().connected; }));
    ProcessEvents();
    // A condition that is never true turns WaitFor into a plain 200 ms pause, which gives a late
    // box time to appear.
    WaitFor([] { return false; }, 200);
    EXPECT_FALSE(answer.Seen());
    // State text 50 is the look for a removed mouse; it is also expected when the configuration
    // file is missing.
    ExpectNoDeviceLook(rig, 50);
}

TEST(MainWindow, FollowsTheMouseAwayAndBack)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));

    // Unplugging while the performance tab is shown must still bring the window back to the home
    // page.
    rig.Unplug();
    ASSERT_TRUE(WaitFor([&] { return !rig.window->Look().connected; }));
    ExpectNoDeviceLook(rig, 50);
    EXPECT_EQ(rig.Control(HomePage::kNoDeviceText)->GetTitle(), LanText(57));
    EXPECT_TRUE(rig.Control(HomePage::kNoDeviceText)->IsVisible());
    EXPECT_FALSE(rig.window->GetControl<CDeviceState>(kFrameDeviceState)->IsLit());

    rig.Plug();
    ASSERT_TRUE(WaitFor([&] { return rig.window->Look().connected; }));
    EXPECT_EQ(rig.Control(kFrameDeviceState)->GetTitle(), LanText(51));
    EXPECT_TRUE(rig.Control(kFrameTabs)->IsEnabled());
    // When the mouse returns, the window opens on the keys tab, not on the performance tab that
    // was shown before the unplug.
    EXPECT_EQ(rig.window->CurrentPage(), kTabKeys);
    EXPECT_TRUE(ActionBarShown(rig));
    EXPECT_FALSE(rig.Control(HomePage::kNoDeviceArea)->IsVisible());
}

TEST(MainWindow, WhileTheMacroPageRecordsTheFrameIsStillAndALostMouseWaitsForStop)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // Index 3 is the macros tab. Recording starts on a new macro added first.
    ASSERT_TRUE(rig.ShowTab(3));
    ASSERT_TRUE(rig.Click(MacroPage::kAddMacro));
    ASSERT_TRUE(rig.Click(MacroPage::kRecord));
    const int frame[] = {kFrameTabs,          kProfileList,         kApplyButton,       kReadButton,
                         kResetProfileButton, kImportProfileButton, kExportProfileButton};
    for (int id : frame)
        EXPECT_FALSE(rig.Control(id)->IsEnabled()) << id;

    // The mouse goes: the page stays until the recording stops.
    rig.Unplug();
    ASSERT_TRUE(WaitFor([&] { return !rig.window->Look().connected; }));
    EXPECT_EQ(rig.window->CurrentPage(), kTabMacros);
    EXPECT_FALSE(rig.Control(kFrameTabs)->IsEnabled());
    // Clicking Record again stops the recording. Only then does the window leave for home, because
    // the mouse is gone.
    ASSERT_TRUE(rig.Click(MacroPage::kRecord));
    EXPECT_EQ(rig.window->CurrentPage(), kTabHome);

    rig.Plug();
    ASSERT_TRUE(WaitFor([&] { return rig.window->Look().connected; }));
    // Once the mouse is back, every frame control that recording disabled is enabled again.
    for (int id : frame)
        EXPECT_TRUE(rig.Control(id)->IsEnabled()) << id;
}

TEST(MainWindow, UnrelatedHotPlugQueuesNothing)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    DeviceChange change;
    change.kind = DeviceChangeKind::Removal;
    // This path is not the rig's device, so neither the removal nor the arrival may change the
    // connection state.
    change.path = "/dev/hidraw99";
    rig.window->OnDeviceChange(change);
    change.kind = DeviceChangeKind::Arrival;
    rig.window->OnDeviceChange(change);
    // A 100 ms pause gives any task that was wrongly queued time to run and drop the connection.
    WaitFor([] { return false; }, 100);
    EXPECT_TRUE(rig.window->Look().connected);
}

TEST(MainWindow, LooksOfEveryKindOfLink)
{
    struct Case {
        const char* name;
        VirtualKind kind;
        int state_text;
        bool usable;
        bool lit;  // the state's light: a mouse can be reached
        int hint;  // the home page's hint, 0 for none
    };
    // Bluetooth is lit but not usable, and an offline receiver is neither lit nor usable. So the
    // light and usability are checked separately.
    const Case kCases[] = {
        {"cable", VirtualKind::Cable, 51, true, true, 0},
        {"receiver", VirtualKind::Receiver, 52, true, true, 0},
        {"second receiver kind", VirtualKind::Receiver3, 52, true, true, 0},
        {"receiver, mouse off", VirtualKind::ReceiverOffline, 53, false, false, kTextMouseNotAnswering},
        {"bluetooth", VirtualKind::Bluetooth, 54, false, true, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WindowRig rig(c.kind);
        // The window is built directly from the rig's parts instead of through Start. The loop
        // then waits for the state text, since each kind settles on its own text.
        rig.window = std::make_unique<DeviceMainDlg>(rig.Parts());
        ASSERT_TRUE(rig.window->CreateMain(true));
        ASSERT_TRUE(WaitFor([&] { return rig.Control(kFrameDeviceState)->GetTitle() == LanText(c.state_text); }));
        EXPECT_EQ(rig.Control(kFrameTabs)->IsEnabled(), c.usable);
        EXPECT_EQ(ActionBarShown(rig), c.usable);
        EXPECT_EQ(rig.window->CurrentPage(), c.usable ? kTabKeys : kTabHome);
        EXPECT_EQ(rig.window->GetControl<CDeviceState>(kFrameDeviceState)->IsLit(), c.lit);
        // A home page built only now shows the same look.
        if (c.usable) {
            // A usable mouse opens on the keys tab, so the home page is built here for the first
            // time. An unusable one is already on home.
            ASSERT_TRUE(rig.ShowTab(kHomeTab));
        }
        EXPECT_EQ(rig.Control(HomePage::kNoDeviceArea)->IsVisible(), !c.usable);
        MControl* hint = rig.Control(HomePage::kNoDeviceText);
        EXPECT_EQ(hint->IsVisible(), c.hint != 0);
        // When there is no hint, its text must be empty as well as hidden.
        EXPECT_EQ(hint->GetTitle(), c.hint ? LanText(c.hint) : "");
        // Only Bluetooth explains itself in a window message.
        EXPECT_EQ(rig.window->GetMessage(), c.kind == VirtualKind::Bluetooth ? LanText(56) : "");
    }
}

TEST(MainWindow, WithoutConfigFileShowsNoDevice)
{
    // The configuration path does not exist. The window must still start, show the default version
    // and open the store.
    WindowRig rig(VirtualKind::Cable, "/nonexistent/config.xml");
    ASSERT_TRUE(rig.Start());
    ExpectNoDeviceLook(rig, 50);
    EXPECT_EQ(rig.Control(kFrameVersion)->GetTitle(), kDefaultVersion);
    EXPECT_TRUE(rig.store.IsOpened());
}

TEST(MainWindow, ResetProfileRunsOnlyWhenConfirmed)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // A non-default value is planted so the test can tell whether the reset ran: 900 means kept,
    // 1200 means reset.
    EXPECT_TRUE(rig.store.SetConfigValue(1, KeyName(DpiValueKey(0)), "900"));

    // Escape, the close button and Cancel all answer no.
    for (int button : {0, int(CUIMessageBox::kCancelId)}) {
        SCOPED_TRACE(button);
        BoxAnswerer no(button);
        ASSERT_TRUE(rig.Click(kResetProfileButton));
        EXPECT_TRUE(no.Seen());
        EXPECT_EQ(no.Box().title, LanText(201));
        EXPECT_EQ(no.Box().message, LanText(200));
        // The reset box shows its second button, which makes it a question rather than a notice.
        EXPECT_TRUE(no.Box().buttons[1]);
        EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 900);
        EXPECT_EQ(rig.window->Wait(), nullptr);
    }

    auto yes = std::make_unique<BoxAnswerer>(CUIMessageBox::kOkId);
    ASSERT_TRUE(rig.Click(kResetProfileButton));
    ASSERT_TRUE(yes->Seen());
    // The confirmed reset puts the first DPI stage back to 1200 before the wait dialog finishes.
    EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 1200);
    ASSERT_NE(rig.window->Wait(), nullptr);
    EXPECT_TRUE(rig.window->Wait()->IsFinished());
    // A second answerer handles the completion notice, with title 112 and message 212, that
    // follows the reset.
    BoxAnswerer done(CUIMessageBox::kOkId);
    ASSERT_TRUE(WaitFor([&] { return done.Seen(); }));
    EXPECT_EQ(done.Box().title, LanText(112));
    EXPECT_EQ(done.Box().message, LanText(212));
    ExpectMouseHolds(rig, 1);
}

// The keys page is the page a usable mouse opens on: built with the window's
// first look of it, filled, its response-time field the one the performance
// page edits too.
TEST(MainWindow, OpensAMouseOnAFilledKeysPage)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.window->IsPageBuilt(kKeysPage));
    EXPECT_TRUE(rig.Control(kKeysPage)->IsVisible());
    // What the first read found: the eighth button's own device function,
    // which its list has no entry for.
    ASSERT_EQ(StoredKeyType(rig, 6), int(ButtonFunction::DeviceFunction55));
    auto* eighth = rig.window->GetControl<MComboBox>(KeysPage::ListOfLabel(8));
    EXPECT_EQ(eighth->GetTitle(), LanText(90));
    EXPECT_EQ(eighth->GetCurSel(), -1);
    // Callouts are indexed from 0, so item 7 belongs to label 8.
    EXPECT_EQ(rig.window->GetControl<MouseCtrl>(KeysPage::kCallouts)->GetItemText(7), LanText(90));
    // The left button's list starts disabled, because the left-button lock is on.
    EXPECT_FALSE(rig.Control(KeysPage::ListOfLabel(1))->IsEnabled());

    // One response-time field for both pages, on the keys page.
    auto* response = rig.window->GetControl<MEdit>(PerformancePage::kResponseTime);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->parentWidget(), rig.Control(kKeysPage));
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    // After the performance page is built, the lookup still returns the same edit, so that page
    // created no second one.
    EXPECT_EQ(rig.window->GetControl<MEdit>(PerformancePage::kResponseTime), response);
    ASSERT_TRUE(rig.ShowTab(1));
    ASSERT_TRUE(response->UserType("14"));
    // Typing into the shared field stores the response time for profile 1 straight away.
    EXPECT_EQ(StoredValue(rig.store, 1, ConfigKey::ButtonRespondTime), 14);
}

// A profile reset asks first; only its confirming button resets the button
// assignments with the rest, and the page shows the defaults with its first
// callout selected. Escape, closing and Cancel keep everything.
TEST(MainWindow, TheResetQuestionAnsweredEachWay)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    auto* list = rig.window->GetControl<MComboBox>(KeysPage::ListOfLabel(4));
    ASSERT_TRUE(list->UserSelect(ChoiceOf(int(ButtonFunction::DpiCycle))));
    ASSERT_EQ(StoredKeyType(rig, 4), int(ButtonFunction::DpiCycle));
    auto* callouts = rig.window->GetControl<MouseCtrl>(KeysPage::kCallouts);
    // Selecting label 4's list selects callout 3, which is label 4 counted from 0.
    EXPECT_EQ(callouts->GetSelectItem(), 3);

    for (int button : {0, int(CUIMessageBox::kCancelId)}) {
        SCOPED_TRACE(button);
        BoxAnswerer no(button);
        ASSERT_TRUE(rig.Click(kResetProfileButton));
        ASSERT_TRUE(no.Seen());
        EXPECT_EQ(StoredKeyType(rig, 4), int(ButtonFunction::DpiCycle));
        // After a refused reset, the list still shows DpiCycle's text 152 and callout 3 keeps the
        // selection.
        EXPECT_EQ(list->GetTitle(), LanText(152));
        EXPECT_EQ(callouts->GetSelectItem(), 3);
    }

    auto yes = std::make_unique<BoxAnswerer>(CUIMessageBox::kOkId);
    BoxAnswerer done(CUIMessageBox::kOkId);
    ASSERT_TRUE(rig.Click(kResetProfileButton));
    ASSERT_TRUE(yes->Seen());
    // The confirmed reset removes the assignment entirely. The list and callout then show text 124
    // and the selection returns to callout 0.
    EXPECT_EQ(StoredKeyType(rig, 4), 0);
    EXPECT_EQ(list->GetTitle(), LanText(124));
    EXPECT_EQ(callouts->GetItemText(3), LanText(124));
    EXPECT_EQ(callouts->GetSelectItem(), 0);
    ASSERT_TRUE(WaitFor([&] { return done.Seen(); }));
    // The mouse's slot for key code 4 in profile 1 must hold the four bytes that the reset writes
    // there.
    EXPECT_EQ(rig.device.ButtonSlot(1, PositionForKeyCode(4)), (std::array<uint8_t, 4>{0x20, 0x10, 0x00, 0x00}));
}

// The settings page's left-button lock reaches the keys page: off, the left
// button's list can be used; on again, it cannot.
TEST(MainWindow, TheLeftButtonLockOfTheSettingsPageGovernsTheFirstList)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    MControl* first = rig.Control(KeysPage::ListOfLabel(1));
    EXPECT_FALSE(first->IsEnabled());
    ASSERT_TRUE(rig.ShowTab(4));
    {
        // Turning the lock off asks a question. The answerer is scoped to this block so that it
        // answers only that question.
        BoxAnswerer yes(CUIMessageBox::kOkId);
        ASSERT_TRUE(rig.Click(SettingsPage::kLock));
        EXPECT_TRUE(yes.Seen());
    }
    ASSERT_EQ(StoredValue(rig.store, 1, ConfigKey::LeftButtonLock), 0);
    ASSERT_TRUE(rig.ShowTab(1));
    EXPECT_TRUE(first->IsEnabled());
    // Item 2 of the first list stores RightClick for key code 1, which proves the list is usable
    // now.
    ASSERT_TRUE(rig.window->GetControl<MComboBox>(KeysPage::ListOfLabel(1))->UserSelect(2));
    EXPECT_EQ(StoredKeyType(rig, 1), int(ButtonFunction::RightClick));

    ASSERT_TRUE(rig.ShowTab(4));
    ASSERT_TRUE(rig.Click(SettingsPage::kLock));
    // The lock is switched on again with no answerer in scope. The value is stored as 1 and the
    // list is disabled once more.
    ASSERT_EQ(StoredValue(rig.store, 1, ConfigKey::LeftButtonLock), 1);
    EXPECT_FALSE(first->IsEnabled());
}

// The program types an emoji into the focused window: when that is the
// assignment dialog, its keys are not the user's.
TEST(MainWindow, TheDialogIgnoresTheKeyTheProgramTypesWith)
{
    struct TypingOutput : TextOutput {
        void TypeUnit(char16_t) override {}
        // Key code 247 is the one the program types with, and TypeUnit does nothing, so the test
        // types no real text.
        unsigned TypingKeyCode() const override { return 247; }
    };
    WindowRig rig;
    TypingOutput typing;
    rig.window = std::make_unique<DeviceMainDlg>([&] {
        DeviceMainParts parts = rig.Parts();
        parts.text_output = &typing;
        return parts;
    }());
    ASSERT_TRUE(rig.window->CreateMain(true));
    // The dialog is opened from the keys page, so that page must be built and the first read shown
    // before a choice is made.
    ASSERT_TRUE(WaitFor([&] { return rig.window->IsPageBuilt(kKeysPage) && rig.window->InitialReadShown(); }));
    ScopedEnv no_display("DISPLAY", nullptr);
    std::string shown;
    qxtest::ModalDriver<MouseKeyConfigDlg> driver([&](MouseKeyConfigDlg& dialog) {
        auto* field = dialog.GetControl<MEdit>(MouseKeyConfigDlg::kKeyField);
        dialog.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return dialog.isActiveWindow(); }));
        ASSERT_TRUE(field->UserFocus());
        // Both presses carry the same Qt key, and only the native key code differs. The field must
        // accept 54 and ignore 247, so it shows "C".
        for (unsigned keycode : {54u, 247u}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_BracketLeft, Qt::NoModifier, keycode, keycode == 54 ? 0x63 : 0x5B,
                            0);
            field->UserKey(press);
        }
        shown = field->GetEditText();
        dialog.GetControl(MouseKeyConfigDlg::kClose)->Click();
    });
    auto* list = rig.window->GetControl<MComboBox>(KeysPage::ListOfLabel(5));
    // Choosing KeyboardKey for label 5 opens the assignment dialog, which the driver above then
    // operates.
    ASSERT_TRUE(list->UserSelect(ChoiceOf(int(ButtonFunction::KeyboardKey))));
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(shown, "C");
}

TEST(MainWindow, ClosingAQuestionWindowAnswersNo)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    EXPECT_TRUE(rig.store.SetConfigValue(1, KeyName(DpiValueKey(0)), "900"));
    // After 50 ms, any message box still in its modal loop is closed without a button being
    // pressed.
    QTimer::singleShot(50, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = dynamic_cast<CUIMessageBox*>(widget); box && box->InModalLoop())
                box->close();
        }
    });
    ASSERT_TRUE(rig.Click(kResetProfileButton));
    // A closed reset question counts as no, so the planted 900 survives.
    EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 900);
}

TEST(MainWindow, ReadButtonPutsTheMousesSettingsBackBehindAWait)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    const int held = StoredValue(rig.store, 1, DpiValueKey(0));
    // Raising the stored value by 100 makes the store differ from what the mouse holds.
    EXPECT_TRUE(rig.store.SetConfigValue(1, KeyName(DpiValueKey(0)), std::to_string(held + 100)));
    // The edit the mouse lacks is discarded when asked.
    BoxAnswerer discard(CUIMessageBox::kSecondId);
    ASSERT_TRUE(rig.Click(kReadButton));
    EXPECT_TRUE(discard.Seen());
    ASSERT_NE(rig.window->Wait(), nullptr);
    EXPECT_TRUE(rig.window->Wait()->IsFinished());
    EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), held);
    // The control catches up with the reread value asynchronously, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] {
        return rig.window->GetControl<DPIControl>(PerformancePage::kFirstStage)->GetValue() == held;
    }));
}

TEST(MainWindow, TwoWaitsInARowLeaveOnlyTheLast)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Click(kReadButton));
    // A QPointer becomes null when its dialog is deleted, which shows that the second Read
    // destroyed the first wait.
    QPointer<WaitDlg> first = rig.window->Wait();
    ASSERT_TRUE(first);
    ASSERT_TRUE(rig.Click(kReadButton));
    EXPECT_FALSE(first);
    EXPECT_TRUE(rig.window->Wait()->IsFinished());
}

TEST(MainWindow, ProfileListSwitchesTheProfile)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    EXPECT_TRUE(rig.store.SetConfigValue(3, KeyName(DpiValueKey(0)), "4000"));
    auto* list = rig.window->GetControl<MComboBox>(kProfileList);
    // The list holds 5 profiles. Item index 2 carries data 3, so it selects profile 3.
    ASSERT_EQ(list->GetCount(), 5);
    EXPECT_EQ(list->GetItemText(0), LanText(800));
    EXPECT_EQ(list->GetItemText(2), LanText(811));
    ASSERT_TRUE(list->UserSelect(2));
    EXPECT_EQ(rig.window->CurrentProfile(), 3);
    EXPECT_EQ(rig.store.GetActiveProfile(), 3);
    // The window and the store both switch to profile 3. Its planted 4000 shows immediately on a
    // page that is already built.
    EXPECT_EQ(rig.window->GetControl<DPIControl>(PerformancePage::kFirstStage)->GetValue(), 4000);
    // A 100 ms pause lets any late event from the switch arrive and must not move the profile
    // back.
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(rig.window->CurrentProfile(), 3);
    EXPECT_EQ(list->GetCurData(), 3);
}

TEST(MainWindow, APageIsBuiltOnItsFirstShowWithWhatIsCurrentThen)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    EXPECT_TRUE(rig.window->IsPageBuilt(kKeysPage));
    EXPECT_FALSE(rig.window->IsPageBuilt(kHomePage));
    EXPECT_FALSE(rig.window->IsPageBuilt(kPerformancePage));
    // Controls of a page that is not built cannot be looked up at all.
    EXPECT_EQ(rig.window->GetControl(PerformancePage::kFirstStage), nullptr);

    // A profile switch and a language change before the page exists reach it
    // when it is built.
    EXPECT_TRUE(rig.store.SetConfigValue(4, KeyName(DpiValueKey(1)), "4400"));
    // Item 3 is profile 4, which holds the 4400 planted for stage 2.
    ASSERT_TRUE(rig.window->GetControl<MComboBox>(kProfileList)->UserSelect(3));
    SetCurrentLanguage(3082);
    rig.window->ApplyLanguage();
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    EXPECT_TRUE(rig.window->IsPageBuilt(kPerformancePage));
    EXPECT_EQ(rig.window->GetControl<DPIControl>(PerformancePage::kFirstStage + 1)->GetValue(), 4400);
    // The stage title is built in whatever language is current when the page is built.
    EXPECT_EQ(rig.window->GetControl(PerformancePage::kFirstStage)->GetTitle(), LanText(261) + " 1");
    SetCurrentLanguage(1033);
    // ApplyLanguage rewrites the title of a page that is already built, and it now compares equal
    // under 1033.
    rig.window->ApplyLanguage();
    EXPECT_EQ(rig.window->GetControl(PerformancePage::kFirstStage)->GetTitle(), LanText(261) + " 1");
}

TEST(MainWindow, LanguageMessageRewritesTheTexts)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    const int before = CurrentLanguage();
    SetCurrentLanguage(3082);
    // The language change reaches the window only through this posted message, which ProcessEvents
    // delivers.
    rig.window->PostMessage(kWmApplyLanguage);
    ProcessEvents();
    EXPECT_EQ(rig.Control(kApplyButton)->GetTitle(), LanText(22));
    EXPECT_EQ(rig.Control(kFrameDeviceState)->GetTitle(), LanText(51));
    EXPECT_EQ(rig.window->GetControl<MComboBox>(kProfileList)->GetItemText(0), LanText(800));
    SetCurrentLanguage(before);
    // The language is switched back without posting the message, so the button keeps its earlier
    // text. This shows texts are rewritten only when the message is handled.
    EXPECT_NE(rig.Control(kApplyButton)->GetTitle(), LanText(22));
}

TEST(MainWindow, MaximiseTwiceRestoresTheButtonImage)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Click(kFrameMaximize));
    // Each click toggles the image, so a second click returns it to the maximize image.
    EXPECT_EQ(rig.Control(kFrameMaximize)->ImageName(), "sysbtn_restore.png");
    ASSERT_TRUE(rig.Click(kFrameMaximize));
    EXPECT_EQ(rig.Control(kFrameMaximize)->ImageName(), "sysbtn_maximize.png");
}

TEST(MainWindow, DamagedDatabaseIsMovedAsideAndTheUserIsTold)
{
    WindowRig rig;
    const auto file = SettingsStore::DatabaseFile(rig.folder.path(), "QX-V9");
    std::filesystem::create_directories(file.parent_path());
    // A text file sits where the database belongs before Start, so the store meets a file that is
    // not a database.
    std::ofstream(file) << "this is not a database, and it is long enough to look like a file";
    BoxAnswerer answer(CUIMessageBox::kOkId);
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(WaitFor([&] { return answer.Seen(); }));
    // The notice names the folder that holds the settings, and a database is open afterwards.
    EXPECT_NE(answer.Box().message.find(rig.folder.path().string()), std::string::npos);
    EXPECT_TRUE(rig.store.IsOpened());
}

TEST(MainWindow, CloseButtonShutsDownCleanly)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.Click(kFrameClose));
    EXPECT_TRUE(rig.window->IsShutDown());
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_FALSE(rig.store.IsOpened());
    // After shutdown the window refuses new tasks and returns 0 instead of a task id.
    EXPECT_EQ(rig.window->QueueTask(kTaskApply), 0);
}
