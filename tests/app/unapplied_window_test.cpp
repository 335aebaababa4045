// Changes the mouse has not received, in the window: the question before a
// close, a quit from the tray, a profile switch, a read or a factory
// restore; the question after a read that kept them; and the tray's choices
// held back while a dialog is open.
#include "app/window_test_support.h"

#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "pages/mouse_key_config_dlg.h"
#include "pages/settings_page.h"
#include "support/modal_driver.h"
#include "support/store_probe.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ORMUI;
using namespace qxtest;

namespace {

constexpr int kApplyNow = CUIMessageBox::kOkId;
constexpr int kDiscard = CUIMessageBox::kSecondId;
constexpr int kCancel = CUIMessageBox::kCancelId;
constexpr int kEscape = 0;
constexpr int kSettingsTab = 4;

// What the mouse holds of profile 1's settings.
std::array<uint8_t, kVirtualConfigSize> MouseConfig(WindowRig& rig)
{
    std::array<uint8_t, kVirtualConfigSize> config{};
    rig.device.mouse->WithMemory([&](VirtualMouseMemory& m) { config = m.profiles[0].config; });
    return config;
}

// An edit of profile 1's first DPI stage, stored as the page stores it.
void EditProfile1(WindowRig& rig)
{
    ASSERT_TRUE(rig.store.UpdateConfig(1, [](ConfigValues& v) { v.dpi[0] = 3200; }));
}

// The edit made while the program was closed (with qxv9ctl, say).
void EditBeforeTheStart(WindowRig& rig)
{
    ASSERT_TRUE(rig.store.OpenForDevice(rig.data_folder, "QX-V9"));
    std::vector<ProfileData> profiles;
    ASSERT_EQ(rig.store.LoadProfiles(profiles), 1);
    EditProfile1(rig);
    rig.store.Close();
}

// The database's marks as another program sees them, also after the window
// closed its own connection.
bool MarkedOnDisk(WindowRig& rig, int profile)
{
    SettingsStore other;
    EXPECT_TRUE(other.OpenForDevice(rig.data_folder, "QX-V9", OpenMode::LookOnly));
    return other.HasUnappliedChanges(profile);
}

struct Answer {
    const char* name;
    int button;
    bool goes_on;
    bool mouse_gets_it;
    bool marked_after;
};

const Answer kCloseAnswers[] = {
    {"escape", kEscape, false, false, true},
    {"cancel", kCancel, false, false, true},
    {"discard", kDiscard, true, false, false},
    {"apply now", kApplyNow, true, true, false},
};

// After "Apply now", the apply's own message, answered.
std::unique_ptr<BoxAnswerer> AnswerApplied(const Answer& answer)
{
    return answer.button == kApplyNow ? std::make_unique<BoxAnswerer>(CUIMessageBox::kOkId) : nullptr;
}

TEST(UnappliedWindow, ClosingOrQuittingAsksFirstAndEachAnswerDoesWhatItSays)
{
    for (const bool from_tray : {false, true}) {
        for (const Answer& answer : kCloseAnswers) {
            SCOPED_TRACE(testing::Message() << (from_tray ? "tray quit, " : "close, ") << answer.name);
            WindowRig rig;
            ASSERT_TRUE(rig.Start());
            EditProfile1(rig);
            const auto before = MouseConfig(rig);
            BoxAnswerer box(answer.button);
            if (from_tray)
                rig.window->Tray()->FindAction(TrayAction::Quit, 0)->trigger();
            else
                rig.Click(kFrameClose);
            ASSERT_TRUE(WaitFor([&] { return box.Seen(); }));
            EXPECT_EQ(box.Box().title, LanText(kTextUnappliedTitle));
            EXPECT_EQ(box.Box().message, FormatText(LanText(kTextUnappliedQuestion), {LanText(800)}));
            EXPECT_TRUE(box.Box().buttons[0] && box.Box().buttons[1] && box.Box().buttons[2]);
            WaitFor([&] { return rig.window->IsShutDown(); }, answer.goes_on ? 5000 : 200);
            EXPECT_EQ(rig.window->IsShutDown(), answer.goes_on);
            EXPECT_EQ(MouseConfig(rig) != before, answer.mouse_gets_it);
            EXPECT_EQ(MarkedOnDisk(rig, 1), answer.marked_after);
        }
    }
}

TEST(UnappliedWindow, NothingUnappliedClosesWithoutAQuestion)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    BoxAnswerer box(kCancel);
    rig.Click(kFrameClose);
    EXPECT_TRUE(rig.window->IsShutDown());
    EXPECT_FALSE(box.Seen());
}

