// The main window for a screen reader and a keyboard, with a mouse plugged in:
// every page's controls named in the accessibility tree, Tab walking each page
// then the frame, and every caption of every page fitting in every shipped
// language at every scale, or cut with its whole text at hand.
#include "app/window_test_support.h"

#include "buttons/button_labels.h"
#include "buttons/key_codes.h"
#include "pages/keys_page.h"
#include "pages/macro_page.h"
#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "pages/mouse_key_config_dlg.h"
#include "pages/performance_page.h"
#include "pages/settings_page.h"
#include "platform/user_folders.h"
#include "support/modal_driver.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <private/qguiapplication_p.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>

using namespace ORMUI;
using namespace qxtest;

namespace {

// Tab names by index, matching the indices 0 to 4 that each test passes to ShowTab; used only in
// traces and printed lines.
constexpr const char* kTabNames[] = {"home", "keys", "performance", "macros", "settings"};

// True for the roles a user can act on. The name check and the dialog walk only inspect these
// roles, so a Grouping, a ProgressBar or plain text may go unnamed there.
bool Acts(QAccessible::Role role)
{
    // Built once, on the first call.
    static const std::set<QAccessible::Role> kActing = {
        QAccessible::PushButton, QAccessible::CheckBox,    QAccessible::RadioButton, QAccessible::ComboBox,
        QAccessible::Slider,     QAccessible::PageTabList, QAccessible::PageTab,     QAccessible::List,
        QAccessible::EditableText, QAccessible::Link,
    };
    return kActing.count(role) > 0;
}

// Depth-first and pre-order: each child is visited before its own children, so a control's
// interface always comes before those nested in it. A null child is skipped along with everything
// under it.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit)
{
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* child = root->child(i)) {
            visit(child);
            Walk(child, visit);
        }
    }
}

// The control a focus or an interface belongs to (a field belongs to its control).
MControl* ControlOf(QObject* object)
{
    // Starts with the widget itself, then climbs its parents; a non-widget object, or one with no
    // MControl above it, gives nullptr.
    for (auto* w = qobject_cast<QWidget*>(object); w; w = w->parentWidget()) {
        if (auto* control = dynamic_cast<MControl*>(w))
            return control;
    }
    return nullptr;
}

// Both events are sent synchronously, so the target has handled the whole key by the time this
// returns, with no event loop needed.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// The ids Tab stops at in the active window, once round, from the first stop
// after the one of id `last`.
std::vector<int> TabRound(int last)
{
    std::vector<int> ids;
    std::vector<QWidget*> seen;
    // Capped at 200 presses, so a focus chain that never repeats cannot loop forever.
    for (int i = 0; i < 200; ++i) {
        // With nothing focused, Tab is sent to the active window, whose first stop then takes the
        // focus.
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!from)
            break;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(from, &tab);
        QWidget* now = QApplication::focusWidget();
        // A round ends when a widget comes back or focus is lost. Widgets are compared, not ids,
        // so a control with two focusable widgets shows its id twice.
        if (!now || std::find(seen.begin(), seen.end(), now) != seen.end())
            break;
        seen.push_back(now);
        // -1 marks a stop that lies in no MControl.
        ids.push_back(ControlOf(now) ? ControlOf(now)->GetID() : -1);
    }
    // Rotates so the walk starts just after `last`. For example, walked ids [7, 9, last, 3, 4]
    // become [3, 4, 7, 9, last]. If `last` was never reached, the ids keep the order walked.
    const auto end = std::find(ids.begin(), ids.end(), last);
    if (end != ids.end())
        std::rotate(ids.begin(), end + 1, ids.end());
    return ids;
}

class AccessibleWindowTest : public testing::Test {
protected:
    // Tab and QApplication::focusWidget depend on the active window, so each test waits until the
    // window is active; an ASSERT failing here ends the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(rig.Start());
        rig.window->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return rig.window->isActiveWindow(); }));
    }

    // The ids Tab stops at, once round, from the first stop after the
    // window's close button (the last of the frame).
    std::vector<int> TabStops() { return TabRound(int(kFrameClose)); }

    WindowRig rig;
};

