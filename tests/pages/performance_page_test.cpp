// The performance page on a real store: what every control stores when a
// user sets it, the limits of the number fields, the two resets and their
// questions, what a fill shows, the mouse's notifications and the texts.
#include "text/lan_text.h"
#include "worker/task_codes.h"
#include "performance_test_support.h"
#include "support/store_probe.h"

#include <functional>
#include <string>
#include <vector>

using namespace qxtest;

using namespace ORMUI;
using perf_test::PageFixture;
using P = PerformancePage;

namespace {

// Each test opens the page with the default frame before it runs; tests that need another frame or
// fresh defaults call Open again.
class PerformancePageTest : public PageFixture {
public:
    void SetUp() override { Open(); }

    // Types into a DPI stage as a user and returns whether the control took the text.
    bool TypeStage(int id, const std::string& text) { return Get<DPIControl>(id)->UserType(text); }

    // On failure, ASSERT inside this void helper ends only the helper, not the calling test.
    // WaitFor polls until the window reports itself active.
    void Activate()
    {
        window->activateWindow();
        ASSERT_TRUE(qxtest::WaitFor([&] { return window->isActiveWindow(); }));
    }
    // As a wait dialog or a message box does.
    void Deactivate()
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(qxtest::WaitFor([&] { return other.isActiveWindow(); }));
    }
    // The frame's apply button as the window has it: here it only takes the click.
    void ClickApply() { EXPECT_TRUE(Get(88)->Click()); }
    bool TypeResponse(const std::string& text) { return Get<MEdit>(P::kResponseTime)->UserType(text); }
    bool Click(int id) { return Get(id)->Click(); }

    // Ids 114 to 120 are the seven rate buttons; the result lists the visible ones in id order.
    std::vector<int> ShownRates()
    {
        std::vector<int> shown;
        for (int id = 114; id <= 120; ++id) {
            if (Get(id)->IsVisible())
                shown.push_back(id);
        }
        return shown;
    }
    std::vector<int> CheckedRates() { return CheckedOf(114, 120); }
    std::vector<int> CheckedStages() { return CheckedOf(101, 106); }
    // Both ends of the range are included.
    std::vector<int> CheckedOf(int first, int last)
    {
        std::vector<int> checked;
        for (int id = first; id <= last; ++id) {
            if (Checked(id))
                checked.push_back(id);
        }
        return checked;
    }
};

// ---- Building ---------------------------------------------------------------------------

TEST_F(PerformancePageTest, BuildsEveryControlWithItsClassGroupAndTexts)
{
    // is tests the control's class; group is the group name expected for buttons, and it is empty
    // where a control has none.
    struct Case {
        int id;
        bool (*is)(MControl*);
        const char* group;
    };
    // A generic lambda with an explicit template parameter. The null pointer it is given only
    // selects T, and the captureless lambda it returns converts to the plain function pointer that
    // Case holds.
    auto is = []<class T>(T*) { return [](MControl* c) { return dynamic_cast<T*>(c) != nullptr; }; };
    std::vector<Case> cases = {
        {P::kResponseTime, is((NumberEdit*)nullptr), ""},
        {P::kDpiReset, is((CImageButton*)nullptr), ""},
        {P::kDpiSlider, is((DPISlider*)nullptr), ""},
        {P::kDpiUp, is((CImageButton*)nullptr), ""},
        {P::kDpiDown, is((CImageButton*)nullptr), ""},
        {P::kRateReset, is((CImageButton*)nullptr), ""},
        {P::kLightMode, is((MComboBox*)nullptr), ""},
        {P::kSleepTime, is((MComboBox*)nullptr), ""},
        {P::kLiftOff1, is((CRadioButton*)nullptr), "IDC_PER_STC_LOD"},
        {P::kLiftOff2, is((CRadioButton*)nullptr), "IDC_PER_STC_LOD"},
        {P::kSensorA, is((CCheckButton*)nullptr), ""},
        {P::kSensorB, is((CCheckButton*)nullptr), ""},
        {P::kSensorC, is((CCheckButton*)nullptr), ""},
        {P::kWheel0, is((CRadioButton*)nullptr), "IDC_SYS_STC_SROLL"},
        {P::kWheel1, is((CRadioButton*)nullptr), "IDC_SYS_STC_SROLL"},
        {P::kEsportsOn, is((CRadioButton*)nullptr), "IDC_MOUSE_STC_GAMEMODE"},
        {P::kEsportsOff, is((CRadioButton*)nullptr), "IDC_MOUSE_STC_GAMEMODE"},
    };
    // The six stage fields share one group and the seven rate buttons another, with ids counting
    // up from the first of each.
    for (int k = 0; k < P::kStageCount; ++k)
        cases.push_back({P::kFirstStage + k, is((DPIControl*)nullptr), "MOUSE_DPICTRL"});
    for (int k = 0; k < 7; ++k)
        cases.push_back({P::kFirstRate + k, is((ColorButtonEx*)nullptr), "REPORTRATE"});
    EXPECT_TRUE(window->built);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // GetControl answers null for an id the page never created, which fails the row here.
        MControl* control = window->GetControl(c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(c.is(control));
        // Only controls derived from ButtonBase carry a group, so only those have their group
        // checked.
        if (auto* button = dynamic_cast<ButtonBase*>(control)) {
            EXPECT_EQ(button->GetGroupName(), c.group);
        }
        const MRect r = control->GetRect();
        // Every control must lie inside the page's 1121 by 780 area and have a width.
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1121 && r.bottom <= 780);
        EXPECT_GT(r.Width(), 0);
    }

    // Stage titles join one text with the stage number; the rate and lift-off titles are fixed
    // strings.
    EXPECT_EQ(Get(P::kFirstStage + 2)->GetTitle(), LanText(261) + " 3");
    EXPECT_EQ(Get(P::kSensorB)->GetTitle(), LanText(586));
    EXPECT_EQ(Get(P::kFirstRate + 6)->GetTitle(), "8000Hz");
    EXPECT_EQ(Get(P::kLiftOff2)->GetTitle(), "2.0mm");

    // Each of the seven entries carries its mode number as item data, with texts from 531 on.
    auto* light = Get<MComboBox>(P::kLightMode);
    ASSERT_EQ(light->GetCount(), 7);
    for (int m = 0; m < 7; ++m) {
        EXPECT_EQ(light->GetItemData(m), m);
        EXPECT_EQ(light->GetItemText(m), LanText(531 + m));
    }
    // Sleep entries carry minutes as their data. Entry 3 reads as 10 with text 611, and entry 6
    // reads as 1 with text 613.
    auto* sleep = Get<MComboBox>(P::kSleepTime);
    const int minutes[] = {1, 3, 5, 10, 20, 30, 60};
    ASSERT_EQ(sleep->GetCount(), 7);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(sleep->GetItemData(k), minutes[k]);
    EXPECT_EQ(sleep->GetItemText(3), "10 " + LanText(611));
    EXPECT_EQ(sleep->GetItemText(6), "1 " + LanText(613));
}

