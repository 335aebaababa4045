// The settings page in the main window, on a real store and an in-process
// virtual mouse: the language switch re-texting every page, built or not, and
// every open dialog; restoring factory settings in the store, the mouse, the
// pages and the desktop; the profile reset putting the desktop's pointer
// defaults back; and rereading the desktop when the window becomes active.
#include "app/window_test_support.h"

#include "device/device_descriptor.h"
#include "macros/macro_model.h"
#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "pages/performance_page.h"
#include "pages/settings_page.h"
#include "platform/ini_file.h"
#include "protocol/config_block.h"
#include "protocol/macro_image.h"
#include "store/settings_store.h"
#include "support/store_probe.h"
#include "support/temp_folder.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "text/user_settings.h"
#include "ui/ormui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ORMUI;
using namespace qxtest;
using S = SettingsPage;

namespace {

// Tab indices for ShowTab. Showing the performance tab builds that page, as the language test
// checks.
constexpr int kPerformanceTab = 2;
constexpr int kSettingsTab = 4;

// Answers every message box that opens, in turn, with the next button of
// its list (33, 34, or 0 for Escape), and remembers what each showed.
class BoxSequence : public QObject {
public:
    // The timer polls every 10 ms, so boxes are answered from inside whatever event loop is
    // running, including a box's own modal loop.
    explicit BoxSequence(std::vector<int> buttons) : buttons_(std::move(buttons)), timer_(startTimer(10)) {}
    // Stops the polling, so a sequence that ends before its boxes have all appeared answers
    // nothing later.
    ~BoxSequence() override { killTimer(timer_); }
    const std::vector<SeenBox>& Seen() const { return seen_; }
    // Each box found uses up one listed button, so Done means every button has been given.
    bool Done() const { return seen_.size() == buttons_.size(); }

protected:
    // Each tick answers at most one box and then returns.
    void timerEvent(QTimerEvent*) override
    {
        if (Done())
            return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<CUIMessageBox*>(widget);
            // An answer goes only to a visible box that is already in its modal loop. The box
            // answered last is skipped so that it is never answered twice while it closes.
            if (!box || box == last_ || !box->isVisible() || !box->InModalLoop())
                continue;
            last_ = box;
            SeenBox seen;
            seen.title = box->GetControl(CUIMessageBox::kTitleId)->GetTitle();
            seen.message = box->GetControl(CUIMessageBox::kMessageId)->GetTitle();
            seen.style = box->Style();
            // seen_.size() is read before the push, so the nth box gets buttons_[n].
            const int button = buttons_[seen_.size()];
            seen_.push_back(seen);
            // A button of 0 sends Escape as a key press instead of clicking, so the box's own
            // handling of Escape is what gets tested.
            if (button == 0) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
            } else {
                box->GetControl(button)->Click();
            }
            return;
        }
    }

private:
    std::vector<int> buttons_;
    int timer_;
    // QPointer turns null once the box is destroyed, so a later box at the same address is not
    // mistaken for this one.
    QPointer<CUIMessageBox> last_;
    std::vector<SeenBox> seen_;
};

// The text of `key` in the file of `code`, read past the program's lookup.
std::string TextIn(int code, int key)
{
    // Reads the language file's "LAN" section directly, so expected texts do not come from
    // LanText. A missing key gives "?".
    return IniFile::Load(LanguageFilePath(code)).Value("LAN", std::to_string(key)).value_or("?");
}

// A profile's button slots ("slots" itself is a word of Qt's).
std::array<uint8_t, kVirtualSlotsSize> ButtonSlots(const VirtualProfile& profile)
{
    // The binding takes the profile's second member, its button slots.
    const auto& [config, buttons] = profile;
    return buttons;
}

// Looks for the row whose item data is the language code, for example 3082, and selects it as a
// user would. An unlisted code returns false, so the caller's ASSERT fails.
bool SelectLanguage(WindowRig& rig, int code)
{
    auto* list = rig.window->GetControl<MComboBox>(S::kLanguage);
    for (int k = 0; k < list->GetCount(); ++k) {
        if (list->GetItemData(k) == code)
            return list->UserSelect(k);
    }
    return false;
}

