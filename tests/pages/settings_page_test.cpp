// The settings page on a real store, a private home and a desktop of its own:
// what it shows of the desktop's mouse settings and what each control writes
// there, starting at login in the XDG folder, the language switch with its
// refusals, the left-button lock and its question, and restoring factory
// settings behind its question.
#include "support/fake_desktop_mouse.h"
#include "support/qt_app.h"
#include "support/store_probe.h"
#include "support/temp_folder.h"
#include "support/test_store.h"

#include "pages/settings_page.h"
#include "platform/autostart.h"
#include "platform/user_folders.h"
#include "text/lan_text.h"
#include "text/languages.h"
#include "text/text_keys.h"
#include "text/user_settings.h"
#include "ui/ormui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace ORMUI;
using namespace qxtest;
using S = SettingsPage;

namespace {

// The rectangle the page is laid out in; the build test requires every control's rect to lie
// inside it, so a layout that pushes any control past its edges fails there.
constexpr MRect kPageArea{104, 76, 1109, 700};

// A bare dialog that hosts one SettingsPage: InitUI creates the tab-layout area with id S::kPlace
// and hands it to Build, and OnMessage forwards every message to the page, answering 1 only when
// the page reports it handled it.
class PageWindow : public MDialog {
public:
    // The page is constructed from host and parts before the window exists; Build runs later, from
    // InitUI, while Create builds the dialog.
    PageWindow(PageHost host, SettingsPageParts parts) : page(std::move(host), std::move(parts)) {}

    void InitUI() override
    {
        MControl* area = CreateControl("MTabLayout", S::kPlace, kPageArea);
        // built keeps Build's result so Open can assert on it; the inert test shows Build returns
        // false when one of its ids is already taken.
        built = page.Build(*this, *area);
    }
    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override
    {
        return page.OnMessage(id, event, p1, p2) ? 1 : 0;
    }

    SettingsPage page;
    // Starts false, so a Create that never reaches InitUI also fails Open's assertion.
    bool built = false;
};

using Box = std::pair<int, int>;  // title key, message key

// The fixture owns a real store, a private home and a fake desktop mouse; the host and parts
// callbacks it hands the page record each question, message, language switch, restore and panel
// request in the vectors and counters below, which the tests then check.
class SettingsPageTest : public testing::Test {
public:
    // The process-wide current language is saved before the constructor changes it and set back in
    // the destructor, so one test's language never carries into the next.
    SettingsPageTest() : language_(CurrentLanguage())
    {
        // The per-user settings file exists from the first start on.
        static_cast<void>(ReadLanguageCode());
        // Every test starts with 1033 both stored and current; the language tests use it as the
        // value before a pick, and the refusal cases expect it to stay.
        WriteLanguageCode(1033);
        SetCurrentLanguage(1033);
    }
    ~SettingsPageTest() override { SetCurrentLanguage(language_); }

    // Each test begins with a freshly built and filled page.
    void SetUp() override { Open(); }

    // Open can be called again inside a test to check what a newly built page reads, as the
    // autostart test does.
    void Open()
    {
        window.reset();
        window = std::make_unique<PageWindow>(Host(), Parts());
        // Create runs InitUI and so Build; the 1121 by 780 window contains kPageArea, whose right
        // and bottom edges are 1109 and 700.
        ASSERT_TRUE(window->Create(nullptr, "Settings", kWsPopup | kWsVisible, 0, {0, 0, 1121, 780}));
        ASSERT_TRUE(window->built);
        // Fill loads the page's values only after a successful build; refill_pages calls it again
        // later.
        window->page.Fill();
    }

    // Every callback reads fixture fields through this at call time, so a test can change profile,
    // look or confirm_answer between clicks without rebuilding the page.
    PageHost Host()
    {
        PageHost host;
        host.store = &t.store;
        host.current_profile = [this] { return profile; };
        // The link state is taken from look, so the two can never disagree.
        host.link = [this] { return look.link_state; };
        host.look = [this] { return look; };
        // Each question is recorded as a (title, message) pair and answered with confirm_answer;
        // the lock and factory tests set it false to answer "No".
        host.confirm = [this](int title, int message) {
            questions.emplace_back(title, message);
            return confirm_answer;
        };
        // Messages the page shows are only recorded, so tests compare told with the exact pairs
        // expected.
        host.tell = [this](int title, int message) { told.emplace_back(title, message); };
        // Counts the refill and then really refills, so a store change made by the page is visible
        // through its controls afterwards.
        host.refill_pages = [this] {
            ++refills;
            window->page.Fill();
        };
        // Queued tasks are never run; the call always returns 0.
        host.queue_task = [](int) { return 0; };
        return host;
    }

    SettingsPageParts Parts()
    {
        SettingsPageParts parts;
        parts.desktop_mouse = &desktop;
        // A fixed string, which the build test expects to see in kSoftwareVersion.
        parts.software_version = [] { return std::string("9.8.7.6"); };
        // Records the stored code before switching; the language test compares it with the
        // language in use before the pick, proving the page stores the new code only after this
        // callback has applied the texts.
        parts.apply_language = [this](int code) {
            // The texts come first; the code is stored only after them.
            stored_while_applying.push_back(ReadLanguageCode());
            SetCurrentLanguage(code);
            // ApplyTexts re-reads every caption under the new language; the test then checks
            // kLanguageTitle against LanText(657).
            window->page.ApplyTexts();
            applied.push_back(code);
        };
        // Counts calls and returns restore_result; with false, the page reports the failure
        // through tell.
        parts.restore_factory = [this] {
            ++restores;
            return restore_result;
        };
        // Counts calls and returns panel_found; with false, the page tells kTextNoMousePanel.
        parts.open_mouse_panel = [this] {
            ++panels;
            return panel_found;
        };
        return parts;
    }