TEST_F(PerformancePageTest, UsesTheFramesResponseEditWhenTheFrameHasOne)
{
    // The frame creates its own NumberEdit under the response id before the page builds. The page
    // adopts it, keeps the frame's rectangle, sets its maximum from the key's limits and creates
    // no label 84.
    Open([](MDialog& dlg) {
        dlg.CreateControl("NumberEdit", P::kResponseTime, {800, 710, 900, 740});
    });
    EXPECT_TRUE(window->built);
    auto* edit = Get<NumberEdit>(P::kResponseTime);
    EXPECT_EQ(edit->GetRect(), (MRect{800, 710, 900, 740}));
    EXPECT_EQ(edit->GetMax(), KeyInfo(ConfigKey::ButtonRespondTime).max);
    EXPECT_EQ(window->GetControl(84), nullptr);  // the frame's label, not the page's
    ASSERT_TRUE(TypeResponse("12"));
    // Typing into the adopted field stores the value just as the page's own field would.
    EXPECT_EQ(Stored(ConfigKey::ButtonRespondTime), "12");
}

// Each row claims an id the page needs with a control of the wrong class. The page must then build
// nothing and ignore every event, notification, text change and fill.
TEST_F(PerformancePageTest, APageWhoseIdsAreTakenStaysInert)
{
    struct Case {
        const char* name;
        std::function<void(MDialog&)> frame;
    };
    const Case cases[] = {
        {"a list id", [](MDialog& dlg) { dlg.CreateControl("MText", P::kLightMode, {0, 0, 10, 10}); }},
        {"a title id", [](MDialog& dlg) { dlg.CreateControl("MButton", 110, {0, 0, 10, 10}); }},
        {"the response label", [](MDialog& dlg) { dlg.CreateControl("MText", 84, {0, 0, 10, 10}); }},
        {"85 of another kind", [](MDialog& dlg) { dlg.CreateControl("MText", P::kResponseTime, {0, 0, 10, 10}); }},
    };
    // Open runs again for each row with that row's frame, replacing the page opened in SetUp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the open, so opening the blocked page and everything sent to it must leave
        // the snapshot unchanged.
        const auto before = Snapshot();
        Open(c.frame);
        EXPECT_FALSE(window->built);
        // On the unbuilt page, OnMessage answers false even for ids it handles on a built page.
        EXPECT_FALSE(Page().OnMessage(131, kEventClick, 0, 0));
        EXPECT_FALSE(Page().OnMessage(123, kEventClick, 0, 0));
        Page().OnDpiStage(3);
        Page().OnReportRate(2);
        Page().OnLightMode(4);
        Page().ApplyTexts();
        Fill();
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(tasks.empty());
    }
}

// ---- Every control stores its value ----------------------------------------------------

TEST_F(PerformancePageTest, EveryControlStoresWhatTheUserSet)
{
    // key and value are the one store entry expected after act.
    struct Case {
        const char* name;
        std::function<bool(PerformancePageTest&)> act;
        const char* key;
        const char* value;
    };
    // Values are measured from the defaults. The slider starts on stage 3 at 2400, so one step up
    // gives 2500 and one down 2300, and response time starts at 8. The sensor rows show the bits
    // of the three boxes: from 20, A off leaves 16, B on gives 28 and C off leaves 4, so A is 4, B
    // is 8 and C is 16. 250 Hz is the default, so its row picks 125 Hz first.
    const Case cases[] = {
        {"stage 2 typed", [](auto& f) { return f.TypeStage(102, "3200"); }, KeyName(DpiValueKey(1)), "3200"},
        {"stage typed sets the stage", [](auto& f) { return f.TypeStage(102, "3200"); }, KeyName(ConfigKey::DpiIndex), "1"},
        {"stage 6 clicked", [](auto& f) { return f.Click(106); }, KeyName(ConfigKey::DpiIndex), "5"},
        {"slider dragged", [](auto& f) { return f.template Get<DPISlider>(P::kDpiSlider)->UserSetProgress(50); },
         KeyName(DpiValueKey(2)), "5000"},
        {"slider one up", [](auto& f) { return f.Click(P::kDpiUp); }, KeyName(DpiValueKey(2)), "2500"},
        {"slider one down", [](auto& f) { return f.Click(P::kDpiDown); }, KeyName(DpiValueKey(2)), "2300"},
        {"125 Hz", [](auto& f) { return f.Click(114); }, KeyName(ConfigKey::ReportRate), "1"},
        {"250 Hz", [](auto& f) { return f.Click(114) && f.Click(115); }, KeyName(ConfigKey::ReportRate), "2"},
        {"500 Hz", [](auto& f) { return f.Click(116); }, KeyName(ConfigKey::ReportRate), "3"},
        {"1000 Hz", [](auto& f) { return f.Click(117); }, KeyName(ConfigKey::ReportRate), "4"},
        {"lighting list", [](auto& f) { return f.template Get<MComboBox>(P::kLightMode)->UserSelect(5); },
         KeyName(ConfigKey::LightMode), "5"},
        {"sleep 30 min", [](auto& f) { return f.template Get<MComboBox>(P::kSleepTime)->UserSelect(5); },
         KeyName(ConfigKey::SleepLight), "30"},
        {"sleep 1 hour", [](auto& f) { return f.template Get<MComboBox>(P::kSleepTime)->UserSelect(6); },
         KeyName(ConfigKey::SleepLight), "60"},
        {"lift-off 2.0 mm", [](auto& f) { return f.Click(131); }, KeyName(ConfigKey::LiftoffHeight), "2"},
        {"lift-off 1.0 mm", [](auto& f) { return f.Click(131) && f.Click(130); }, KeyName(ConfigKey::LiftoffHeight), "1"},
        {"sensor A off", [](auto& f) { return f.Click(135); }, KeyName(ConfigKey::SensorFlag), "16"},
        {"sensor B on", [](auto& f) { return f.Click(136); }, KeyName(ConfigKey::SensorFlag), "28"},
        {"sensor C off", [](auto& f) { return f.Click(137); }, KeyName(ConfigKey::SensorFlag), "4"},
        {"wheel option 1", [](auto& f) { return f.Click(142); }, KeyName(ConfigKey::ScrollFlag), "1"},
        {"wheel option 0", [](auto& f) { return f.Click(142) && f.Click(141); }, KeyName(ConfigKey::ScrollFlag), "0"},
        {"e-sports on", [](auto& f) { return f.Click(146); }, KeyName(ConfigKey::EsportsFlag), "2"},
        {"e-sports off", [](auto& f) { return f.Click(146) && f.Click(147); }, KeyName(ConfigKey::EsportsFlag), "1"},
        {"response typed", [](auto& f) { return f.TypeResponse("13"); }, KeyName(ConfigKey::ButtonRespondTime), "13"},
        {"response step up", [](auto& f) { return f.template Get<NumberEdit>(P::kResponseTime)->ClickUp(); },
         KeyName(ConfigKey::ButtonRespondTime), "9"},
        {"response step down", [](auto& f) { return f.template Get<NumberEdit>(P::kResponseTime)->ClickDown(); },
         KeyName(ConfigKey::ButtonRespondTime), "7"},
    };
    // Every row gets fresh defaults and a newly opened page, so no row depends on the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(t.store.ResetConfigToDefaults(profile, link_state));
        Open();
        ASSERT_TRUE(c.act(*this));
        EXPECT_EQ(Stored(c.key), c.value);
    }
}