// For each page, walks the window's accessibility tree, then checks a table of controls by role
// and name, and checks that every control Tab can reach appears in the tree.
TEST_F(AccessibleWindowTest, EveryPageShowsNamedControlsToAReader)
{
    // A control's expected accessibility on one page, or on every page.
    struct Expected {
        int tab;  // -1: on every page
        int id;
        QAccessible::Role role;
        std::string name;  // empty: any name but none
    };
    // The label for the fourth button's list; the first button's label is built the same way with
    // "1".
    const std::string buttonFour = FormatText(LanText(kTextButtonFunction), {"4"});
    const Expected expected[] = {
        {-1, kApplyButton, QAccessible::PushButton, LanText(22)},
        {-1, kReadButton, QAccessible::PushButton, LanText(21)},
        {-1, kProfileList, QAccessible::ComboBox, LanText(kTextProfile)},
        {-1, kFrameTabs, QAccessible::PageTabList, LanText(kTextPages)},
        {-1, kFrameClose, QAccessible::PushButton, LanText(5)},
        {-1, kFrameBattery, QAccessible::ProgressBar, ""},
        {1, KeysPage::ListOfLabel(4), QAccessible::ComboBox, buttonFour},
        {1, KeysPage::ListOfLabel(1), QAccessible::ComboBox, FormatText(LanText(kTextButtonFunction), {"1"})},
        {1, KeysPage::kResponseTime, QAccessible::EditableText, LanText(111)},
        {1, KeysPage::kCallouts, QAccessible::Grouping, ""},
        {2, PerformancePage::kFirstStage, QAccessible::RadioButton, ""},
        {2, PerformancePage::kDpiSlider, QAccessible::Slider, ""},
        {2, PerformancePage::kDpiUp, QAccessible::PushButton, ""},
        {2, PerformancePage::kFirstRate, QAccessible::RadioButton, ""},
        {2, PerformancePage::kLightMode, QAccessible::ComboBox, ""},
        {2, PerformancePage::kSleepTime, QAccessible::ComboBox, ""},
        {2, PerformancePage::kLiftOff1, QAccessible::RadioButton, ""},
        {3, MacroPage::kMacroList, QAccessible::List, ""},
        {3, MacroPage::kEventList, QAccessible::List, LanText(352)},
        {3, MacroPage::kRecord, QAccessible::PushButton, ""},
        {3, MacroPage::kAddMacro, QAccessible::PushButton, ""},
        {3, MacroPage::kNoPause, QAccessible::RadioButton, ""},
        {4, SettingsPage::kSpeedSlider, QAccessible::Slider, LanText(kTextPointerSpeed)},
        {4, SettingsPage::kDoubleClickSlider, QAccessible::Slider, LanText(638)},
        {4, SettingsPage::kPrecision, QAccessible::CheckBox, ""},
        {4, SettingsPage::kWheelLines, QAccessible::EditableText, ""},
        {4, SettingsPage::kAutostart, QAccessible::CheckBox, ""},
        {4, SettingsPage::kLanguage, QAccessible::ComboBox, ""},
        {4, SettingsPage::kFactoryRestore, QAccessible::PushButton, ""},
    };
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(rig.window.get());
    ASSERT_NE(root, nullptr);
    // Pages are shown in the order of kTabNames, and the tab control must confirm each one before
    // anything is read.
    for (int tab = 0; tab < 5; ++tab) {
        SCOPED_TRACE(kTabNames[tab]);
        rig.ShowTab(tab);
        ASSERT_EQ(rig.window->GetControl<MTabCtrl>(kFrameTabs)->GetSelectItem(), tab);
        // Each MControl, mapped to the first visible acting interface found for it in tree order.
        std::map<MControl*, QAccessibleInterface*> shown;
        Walk(root, [&](QAccessibleInterface* iface) {
            // Only visible interfaces with an acting role are checked and collected.
            if (iface->state().invisible || !Acts(iface->role()))
                return;
            // Every control a user can act on has a name a reader can say.
            EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty())
                << "role " << iface->role() << " of control " << (ControlOf(iface->object()) ? ControlOf(iface->object())->GetID() : -1);
            // A control's own interface comes before its field's.
            if (MControl* control = ControlOf(iface->object()))
                shown.emplace(control, iface);
        });
        for (const Expected& e : expected) {
            // Rows for other pages are skipped; -1 rows are checked on every page.
            if (e.tab != -1 && e.tab != tab)
                continue;
            SCOPED_TRACE(e.id);
            MControl* control = rig.Control(e.id);
            ASSERT_NE(control, nullptr);
            // Grouping and ProgressBar roles are never collected, because Acts rejects them. Those
            // rows are exempt here and are queried directly below.
            ASSERT_TRUE(shown.count(control) || e.role == QAccessible::Grouping || e.role == QAccessible::ProgressBar)
                << "not in the tree";
            // The direct query serves the two exempt roles.
            QAccessibleInterface* iface = shown.count(control) ? shown[control] : QAccessible::queryAccessibleInterface(control);
            EXPECT_EQ(iface->role(), e.role);
            const std::string name = iface->text(QAccessible::Name).toStdString();
            // Every listed control needs some name, even where the row leaves the exact text open.
            EXPECT_FALSE(name.empty());
            if (!e.name.empty()) {
                EXPECT_EQ(name, e.name);
            }
        }
        // Every control Tab can reach is in the tree.
        for (MControl* control : rig.window->Controls()) {
            if (control->isVisibleTo(rig.window.get()) && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
                EXPECT_TRUE(shown.count(control)) << "control " << control->GetID() << " is not in the tree";
            }
        }
    }
}