// A dialog open over the window while the language changes.
class OpenDialog : public MDialog {
public:
    // Records the language that is current each time the window re-texts this dialog, giving one
    // entry per switch.
    void ApplyTexts() override { texts.push_back(CurrentLanguage()); }
    std::vector<int> texts;
};

class SettingsWindowTest : public testing::Test {
protected:
    // Saves the current language, writes 1033 as the user's setting and makes it current, so every
    // test starts in 1033. The destructor restores the saved language. `home` is declared first,
    // so it exists before this body runs.
    SettingsWindowTest() : language_(CurrentLanguage())
    {
        static_cast<void>(ReadLanguageCode());
        WriteLanguageCode(1033);
        SetCurrentLanguage(1033);
    }
    ~SettingsWindowTest() override { SetCurrentLanguage(language_); }

    TempHome home;

private:
    int language_;
};

// A sample of every page's texts and the frame's, in the language of `code`.
void ExpectTextsIn(WindowRig& rig, int code, bool performance_built)
{
    SCOPED_TRACE(code);
    EXPECT_EQ(rig.Control(kApplyButton)->GetTitle(), TextIn(code, 22));
    EXPECT_EQ(rig.Control(kFrameDeviceState)->GetTitle(), TextIn(code, 51));
    EXPECT_EQ(rig.window->GetControl<MComboBox>(kProfileList)->GetItemText(0), TextIn(code, 800));
    EXPECT_EQ(rig.Control(kFrameClose)->toolTip().toStdString(), TextIn(code, 5));

    EXPECT_EQ(rig.Control(S::kTitle)->GetTitle(), TextIn(code, 650));
    EXPECT_EQ(rig.Control(S::kLanguageTitle)->GetTitle(), TextIn(code, 657));
    EXPECT_EQ(rig.Control(S::kFactoryRestore)->GetTitle(), TextIn(code, 659));
    EXPECT_EQ(rig.Control(S::kWheelScreen)->GetTitle(), TextIn(code, 637));
    // The pointer help's tooltip only has to begin with text 640, so only that prefix is compared.
    EXPECT_EQ(rig.Control(S::kPointerHelp)->toolTip().toStdString().substr(0, TextIn(code, 640).size()),
              TextIn(code, 640));
    EXPECT_EQ(rig.window->GetControl<MComboBox>(S::kLanguage)->GetCurData(), code);

    // The performance page's controls are checked only once the page has been built.
    EXPECT_EQ(rig.window->IsPageBuilt(kPerformancePage), performance_built);
    if (performance_built) {
        EXPECT_EQ(rig.Control(PerformancePage::kSensorB)->GetTitle(), TextIn(code, 586));
        // A stage's title is text 261 followed by " 1".
        EXPECT_EQ(rig.Control(PerformancePage::kFirstStage)->GetTitle(), TextIn(code, 261) + " 1");
        EXPECT_EQ(rig.window->GetControl<MComboBox>(PerformancePage::kLightMode)->GetItemText(0),
                  TextIn(code, 531));
    }
}

TEST_F(SettingsWindowTest, ALanguageSwitchRetextsEveryPageBuiltOrNotAndEveryOpenDialog)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    OpenDialog dialog;
    // The dialog is open before any switch, so it must receive every language change.
    ASSERT_TRUE(dialog.Create(rig.window.get(), "Open", kWsPopup | kWsVisible, 0, {0, 0, 200, 100}));

    // The performance page does not exist yet: it is built in Spanish.
    ASSERT_TRUE(SelectLanguage(rig, 3082));
    // false: the performance page is not built yet, so it is checked only after 772 builds it in
    // Spanish.
    ExpectTextsIn(rig, 3082, false);
    EXPECT_EQ(ReadLanguageCode(), 3082);
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    ExpectTextsIn(rig, 3082, true);

    for (int code : {2070, 1033, 3082, 1033}) {
        ASSERT_TRUE(SelectLanguage(rig, code));
        ExpectTextsIn(rig, code, true);
        EXPECT_EQ(ReadLanguageCode(), code);
    }
    // Five entries: the first switch to 3082 plus the four in the loop. The dialog was re-texted
    // on every switch.
    EXPECT_EQ(dialog.texts, (std::vector<int>{3082, 2070, 1033, 3082, 1033}));
}