TEST_F(PerformancePageTest, EditsGoToTheCurrentProfileOnly)
{
    // Setting profile directly picks the profile the page fills and stores for; the store's active
    // profile is set to match.
    profile = 3;
    ASSERT_TRUE(t.store.SetActiveProfile(3));
    Fill();
    ASSERT_TRUE(Click(131));
    EXPECT_EQ(Stored(ConfigKey::LiftoffHeight), "2");
    // Profile 1 keeps its default lift-off of 1.
    EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::LiftoffHeight), 1);
    EXPECT_TRUE(tasks.empty());  // nothing but the lighting mode goes to the mouse at once
}

// ---- DPI stages and slider --------------------------------------------------------------

TEST_F(PerformancePageTest, TypedStageValuesAreRaisedRoundedAndCut)
{
    // typed is what the user enters into stage 4; stored is what the store and the field must hold
    // after the commit.
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Values are rounded to the nearest 100, half up, then kept within 200 and 14400. 149 rounds
    // to 100 and is raised to 200; 250 becomes 300; 249 becomes 200; 7650 becomes 7700; 14450
    // rounds to 14500 and is cut to 14400.
    const Case cases[] = {
        {"149", "200"},     {"151", "200"},     {"199", "200"},     {"250", "300"},
        {"249", "200"},     {"0", "200"},       {"14400", "14400"}, {"14449", "14400"},
        {"14450", "14400"}, {"99999", "14400"}, {"7650", "7700"},
    };
    // The cases run on one page without a reset. Each commit also makes stage 4 current and sets
    // the slider to the value divided by 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each typed value is committed, so the field, the store and the slider all take the
        // result.
        ASSERT_TRUE(TypeStage(104, c.typed));
        EXPECT_EQ(Stored(DpiValueKey(3)), c.stored);
        EXPECT_EQ(std::to_string(StageValue(104)), c.stored);
        EXPECT_EQ(Slider(), std::stoi(c.stored) / 100);
        EXPECT_EQ(Stored(ConfigKey::DpiIndex), "3");
        EXPECT_TRUE(Checked(104));
        EXPECT_EQ(Page().CurrentStage(), 104);
    }
}

TEST_F(PerformancePageTest, AValueAboveTheTopWhileTypingIsCutInTheEditedStageAndNotStored)
{
    // Nothing in this test may reach the store, because kEventValue is only the event sent while
    // typing.
    const auto before = Snapshot();
    ASSERT_EQ(Page().CurrentStage(), 103);
    // The stage being typed into is not the current one: the cut applies to it.
    Get<DPIControl>(105)->SetValue(15000);
    // Stage 5 is cut to 14400, but the slider keeps following the current stage 3 at 2400.
    EXPECT_TRUE(Page().OnMessage(105, kEventValue, 0, 0));
    EXPECT_EQ(StageValue(105), 14400);
    EXPECT_EQ(StageValue(103), 2400);
    EXPECT_EQ(Slider(), 24);

    // Once the edited stage is the current one, the cut value moves the slider to 144 as well.
    Get<DPIControl>(103)->SetValue(20000);
    EXPECT_TRUE(Page().OnMessage(103, kEventValue, 0, 0));
    EXPECT_EQ(StageValue(103), 14400);
    EXPECT_EQ(Slider(), 144);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PerformancePageTest, ClickingAStageMakesItCurrentAndMovesTheSlider)
{
    // Stage 4's default of 3600 shows as slider position 36 and in the title of label 111,
    // followed by the unit text.
    ASSERT_TRUE(Click(104));
    EXPECT_EQ(Stored(ConfigKey::DpiIndex), "3");
    EXPECT_EQ(Page().CurrentStage(), 104);
    EXPECT_EQ(Slider(), 36);
    EXPECT_TRUE(Checked(104));
    EXPECT_FALSE(Checked(103));
    EXPECT_EQ(Get(111)->GetTitle(), "3600 " + LanText(260));
}