// Tab from the close button must visit the shown page's stops, then the frame's controls in a
// fixed order, and Shift+Tab must step back one stop.
TEST_F(AccessibleWindowTest, TabWalksTheShownPageThenTheFrameAndShiftTabGoesBack)
{
    using P = PerformancePage;
    using M = MacroPage;
    using S = SettingsPage;
    // Profile list, action bar left to right, the page tabs, the window buttons.
    const std::vector<int> frame{kProfileList, kReadButton, kResetProfileButton, kImportProfileButton,
                                 kExportProfileButton, kApplyButton, kFrameTabs, kFrameMinimize,
                                 kFrameMaximize, kFrameClose};
    // Indexed by tab. An empty list, as for home, leaves that page's order unchecked; its stops
    // must still be controls.
    const std::vector<std::vector<int>> pages{
        {},
        // The left button's list is locked unless the settings page frees it.
        {KeysPage::ListOfLabel(2), KeysPage::ListOfLabel(3), KeysPage::ListOfLabel(4),
         KeysPage::ListOfLabel(5), KeysPage::ListOfLabel(6), KeysPage::ListOfLabel(7), KeysPage::ListOfLabel(8),
         KeysPage::kResponseTime},
        // Card by card, a row of cards left to right; a stage twice (its tile,
        // then its value); the options card column by column, each under its
        // title's help mark (100, 122, 132, 138, 140 are help marks).
        {100, P::kDpiReset, P::kFirstStage, P::kFirstStage, P::kFirstStage + 1, P::kFirstStage + 1,
         P::kFirstStage + 2, P::kFirstStage + 2, P::kFirstStage + 3, P::kFirstStage + 3, P::kFirstStage + 4,
         P::kFirstStage + 4, P::kFirstStage + 5, P::kFirstStage + 5, P::kDpiDown, P::kDpiSlider, P::kDpiUp,
         122, P::kRateReset, P::kFirstRate, P::kFirstRate + 1, P::kFirstRate + 2, P::kFirstRate + 3,
         P::kLightMode, P::kSleepTime,
         132, P::kLiftOff1, P::kLiftOff2, P::kSensorA, P::kSensorB, P::kSensorC, 138, P::kWheel0, P::kWheel1,
         140, P::kEsportsOn, P::kEsportsOff},
        // Without a macro the value fields stay disabled and out of the walk.
        {M::kMacroList, M::kAddMacro, M::kImport, M::kExport, M::kEventList, M::kInsert, M::kDeleteEvent, M::kRecord,
         M::kNoPause, M::kMeasuredPause, M::kFixedPause, M::kPlayMode1Radio, M::kPlayMode2Radio, M::kPlayCountRadio},
        // The left column, from its help mark, then the right one.
        {S::kPointerHelp, S::kSpeedSlider, S::kPrecision, S::kWheelLineMode, S::kWheelLines, S::kWheelSlider, S::kWheelScreen,
         S::kDoubleClickSlider, S::kPanelButton, S::kAutostart, S::kLanguage, S::kLock, S::kFactoryRestore},
    };
    for (int tab = 0; tab < 5; ++tab) {
        SCOPED_TRACE(kTabNames[tab]);
        rig.ShowTab(tab);
        ASSERT_EQ(rig.window->GetControl<MTabCtrl>(kFrameTabs)->GetSelectItem(), tab);
        // Because the round starts after kFrameClose, the frame's ten stops end it.
        const std::vector<int> stops = TabStops();
        ASSERT_GE(stops.size(), frame.size());
        // The page first, then the frame's controls in their order.
        EXPECT_EQ(std::vector<int>(stops.end() - long(frame.size()), stops.end()), frame);
        // Whatever comes before the frame's stops belongs to the page.
        const std::vector<int> page(stops.begin(), stops.end() - long(frame.size()));
        if (!pages[size_t(tab)].empty()) {
            EXPECT_EQ(page, pages[size_t(tab)]);
        }
        // Every stop of the page is one of its controls (or that control's field).
        for (int id : page)
            EXPECT_NE(rig.Control(id), nullptr) << id;
        // Shift+Tab from the last stop (the close button) goes back one.
        rig.Control(kFrameClose)->setFocus(Qt::TabFocusReason);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &back);
        ASSERT_NE(ControlOf(QApplication::focusWidget()), nullptr);
        EXPECT_EQ(ControlOf(QApplication::focusWidget())->GetID(), int(kFrameMaximize));
        // Prints each page's walk, including home, whose order is not compared.
        std::cout << kTabNames[tab] << ":";
        for (int id : page)
            std::cout << " " << id;
        std::cout << "\n";
    }
}