// An apply the mouse does not take keeps the window open: its message says
// why, and the changes stay marked.
TEST(UnappliedWindow, AnApplyNowTheMouseRefusesKeepsTheWindowOpen)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    EditProfile1(rig);
    VirtualFaults faults;
    faults.no_answer = true;
    rig.device.mouse->SetFaults(faults);
    BoxAnswerer question(kApplyNow);
    BoxAnswerer failure(CUIMessageBox::kOkId);
    rig.Click(kFrameClose);
    ASSERT_TRUE(WaitFor([&] { return failure.Seen(); }, 30000));
    EXPECT_EQ(failure.Box().title, LanText(kTextApplyFailedTitle));
    EXPECT_FALSE(rig.window->IsShutDown());
    EXPECT_TRUE(rig.store.HasUnappliedChanges(1));
}

TEST(UnappliedWindow, SwitchingProfileAsksForTheProfileLeft)
{
    for (const Answer& answer : kCloseAnswers) {
        SCOPED_TRACE(answer.name);
        WindowRig rig;
        ASSERT_TRUE(rig.Start());
        EditProfile1(rig);
        const auto before = MouseConfig(rig);
        BoxAnswerer box(answer.button);
        const auto applied = AnswerApplied(answer);
        ASSERT_TRUE(rig.window->GetControl<MComboBox>(kProfileList)->UserSelect(2));
        ASSERT_TRUE(box.Seen());
        EXPECT_EQ(rig.window->CurrentProfile(), answer.goes_on ? 3 : 1);
        EXPECT_EQ(rig.window->GetControl<MComboBox>(kProfileList)->GetCurData(), rig.window->CurrentProfile());
        EXPECT_EQ(MouseConfig(rig) != before, answer.mouse_gets_it);
        EXPECT_EQ(rig.store.HasUnappliedChanges(1), answer.marked_after);
        // Discarded with the mouse there: profile 1 holds the mouse's values again.
        EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)) == 3200, answer.button != kDiscard);
    }
}

// Another profile's changes are not the one being left.
TEST(UnappliedWindow, SwitchingAwayFromAProfileWithoutChangesAsksNothing)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    KeyMacroData assignment;
    assignment.profile = 4;
    assignment.key_code = 3;
    assignment.macro_type = 1;
    assignment.macro_value = 4;
    ASSERT_NE(rig.store.SaveKeyAssignment(assignment), 0);
    BoxAnswerer box(kCancel);
    ASSERT_TRUE(rig.window->GetControl<MComboBox>(kProfileList)->UserSelect(1));
    EXPECT_FALSE(box.Seen());
    EXPECT_EQ(rig.window->CurrentProfile(), 2);
}

TEST(UnappliedWindow, ReadAsksBeforeOverwritingAndDiscardReadsTheMouse)
{
    for (const Answer& answer : kCloseAnswers) {
        SCOPED_TRACE(answer.name);
        WindowRig rig;
        ASSERT_TRUE(rig.Start());
        EditProfile1(rig);
        BoxAnswerer box(answer.button);
        const auto applied = AnswerApplied(answer);
        rig.Click(kReadButton);
        ASSERT_TRUE(box.Seen());
        // Cancel keeps the edit; apply now sends it and reads it back; discard
        // takes the mouse's value.
        EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)) == 3200, answer.button != kDiscard);
        EXPECT_EQ(rig.store.HasUnappliedChanges(1), !answer.goes_on);
    }
}

TEST(UnappliedWindow, AFactoryRestoreAsksBeforeItsOwnQuestion)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    EditProfile1(rig);
    {
        BoxAnswerer box(kCancel);
        rig.Click(SettingsPage::kFactoryRestore);
        ASSERT_TRUE(box.Seen());
        EXPECT_EQ(box.Box().title, LanText(kTextUnappliedTitle));
        EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 3200);
    }
    BoxAnswerer discard(kDiscard);
    BoxAnswerer confirm(CUIMessageBox::kOkId);
    BoxAnswerer done(CUIMessageBox::kOkId);
    rig.Click(SettingsPage::kFactoryRestore);
    ASSERT_TRUE(WaitFor([&] { return done.Seen(); }, 10000));
    EXPECT_EQ(confirm.Box().title, LanText(kTextFactoryRestoreTitle));
    EXPECT_EQ(done.Box().title, LanText(kTextFactoryRestoredTitle));
    EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), ConfigValues::Defaults().dpi[0]);
}