TEST_F(PerformancePageTest, SliderAndButtonsChangeTheCurrentStage)
{
    // Clicking stage 5 first makes the slider edit it, and position 75 is 7500.
    ASSERT_TRUE(Click(105));
    auto* slider = Get<DPISlider>(P::kDpiSlider);
    ASSERT_TRUE(slider->UserSetProgress(75));
    EXPECT_EQ(Stored(DpiValueKey(4)), "7500");
    // Up moves stage 5 by 100, and the field and the slider follow.
    ASSERT_TRUE(Click(P::kDpiUp));
    EXPECT_EQ(Stored(DpiValueKey(4)), "7600");
    EXPECT_EQ(StageValue(105), 7600);
    EXPECT_EQ(Slider(), 76);
    EXPECT_EQ(Stored(DpiValueKey(2)), "2400");  // the other stages keep theirs

    // The ends hold: nothing below 200 or above 14400 reaches the store.
    ASSERT_TRUE(slider->UserSetProgress(144));
    ASSERT_TRUE(Click(P::kDpiUp));
    EXPECT_EQ(Stored(DpiValueKey(4)), "14400");
    EXPECT_EQ(Slider(), 144);
    ASSERT_TRUE(slider->UserSetProgress(0));
    EXPECT_EQ(Stored(DpiValueKey(4)), "200");
    ASSERT_TRUE(Click(P::kDpiDown));
    EXPECT_EQ(Stored(DpiValueKey(4)), "200");
    EXPECT_EQ(StageValue(105), 200);
}

TEST_F(PerformancePageTest, DraggingShowsTheValueAndStoresOnRelease)
{
    auto* slider = Get<DPISlider>(P::kDpiSlider);
    // SetProgress moves the slider without a user event. The value event that follows only shows
    // 9000 in stage 3; the click event, which is the release, stores it.
    slider->SetProgress(90);
    EXPECT_TRUE(Page().OnMessage(P::kDpiSlider, kEventValue, 0, 0));
    EXPECT_EQ(StageValue(103), 9000);
    EXPECT_EQ(Stored(DpiValueKey(2)), "2400");
    // A click event from the slider is its release.
    EXPECT_TRUE(Page().OnMessage(P::kDpiSlider, kEventClick, 0, 0));
    EXPECT_EQ(Stored(DpiValueKey(2)), "9000");
}

TEST_F(PerformancePageTest, DpiResetAsksAndRestoresTheDefaultStages)
{
    ASSERT_TRUE(TypeStage(101, "5000"));
    ASSERT_TRUE(Click(106));
    // The count and one colour are changed in the store and stage 2 is disabled, so the reset has
    // to restore these too.
    StoreValue(ConfigKey::DpiCount, "3");
    StoreValue(DpiRgbKey(5), "123");
    Get<DPIControl>(102)->SetEnabled(false);

    ASSERT_TRUE(Click(P::kDpiReset));
    // The question is asked once, with texts 253 and 258, and the fixture answers yes here.
    EXPECT_EQ(questions, (std::vector<std::pair<int, int>>{{253, 258}}));
    const char* values[] = {"1200", "1600", "2400", "3600", "7200", "14400"};
    const char* colours[] = {"255", "65280", "16711680", "65535", "8388736", "16776960"};
    // Each stage is checked in both the store and its field, and every stage field must be enabled
    // again.
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Stored(DpiValueKey(k)), values[k]);
        EXPECT_EQ(Stored(DpiRgbKey(k)), colours[k]);
        EXPECT_EQ(std::to_string(StageValue(101 + k)), values[k]);
        EXPECT_TRUE(Get(101 + k)->IsEnabled());
    }
    EXPECT_EQ(Stored(ConfigKey::DpiCount), "5");
    EXPECT_EQ(Stored(ConfigKey::DpiIndex), "2");
    EXPECT_TRUE(Checked(103));
    EXPECT_EQ(Page().CurrentStage(), 103);
    EXPECT_EQ(Slider(), 24);
}

TEST_F(PerformancePageTest, DecliningAResetChangesNothing)
{
    // Typing into stage 1 also makes it current, and 500 Hz is clicked so the rate reset has
    // something to undo.
    ASSERT_TRUE(TypeStage(101, "5000"));
    ASSERT_TRUE(Click(116));
    // From here on, both questions are answered no.
    confirm_answer = false;
    const auto before = Snapshot();
    ASSERT_TRUE(Click(P::kDpiReset));
    ASSERT_TRUE(Click(P::kRateReset));
    // Each reset still asks its question; the rate reset uses texts 257 and 259.
    EXPECT_EQ(questions, (std::vector<std::pair<int, int>>{{253, 258}, {257, 259}}));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(StageValue(101), 5000);
    EXPECT_EQ(Page().CurrentStage(), 101);
    EXPECT_TRUE(Checked(116));
}

TEST_F(PerformancePageTest, ReportRateResetFollowsTheLink)
{
    struct Case {
        int link;
        const char* stored;
        int checked;
    };
    // link is cast to LinkState. Link 0 resets to code 4 and checks 117; every other link resets
    // to code 2 and checks 115.
    const Case cases[] = {{0, "4", 117}, {1, "2", 115}, {2, "2", 115}, {3, "2", 115}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Each row starts from 500 Hz shown on a receiver. The link changes only after the fill,
        // so the reset alone decides the result.
        StoreValue(ConfigKey::ReportRate, "3");
        link_state = LinkState::Receiver;
        Fill();
        link_state = static_cast<LinkState>(c.link);
        // The reset reads the link at the moment of the click.
        ASSERT_TRUE(Click(P::kRateReset));
        EXPECT_EQ(Stored(ConfigKey::ReportRate), c.stored);
        EXPECT_TRUE(Checked(c.checked));
    }
}