    // Looks a control up by id and type; when it is missing or of another type, the failed
    // expectation names the id.
    template <class T = MControl>
    T* Get(int id) const
    {
        auto* control = window->GetControl<T>(id);
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    std::string Title(int id) const { return Get(id)->GetTitle(); }
    bool Checked(int id) const { return Get<ButtonBase>(id)->GetCheck(); }
    int Position(int id) const { return Get<MSlider>(id)->GetProgress(); }
    std::string Lines() const { return Get<MEdit>(S::kWheelLines)->GetEditText(); }
    // Click and Drag go through the controls' user calls; the dragging test shows that setting a
    // slider's progress directly writes nothing to the desktop.
    bool Click(int id) { return Get(id)->Click(); }
    bool Drag(int id, int position) { return Get<MSlider>(id)->UserSetProgress(position); }
    // Selects, as a user would, the item whose data equals the code; it returns false when no item
    // carries that code, so ASSERT_TRUE(PickLanguage(...)) also checks that the language is
    // listed.
    bool PickLanguage(int code)
    {
        auto* list = Get<MComboBox>(S::kLanguage);
        for (int k = 0; k < list->GetCount(); ++k) {
            if (list->GetItemData(k) == code)
                return list->UserSelect(k);
        }
        return false;
    }
    // The item data of the current selection, which is the language code.
    int ShownLanguage() const { return int(Get<MComboBox>(S::kLanguage)->GetCurData()); }
    // Reads the fake's current value; at throws if the fake holds nothing for that setting.
    int Desktop(MouseSetting setting) const { return desktop.held.at(setting); }

    // Members are constructed in declaration order, so the private home exists before the store
    // and the fake desktop are built.
    TempHome home;
    TestStore t;
    FakeDesktopMouse desktop;
    int profile = 1;
    // The default look is a mouse on a cable, under which the page accepts program settings; the
    // refusal cases replace it.
    DeviceLook look{true, true, LinkState::Cable, false};
    bool confirm_answer = true;
    bool restore_result = true;
    bool panel_found = true;
    std::vector<Box> questions;
    std::vector<Box> told;
    std::vector<int> applied;
    std::vector<int> stored_while_applying;
    int refills = 0;
    int restores = 0;
    int panels = 0;
    // Declared last, so the window and its page are destroyed first, before the store and the fake
    // desktop their pointers refer to.
    std::unique_ptr<PageWindow> window;

private:
    // The language in use before the fixture switched to 1033.
    int language_;
};

// ---- Building and showing ----------------------------------------------------------------

TEST_F(SettingsPageTest, BuildsEveryControlWithItsClassAndTexts)
{
    // Each case names a control id, a check of its class and the text key its caption must show,
    // where 0 skips the caption check.
    struct Case {
        int id;
        bool (*is)(MControl*);
        int text;  // 0: no language text
    };
    // A generic lambda that takes a typed null pointer only to carry T; it returns a captureless
    // lambda, which converts to the function pointer Case::is expects.
    auto is = []<class T>(T*) { return [](MControl* c) { return dynamic_cast<T*>(c) != nullptr; }; };
    const auto text = is((MText*)nullptr);
    const auto slider = is((MSlider*)nullptr);
    const Case cases[] = {
        {S::kTitle, text, 650},
        {S::kPointerTitle, text, 630},
        {S::kPointerText, text, 631},
        {S::kPointerHelp, is((CHelpButton*)nullptr), 0},
        {S::kSpeedSlider, slider, 0},
        {S::kSpeedSlow, text, 632},
        {S::kSpeedFast, text, 633},
        {S::kSpeedValue, text, 0},
        {S::kPrecision, is((CCheckButton*)nullptr), 634},
        {S::kWheelTitle, text, 635},
        {S::kWheelSlider, slider, 0},
        {S::kWheelLines, is((NumberEdit2*)nullptr), 0},
        {S::kWheelLineMode, is((CRadioButton*)nullptr), 636},
        {S::kWheelScreen, is((CRadioButton*)nullptr), 637},
        {S::kDoubleClickTitle, text, 638},
        {S::kDoubleClickSlider, slider, 0},
        {S::kDoubleClickSlow, text, 632},
        {S::kDoubleClickFast, text, 633},
        {S::kDoubleClickValue, text, 0},
        {S::kMouseVersionTitle, text, 651},
        {S::kReceiverVersionTitle, text, 652},
        {S::kSoftwareVersionTitle, text, 653},
        {S::kMouseVersion, text, 0},
        {S::kReceiverVersion, text, 0},
        {S::kSoftwareVersion, text, 0},
        {S::kAutostartTitle, text, 654},
        {S::kAutostart, is((CSwitchButton*)nullptr), 0},
        {S::kLanguageTitle, text, 657},
        {S::kLanguage, is((MComboBox*)nullptr), 0},
        {S::kFactoryTitle, text, 658},
        {S::kFactoryRestore, is((MButton*)nullptr), 659},
        {S::kLockTitle, text, 672},
        {S::kLock, is((CSwitchButton*)nullptr), 0},
        {S::kPanelTitle, text, 630},
        {S::kPanelButton, is((MButton*)nullptr), 641},
    };
    // For each listed control: it exists, has the right class, shows the language text when a key
    // is given, lies inside kPageArea and has a non-zero width.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MControl* control = window->GetControl(c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(c.is(control));
        if (c.text) {
            EXPECT_EQ(control->GetTitle(), LanText(c.text));
        }
        const MRect r = control->GetRect();
        EXPECT_TRUE(r.left >= kPageArea.left && r.top >= kPageArea.top && r.right <= kPageArea.right
                    && r.bottom <= kPageArea.bottom);
        EXPECT_GT(r.Width(), 0);
    }