TEST_F(SettingsWindowTest, RestoringFactorySettingsLeavesExactlyTheDefaultsInStoreMouseAndPages)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());

    // Everything away from its defaults, and the mouse holding it.
    ASSERT_TRUE(rig.store.UpdateConfig(1, [](ConfigValues& v) {
        v.dpi[0] = 3200;
        v.leftbtn_lock = 0;
        v.sleep_light = 30;
        v.esports_flag = 2;
    }));
    ASSERT_TRUE(rig.store.UpdateConfig(3, [](ConfigValues& v) { v.dpi[1] = 5000; }));
    // A key assignment in profile 2 makes that profile's button slots on the mouse differ from the
    // factory ones (checked at 819 as profiles[1]).
    KeyMacroData key;
    key.profile = 2;
    key.key_code = 4;
    key.macro_type = 3;
    key.macro_value = 7;
    ASSERT_GT(rig.store.SaveKeyAssignment(key), 0);
    const int macro = rig.store.AddMacro("mine");
    std::vector<MacroRecord> steps(2);
    steps[0].type = static_cast<int>(MacroEventType::KeyDown);
    steps[1].type = static_cast<int>(MacroEventType::KeyUp);
    // A key down and key up of the same key, so the macro image the mouse holds is no longer the
    // empty one.
    steps[0].value = steps[1].value = 0x41;
    ASSERT_TRUE(rig.store.ReplaceMacroRecords(macro, steps));
    {
        BoxSequence applied({CUIMessageBox::kOkId});
        ASSERT_TRUE(rig.Click(kApplyButton));
        ASSERT_TRUE(WaitFor([&] { return applied.Done(); }));
    }
    // The image an empty macro list builds. macros_held reads the same number of bytes from the
    // mouse's macro memory so the two can be compared.
    const std::vector<uint8_t> empty_image = BuildMacroImage({}).bytes;
    auto macros_held = [&] {
        const auto memory = rig.device.Memory().macro_memory;
        return std::vector<uint8_t>(memory.begin(), memory.begin() + long(empty_image.size()));
    };
    ASSERT_NE(ButtonSlots(rig.device.Memory().profiles[1]), ButtonSlots(FactoryProfiles()[1]));
    ASSERT_NE(macros_held(), empty_image);
    // Profile 3 is the one shown.
    ASSERT_TRUE(rig.window->GetControl<MComboBox>(kProfileList)->UserSelect(2));
    // Row 2 of the list is profile 3.
    ASSERT_EQ(rig.window->CurrentProfile(), 3);
    {
        // Its settings reach the mouse only while it is the current one.
        BoxSequence applied({CUIMessageBox::kOkId});
        ASSERT_TRUE(rig.Click(kApplyButton));
        ASSERT_TRUE(WaitFor([&] { return applied.Done(); }));
    }
    // The desktop is moved away from its defaults so the restore has something to put back.
    rig.desktop.held = {{MouseSetting::PointerSpeed, 3},
                        {MouseSetting::PointerPrecision, 0},
                        {MouseSetting::WheelLines, kWheelScrollsPage},
                        {MouseSetting::DoubleClickTime, 340}};
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    // The slider runs one below the desktop's speed: 3 shows as 2 here, just as 17 shows as 16 in
    // the last test.
    ASSERT_EQ(rig.window->GetControl<MSlider>(S::kSpeedSlider)->GetProgress(), 2);

    // The first OK confirms the question (texts 670 and 671); the second closes the box that
    // reports the result.
    BoxSequence yes_then_done({CUIMessageBox::kOkId, CUIMessageBox::kOkId});
    ASSERT_TRUE(rig.Click(S::kFactoryRestore));
    ASSERT_TRUE(WaitFor([&] { return yes_then_done.Done(); }, 10000));
    EXPECT_EQ(yes_then_done.Seen()[0].title, LanText(670));
    EXPECT_EQ(yes_then_done.Seen()[0].message, LanText(671));
    // A restore changes everything: it says so, and what it reset.
    EXPECT_EQ(yes_then_done.Seen()[1].title, LanText(kTextFactoryRestoredTitle));
    EXPECT_EQ(yes_then_done.Seen()[1].message, LanText(kTextFactoryRestored));
    const FakeDesktopMouse defaults;
    // The desktop is reset after the boxes, so the test waits until it matches a new
    // FakeDesktopMouse's values.
    ASSERT_TRUE(WaitFor([&] { return rig.desktop.held == defaults.held; }, 10000));
    ProcessEvents();

    // The store: exactly what a new database holds, on the cable's report rate.
    TestStore fresh;
    std::vector<ProfileData> expected_profiles;
    std::vector<ProfileData> profiles;
    fresh.store.LoadProfiles(expected_profiles);
    // ListProfiles returns the count, and the restore leaves all five profiles.
    ASSERT_EQ(rig.store.ListProfiles(profiles), 5);
    EXPECT_EQ(rig.store.GetActiveProfile(), 1);
    for (int p = 1; p <= 5; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(profiles[size_t(p - 1)].name, expected_profiles[size_t(p - 1)].name);
        ConfigValues expected = StoredConfig(fresh.store, p);
        if (p == 1)
            expected.report_rate = DefaultReportRate(LinkState::Cable);
        EXPECT_EQ(StoredConfig(rig.store, p), expected);
        std::vector<KeyMacroData> keys;
        EXPECT_EQ(rig.store.ListKeyAssignments(p, keys), 0);
    }
    std::vector<MacroData> stored_macros;
    EXPECT_EQ(rig.store.ListMacros(stored_macros), 0);

    // The mouse: the defaults of every button, profile 1's configuration, no macros.
    const VirtualMouseMemory memory = rig.device.Memory();
    // Index p is profile p + 1: every profile's buttons go back to the factory slots.
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(ButtonSlots(memory.profiles[size_t(p)]), ButtonSlots(FactoryProfiles()[size_t(p)]))
            << "profile " << p + 1;
    // Only profile 1's config block is compared, since profile 1 is active again (856).
    const auto config = EncodeConfigBlock(StoredConfig(rig.store, 1), 1);
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(std::equal(memory.profiles[0].config.begin(), memory.profiles[0].config.end(),
                           config->bytes.begin()));
    EXPECT_EQ(macros_held(), empty_image);

    // The window and its pages.
    EXPECT_EQ(rig.window->CurrentProfile(), 1);
    EXPECT_EQ(rig.window->GetControl<MComboBox>(kProfileList)->GetCurData(), 1);
    EXPECT_TRUE(rig.window->GetControl<ButtonBase>(S::kLock)->GetCheck());
    EXPECT_EQ(rig.window->GetControl<MSlider>(S::kSpeedSlider)->GetProgress(), 9);
    // 550 and 3 are the desktop defaults that the profile reset test shows being written.
    EXPECT_EQ(rig.Control(S::kDoubleClickValue)->GetTitle(), "550");
    EXPECT_EQ(rig.window->GetControl<MEdit>(S::kWheelLines)->GetEditText(), "3");
    EXPECT_EQ(rig.window->GetControl<DPIControl>(PerformancePage::kFirstStage)->GetValue(),
              ConfigValues::Defaults().dpi[0]);
    EXPECT_TRUE(rig.window->GetControl<ButtonBase>(PerformancePage::kEsportsOff)->GetCheck());
}