// What a reader was told, kept by the update handler the test installs.
struct Told {
    int id;  // of the control told of; -1: none
    QAccessible::Event type;
    int child;
    // Set only for a StateChanged event whose changed states include checked.
    bool checkedChanged;
};
// Global, because the update handler is a plain function pointer and cannot capture anything.
std::vector<Told> told;

// Records every event. The cast is made only once the type is known to be StateChanged.
void KeepTold(QAccessibleEvent* event)
{
    const bool checked = event->type() == QAccessible::StateChanged &&
                         static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked;
    // An event about an object outside any MControl is recorded with id -1.
    MControl* control = ControlOf(event->object());
    told.push_back({control ? control->GetID() : -1, event->type(), event->child(), checked});
}

// While it lives, Qt's accessibility is on, as when a screen reader's bridge
// is connected, and what it would tell the bridge is kept in `told`.
class ReaderListening {
public:
    // The platform's accessibility may be null; turning it on and off is then skipped, and only
    // the handler is swapped.
    ReaderListening() : platform_(QGuiApplicationPrivate::platformIntegration()->accessibility())
    {
        told.clear();
        // The earlier handler is kept so the destructor can put it back.
        previous_ = QAccessible::installUpdateHandler(KeepTold);
        if (platform_)
            platform_->setActive(true);
    }
    // Undoes the constructor in reverse order.
    ~ReaderListening()
    {
        if (platform_)
            platform_->setActive(false);
        QAccessible::installUpdateHandler(previous_);
    }
    // Not copyable: a copy would restore the previous handler a second time.
    ReaderListening(const ReaderListening&) = delete;
    ReaderListening& operator=(const ReaderListening&) = delete;

private:
    QPlatformAccessibility* platform_;
    QAccessible::UpdateHandler previous_ = nullptr;
};