    // The speed slider spans 20 positions (max minus min is 19), one for each speed from 1 to 20,
    // and the double-click slider has the 11 positions 0 to 10 of the time table.
    EXPECT_EQ(Get<MSlider>(S::kSpeedSlider)->GetMax() - Get<MSlider>(S::kSpeedSlider)->GetMin(), 19);
    EXPECT_EQ(Get<MSlider>(S::kDoubleClickSlider)->GetMin(), 0);
    EXPECT_EQ(Get<MSlider>(S::kDoubleClickSlider)->GetMax(), 10);
    // Every language shipped, by its own name, in the order of the names.
    auto* list = Get<MComboBox>(S::kLanguage);
    // The list must match ShippedLanguages entry by entry, both name and code, and there must be
    // at least 8 languages.
    const std::vector<LanguageEntry> shipped = ShippedLanguages();
    ASSERT_GE(shipped.size(), 8u);
    ASSERT_EQ(list->GetCount(), int(shipped.size()));
    for (int k = 0; k < list->GetCount(); ++k) {
        EXPECT_EQ(list->GetItemText(k), shipped[k].name);
        EXPECT_EQ(list->GetItemData(k), shipped[k].code);
    }
    // The first three names are pinned so that a change in the sort order fails here.
    EXPECT_EQ(list->GetItemText(0), "Deutsch");
    EXPECT_EQ(list->GetItemText(1), "English");
    EXPECT_EQ(list->GetItemText(2), "Español");
    // The selection follows the 1033 the fixture stored.
    EXPECT_EQ(ShownLanguage(), 1033);