// A finished stage edit lets go of its field. Afterwards neither a click
// elsewhere nor the window losing the activation (apply's wait, a message
// box) commits it again: the active stage stays what the user or the mouse
// chose last, in the store and on the page.
TEST_F(PerformancePageTest, AFinishedStageEditNeverTakesTheActiveStageBack)
{
    // stage is the id that the choice makes active: 102 comes from a fill of stored index 1, and
    // 103 from the mouse's button with index 2.
    struct Choice {
        const char* name;
        std::function<void(PerformancePageTest&)> act;
        int stage;
    };
    const Choice choices[] = {
        {"another stage clicked", [](auto& f) { EXPECT_TRUE(f.Click(104)); }, 104},
        {"a fill after a profile switch, read or reconnect",
         [](auto& f) {
             // Index 1 is stored behind the page's back and the fill shows it, as a profile
             // switch, a read or a reconnect would.
             f.StoreValue(ConfigKey::DpiIndex, "1");
             f.Fill();
         },
         102},
        {"the mouse's DPI button",
         [](auto& f) {
             // The store and the notification both carry index 2, as the worker delivers a
             // DPI-button report.
             f.StoreValue(ConfigKey::DpiIndex, "2");
             f.Page().OnDpiStage(2);
         },
         103},
    };
    struct Next {
        const char* name;
        std::function<void(PerformancePageTest&)> act;
    };
    // Ways the typed field loses the input: a click on the frame's apply button, the focus moving
    // to the response field, or the window losing the activation.
    const Next nexts[] = {
        {"a click on apply", [](auto& f) { f.ClickApply(); }},
        {"another field takes the focus",
         [](auto& f) { EXPECT_TRUE(f.template Get<MEdit>(P::kResponseTime)->UserFocus()); }},
        {"another window takes the activation", [](auto& f) { f.Deactivate(); }},
    };
    // Every combination runs: with and without Enter, three ways to choose a stage and three ways
    // to leave, 18 runs in all, each from fresh defaults.
    for (const bool enter : {true, false}) {
        for (const Choice& choice : choices) {
            for (const Next& next : nexts) {
                SCOPED_TRACE(std::string(enter ? "Enter, " : "no Enter, ") + choice.name + ", then " + next.name);
                ASSERT_TRUE(t.store.ResetConfigToDefaults(profile, link_state));
                // The frame adds button 88 so that ClickApply has a control to click.
                Open([](MDialog& dlg) { dlg.CreateControl("MButton", 88, {1000, 714, 1100, 752}); });
                Activate();
                auto* stage = Get<DPIControl>(105);
                ASSERT_TRUE(stage->UserFocus());
                // Stage 5 is focused and 5000 is typed, then committed by Enter, or left pending
                // when enter is false.
                ASSERT_TRUE(stage->UserType("5000", enter));
                choice.act(*this);
                next.act(*this);
                // Lets queued focus and activation events run before the checks.
                ProcessEvents();
                // What was typed is kept, committed once...
                const bool filled = choice.stage == 102;
                EXPECT_EQ(Stored(DpiValueKey(4)), enter || !filled ? "5000" : "7200");
                // ...and the stage chosen after it stays active.
                EXPECT_EQ(Stored(ConfigKey::DpiIndex), std::to_string(choice.stage - 101));
                EXPECT_EQ(Page().CurrentStage(), choice.stage);
                EXPECT_TRUE(Checked(choice.stage));
                EXPECT_FALSE(Checked(105));
                // In every run the finished edit has let go of the field.
                EXPECT_FALSE(stage->HasFocus());
            }
        }
    }
}

TEST_F(PerformancePageTest, AnEmptiedStageShowsNoValueUntilItIsCommitted)
{
    // Starts on stage 3, with its 2400 in label 111.
    ASSERT_EQ(Page().CurrentStage(), 103);
    ASSERT_EQ(Get(111)->GetTitle(), "2400 " + LanText(260));
    auto* stage = Get<DPIControl>(103);
    // Emptying the field without Enter clears the label but changes neither the slider nor the
    // store.
    ASSERT_TRUE(stage->UserType("\b", false));
    EXPECT_TRUE(stage->IsEmpty());
    EXPECT_EQ(Get(111)->GetTitle(), "");
    EXPECT_EQ(Slider(), 24);  // no value yet: the slider stays
    EXPECT_EQ(Stored(DpiValueKey(2)), "2400");

    // Typing again shows the value; a commit of nothing takes the lowest.
    ASSERT_TRUE(stage->UserType("36", false));
    EXPECT_EQ(Get(111)->GetTitle(), "36 " + LanText(260));
    // Once committed with Enter, both the label and the slider, at position 2, follow the stored
    // 200.
    ASSERT_TRUE(stage->UserType("\b"));
    EXPECT_EQ(StageValue(103), 200);
    EXPECT_EQ(Stored(DpiValueKey(2)), "200");
    EXPECT_EQ(Get(111)->GetTitle(), "200 " + LanText(260));
    EXPECT_EQ(Slider(), 2);
}

TEST_F(PerformancePageTest, EveryStoredEditIsAnUnappliedChangeButTheLightingMode)
{
    // edits goes up by one for each user action that stored a value; the DPI reset adds one,
    // though it restores several keys.
    ASSERT_TRUE(Click(131));
    EXPECT_EQ(edits, 1);
    ASSERT_TRUE(TypeStage(102, "900"));
    EXPECT_EQ(edits, 2);
    ASSERT_TRUE(Click(P::kDpiReset));
    EXPECT_EQ(edits, 3);
    // The lighting mode goes to the mouse at once.
    ASSERT_TRUE(Get<MComboBox>(P::kLightMode)->UserSelect(4));
    EXPECT_EQ(edits, 3);
    // Neither what the mouse reports nor a fill is an edit.
    Page().OnDpiStage(4);
    Page().OnReportRate(1);
    Page().OnLightMode(2);
    Fill();
    EXPECT_EQ(edits, 3);
    // A declined reset stores nothing.
    confirm_answer = false;
    // With the answer no, the rate reset stores nothing and is not counted.
    ASSERT_TRUE(Click(P::kRateReset));
    EXPECT_EQ(edits, 3);
}

// ---- Response time -----------------------------------------------------------------------

TEST_F(PerformancePageTest, ResponseTimeIsKeptBetween0And20)
{
    // typed is what the user enters; result is what the store and the field must show after the
    // commit.
    struct Case {
        const char* typed;
        const char* result;
    };
    // The field takes digits only: a minus sign never reaches it.
    const Case cases[] = {{"25", "20"}, {"-3", "3"}, {"20", "20"}, {"0", "0"},
                          {"007", "7"}, {"-0", "0"}, {"999", "20"}, {"1\b", "0"}};
    // Values above 20 are cut to 20, leading zeros are dropped, and "1\b" leaves the field empty,
    // which commits as 0. After each commit the field shows the stored value.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(TypeResponse(c.typed));
        EXPECT_EQ(Stored(ConfigKey::ButtonRespondTime), c.result);
        EXPECT_EQ(Get<MEdit>(P::kResponseTime)->GetEditText(), c.result);
    }
    // From 20, a step up stays at 20.
    ASSERT_TRUE(TypeResponse("20"));
    ASSERT_TRUE(Get<NumberEdit>(P::kResponseTime)->ClickUp());
    EXPECT_EQ(Stored(ConfigKey::ButtonRespondTime), "20");

    // Text no user can type still follows the rule: not a number counts as
    // 0, a negative one becomes 0.
    for (const char* text : {"abc", "-3"}) {
        SCOPED_TRACE(text);
        // 9 is typed first, so the stored 0 that follows proves a write. SetEditText puts the text
        // in without the digit filter, and kEventInputDone commits it.
        ASSERT_TRUE(TypeResponse("9"));
        Get<MEdit>(P::kResponseTime)->SetEditText(text);
        EXPECT_TRUE(Page().OnMessage(P::kResponseTime, kEventInputDone, 0, 0));
        EXPECT_EQ(Stored(ConfigKey::ButtonRespondTime), "0");
        EXPECT_EQ(Get<MEdit>(P::kResponseTime)->GetEditText(), "0");
    }
}