// Each case acts on one control and expects an event of the given type about it. Item cases also
// expect the event's child to be a selected item.
TEST_F(AccessibleWindowTest, ChangesOfStateValueSelectionAndPageAreToldToAReader)
{
    ReaderListening reader;
    // The cases below rely on Qt's accessibility being active while `reader` lives.
    ASSERT_TRUE(QAccessible::isActive());
    struct Case {
        const char* what;
        int tab;
        std::function<bool()> act;
        int id;  // the control told of (or whose field is)
        QAccessible::Event type;
        // For item cases, the test also expects a child index of at least 0 in the event.
        int item;  // the item told of; -1: the control itself
    };
    // Returns a callable that copies `this` and the id, so it stays valid after `click` itself
    // returns.
    const auto click = [&](int id) { return [this, id] { return rig.Click(id); }; };
    const auto frameTabs = [&] { return rig.window->GetControl<MTabCtrl>(kFrameTabs); };
    // Order matters. The "replaced" case clicks kLiftOff1 after the previous case checked
    // kLiftOff2, so the event expected is about kLiftOff2 losing its check.
    const Case cases[] = {
        {"a check box", 4, click(SettingsPage::kPrecision), SettingsPage::kPrecision, QAccessible::StateChanged, -1},
        {"a switch", 4,
         [&] {
             // While this guard lives, a message box opened by the click is answered with its OK
             // id.
             BoxAnswerer unlockAnyway(CUIMessageBox::kOkId);
             return rig.Click(SettingsPage::kLock);
         },
         SettingsPage::kLock, QAccessible::StateChanged, -1},
        {"a radio button", 2, click(PerformancePage::kLiftOff2), PerformancePage::kLiftOff2,
         QAccessible::StateChanged, -1},
        {"the radio button it replaced", 2, click(PerformancePage::kLiftOff1), PerformancePage::kLiftOff2,
         QAccessible::StateChanged, -1},
        {"a DPI stage", 2, click(PerformancePage::kFirstStage + 1), PerformancePage::kFirstStage + 1,
         QAccessible::StateChanged, -1},
        {"a drop-down's choice", 2,
         [&] { return rig.window->GetControl<MComboBox>(PerformancePage::kSleepTime)->UserSelect(1); },
         PerformancePage::kSleepTime, QAccessible::ValueChanged, -1},
        {"a slider", 4, [&] { return rig.window->GetControl<MSlider>(SettingsPage::kSpeedSlider)->UserSetProgress(3); },
         SettingsPage::kSpeedSlider, QAccessible::ValueChanged, -1},
        {"a slider moved by a key", 4,
         [&] {
             // The slider takes focus first, so the Right key goes to it as a keyboard user's
             // would.
             auto* slider = rig.Control(SettingsPage::kDoubleClickSlider);
             slider->setFocus(Qt::TabFocusReason);
             PressKey(slider, Qt::Key_Right);
             return true;
         },
         SettingsPage::kDoubleClickSlider, QAccessible::ValueChanged, -1},
        {"a number field", 4, [&] { return rig.window->GetControl<NumberEdit>(SettingsPage::kWheelLines)->ClickUp(); },
         SettingsPage::kWheelLines, QAccessible::TextUpdated, -1},
        {"a page shown", 3, [&] { return rig.ShowTab(2); }, kFrameTabs, QAccessible::Selection, 2},
        {"a page chosen with the arrow keys", 2,
         [&] {
             // From tab 2, Down should select tab 3; the act fails unless the selection moved.
             frameTabs()->setFocus(Qt::TabFocusReason);
             PressKey(frameTabs(), Qt::Key_Down);
             return frameTabs()->GetSelectItem() == 3;
         },
         kFrameTabs, QAccessible::Focus, 3},
        {"a new macro selected in its list", 3, click(MacroPage::kAddMacro), MacroPage::kMacroList,
         QAccessible::Selection, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A question box of an earlier case may have taken the keyboard.
        rig.window->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return rig.window->isActiveWindow(); }));
        ASSERT_TRUE(rig.ShowTab(c.tab));
        // Cleared after ShowTab, so events from switching pages cannot satisfy a case.
        told.clear();
        ASSERT_TRUE(c.act());
        MControl* control = rig.Control(c.id);
        // The first recorded event with the case's control id and type. An item case also needs a
        // child index of 0 or more; a StateChanged case needs a change of checked.
        const auto match = std::find_if(told.begin(), told.end(), [&](const Told& t) {
            return t.id == c.id && t.type == c.type && (c.item < 0 || t.child >= 0) &&
                   (c.type != QAccessible::StateChanged || t.checkedChanged);
        });
        // Every recorded event as id:type/child, printed if no event matches.
        std::string all;
        for (const Told& t : told)
            all += " " + std::to_string(t.id) + ":" + std::to_string(int(t.type)) + "/" + std::to_string(t.child);
        ASSERT_NE(match, told.end()) << "told (control:event):" << all;
        // Control-level cases are done once a matching event is found.
        if (c.item < 0)
            continue;
        // The child told of is the item that changed.
        QAccessibleInterface* owner = QAccessible::queryAccessibleInterface(control);
        // The child index from the event selects the item interface; that item must be selected,
        // and for a Focus event also focused.
        QAccessibleInterface* item = owner->child(match->child);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->state().selected);
        if (c.type == QAccessible::Focus) {
            EXPECT_TRUE(item->state().focused);
        }
    }
}