    // Before any version is reported, the mouse and receiver versions show 0.0.0.
    EXPECT_EQ(Title(S::kMouseVersion), "0.0.0");
    EXPECT_EQ(Title(S::kReceiverVersion), "0.0.0");
    EXPECT_EQ(Title(S::kSoftwareVersion), "9.8.7.6");
    // The page only handles its controls, not its captions or help mark.
    EXPECT_TRUE(window->page.Owns(S::kLanguage));
    EXPECT_FALSE(window->page.Owns(S::kPointerHelp));
    EXPECT_FALSE(window->page.Owns(S::kTitle));
}

// A page whose Build finds one of its ids already in use must fail the build and then do nothing
// on every later call: OnMessage answers false and the desktop is never written.
TEST_F(SettingsPageTest, APageWhoseIdsAreTakenStaysInert)
{
    struct Inert : MDialog {
        explicit Inert(SettingsPageTest& test) : page(test.Host(), test.Parts()) {}
        void InitUI() override
        {
            // This MText takes kLanguage first, so the page cannot create its own combo box under
            // that id.
            CreateControl("MText", S::kLanguage, {0, 0, 10, 10});
            built = page.Build(*this, *CreateControl("MTabLayout", S::kPlace, kPageArea));
        }
        SettingsPage page;
        // Starts true, so EXPECT_FALSE(inert.built) proves Build itself returned false.
        bool built = true;
    };
    Inert inert(*this);
    ASSERT_TRUE(inert.Create(nullptr, "Inert", kWsPopup, 0, {0, 0, 1121, 780}));
    EXPECT_FALSE(inert.built);
    // Each of the page's entry points is called once on the unbuilt page.
    inert.page.Fill();
    inert.page.ApplyTexts();
    inert.page.ShowDesktopSettings();
    inert.page.OnVersions("1.2.3", "4.5.6");
    EXPECT_FALSE(inert.page.OnMessage(S::kPrecision, kEventClick, 0, 0));
    EXPECT_TRUE(desktop.writes.empty());
}

TEST_F(SettingsPageTest, VersionsReportedBeforeOrAfterTheBuildAreShown)
{
    // On a built page, OnVersions updates both captions at once.
    window->page.OnVersions("3.1.4", "2.7.1");
    EXPECT_EQ(Title(S::kMouseVersion), "3.1.4");
    EXPECT_EQ(Title(S::kReceiverVersion), "2.7.1");

    // A page built later takes the versions the window kept.
    PageHost host = Host();
    SettingsPageParts parts = Parts();
    // The device_version and receiver_version parts supply the versions when a page is built
    // later; the rebuilt page shows them without any OnVersions call.
    parts.device_version = [] { return std::string("1.0.9"); };
    parts.receiver_version = [] { return std::string("0.0.0"); };
    window.reset();
    window = std::make_unique<PageWindow>(host, parts);
    // Created without kWsVisible; the captions are already set by the build.
    ASSERT_TRUE(window->Create(nullptr, "Settings", kWsPopup, 0, {0, 0, 1121, 780}));
    EXPECT_EQ(Title(S::kMouseVersion), "1.0.9");
    EXPECT_EQ(Title(S::kReceiverVersion), "0.0.0");
}

// What the page shows of the desktop, including values other programs set
// that the page's own controls would never write.
TEST_F(SettingsPageTest, ShowsWhatTheDesktopHolds)
{
    // Each case gives what the desktop holds and what each control must show for it.
    struct Case {
        const char* name;
        int speed;
        bool precision;
        int wheel;
        int double_click;
        int speed_position;
        bool lines_mode;
        std::string lines;
        int double_click_position;
        std::string double_click_text;
    };
    const Case cases[] = {
        {"the defaults", 10, true, 3, 550, 9, true, "3", 5, "550"},
        {"the slowest", 1, false, 1, 900, 0, true, "1", 0, "900"},
        {"the fastest", 20, true, 20, 200, 19, true, "20", 10, "200"},
        {"wheel lines 0 set elsewhere", 10, true, 0, 550, 9, true, "0", 5, "550"},
        {"one screen per notch", 10, true, kWheelScrollsPage, 550, 9, false, "0", 5, "550"},
        {"more lines than the page offers", 10, true, 50, 550, 9, true, "50", 5, "550"},
        {"a double-click time not in the table", 10, true, 3, 500, 9, true, "3", 0, "500"},
        {"a table time", 7, true, 3, 690, 6, true, "3", 3, "690"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.held = {{MouseSetting::PointerSpeed, c.speed},
                        {MouseSetting::PointerPrecision, c.precision},
                        {MouseSetting::WheelLines, c.wheel},
                        {MouseSetting::DoubleClickTime, c.double_click}};
        // Another program changed them: the page reads them when it is shown again.
        window->page.ShowDesktopSettings();
        EXPECT_EQ(Position(S::kSpeedSlider), c.speed_position);
        EXPECT_EQ(Title(S::kSpeedValue), std::to_string(c.speed));
        EXPECT_EQ(Checked(S::kPrecision), c.precision);
        EXPECT_EQ(Checked(S::kWheelLineMode), c.lines_mode);
        EXPECT_EQ(Checked(S::kWheelScreen), !c.lines_mode);
        EXPECT_EQ(Lines(), c.lines);
        EXPECT_EQ(Get(S::kWheelLines)->IsEnabled(), c.lines_mode);
        EXPECT_EQ(Position(S::kDoubleClickSlider), c.double_click_position);
        EXPECT_EQ(Title(S::kDoubleClickValue), c.double_click_text);
    }
    // Only reading takes place: no value is written back, even ones the controls could never
    // produce.
    EXPECT_TRUE(desktop.writes.empty());
}

// Position p maps to 900 - 70p ms, so 0 is 900, 5 is 550 and 10 is 200; DoubleClickPosition maps
// back only on an exact match, and every other time, including 201 or 500 inside the range, gives
// 0.
TEST_F(SettingsPageTest, DoubleClickTableRunsFrom900To200In70msSteps)
{
    for (int position = 0; position <= 10; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(DoubleClickTimeAt(position), 900 - 70 * position);
        EXPECT_EQ(DoubleClickPosition(900 - 70 * position), position);
    }
    for (int time : {0, 199, 201, 500, 549, 901, -1})
        EXPECT_EQ(DoubleClickPosition(time), 0) << time;
}

// ---- Writing the desktop's settings ------------------------------------------------------

TEST_F(SettingsPageTest, EachControlWritesTheDesktopAtOnce)
{
    // Each case acts on one control and names the setting and value it must write.
    struct Case {
        const char* name;
        std::function<bool(SettingsPageTest&)> act;
        MouseSetting setting;
        int written;
    };
    // Traced: speed position 4 writes 5; precision starts on, so a click writes 0; one step up
    // from 3 wheel lines writes 4; double-click position 3 writes 900 - 70*3 = 690.
    const Case cases[] = {
        {"pointer speed slider", [](SettingsPageTest& s) { return s.Drag(S::kSpeedSlider, 4); },
         MouseSetting::PointerSpeed, 5},
        {"pointer speed at its top", [](SettingsPageTest& s) { return s.Drag(S::kSpeedSlider, 19); },
         MouseSetting::PointerSpeed, 20},
        {"precision off", [](SettingsPageTest& s) { return s.Click(S::kPrecision); },
         MouseSetting::PointerPrecision, 0},
        {"wheel slider", [](SettingsPageTest& s) { return s.Drag(S::kWheelSlider, 12); },
         MouseSetting::WheelLines, 12},
        {"one screen per notch", [](SettingsPageTest& s) { return s.Click(S::kWheelScreen); },
         MouseSetting::WheelLines, kWheelScrollsPage},
        {"wheel step up", [](SettingsPageTest& s) { return s.Get<NumberEdit>(S::kWheelLines)->ClickUp(); },
         MouseSetting::WheelLines, 4},
        {"double-click slider", [](SettingsPageTest& s) { return s.Drag(S::kDoubleClickSlider, 3); },
         MouseSetting::DoubleClickTime, 690},
        {"double-click fastest", [](SettingsPageTest& s) { return s.Drag(S::kDoubleClickSlider, 10); },
         MouseSetting::DoubleClickTime, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake per case resets both writes and held values to the defaults, and the page
        // is shown again so its controls match those defaults before the action.
        desktop = FakeDesktopMouse();
        window->page.ShowDesktopSettings();
        ASSERT_TRUE(c.act(*this));
        ASSERT_FALSE(desktop.writes.empty());
        // Only the last write is checked, so an action may write more than once on the way.
        EXPECT_EQ(desktop.writes.back(), std::make_pair(c.setting, c.written));
        EXPECT_EQ(Desktop(c.setting), c.written);
    }
    // The values the page shows follow.
    EXPECT_EQ(Title(S::kDoubleClickValue), "200");
    Drag(S::kSpeedSlider, 4);
    EXPECT_EQ(Title(S::kSpeedValue), "5");
}

// Typed counts are clamped to 1..20 before being written: 25 and 99 become 20 and 0 becomes 1, and
// both the edit and the slider show the clamped value.
TEST_F(SettingsPageTest, TypedWheelLinesAreKeptInOneTo20)
{
    struct Case {
        const char* typed;
        const char* shown;
        int held;
    };
    const Case cases[] = {{"25", "20", 20}, {"0", "1", 1},  {"7", "7", 7},
                          {"20", "20", 20}, {"1", "1", 1}, {"99", "20", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from 3 wheel lines, so each typed value is a change from that.
        desktop.held[MouseSetting::WheelLines] = 3;
        window->page.ShowDesktopSettings();
        ASSERT_TRUE(Get<MEdit>(S::kWheelLines)->UserType(c.typed));
        EXPECT_EQ(Lines(), c.shown);
        EXPECT_EQ(Desktop(MouseSetting::WheelLines), c.held);
        EXPECT_EQ(Position(S::kWheelSlider), c.held);
    }
}

TEST_F(SettingsPageTest, WheelModeSwitchesBetweenLinesAndOneScreen)
{
    desktop.held[MouseSetting::WheelLines] = 7;
    window->page.ShowDesktopSettings();
    // Choosing lines mode again keeps the count.
    ASSERT_TRUE(Click(S::kWheelLineMode));
    EXPECT_EQ(Desktop(MouseSetting::WheelLines), 7);
    EXPECT_TRUE(desktop.writes.empty());

    ASSERT_TRUE(Click(S::kWheelScreen));
    EXPECT_EQ(Desktop(MouseSetting::WheelLines), kWheelScrollsPage);
    EXPECT_EQ(Lines(), "0");
    EXPECT_FALSE(Get(S::kWheelLines)->IsEnabled());
    EXPECT_FALSE(Get(S::kWheelSlider)->IsEnabled());

    // Leaving screen mode writes 3, not the 7 held before, so the earlier count is not restored.
    ASSERT_TRUE(Click(S::kWheelLineMode));
    EXPECT_EQ(Desktop(MouseSetting::WheelLines), 3);
    EXPECT_EQ(Lines(), "3");
    EXPECT_TRUE(Get(S::kWheelLines)->IsEnabled());
    EXPECT_TRUE(Checked(S::kWheelLineMode));
    EXPECT_FALSE(Checked(S::kWheelScreen));
}

// A refused setting is still written, but the page then shows the value the desktop keeps, here
// the fake's defaults: speed 10 at position 9, precision on, 3 wheel lines, and 550 ms at position
// 5.
TEST_F(SettingsPageTest, AValueTheDesktopRefusesOrChangesShowsAsTheDesktopKeepsIt)
{
    struct Case {
        const char* name;
        std::function<bool(SettingsPageTest&)> act;
        MouseSetting setting;
        std::function<void(SettingsPageTest&)> expect;
    };
    const Case cases[] = {
        {"speed refused", [](SettingsPageTest& s) { return s.Drag(S::kSpeedSlider, 15); },
         MouseSetting::PointerSpeed,
         [](SettingsPageTest& s) {
             EXPECT_EQ(s.Position(S::kSpeedSlider), 9);
             EXPECT_EQ(s.Title(S::kSpeedValue), "10");
         }},
        {"precision refused", [](SettingsPageTest& s) { return s.Click(S::kPrecision); },
         MouseSetting::PointerPrecision, [](SettingsPageTest& s) { EXPECT_TRUE(s.Checked(S::kPrecision)); }},
        {"wheel lines refused", [](SettingsPageTest& s) { return s.Get<MEdit>(S::kWheelLines)->UserType("9"); },
         MouseSetting::WheelLines,
         [](SettingsPageTest& s) {
             EXPECT_EQ(s.Lines(), "3");
             EXPECT_EQ(s.Position(S::kWheelSlider), 3);
         }},
        {"one screen refused", [](SettingsPageTest& s) { return s.Click(S::kWheelScreen); },
         MouseSetting::WheelLines,
         [](SettingsPageTest& s) {
             EXPECT_TRUE(s.Checked(S::kWheelLineMode));
             EXPECT_TRUE(s.Get(S::kWheelLines)->IsEnabled());
         }},
        {"double-click refused", [](SettingsPageTest& s) { return s.Drag(S::kDoubleClickSlider, 1); },
         MouseSetting::DoubleClickTime,
         [](SettingsPageTest& s) {
             EXPECT_EQ(s.Position(S::kDoubleClickSlider), 5);
             EXPECT_EQ(s.Title(S::kDoubleClickValue), "550");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop = FakeDesktopMouse();
        desktop.refused = {c.setting};
        window->page.ShowDesktopSettings();
        ASSERT_TRUE(c.act(*this));
        EXPECT_FALSE(desktop.writes.empty());
        c.expect(*this);
    }

    // Accepted but kept otherwise: the page shows the desktop's value.
    desktop = FakeDesktopMouse();
    // The fake accepts these writes but holds other values, which the page reads back: 480 is
    // table position 6 (900 - 70*6), and speed shows 12 although position 0 would write 1.
    desktop.keptInstead = {{MouseSetting::DoubleClickTime, 480}, {MouseSetting::PointerSpeed, 12}};
    ASSERT_TRUE(Drag(S::kDoubleClickSlider, 9));
    EXPECT_EQ(Title(S::kDoubleClickValue), "480");
    EXPECT_EQ(Position(S::kDoubleClickSlider), 6);
    ASSERT_TRUE(Drag(S::kSpeedSlider, 0));
    EXPECT_EQ(Title(S::kSpeedValue), "12");
}

// A value event during a drag updates only the caption from the position, so 2 shows "3" and 8
// shows 900 - 70*8 = 340, and nothing is written.
TEST_F(SettingsPageTest, DraggingShowsTheValueButWritesOnlyOnRelease)
{
    Get<MSlider>(S::kSpeedSlider)->SetProgress(2);
    EXPECT_TRUE(window->page.OnMessage(S::kSpeedSlider, kEventValue, 0, 0));
    EXPECT_EQ(Title(S::kSpeedValue), "3");
    Get<MSlider>(S::kDoubleClickSlider)->SetProgress(8);
    EXPECT_TRUE(window->page.OnMessage(S::kDoubleClickSlider, kEventValue, 0, 0));
    EXPECT_EQ(Title(S::kDoubleClickValue), "340");
    EXPECT_TRUE(desktop.writes.empty());
}

// The tooltip is two fixed text lines followed by one line per setting that is not desktop-wide,
// each filling %s in kTextKeptByProgram with that setting's caption; when nothing is desktop-wide,
// a single kTextNoneDesktopWide line stands in for that list.
TEST_F(SettingsPageTest, HelpSaysWhichSettingsOnlyThisProgramKeeps)
{
    const std::string base = LanText(640) + "\n" + LanText(639);
    auto kept = [](int caption) {
        std::string line = LanText(kTextKeptByProgram);
        // Only the first %s is replaced, with the caption text of the given key.
        return "\n" + line.replace(line.find("%s"), 2, LanText(caption));
    };
    struct Case {
        const char* name;
        std::set<MouseSetting> wide;
        std::string help;
    };
    const Case cases[] = {
        {"GNOME: wheel lines are ours",
         {MouseSetting::PointerSpeed, MouseSetting::PointerPrecision, MouseSetting::DoubleClickTime},
         base + kept(635)},
        {"X11 without libinput: speed only",
         {MouseSetting::PointerSpeed},
         base + kept(634) + kept(635) + kept(638)},
        {"the program's own file", {}, base + "\n" + LanText(kTextNoneDesktopWide)},
        {"everything desktop-wide",
         {MouseSetting::PointerSpeed, MouseSetting::PointerPrecision, MouseSetting::WheelLines,
          MouseSetting::DoubleClickTime},
         base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake's desktopWide set decides which settings count as desktop-wide.
        desktop.desktopWide = c.wide;
        window->page.ShowDesktopSettings();
        EXPECT_EQ(Get(S::kPointerHelp)->toolTip().toStdString(), c.help);
    }
}

// The panel is tried on every click; tell receives (576, kTextNoMousePanel) only when opening
// reports that no panel was found.
TEST_F(SettingsPageTest, SystemSettingsButtonOpensThePanelOrSaysNoneWasFound)
{
    ASSERT_TRUE(Click(S::kPanelButton));
    EXPECT_EQ(panels, 1);
    EXPECT_TRUE(told.empty());

    panel_found = false;
    ASSERT_TRUE(Click(S::kPanelButton));
    EXPECT_EQ(panels, 2);
    EXPECT_EQ(told, (std::vector<Box>{{576, kTextNoMousePanel}}));
}

// ---- Starting at login ----------------------------------------------------------------------

TEST_F(SettingsPageTest, AutostartSwitchWritesAndRemovesTheXdgEntry)
{
    // The entry lives in the autostart folder under the private home's config folder, so the test
    // never touches a real login setup.
    const std::filesystem::path entry = home.config() / "autostart" / "QX-V9.desktop";
    // The private home starts with no entry, so the switch starts off.
    EXPECT_FALSE(Checked(S::kAutostart));

    ASSERT_TRUE(Click(S::kAutostart));
    EXPECT_TRUE(Checked(S::kAutostart));
    ASSERT_TRUE(std::filesystem::exists(entry));
    // The contents are checked only for an Exec= line.
    EXPECT_NE(ReadBytes(entry).find("Exec="), std::string::npos);
    // A page built later shows the entry that exists.
    Open();
    EXPECT_TRUE(Checked(S::kAutostart));

    ASSERT_TRUE(Click(S::kAutostart));
    EXPECT_FALSE(Checked(S::kAutostart));
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(told.empty());
}

TEST_F(SettingsPageTest, AnAutostartEntryThatCannotBeWrittenLeavesTheSwitchOff)
{
    // A file where the autostart folder belongs.
    WriteBytes(home.config() / "autostart", "not a folder");
    // A plain file where the autostart folder belongs makes writing the entry fail; the switch
    // stays off and the page tells kTextAutostartUnchanged.
    ASSERT_TRUE(Click(S::kAutostart));
    EXPECT_FALSE(Checked(S::kAutostart));
    EXPECT_EQ(told, (std::vector<Box>{{576, kTextAutostartUnchanged}}));
}

// ---- Language ---------------------------------------------------------------------------------

TEST_F(SettingsPageTest, ChoosingALanguageAppliesItsTextsThenStoresIt)
{
    // Each code switches from the previous one: the texts are applied while the old code is still
    // stored, and the new code is stored and selected afterwards; the loop ends back on 1033.
    for (int code : {3082, 2070, 1031, 1058, 1033}) {
        SCOPED_TRACE(code);
        const int before = CurrentLanguage();
        ASSERT_TRUE(PickLanguage(code));
        EXPECT_EQ(applied.back(), code);
        EXPECT_EQ(stored_while_applying.back(), before);
        EXPECT_EQ(ReadLanguageCode(), code);
        EXPECT_EQ(CurrentLanguage(), code);
        EXPECT_EQ(ShownLanguage(), code);
        EXPECT_EQ(Title(S::kLanguageTitle), LanText(657));
    }
    EXPECT_TRUE(told.empty());
    // The language in use again: nothing to do.
    ASSERT_TRUE(PickLanguage(1033));
    EXPECT_EQ(applied.size(), 5u);
}

// Program settings are refused while the mouse cannot take them: no mouse, or
// a mouse on Bluetooth.
struct Refusal {
    const char* name;
    DeviceLook look;
    int message;
};
// These refusals are shared by the language, lock and factory tests: no mouse, or a receiver
// without its mouse, gives message 57, and Bluetooth gives 56.
const Refusal kRefusals[] = {
    {"no mouse", {false, false, LinkState::None, false}, 57},
    {"a receiver without its mouse", {true, false, LinkState::None, false}, 57},
    {"Bluetooth", {true, true, LinkState::Bluetooth, false}, 56},
};

TEST_F(SettingsPageTest, LanguageIsRefusedWithoutAUsableMouse)
{
    // For each refusal the combo box falls back to 1033, nothing is applied or stored, and the
    // page tells the refusal under title 576.
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        told.clear();
        look = r.look;
        ASSERT_TRUE(PickLanguage(3082));
        EXPECT_EQ(ShownLanguage(), 1033);
        EXPECT_EQ(CurrentLanguage(), 1033);
        EXPECT_EQ(ReadLanguageCode(), 1033);
        EXPECT_TRUE(applied.empty());
        EXPECT_EQ(told, (std::vector<Box>{{576, r.message}}));
    }
}

TEST_F(SettingsPageTest, AMissingOrDamagedLanguageFileKeepsTheLanguage)
{
    TempFolder resources;
    const std::filesystem::path shipped = ResourceFolder() / "language";
    // The shipped English and Spanish files are read once, so each case can plant a damaged
    // Spanish copy into a private resource folder.
    const std::string english = ReadBytes(shipped / "1033.lan");
    const std::string spanish = ReadBytes(shipped / "3082.lan");
    WriteBytes(resources / "language/1033.lan", english);
    struct Case {
        const char* name;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"missing", [&] { std::filesystem::remove(resources / "language/3082.lan"); }},
        {"cut short", [&] { WriteBytes(resources / "language/3082.lan", spanish.substr(0, spanish.size() / 2)); }},
        {"not a language file", [&] { WriteBytes(resources / "language/3082.lan", std::string(4096, '\xff')); }},
        {"empty", [&] { WriteBytes(resources / "language/3082.lan", ""); }},
        {"a folder", [&] { std::filesystem::create_directories(resources / "language/3082.lan"); }},
    };
    // QXV9_RESOURCE_DIR points the language loading at the private folder for the rest of the
    // test.
    ScopedEnv folder("QXV9_RESOURCE_DIR", resources.path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all clears whatever the previous case planted, whether a file or a folder.
        std::filesystem::remove_all(resources / "language/3082.lan");
        c.plant();
        told.clear();
        ASSERT_TRUE(PickLanguage(3082));
        EXPECT_EQ(ShownLanguage(), 1033);
        EXPECT_EQ(CurrentLanguage(), 1033);
        EXPECT_EQ(ReadLanguageCode(), 1033);
        EXPECT_TRUE(applied.empty());
        // Every unusable file gets the same message, and the language, the stored code and the
        // selection all stay on 1033.
        EXPECT_EQ(told, (std::vector<Box>{{576, kTextLanguageFileUnusable}}));
    }
    // The whole file again: the switch goes through.
    std::filesystem::remove_all(resources / "language/3082.lan");
    // With the whole file in place the switch succeeds, which shows that the failures came from
    // the damaged files and not from the private folder.
    WriteBytes(resources / "language/3082.lan", spanish);
    ASSERT_TRUE(PickLanguage(3082));
    EXPECT_EQ(ReadLanguageCode(), 3082);
}

// ---- Left-button lock ---------------------------------------------------------------------------

TEST_F(SettingsPageTest, LockShowsTheCurrentProfilesStoredState)
{
    // A new profile is locked, so profile 1 starts locked.
    EXPECT_TRUE(Checked(S::kLock));  // a new profile is locked
    // Profile 2 is unlocked in the store; Fill reads the lock of whichever profile current_profile
    // names.
    ASSERT_TRUE(t.store.UpdateConfig(2, [](ConfigValues& v) { v.leftbtn_lock = 0; }));
    profile = 2;
    window->page.Fill();
    EXPECT_FALSE(Checked(S::kLock));
    profile = 1;
    window->page.Fill();
    EXPECT_TRUE(Checked(S::kLock));
}

TEST_F(SettingsPageTest, UnlockingAsksFirstAndLockingDoesNot)
{
    // "No" by any way out of the question keeps the lock.
    confirm_answer = false;
    // Clicking asks (676, 675); when the answer is "No", the switch, the stored 1 and the refill
    // count all stay as they were.
    ASSERT_TRUE(Click(S::kLock));
    EXPECT_EQ(questions, (std::vector<Box>{{676, 675}}));
    EXPECT_TRUE(Checked(S::kLock));
    EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::LeftButtonLock), 1);
    EXPECT_EQ(refills, 0);

    confirm_answer = true;
    ASSERT_TRUE(Click(S::kLock));
    EXPECT_FALSE(Checked(S::kLock));
    EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::LeftButtonLock), 0);
    // An unlock writes 0 for the current profile only and refills the pages once.
    EXPECT_EQ(refills, 1);
    // Only this profile.
    EXPECT_EQ(StoredValue(t.store, 2, ConfigKey::LeftButtonLock), 1);

    questions.clear();
    // Locking again writes 1 and refills without asking any question.
    ASSERT_TRUE(Click(S::kLock));
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(Checked(S::kLock));
    EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::LeftButtonLock), 1);
    EXPECT_EQ(refills, 2);
}