TEST_F(SettingsWindowTest, ARestoreThatCannotReopenTheDatabaseChangesNothingOnTheMouse)
{
    WindowRig rig;
    // Something that is no database where the database belongs.
    const DeviceDescriptor descriptor = LoadDeviceDescriptor(rig.config_file);
    const auto file = SettingsStore::DatabaseFile(rig.folder.path(), DeviceNameForType(descriptor, 101));
    // A folder at the database's path, so the store cannot open a file there.
    std::filesystem::create_directories(file);
    // Without a database the first read has nowhere to go; the mouse is there.
    // The window says at once which file it cannot use.
    {
        BoxAnswerer told(CUIMessageBox::kOkId);
        // The window is built here, not through rig.Start(), so that the answerer already exists
        // when the database box opens during CreateMain.
        rig.window = std::make_unique<DeviceMainDlg>(rig.Parts());
        ASSERT_TRUE(rig.window->CreateMain(true));
        ASSERT_TRUE(WaitFor([&] { return told.Seen(); }));
        EXPECT_EQ(told.Box().title, LanText(kTextDatabaseTitle));
    }
    // The pages are enabled although the store never opened.
    ASSERT_TRUE(WaitFor([&] { return rig.window->LookShown() && rig.window->Look().pages_enabled; }));
    ASSERT_FALSE(rig.store.IsOpened());
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    rig.desktop.held[MouseSetting::PointerSpeed] = 4;
    // The first read may still be talking to the mouse: wait until it is quiet.
    size_t commands = rig.device.CommandCount();
    for (size_t heard = commands + 1; heard != commands;) {
        heard = commands;
        WaitFor([] { return false; }, 150);
        commands = rig.device.CommandCount();
    }
    const VirtualMouseMemory before = rig.device.Memory();

    // The first OK answers the question; the second box reports the failure.
    BoxSequence boxes({CUIMessageBox::kOkId, CUIMessageBox::kOkId});
    ASSERT_TRUE(rig.Click(S::kFactoryRestore));
    ASSERT_TRUE(WaitFor([&] { return boxes.Done(); }));
    EXPECT_EQ(boxes.Seen()[1].title, LanText(kTextFactoryRestoreFailedTitle));
    EXPECT_EQ(boxes.Seen()[1].message, LanText(kTextFactoryRestoreFailed));
    WaitFor([] { return false; }, 300);
    // No command was sent, the mouse's config is unchanged, and the desktop speed set before the
    // restore is still 4.
    EXPECT_EQ(rig.device.CommandCount(), commands);
    EXPECT_EQ(rig.device.Memory().profiles[0].config, before.profiles[0].config);
    EXPECT_EQ(rig.desktop.held[MouseSetting::PointerSpeed], 4);
}