// The assignment dialog of the keys page's fifth button, opened for
// `function` as a user's pick in its list opens it; `act` runs in it.
void InAssignmentDialog(WindowRig& rig, ButtonFunction function, const std::function<void(MouseKeyConfigDlg&)>& act)
{
    // The driver is set up before the pick, so it is in place when the pick opens the dialog. It
    // activates the dialog and waits before running `act`.
    ModalDriver<MouseKeyConfigDlg> driver([&](MouseKeyConfigDlg& dialog) {
        dialog.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return dialog.isActiveWindow(); }));
        act(dialog);
    });
    ASSERT_TRUE(rig.ShowTab(1));
    // The pick must open the dialog; Acted then confirms that the driver's callback ran.
    ASSERT_TRUE(rig.window->GetControl<MComboBox>(KeysPage::ListOfLabel(5))->UserSelect(ChoiceOf(int(function))));
    EXPECT_TRUE(driver.Acted());
}

// Each case opens a dialog and, inside it, records a Tab round, the window's accessible name and
// any unnamed acting controls, then compares all three.
TEST_F(AccessibleWindowTest, TabWalksEveryControlOfTheDialogsInReadingOrder)
{
    using D = MouseKeyConfigDlg;
    struct Case {
        const char* what;
        std::function<void()> open;  // opens the dialog; the driver walks it
        int last;
        std::vector<int> stops;
        std::string title;
    };
    // Filled by the callback that `walk` builds and reset before each case.
    std::vector<int> walked;
    std::string title;     // what a reader says for the window
    std::vector<int> unnamed;  // controls a user acts on that a reader cannot name
    // Copies `last` because the callback it returns outlives this call; the three results are
    // captured by reference.
    const auto walk = [&](int last) {
        return [&walked, &title, &unnamed, last](MDialog& dialog) {
            dialog.activateWindow();
            ASSERT_TRUE(WaitFor([&] { return dialog.isActiveWindow(); }));
            walked = TabRound(last);
            QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&dialog);
            title = window->text(QAccessible::Name).toStdString();
            Walk(window, [&](QAccessibleInterface* iface) {
                if (!iface->state().invisible && Acts(iface->role()) && iface->text(QAccessible::Name).isEmpty())
                    unnamed.push_back(ControlOf(iface->object()) ? ControlOf(iface->object())->GetID() : -1);
            });
        };
    };
    // The expected title is the category text for the assignment dialog, or the caption passed in
    // for a message box.
    const Case cases[] = {
        {"a key", [&] { InAssignmentDialog(rig, ButtonFunction::KeyboardKey, walk(D::kClose)); }, D::kClose,
         {D::kKeyField, D::kShiftBox, D::kCtrlBox, D::kWinBox, D::kAltBox, D::kOk, D::kClose},
         LanText(CategoryTextKey(ButtonFunction::KeyboardKey))},
        {"a multimedia function", [&] { InAssignmentDialog(rig, ButtonFunction::Multimedia, walk(D::kClose)); },
         D::kClose, {D::kValueList, D::kOk, D::kClose}, LanText(CategoryTextKey(ButtonFunction::Multimedia))},
        {"a question",
         [&] {
             // The driver lives through the whole AskQuestion call, which opens the box it walks.
             ModalDriver<CUIMessageBox> driver(walk(CUIMessageBox::kCancelId));
             AskQuestion("Go on?", rig.window.get(), "QX-V9");
         },
         CUIMessageBox::kCancelId, {CUIMessageBox::kOkId, CUIMessageBox::kCancelId}, "QX-V9"},
        {"a notice",
         [&] {
             ModalDriver<CUIMessageBox> driver(walk(CUIMessageBox::kOkId));
             ShowMessageBox("Done.", rig.window.get(), "Notice");
         },
         CUIMessageBox::kOkId, {CUIMessageBox::kOkId}, "Notice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        walked.clear();
        title.clear();
        unnamed.clear();
        c.open();
        EXPECT_EQ(walked, c.stops);
        EXPECT_EQ(title, c.title);
        // Compared with an empty vector, so a failure prints the ids of the unnamed controls.
        EXPECT_EQ(unnamed, std::vector<int>{});
    }
}