// ---- Sensor options -----------------------------------------------------------------------

TEST_F(PerformancePageTest, SensorOptionsStoreOnlyTheirThreeBits)
{
    // previous is the stored flag before the fill; clicks are the boxes clicked after it.
    struct Case {
        const char* previous;
        std::vector<int> clicks;
    };
    // Every case ends with A and C checked; bits the boxes do not own are dropped.
    const Case cases[] = {
        {"33", {P::kSensorA, P::kSensorC}},
        {"0", {P::kSensorC, P::kSensorA}},
        {"53", {P::kSensorB, P::kSensorB}},
        {"255", {P::kSensorB}},
        {"28", {P::kSensorB}},
    };
    // With A as 4, B as 8 and C as 16: 33 holds none of the three, so A and C are clicked on. 53
    // holds A and C, and B goes on and then off. 255 and 28 hold all three, and B goes off. Each
    // case ends at 4 + 16 = 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous);
        // StoreValue writes behind the page's back, and the fill shows the flag in the boxes
        // before the clicks.
        StoreValue(ConfigKey::SensorFlag, c.previous);
        Fill();
        for (int id : c.clicks)
            ASSERT_TRUE(Click(id));
        EXPECT_EQ(Stored(ConfigKey::SensorFlag), "20");
    }
}

// ---- Filling -------------------------------------------------------------------------------

TEST_F(PerformancePageTest, FillShowsTheStoredValues)
{
    // Stage index 3 makes stage 4 current, and the slider shows its 6400 as 64. Sensor flag 8
    // checks only B, and rate code 1 checks 125 Hz.
    const std::pair<const char*, const char*> stored[] = {
        {KeyName(ConfigKey::LightMode), "4"},       {KeyName(ConfigKey::ButtonRespondTime), "15"}, {KeyName(ConfigKey::EsportsFlag), "2"},
        {KeyName(ConfigKey::ReportRate), "1"},      {KeyName(DpiValueKey(0)), "800"},  {KeyName(DpiValueKey(3)), "6400"},
        {KeyName(DpiRgbKey(3)), "4660"}, {KeyName(ConfigKey::DpiIndex), "3"},           {KeyName(ConfigKey::SensorFlag), "8"},
        {KeyName(ConfigKey::LiftoffHeight), "2"},   {KeyName(ConfigKey::ScrollFlag), "1"},         {KeyName(ConfigKey::SleepLight), "5"},
    };
    for (const auto& [key, value] : stored)
        StoreValue(key, value);
    Fill();
    EXPECT_EQ(Get<MComboBox>(P::kLightMode)->GetCurData(), 4);
    EXPECT_EQ(Page().LightMode(), 4);
    EXPECT_EQ(Get<MEdit>(P::kResponseTime)->GetEditText(), "15");
    EXPECT_TRUE(Checked(146));
    EXPECT_FALSE(Checked(147));
    EXPECT_TRUE(Checked(114));
    EXPECT_EQ(StageValue(101), 800);
    EXPECT_EQ(StageValue(104), 6400);
    EXPECT_EQ(Get<DPIControl>(104)->GetColor(), 4660u);
    EXPECT_TRUE(Checked(104));
    EXPECT_EQ(Page().CurrentStage(), 104);
    EXPECT_EQ(Slider(), 64);
    EXPECT_FALSE(Checked(135));
    EXPECT_TRUE(Checked(136));
    EXPECT_FALSE(Checked(137));
    EXPECT_TRUE(Checked(131));
    EXPECT_TRUE(Checked(142));
    EXPECT_EQ(Get<MComboBox>(P::kSleepTime)->GetCurData(), 5);
    // A fill runs no handler: nothing queued, nothing asked, nothing stored.
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(light_modes.empty());
    EXPECT_EQ(Stored(ConfigKey::DpiIndex), "3");
}