// For both stored states and each refusal, a click leaves the switch and the store as they were,
// tells the refusal under title 676, asks nothing and never refills.
TEST_F(SettingsPageTest, LockIsRefusedWithoutAUsableMouse)
{
    for (bool stored : {true, false}) {
        ASSERT_TRUE(t.store.UpdateConfig(1, [stored](ConfigValues& v) { v.leftbtn_lock = stored; }));
        for (const Refusal& r : kRefusals) {
            SCOPED_TRACE(std::string(r.name) + (stored ? ", locked" : ", unlocked"));
            // The page is filled under a usable mouse, so the switch shows the stored state before
            // the refusing look applies.
            look = {true, true, LinkState::Cable, false};
            window->page.Fill();
            told.clear();
            look = r.look;
            ASSERT_TRUE(Click(S::kLock));
            EXPECT_EQ(Checked(S::kLock), stored);
            EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::LeftButtonLock), stored ? 1 : 0);
            EXPECT_EQ(told, (std::vector<Box>{{676, r.message}}));
            EXPECT_TRUE(questions.empty());
            EXPECT_EQ(refills, 0);
        }
    }
}

// ---- Factory settings -----------------------------------------------------------------------------

TEST_F(SettingsPageTest, FactoryRestoreGoesAheadOnlyOnTheConfirmingButton)
{
    // Answering "No" to the (670, 671) question runs no restore.
    confirm_answer = false;
    ASSERT_TRUE(Click(S::kFactoryRestore));
    EXPECT_EQ(questions, (std::vector<Box>{{670, 671}}));
    EXPECT_EQ(restores, 0);

    confirm_answer = true;
    // With "Yes" the restore runs and nothing is told.
    ASSERT_TRUE(Click(S::kFactoryRestore));
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(told.empty());

    restore_result = false;
    // A restore that reports failure is answered with the failure title and message pair.
    ASSERT_TRUE(Click(S::kFactoryRestore));
    EXPECT_EQ(restores, 2);
    EXPECT_EQ(told, (std::vector<Box>{{kTextFactoryRestoreFailedTitle, kTextFactoryRestoreFailed}}));
}

TEST_F(SettingsPageTest, FactoryRestoreIsRefusedWithoutAUsableMouse)
{
    // Without a usable mouse, the factory restore is refused before any question is asked and
    // never runs.
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        told.clear();
        look = r.look;
        ASSERT_TRUE(Click(S::kFactoryRestore));
        EXPECT_TRUE(questions.empty());
        EXPECT_EQ(restores, 0);
        EXPECT_EQ(told, (std::vector<Box>{{676, r.message}}));
    }
}

// Desktop settings don't depend on the mouse: position 0 writes speed 1, precision goes from on to
// off, and nothing is told.
TEST_F(SettingsPageTest, DesktopSettingsWorkWithoutAMouse)
{
    look = {false, false, LinkState::None, false};
    ASSERT_TRUE(Drag(S::kSpeedSlider, 0));
    ASSERT_TRUE(Click(S::kPrecision));
    EXPECT_EQ(Desktop(MouseSetting::PointerSpeed), 1);
    EXPECT_EQ(Desktop(MouseSetting::PointerPrecision), 0);
    EXPECT_TRUE(told.empty());
}

}  // namespace