// The start-up read keeps what the mouse lacks and asks once; discard then
// takes the mouse's values.
TEST(UnappliedWindow, TheStartUpReadKeepsChangesAndAsksOnce)
{
    for (const int button : {kApplyNow, kDiscard, kCancel}) {
        SCOPED_TRACE(button);
        WindowRig rig;
        EditBeforeTheStart(rig);
        const auto before = MouseConfig(rig);
        BoxAnswerer box(button);
        const auto applied = button == kApplyNow ? std::make_unique<BoxAnswerer>(CUIMessageBox::kOkId) : nullptr;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(WaitFor([&] { return box.Seen(); }));
        EXPECT_EQ(box.Box().message, FormatText(LanText(kTextUnappliedKeptQuestion), {LanText(800)}));
        WaitFor([] { return false; }, 300);
        EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)) == 3200, button != kDiscard);
        EXPECT_EQ(MouseConfig(rig) != before, button == kApplyNow);
        EXPECT_EQ(rig.window->HasUnappliedChanges(), button == kCancel);
        // Asked once: a second box would be answered here.
        BoxAnswerer again(kCancel);
        WaitFor([&] { return again.Seen(); }, 300);
        EXPECT_FALSE(again.Seen());
    }
}

// Started hidden (autostart), the window keeps the changes and asks only
// when it is shown.
TEST(UnappliedWindow, AHiddenStartKeepsChangesAndAsksWhenShown)
{
    WindowRig rig;
    rig.started_hidden = true;
    rig.tray_available = [] { return true; };
    EditBeforeTheStart(rig);
    BoxAnswerer box(kCancel);
    rig.window = std::make_unique<DeviceMainDlg>(rig.Parts());
    ASSERT_TRUE(rig.window->CreateMain(false));
    ASSERT_TRUE(WaitFor([&] { return rig.window->InitialReadShown(); }));
    WaitFor([] { return false; }, 200);
    EXPECT_FALSE(box.Seen());
    EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 3200);
    EXPECT_TRUE(rig.window->HasUnappliedChanges());
    rig.window->BringToFront();
    ASSERT_TRUE(WaitFor([&] { return box.Seen(); }));
    EXPECT_EQ(box.Box().message, FormatText(LanText(kTextUnappliedKeptQuestion), {LanText(800)}));
}

// A quit from the tray while a dialog is open ends that dialog as
// cancelled, then asks and quits; nothing the dialog would have written is.
TEST(UnappliedWindow, ATrayQuitWhileADialogIsOpenCancelsItThenQuits)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    bool answered = false;
    bool shut_inside = true;
    QTimer::singleShot(50, [&] {
        rig.window->Tray()->FindAction(TrayAction::Quit, 0)->trigger();
        // Held back: the box is still open.
        shut_inside = rig.window->IsShutDown();
    });
    const bool yes = AskQuestion("A question", rig.window.get(), "Title");
    answered = true;
    EXPECT_FALSE(yes);
    EXPECT_FALSE(shut_inside);
    EXPECT_FALSE(rig.window->IsShutDown()) << "the dialog's caller runs before the quit";
    ASSERT_TRUE(WaitFor([&] { return rig.window->IsShutDown(); }));
    EXPECT_TRUE(answered);
}

TEST(UnappliedWindow, ATrayProfileChoiceWaitsForTheOpenDialog)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    int profile_during = 0;
    QTimer::singleShot(50, [&] {
        rig.window->Tray()->FindAction(TrayAction::Profile, 3)->trigger();
        WaitFor([] { return false; }, 100);
        profile_during = rig.window->CurrentProfile();
        // The user closes the box.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = dynamic_cast<CUIMessageBox*>(widget); box && box->InModalLoop() && box->Style() == kMessageBoxOk)
                box->DoOK();
        }
    });
    ShowMessageBox("A notice", rig.window.get(), "Title", kMessageBoxOk);
    EXPECT_EQ(profile_during, 1);
    BoxAnswerer applied(CUIMessageBox::kOkId);
    ASSERT_TRUE(WaitFor([&] { return rig.window->CurrentProfile() == 3 && applied.Seen(); }));
    EXPECT_EQ(applied.Box().title, LanText(kTextAppliedTitle));
}

}  // namespace