// Assigns a key using only the keyboard, then checks that a field reached by a click takes Tab as
// a key.
TEST_F(AccessibleWindowTest, AKeyIsAssignedWithTheKeyboardAloneAndTabLeavesTheKeyFieldItReached)
{
    using D = MouseKeyConfigDlg;
    // Sends a press and a release, each carrying a native scan code and key symbol, with no native
    // modifiers.
    const auto key = [](QWidget* to, int qtKey, quint32 scanCode, quint32 keysym) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, qtKey, Qt::NoModifier, scanCode, keysym, 0);
            QApplication::sendEvent(to, &event);
        }
    };
    std::string shown;
    std::vector<int> after;
    InAssignmentDialog(rig, ButtonFunction::KeyboardKey, [&](D& dialog) {
        auto* field = dialog.GetControl<MEdit>(D::kKeyField);
        // From the first box Shift+Tab goes back to the field, which then captures.
        PressKey(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_TRUE(field->HasFocus());
        ASSERT_TRUE(dialog.IsCapturing());
        key(QApplication::focusWidget(), Qt::Key_C, 54, 0x63);
        // Tab goes on, and is no key for the button.
        key(QApplication::focusWidget(), Qt::Key_Tab, 23, 0xFF09);
        shown = field->GetEditText();
        // One stop after the field, then four more Tabs, should end on OK, where Space confirms
        // the dialog.
        after.push_back(ControlOf(QApplication::focusWidget())->GetID());
        for (int i = 0; i < 4; ++i) {
            PressKey(QApplication::focusWidget(), Qt::Key_Tab);
            after.push_back(ControlOf(QApplication::focusWidget())->GetID());
        }
        PressKey(QApplication::focusWidget(), Qt::Key_Space);
    });
    EXPECT_EQ(shown, "C");
    EXPECT_EQ(after, (std::vector<int>{D::kShiftBox, D::kCtrlBox, D::kWinBox, D::kAltBox, D::kOk}));
    KeyMacroData row;
    // The row for the fifth button must now hold a keyboard key whose value is the usage of 'C',
    // not a Qt key code.
    ASSERT_TRUE(rig.store.GetKeyAssignment(1, 5, row));
    EXPECT_EQ(row.macro_type, int(ButtonFunction::KeyboardKey));
    EXPECT_EQ(row.macro_value, VirtualKeyToUsage('C'));

    // Clicked into, the field takes Tab as any key: a mouse user can assign it.
    InAssignmentDialog(rig, ButtonFunction::KeyboardKey, [&](D& dialog) {
        auto* field = dialog.GetControl<MEdit>(D::kKeyField);
        // Focused as by a click, the field takes Tab as the key and keeps the focus, so OK is
        // clicked instead of reached by Tab.
        ASSERT_TRUE(field->UserFocus());
        key(QApplication::focusWidget(), Qt::Key_Tab, 23, 0xFF09);
        EXPECT_TRUE(field->HasFocus());
        shown = field->GetEditText();
        dialog.GetControl(D::kOk)->Click();
    });
    EXPECT_EQ(shown, "Tab");
    ASSERT_TRUE(rig.store.GetKeyAssignment(1, 5, row));
    EXPECT_EQ(row.macro_value, VirtualKeyToUsage(vk::kTab));
}