TEST_F(SettingsWindowTest, ARestoreTheMouseDidNotTakeIsSaidAndLeftUnapplied)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    VirtualFaults faults;
    faults.no_answer = true;
    faults.only_code = 0x09;  // the button slots
    rig.device.mouse->SetFaults(faults);

    BoxSequence boxes({CUIMessageBox::kOkId, CUIMessageBox::kOkId});
    ASSERT_TRUE(rig.Click(S::kFactoryRestore));
    // 15 seconds leaves room for the unanswered command to be tried and given up on.
    ASSERT_TRUE(WaitFor([&] { return boxes.Done(); }, 15000));
    EXPECT_EQ(boxes.Seen()[1].title, LanText(kTextFactoryRestoreFailedTitle));
    EXPECT_EQ(boxes.Seen()[1].message, LanText(kTextFactoryRestoreNotSent));
    // What the mouse did not take stays marked unapplied.
    EXPECT_TRUE(rig.window->HasUnappliedChanges());
}

// Not the settings page's, but told with the same boxes: an apply the mouse
// took only in part asks to apply again, and the second apply sends the
// macros and the buttons together.
TEST_F(SettingsWindowTest, AnApplyTheMouseTookInPartOffersToApplyAgain)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    const int downloads = rig.device.Memory().macro_downloads;
    VirtualFaults faults;
    faults.wrong_mark = 3;  // every try of the first button-slot command
    faults.only_code = 0x09;
    rig.device.mouse->SetFaults(faults);

    BoxSequence boxes({CUIMessageBox::kOkId, CUIMessageBox::kOkId});
    ASSERT_TRUE(rig.Click(kApplyButton));
    ASSERT_TRUE(WaitFor([&] { return boxes.Done(); }, 15000));
    EXPECT_EQ(boxes.Seen()[0].message, LanText(kTextAppliedPartly));
    EXPECT_EQ(boxes.Seen()[1].message, LanText(210));  // applied
    // Two macro downloads: one for the partial apply and one for the apply that follows it.
    EXPECT_EQ(rig.device.Memory().macro_downloads, downloads + 2);
    EXPECT_FALSE(rig.window->HasUnappliedChanges());
}