// A stage outside the six is taken as its nearest stage, as the wire
// clamps it; a code the mouse holds that no choice stands for (report rate,
// lift-off, wheel, e-sports, lighting, sleep) is shown as none of the
// choices: no button checked, a list showing the number. Apply sends it back
// unchanged, so the page shows what the mouse will get.
TEST_F(PerformancePageTest, FillShowsACodeNoChoiceStandsForAsNoneOfThem)
{
    // key and value are stored before the fill; check looks at what the page shows for them.
    struct Case {
        const char* key;
        const char* value;
        std::function<void(PerformancePageTest&)> check;
    };
    auto list = [](PerformancePageTest& f, int id) { return f.template Get<MComboBox>(id); };
    // Stage indexes 9 and -1 check none of the six stage buttons. Rate codes 7 and 0, e-sports 0,
    // lift-off 3 and 0, and wheel 2 check no button. The lists take the unlisted value as their
    // current data, showing 9 as its number and 2 minutes as text that starts with 2 and a space.
    const Case cases[] = {
        {KeyName(ConfigKey::DpiIndex), "9", [](auto& f) { EXPECT_EQ(f.CheckedStages(), std::vector<int>{}); }},
        {KeyName(ConfigKey::DpiIndex), "-1", [](auto& f) { EXPECT_EQ(f.CheckedStages(), std::vector<int>{}); }},
        {KeyName(ConfigKey::ReportRate), "7", [](auto& f) { EXPECT_EQ(f.CheckedRates(), std::vector<int>{}); }},
        {KeyName(ConfigKey::ReportRate), "0", [](auto& f) { EXPECT_EQ(f.CheckedRates(), std::vector<int>{}); }},
        {KeyName(ConfigKey::EsportsFlag), "0", [](auto& f) { EXPECT_FALSE(f.Checked(146)); EXPECT_FALSE(f.Checked(147)); }},
        {KeyName(ConfigKey::LiftoffHeight), "3", [](auto& f) { EXPECT_FALSE(f.Checked(130)); EXPECT_FALSE(f.Checked(131)); }},
        {KeyName(ConfigKey::LiftoffHeight), "0", [](auto& f) { EXPECT_FALSE(f.Checked(130)); EXPECT_FALSE(f.Checked(131)); }},
        {KeyName(ConfigKey::ScrollFlag), "2", [](auto& f) { EXPECT_FALSE(f.Checked(141)); EXPECT_FALSE(f.Checked(142)); }},
        {KeyName(ConfigKey::LightMode), "9", [list](auto& f) {
             EXPECT_EQ(list(f, P::kLightMode)->GetCurData(), 9);
             EXPECT_EQ(list(f, P::kLightMode)->GetItemText(list(f, P::kLightMode)->GetCurSel()), "9");
             EXPECT_EQ(f.Page().LightMode(), 9);
         }},
        {KeyName(ConfigKey::SleepLight), "2", [list](auto& f) {
             EXPECT_EQ(list(f, P::kSleepTime)->GetCurData(), 2);
             // rfind with start 0 tests only for the prefix "2 ".
             EXPECT_EQ(list(f, P::kSleepTime)->GetItemText(list(f, P::kSleepTime)->GetCurSel()).rfind("2 ", 0), 0u);
         }},
        {KeyName(ConfigKey::SleepLight), "0", [list](auto& f) { EXPECT_EQ(list(f, P::kSleepTime)->GetCurData(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Each row resets and reopens, so one row's list entries do not carry over to the next.
        ASSERT_TRUE(t.store.ResetConfigToDefaults(profile, link_state));
        Open();
        StoreValue(c.key, c.value);
        Fill();
        c.check(*this);
        EXPECT_EQ(Stored(c.key), c.value);  // shown, not rewritten
    }
}

TEST_F(PerformancePageTest, AListShowsTheMousesOwnCodeOnlyWhileItIsStored)
{
    // 2 minutes is not among kSleepMinutes, so the fill adds one entry for it.
    StoreValue(KeyName(ConfigKey::SleepLight), "2");
    Fill();
    auto* sleep = Get<MComboBox>(P::kSleepTime);
    const int listed = int(kSleepMinutes.size());
    // The list holds every listed time plus the one from the store.
    EXPECT_EQ(sleep->GetCount(), listed + 1);
    // The user picks a listed time: stored, and the mouse's own code is gone
    // from the list at the next fill.
    ASSERT_TRUE(sleep->UserSelect(2));
    EXPECT_EQ(Stored(ConfigKey::SleepLight), std::to_string(kSleepMinutes[2]));
    // Now that the store holds a listed time, the refill builds the list from kSleepMinutes alone.
    Fill();
    EXPECT_EQ(sleep->GetCount(), listed);
    EXPECT_EQ(sleep->GetCurData(), kSleepMinutes[2]);
}

// The page shows no rate that apply would not send: 1000 Hz stands alone on
// a cable only when the profile holds it, and a code no button stands for
// checks none.
TEST_F(PerformancePageTest, TheRateButtonsShowTheStoredRateOnEveryLink)
{
    // link is cast to LinkState; shown lists the visible rate buttons and checked the checked
    // ones, both in id order.
    const std::vector<int> all = {114, 115, 116, 117};
    struct Case {
        int link;
        const char* stored;
        std::vector<int> shown;
        std::vector<int> checked;
    };
    // Link 0 with code 4 shows only 1000 Hz. Link 0 with any other code, and every other link,
    // shows all four buttons, and code 7 checks none. The last row repeats the first, which tests
    // hiding the other buttons again after they were shown.
    const Case cases[] = {
        {0, "4", {117}, {117}},  {0, "2", all, {115}}, {0, "1", all, {114}}, {0, "3", all, {116}},
        {0, "7", all, {}},       {1, "4", all, {117}}, {1, "2", all, {115}}, {2, "2", all, {115}},
        {-1, "2", all, {115}},   {3, "1", all, {114}}, {0, "4", {117}, {117}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.link) + ", code " + c.stored);
        StoreValue(ConfigKey::ReportRate, c.stored);
        link_state = static_cast<LinkState>(c.link);
        // The fill reads the link and the stored code together to decide which buttons to show.
        Fill();
        EXPECT_EQ(ShownRates(), c.shown);
        EXPECT_EQ(CheckedRates(), c.checked);
        EXPECT_EQ(Stored(ConfigKey::ReportRate), c.stored);
    }
}

TEST_F(PerformancePageTest, OnACableAProfileWithAnotherRateCanBeSetTo1000Hz)
{
    // A profile made with the defaults holds 250 Hz, which apply sends.
    link_state = LinkState::Cable;
    // The defaults are made for a receiver, while link_state is already set to the cable.
    ASSERT_TRUE(t.store.ResetConfigToDefaults(profile, LinkState::Receiver));
    ASSERT_EQ(Stored(ConfigKey::ReportRate), "2");
    Fill();
    EXPECT_EQ(CheckedRates(), std::vector<int>{115});
    // Clicking 1000 Hz stores 4 but leaves the other buttons shown until the next fill.
    ASSERT_TRUE(Click(117));
    EXPECT_EQ(Stored(ConfigKey::ReportRate), "4");
    EXPECT_EQ(CheckedRates(), std::vector<int>{117});
    // After the fill, the stored 4 on a cable leaves 1000 Hz alone.
    Fill();
    EXPECT_EQ(ShownRates(), std::vector<int>{117});

    // The mouse's own report of another rate brings the choices back.
    Page().OnReportRate(1);
    EXPECT_EQ(ShownRates(), (std::vector<int>{114, 115, 116, 117}));
    EXPECT_EQ(CheckedRates(), std::vector<int>{114});
    // So does the reset, and on a cable it stores 1000 Hz.
    ASSERT_TRUE(Click(P::kRateReset));
    EXPECT_EQ(Stored(ConfigKey::ReportRate), "4");
    EXPECT_EQ(ShownRates(), std::vector<int>{117});
    EXPECT_EQ(CheckedRates(), std::vector<int>{117});
}

TEST_F(PerformancePageTest, AProfileSwitchShowsTheNewProfile)
{
    // Profile 2 gets its own mode, stage index and stage 1 value, so the fill for it can be told
    // apart from profile 1.
    ASSERT_TRUE(t.store.SetConfigValue(2, KeyName(ConfigKey::LightMode), "5"));
    ASSERT_TRUE(t.store.SetConfigValue(2, KeyName(ConfigKey::DpiIndex), "0"));
    ASSERT_TRUE(t.store.SetConfigValue(2, KeyName(DpiValueKey(0)), "400"));
    // Setting profile switches the page's profile without a task, so the fill reads profile 2.
    profile = 2;
    Fill();
    EXPECT_EQ(Get<MComboBox>(P::kLightMode)->GetCurData(), 5);
    EXPECT_EQ(Page().CurrentStage(), 101);
    // Stage 1's value of 400 appears as slider position 4.
    EXPECT_EQ(Slider(), 4);
    ASSERT_TRUE(Get<MComboBox>(P::kLightMode)->UserSelect(2));
    EXPECT_EQ(StoredValue(t.store, 2, ConfigKey::LightMode), 2);
    EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::LightMode), 1);
}

// ---- Lighting ------------------------------------------------------------------------------

TEST_F(PerformancePageTest, PickingALightingModeStoresItAndQueuesTheLightingTask)
{
    // The pick stores the mode, calls the host's light-mode callback once with 3 and queues the
    // lighting task once.
    ASSERT_TRUE(Get<MComboBox>(P::kLightMode)->UserSelect(3));
    EXPECT_EQ(Stored(ConfigKey::LightMode), "3");
    EXPECT_EQ(light_modes, std::vector<int>{3});
    EXPECT_EQ(tasks, std::vector<int>{kTaskLighting});
    EXPECT_EQ(Page().LightMode(), 3);
}

// ---- Notifications ---------------------------------------------------------------------------

TEST_F(PerformancePageTest, NotificationsMoveThePageWithoutRunningHandlers)
{
    const auto before = Snapshot();
    // OnDpiStage counts the index from 0, so 4 checks stage 5 and the slider shows its 7200 as 72.
    Page().OnDpiStage(4);
    EXPECT_TRUE(Checked(105));
    EXPECT_EQ(Page().CurrentStage(), 105);
    EXPECT_EQ(Slider(), 72);
    // A stage that is none of the six checks none; the slider stays.
    Page().OnDpiStage(9);
    EXPECT_EQ(CheckedStages(), std::vector<int>{});
    EXPECT_EQ(Slider(), 72);
    Page().OnDpiStage(-1);
    EXPECT_EQ(CheckedStages(), std::vector<int>{});
    Page().OnDpiStage(0);
    EXPECT_EQ(CheckedStages(), std::vector<int>{101});

    // Rate codes 3 and 4 check 500 Hz and 1000 Hz; code 8 checks none.
    Page().OnReportRate(3);
    EXPECT_TRUE(Checked(116));
    Page().OnReportRate(4);
    EXPECT_EQ(CheckedRates(), std::vector<int>{117});
    Page().OnReportRate(8);
    EXPECT_EQ(CheckedRates(), std::vector<int>{});

    Page().OnLightMode(9);  // a mode the mouse holds, shown as its number
    EXPECT_EQ(Get<MComboBox>(P::kLightMode)->GetCurData(), 9);
    EXPECT_EQ(Page().LightMode(), 9);
    // Notifications queue no task and do not call the light-mode callback.
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(light_modes.empty());
    // None of the calls stored anything.
    EXPECT_EQ(Snapshot(), before);
}

// ---- Events the page does not take -------------------------------------------------------------

TEST_F(PerformancePageTest, ClickOnlyControlsIgnoreOtherEventsAndForeignIdsAreRefused)
{
    // Each call is refused and changes nothing: events a control does not handle, the 2000 Hz
    // button, and ids 88 and 150, which are not the page's.
    const auto before = Snapshot();
    EXPECT_FALSE(Page().OnMessage(131, kEventRightClick, 0, 0));
    EXPECT_FALSE(Page().OnMessage(114, kEventInputDone, 0, 0));
    EXPECT_FALSE(Page().OnMessage(101, kEventFocus, 0, 0));
    EXPECT_FALSE(Page().OnMessage(P::kResponseTime, kEventFocus, 0, 0));
    EXPECT_FALSE(Page().OnMessage(118, kEventClick, 0, 0));  // 2000 Hz: never shown, never stored
    EXPECT_FALSE(Page().OnMessage(88, kEventClick, 0, 0));
    EXPECT_FALSE(Page().OnMessage(150, kEventClick, 0, 0));
    EXPECT_EQ(Snapshot(), before);
    // Owns accepts the response field 85 and id 123, but not label 84 or id 148.
    EXPECT_TRUE(Page().Owns(85));
    EXPECT_TRUE(Page().Owns(123));
    EXPECT_FALSE(Page().Owns(84));
    EXPECT_FALSE(Page().Owns(148));
}

// ---- Texts -------------------------------------------------------------------------------------

class PerformanceTextsTest : public PerformancePageTest {
protected:
    // Each test of this class switches the language, so the default 1033 is set back after it for
    // the tests that follow.
    void TearDown() override { SetCurrentLanguage(1033); }
};

TEST_F(PerformanceTextsTest, ALanguageChangeRewritesEveryText)
{
    const std::string english = Get(P::kEsportsOn)->GetTitle();
    // The assert proves the new language has a different text for 606, so the rewritten title
    // shows that ApplyTexts ran.
    SetCurrentLanguage(3082);
    ASSERT_NE(LanText(606), english);
    // A selection made before the rewrite must survive the replacement of the list's texts.
    Get<MComboBox>(P::kLightMode)->SetCurSel(2);
    Page().ApplyTexts();
    EXPECT_EQ(Get(P::kEsportsOn)->GetTitle(), LanText(606));
    EXPECT_EQ(Get(P::kSensorA)->GetTitle(), LanText(585));
    EXPECT_EQ(Get(P::kFirstStage)->GetTitle(), LanText(261) + " 1");
    EXPECT_EQ(Get(P::kDpiReset)->toolTip().toStdString(), LanText(253));
    EXPECT_EQ(Get<MComboBox>(P::kLightMode)->GetItemText(2), LanText(533));
    EXPECT_EQ(Get<MComboBox>(P::kLightMode)->GetCurSel(), 2);
    EXPECT_EQ(Get<MComboBox>(P::kSleepTime)->GetItemText(6), "1 " + LanText(613));
    // The page's response label 84 is rewritten as well.
    EXPECT_EQ(Get(84)->GetTitle(), LanText(111));
}

}  // namespace