// The language files shipped beside the program, whatever they are.
std::vector<int> ShippedLanguages()
{
    // Each .lan file's stem is its language code, so "1033.lan" gives 1033. Sorting makes the runs
    // go in a fixed order, whatever order the folder lists.
    std::vector<int> codes;
    for (const auto& entry : std::filesystem::directory_iterator(ResourceFolder() / "language")) {
        if (entry.path().extension() == ".lan")
            codes.push_back(std::stoi(entry.path().stem().string()));
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

TEST_F(AccessibleWindowTest, EveryCaptionFitsInEveryLanguageAtEveryScaleOrIsCutWithItsWholeText)
{
    const std::vector<int> languages = ShippedLanguages();
    // At least three languages must ship, so the loop below covers more than one.
    ASSERT_GE(languages.size(), 3u);
    const QSize design = rig.window->DesignSize();
    std::vector<std::string> cut;
    for (int code : languages) {
        rig.window->SwitchLanguage(code);
        for (qreal scale : {1.0, 1.25, 1.5, 1.75}) {
            // For example, at 1.25 a design size of 1000x700 becomes 1250x875.
            rig.window->resize((QSizeF(design) * scale).toSize());
            for (int tab = 0; tab < 5; ++tab) {
                rig.ShowTab(tab);
                // Renders the window, so the layouts read below come from this language, size and
                // page.
                rig.window->grab();
                for (MControl* control : rig.window->Controls()) {
                    const std::string& title = control->GetTitle();
                    if (title.empty() || !control->isVisibleTo(rig.window.get()))
                        continue;
                    SCOPED_TRACE(std::to_string(code) + " x" + std::to_string(scale) + " " + kTabNames[tab] +
                                 " control " + std::to_string(control->GetID()) + " \"" + title + "\"");
                    const MControl::TitleLayout& layout = control->LastTitleLayout();
                    // An empty area means the control drew no caption here.
                    if (layout.area.isEmpty())
                        continue;  // a kind that does not draw its caption (a drop-down's list)
                    const QString text = QString::fromStdString(title);
                    // A caption that was not cut must fit in its area with its font and flags.
                    if (!layout.elided) {
                        EXPECT_TRUE(TextFits(layout.font, text, layout.area, layout.flags));
                        continue;
                    }
                    // A cut caption is recorded for the report, and its whole text must be in both
                    // the tooltip and the accessible name.
                    cut.push_back(std::to_string(code) + " x" + std::to_string(scale) + " \"" + title + "\"");
                    EXPECT_EQ(control->toolTip(), text);
                    EXPECT_EQ(AccessibleName(*control), text);
                }
            }
        }
    }
    // Puts back the design size and language 1033 once all the combinations have been checked.
    rig.window->resize(design);
    rig.window->SwitchLanguage(1033);
    // Lists every cut caption as language, scale and text.
    for (const std::string& line : cut)
        std::cout << "cut: " << line << "\n";
}

}  // namespace