TEST_F(SettingsWindowTest, EscapeOnTheRestoreQuestionIsNo)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.store.UpdateConfig(1, [](ConfigValues& v) { v.dpi[0] = 3200; }));
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    const size_t commands = rig.device.CommandCount();
    // 0 is Escape, then Cancel; both must count as No.
    for (int answer : {0, int(CUIMessageBox::kCancelId)}) {
        SCOPED_TRACE(answer);
        BoxSequence no({answer});
        ASSERT_TRUE(rig.Click(S::kFactoryRestore));
        // Checked at once: the question is answered within Click.
        ASSERT_TRUE(no.Done());
    }
    // A pause, after which the store and the mouse must both be untouched.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(0)), 3200);
    EXPECT_EQ(rig.device.CommandCount(), commands);
}

TEST_F(SettingsWindowTest, AProfileResetPutsTheDesktopsPointerDefaultsBack)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    // Only two desktop values are moved off their defaults.
    rig.desktop.held[MouseSetting::DoubleClickTime] = 900;
    rig.desktop.held[MouseSetting::WheelLines] = 11;

    BoxSequence boxes({CUIMessageBox::kOkId, CUIMessageBox::kOkId});
    ASSERT_TRUE(rig.Click(kResetProfileButton));
    ASSERT_TRUE(WaitFor([&] { return boxes.Done(); }, 10000));
    EXPECT_EQ(rig.desktop.held[MouseSetting::DoubleClickTime], kDefaultDoubleClickTime);
    EXPECT_EQ(rig.desktop.held[MouseSetting::WheelLines], kDefaultWheelLines);
    // Only what differed was written.
    EXPECT_EQ(rig.desktop.writes, (std::vector<std::pair<MouseSetting, int>>{
                                      {MouseSetting::WheelLines, 3}, {MouseSetting::DoubleClickTime, 550}}));
    // The page shows the restored double-click time.
    EXPECT_EQ(rig.Control(S::kDoubleClickValue)->GetTitle(), "550");
}

TEST_F(SettingsWindowTest, TheSettingsPageRereadsTheDesktopWhenTheWindowBecomesActive)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    rig.window->activateWindow();
    // Activation is asynchronous, so the test waits up to a second before deciding the platform
    // does not support it.
    WaitFor([&] { return rig.window->isActiveWindow(); }, 1000);
    if (!rig.window->isActiveWindow())
        GTEST_SKIP() << "this platform does not activate windows";

    // Another program changes the speed while another window is active.
    OpenDialog other;
    // Has no parent, so it is a separate top-level window that can take the activation away.
    ASSERT_TRUE(other.Create(nullptr, "Other", kWsPopup | kWsVisible, 0, {0, 0, 200, 100}));
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return !rig.window->isActiveWindow(); }, 2000));
    rig.desktop.held[MouseSetting::PointerSpeed] = 17;
    // The page does not reread the desktop while the window is inactive, so it still shows 10.
    EXPECT_EQ(rig.Control(S::kSpeedValue)->GetTitle(), "10");
    rig.window->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return rig.Control(S::kSpeedValue)->GetTitle() == "17"; }, 2000));
    // Speed 17 shows as slider position 16.
    EXPECT_EQ(rig.window->GetControl<MSlider>(S::kSpeedSlider)->GetProgress(), 16);
}

TEST_F(SettingsWindowTest, TheVersionsReadBeforeThePageWasBuiltAreShown)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // The page is not built yet, but the versions were already read when the window started.
    ASSERT_FALSE(rig.window->IsPageBuilt(kSettingsPage));
    ASSERT_TRUE(rig.ShowTab(kSettingsTab));
    EXPECT_NE(rig.Control(S::kMouseVersion)->GetTitle(), "0.0.0");
    EXPECT_EQ(rig.Control(S::kReceiverVersion)->GetTitle(), "0.0.0");  // a cable has no receiver
    // The software version shown is the descriptor's.
    EXPECT_EQ(rig.Control(S::kSoftwareVersion)->GetTitle(), rig.window->Descriptor().version);
}

}  // namespace
