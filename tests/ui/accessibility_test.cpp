// What a screen reader and a keyboard user get from the controls: roles,
// names, values and states through Qt's accessibility, decorations left out,
// the keys each kind of control answers, the focus ring, Escape in dialogs,
// captions cut only with their whole text at hand, and windows that fit the
// screen.
#include "ui_test_support.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qxtest;
using namespace ORMUI;

namespace {

QAccessibleInterface* Iface(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

std::string Name(QAccessibleInterface* iface)
{
    // A null interface gives the marker string instead of a crash, so an EXPECT_EQ on the name
    // fails with a readable value.
    return iface ? iface->text(QAccessible::Name).toStdString() : std::string("<none>");
}

// Every interface under `root`, depth first.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit)
{
    // Pre-order walk: each child is visited before its own children. The root itself is never
    // visited, so a walk from the dialog lists only what lies under the window. Null children are
    // skipped instead of ending the walk.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child)
            continue;
        visit(child);
        Walk(child, visit);
    }
}

// Both halves of a keystroke are delivered, so a control sees a whole key whether it acts on the
// press or the release. sendEvent delivers straight to `target` and returns once it is handled, so
// its effects can be checked on the next line.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// Each test gets a fresh main dialog whose `events` records what the controls report. Tests read
// `events.back()` or clear it before the action under test.
class AccessibilityTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Nothing below can run without the main window, so a failed creation stops the test here.
        ASSERT_TRUE(dialog.CreateMain());
        // Keys go to the active window's focus.
        dialog.activateWindow();
        // activateWindow only asks for activation, so WaitFor polls until the window is really
        // active. The keyboard and focus checks depend on it.
        ASSERT_TRUE(WaitFor([&] { return dialog.isActiveWindow(); }));
    }

    // Text defaults to empty and parent to none. The id is how checks later find the control again
    // through GetControl.
    template <class T>
    T* Make(int id, MRect rect, const std::string& text = {}, MControl* parent = nullptr)
    {
        return dialog.CreateControl<T>(id, rect, text, parent);
    }

    RecordingDialog dialog;
};

// ---- Roles, names, values ---------------------------------------------------------

TEST_F(AccessibilityTest, EveryControlKindHasItsRoleAndName)
{
    // Placement matters: text 1 ends at x=110 on the row of combo 2, which starts at x=120. Text 3
    // ends at y=80, just above slider 4 at y=84. Text 12 sits left of number edit 13. The table
    // below expects each unlabelled control to take its name from that neighbouring text.
    Make<MText>(1, {10, 10, 110, 40}, "Speed");
    auto* combo = Make<MComboBox>(2, {120, 10, 320, 40});
    combo->AddItem("Fast", 1);
    combo->AddItem("Slow", 2);
    // Index 1 is the second entry, so the value the reader gets is "Slow".
    combo->SetCurSel(1);
    Make<MText>(3, {10, 60, 200, 80}, "Wheel lines");
    auto* slider = Make<MSlider>(4, {10, 84, 200, 104});
    slider->SetRange(1, 20);
    // With the range 1..20 set first, 7 is in range; the value interface below reports 7 and a
    // maximum of 20.
    slider->SetProgress(7);
    auto* close = Make<CImageButton>(5, {400, 10, 428, 38});
    close->SetTooltip("Close");
    auto* check = Make<CCheckButton>(6, {10, 120, 200, 146}, "Pointer precision");
    check->SetCheck(true);
    Make<CRadioButton>(7, {10, 150, 200, 176}, "Per screen");
    auto* rate = Make<ColorButtonEx>(8, {10, 180, 90, 210}, "1000");
    auto* toggle = Make<CSwitchButton>(9, {10, 220, 60, 244});
    toggle->SetAccessibleText("Start with the desktop");
    Make<MButton>(10, {10, 250, 130, 290}, "Apply");
    auto* battery = Make<BatteryCtrl>(11, {500, 10, 536, 30});
    battery->SetBatteryInfo(80, BatteryCtrl::kDischarging);
    battery->SetTooltip("Battery: 80%");
    Make<MText>(12, {250, 120, 350, 146}, "Lines");
    Make<NumberEdit>(13, {360, 120, 460, 146});

    // One row per control: the id to look up, the role, the name and the Value text a reader gets.
    // An empty value means none is expected.
    struct Case {
        int id;
        QAccessible::Role role;
        std::string name;
        std::string value;
    };
    // Texts 3 and 12 are left out; they only lend their captions. The ColorButtonEx (id 8) is
    // expected as a radio button named by its own text.
    const Case cases[] = {
        {1, QAccessible::StaticText, "Speed", ""},
        {2, QAccessible::ComboBox, "Speed", "Slow"},       // named by the text on its left
        {4, QAccessible::Slider, "Wheel lines", "7"},      // named by the text above it
        {5, QAccessible::PushButton, "Close", ""},         // named by its tooltip
        {6, QAccessible::CheckBox, "Pointer precision", ""},
        {7, QAccessible::RadioButton, "Per screen", ""},
        {8, QAccessible::RadioButton, "1000", ""},
        {9, QAccessible::CheckBox, "Start with the desktop", ""},
        {10, QAccessible::PushButton, "Apply", ""},
        {11, QAccessible::ProgressBar, "Battery: 80%", "80%"},
    };
    for (const Case& c : cases) {
        // The id goes into every failure message, so a failing row can be told apart from the
        // others in the loop.
        SCOPED_TRACE(c.id);
        QAccessibleInterface* iface = Iface(dialog.GetControl(c.id));
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(Name(iface), c.name);
        EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), c.value);
    }
    // Only the check box was set: it must be both checkable and checked, while the ColorButtonEx
    // with no SetCheck reports unchecked.
    EXPECT_TRUE(Iface(check)->state().checked);
    EXPECT_TRUE(Iface(check)->state().checkable);
    EXPECT_FALSE(Iface(rate)->state().checked);
    QAccessibleValueInterface* value = Iface(slider)->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 7);
    EXPECT_EQ(value->maximumValue().toInt(), 20);
    // The field of a number edit is what takes the focus: it carries the name.
    auto* field = dialog.GetControl(13)->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // The name comes from text 12 on its left, even though it is the inner QLineEdit, not the
    // NumberEdit, that is asked.
    EXPECT_EQ(Name(Iface(field)), "Lines");
    EXPECT_EQ(Iface(field)->role(), QAccessible::EditableText);
}

TEST_F(AccessibilityTest, ItemsOfTabsListsAndCalloutsAreChildren)
{
    // Tall and narrow, with 84 x 64 items, so the tabs stack vertically inside the 88 x 390
    // control.
    auto* tabs = Make<MTabCtrl>(1, {10, 10, 98, 400});
    tabs->SetItemSize(84, 64);
    for (const char* text : {"Home", "Keys", "Macros"})
        tabs->InsertItem(1, {}, text);
    tabs->SetSelectItem(1);
    auto* macros = Make<MacroList>(2, {200, 10, 400, 200});
    macros->AddItem("Reload", 1);
    macros->AddItem("Burst", 2);
    macros->SetCurSel(1);
    auto* callouts = Make<MouseCtrl>(3, {420, 10, 1000, 500});
    // A single left-side callout. Its reader name below joins the caption and the item text as
    // "Button 1: Left click".
    callouts->AddItem(1, "Button 1", MouseCtrl::kLeft, {100, 40}, {200, 60});
    callouts->SetItemText(0, "Left click");

    // `selected` is the index of the one item expected to be selected; -1 means none, as for the
    // callouts.
    struct Case {
        MControl* control;
        QAccessible::Role role;
        QAccessible::Role itemRole;
        std::vector<std::string> items;
        int selected;
    };
    const Case cases[] = {
        {tabs, QAccessible::PageTabList, QAccessible::PageTab, {"Home", "Keys", "Macros"}, 1},
        {macros, QAccessible::List, QAccessible::ListItem, {"Reload", "Burst"}, 1},
        {callouts, QAccessible::Grouping, QAccessible::StaticText, {"Button 1: Left click"}, -1},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* iface = Iface(c.control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        // ASSERT, not EXPECT, because the loop indexes `items` by the interface's own child count.
        ASSERT_EQ(iface->childCount(), int(c.items.size()));
        for (int i = 0; i < iface->childCount(); ++i) {
            SCOPED_TRACE(c.items[size_t(i)]);
            QAccessibleInterface* item = iface->child(i);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->role(), c.itemRole);
            EXPECT_EQ(Name(item), c.items[size_t(i)]);
            // Exactly one item may be selected, and only at `selected`. Every other index must
            // report unselected.
            EXPECT_EQ(item->state().selected, i == c.selected);
            EXPECT_EQ(item->parent(), iface);
            // Parent, index and child must agree both ways, or a reader moving between items would
            // lose its place.
            EXPECT_EQ(iface->indexOfChild(item), i);
            // The same object each time, as a reader expects.
            EXPECT_EQ(iface->child(i), item);
            // An empty rectangle would leave a screen reader or magnifier nothing to point at.
            EXPECT_FALSE(item->rect().isEmpty());
        }
        // A tab or a row is picked with its action, as a click picks it;
        // a callout only tells.
        QAccessibleInterface* first = iface->child(0);
        QAccessibleActionInterface* action = first->actionInterface();
        ASSERT_NE(action, nullptr);
        // Cleared so that `events.back()` after the action can only come from the action.
        dialog.events.clear();
        // Callouts still expose an action interface, but with no actions, so the press below is
        // skipped for them.
        if (c.itemRole == QAccessible::StaticText) {
            EXPECT_TRUE(action->actionNames().isEmpty());
            continue;
        }
        ASSERT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        // Item 0 was not the selected one in either case (1 was), so the press must both move the
        // selection and report a click under the control's id.
        action->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_TRUE(first->state().selected);
        ASSERT_FALSE(dialog.events.empty());
        EXPECT_EQ(dialog.events.back().id, c.control->GetID());
        EXPECT_EQ(dialog.events.back().event, kEventClick);
    }
}

TEST_F(AccessibilityTest, DecorationsStayOutOfTheTreeAndTheirControlsTakeTheirPlace)
{
    // A rounded panel holding an unnamed picture and a button, plus a picture with a tooltip and
    // an empty text outside it.
    auto* panel = Make<CRoundArea>(1, {10, 10, 500, 300});
    Make<MPicture>(2, {20, 20, 100, 100}, {}, panel);
    Make<MButton>(3, {20, 200, 140, 240}, "Import", panel);
    auto* named = Make<MPicture>(4, {600, 20, 700, 100});
    named->SetTooltip("The mouse");
    Make<MText>(5, {600, 200, 700, 220});  // no text: nothing to read

    std::vector<QObject*> seen;
    // Collects the object behind every interface under the window. The dialog itself is not
    // visited.
    Walk(Iface(&dialog), [&](QAccessibleInterface* iface) { seen.push_back(iface->object()); });
    // Requires exactly one occurrence, so a control listed twice fails just as a missing one does.
    const auto has = [&](int id) { return std::count(seen.begin(), seen.end(), dialog.GetControl(id)) == 1; };
    EXPECT_FALSE(has(1));
    EXPECT_FALSE(has(2));
    EXPECT_TRUE(has(3));
    EXPECT_TRUE(has(4));
    EXPECT_FALSE(has(5));
    // The button's parent, for a reader, is the window: the panel is not there.
    EXPECT_EQ(Iface(dialog.GetControl(3))->parent(), Iface(&dialog));
    // The window itself is a Window, named by the title CreateMain gave it.
    EXPECT_EQ(Iface(&dialog)->role(), QAccessible::Window);
    EXPECT_EQ(Name(Iface(&dialog)), "Test");
}

TEST_F(AccessibilityTest, StatesFollowTheControls)
{
    auto* radio = Make<CRadioButton>(1, {10, 10, 200, 36}, "One");
    auto* other = Make<CRadioButton>(2, {10, 40, 200, 66}, "Two");
    // Same group name, so checking one unchecks the other. After the two SetCheck calls only
    // `other` is checked.
    radio->SetGroupName("g");
    other->SetGroupName("g");
    radio->SetCheck(true);
    other->SetCheck(true);
    EXPECT_FALSE(Iface(radio)->state().checked);
    EXPECT_TRUE(Iface(other)->state().checked);
    other->SetEnabled(false);
    EXPECT_TRUE(Iface(other)->state().disabled);
    // TabFocusReason stands for a keyboard move, the kind of focus a reader announces.
    radio->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(Iface(radio)->state().focused);
    auto* combo = Make<MComboBox>(3, {10, 80, 200, 110});
    combo->AddItem("A");
    combo->AddItem("B");
    combo->SetCurSel(0);
    EXPECT_EQ(Iface(combo)->text(QAccessible::Value).toStdString(), "A");
    combo->SetCurSel(1);
    EXPECT_EQ(Iface(combo)->text(QAccessible::Value).toStdString(), "B");
    // The combo has never been opened, so it reports collapsed.
    EXPECT_TRUE(Iface(combo)->state().collapsed);
}

// ---- Keyboard -------------------------------------------------------------------

TEST_F(AccessibilityTest, SpaceAndEnterActAndArrowsMoveInEachKind)
{
    // One control of each kind, each prepared so that one key has a single, known effect. The
    // checks after the loop read the state those keys left behind.
    auto* button = Make<MButton>(1, {10, 10, 130, 40}, "Apply");
    auto* first = Make<CRadioButton>(2, {10, 50, 200, 76}, "A");
    auto* second = Make<CRadioButton>(3, {10, 80, 200, 106}, "B");
    first->SetGroupName("g");
    second->SetGroupName("g");
    first->SetCheck(true);
    auto* combo = Make<MComboBox>(4, {10, 120, 200, 150});
    combo->AddItem("x", 10);
    combo->AddItem("y", 20);
    combo->SetCurSel(0);
    auto* slider = Make<MSlider>(5, {10, 160, 210, 180});
    slider->SetRange(0, 100);
    slider->SetProgress(50);
    auto* list = Make<MacroList>(6, {300, 10, 500, 200});
    list->AddItem("m1", 7);
    list->AddItem("m2", 8);
    auto* number = Make<NumberEdit>(7, {300, 220, 400, 250});
    number->SetRange(1, 10);
    number->SetEditText("3");
    auto* tabs = Make<MTabCtrl>(8, {600, 10, 700, 300});
    tabs->InsertItem(1, {}, "A");
    tabs->InsertItem(2, {}, "B");
    tabs->SetSelectItem(0);

    // `expected` is the last event the key must produce: id, code and the two parameters. The
    // combo's and tab's parameters are the new index and that item's data or id.
    struct Case {
        const char* what;
        QWidget* target;
        int key;
        Qt::KeyboardModifiers modifiers;
        Event expected;
    };
    // For a number edit the inner field takes the focus and the keys, so it is the target, not the
    // NumberEdit.
    auto* field = number->findChild<QLineEdit*>();
    // Worked values: the combo goes from index 0 to 1, whose data is 20. The list has no
    // selection, so Down picks row 0 with data 7. The tabs go from 0 to 1, whose id is 2. The
    // radio Down reports under id 3, the choice it moves to.
    const Case cases[] = {
        {"space clicks a button", button, Qt::Key_Space, {}, {1, kEventClick, 0, 0}},
        {"enter clicks a button", button, Qt::Key_Return, {}, {1, kEventClick, 0, 0}},
        {"down moves the radio choice", first, Qt::Key_Down, {}, {3, kEventClick, 0, 0}},
        {"down picks the next item", combo, Qt::Key_Down, {}, {4, kEventClick, 1, 20}},
        {"right moves the slider", slider, Qt::Key_Right, {}, {5, kEventClick, 0, 0}},
        {"down selects a row", list, Qt::Key_Down, {}, {6, kEventClick, 0, 7}},
        {"up steps the number", field, Qt::Key_Up, {}, {7, kEventClick, 0, 0}},
        {"down selects the next tab", tabs, Qt::Key_Down, {}, {8, kEventClick, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Focus as a Tab would give it. Clearing the record afterwards means back() is this key's
        // event and not the focus change.
        c.target->setFocus(Qt::TabFocusReason);
        dialog.events.clear();
        Press(c.target, c.key, c.modifiers);
        ASSERT_FALSE(dialog.events.empty());
        EXPECT_EQ(dialog.events.back(), c.expected);
    }
    // The Down on the radio in the table already moved the choice to `second`.
    EXPECT_TRUE(second->GetCheck());
    // The focus goes with the choice.
    first->setFocus(Qt::TabFocusReason);
    Press(first, Qt::Key_Down);
    EXPECT_TRUE(second->hasFocus());
    // These read the table's results: combo 0→1, slider 50→51 with one Right, number 3→4 with one
    // Up, tabs 0→1.
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(slider->GetProgress(), 51);
    EXPECT_EQ(number->GetEditText(), "4");
    EXPECT_EQ(tabs->GetSelectItem(), 1);
    // Rows and tabs keep the focus they move in, so the next arrow moves on.
    for (MControl* control : {static_cast<MControl*>(list), static_cast<MControl*>(tabs)}) {
        control->setFocus(Qt::TabFocusReason);
        Press(control, Qt::Key_Up);
        EXPECT_TRUE(control->hasFocus()) << control->GetID();
    }
    // An opened drop-down starts at the current choice.
    combo->setFocus(Qt::TabFocusReason);
    // By now the combo is at index 1 from the earlier Down, so the open drop-down must start on
    // its second action.
    Press(combo, Qt::Key_Space);
    ASSERT_NE(combo->DropDown(), nullptr);
    EXPECT_EQ(combo->DropDown()->activeAction(), combo->DropDown()->actions().at(1));
    combo->DropDown()->close();

    // At the end of the range nothing moves and nothing is reported.
    slider->SetProgress(100);
    // Cleared once; both the End and the disabled-button checks below rely on nothing being
    // reported after this point.
    dialog.events.clear();
    Press(slider, Qt::Key_End);
    EXPECT_TRUE(dialog.events.empty());
    // A disabled button takes no key.
    button->SetEnabled(false);
    Press(button, Qt::Key_Space);
    EXPECT_TRUE(dialog.events.empty());
}

// Buttons 1 and 3 have tops 100 and 104, which count as one row, so the left one (3) comes before
// the right one (1) even though 1 was created first. The text, the hidden button and the disabled
// button are not stops.
TEST_F(AccessibilityTest, TabWalksTheControlsInReadingOrderAndShiftTabBack)
{
    // Created out of order; two on one row with tops a few units apart.
    Make<MButton>(1, {300, 100, 400, 130}, "Right of row 2");
    Make<MButton>(2, {10, 10, 110, 40}, "Row 1");
    Make<MButton>(3, {10, 104, 110, 134}, "Left of row 2");
    Make<MText>(4, {10, 150, 110, 180}, "Not a stop");
    auto* number = Make<NumberEdit>(5, {10, 200, 110, 230});
    auto* hidden = Make<MButton>(6, {10, 240, 110, 270}, "Hidden");
    hidden->SetVisible(false);
    auto* off = Make<MButton>(7, {10, 280, 110, 310}, "Disabled");
    off->SetEnabled(false);

    QWidget* field = number->findChild<QLineEdit*>();
    const std::vector<QWidget*> expected{dialog.GetControl(2), dialog.GetControl(3), dialog.GetControl(1), field};
    std::vector<QWidget*> forward;
    // One more press than there are stops; the last must wrap to the first.
    for (size_t i = 0; i < expected.size() + 1; ++i) {
        // Before the first Tab nothing has focus, so the key goes to the dialog.
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
        Press(from, Qt::Key_Tab);
        forward.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> wrapped = expected;
    wrapped.push_back(expected.front());
    EXPECT_EQ(forward, wrapped);
    std::vector<QWidget*> back;
    for (size_t i = 0; i < expected.size(); ++i) {
        // The forward walk ended on control 2. Backtab must therefore wrap to the number's field,
        // then go 1, 3, 2.
        Press(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(back, (std::vector<QWidget*>{field, expected[2], expected[1], expected[0]}));
}

TEST_F(AccessibilityTest, TheFocusRingIsDrawnInTheAccentColourOnlyForKeyboardFocus)
{
    auto* button = Make<MButton>(1, {10, 10, 130, 50}, "Apply");
    // Counts the pixels of row y=1, near the top edge where a ring would be drawn, that exactly
    // match the accent colour.
    const auto accentPixels = [&] {
        const QImage image = button->grab().toImage();
        int count = 0;
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, 1).rgb() == ToQColor(kColorAccent).rgb();
        return count;
    };
    const int before = accentPixels();
    // The button is the only stop, so one Tab from the dialog must give it the keyboard focus.
    Press(&dialog, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    // Worked example: the button is 120 wide, so more than 60 new accent pixels are needed on that
    // row beyond what it showed unfocused.
    EXPECT_GT(accentPixels(), before + button->width() / 2);
}

TEST_F(AccessibilityTest, EscapeClosesADialogAsCancel)
{
    RecordingDialog child;
    ASSERT_TRUE(child.Create(&dialog, "Child", kWsPopup, 0, {0, 0, 300, 200}));
    int result = -1;
    // Queued so the Escape arrives only once ShowModal's loop is running; a direct Press here
    // would hit a dialog not yet shown.
    QMetaObject::invokeMethod(&child, [&] { Press(&child, Qt::Key_Escape); }, Qt::QueuedConnection);
    result = child.ShowModal();
    EXPECT_EQ(result, kResultCancel);
    // The main window is no dialog: Escape leaves it open.
    Press(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
}

// ---- Text that does not fit -----------------------------------------------------------

TEST_F(AccessibilityTest, ACaptionTooLongIsShrunkThenCutWithItsWholeTextAtHand)
{
    // `elided` says whether the caption must be cut at that width. Shrinking is tried first, so
    // the two shorter titles fit without cutting.
    struct Case {
        const char* title;
        int width;
        bool elided;
    };
    const Case cases[] = {
        {"Apply", 120, false},
        {"Tiempo de respuesta", 150, false},
        {"Distância de levantamento do sensor óptico", 90, true},
    };
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto* button = Make<MButton>(id++, {10, 10 + id * 50, 10 + c.width, 40 + id * 50}, c.title);
        // grab() paints the button, and painting is what fills in LastTitleLayout.
        button->grab();
        const MControl::TitleLayout& layout = button->LastTitleLayout();
        EXPECT_EQ(layout.elided, c.elided);
        // Shrinking stops at kMinTextShrink times the button's font size; text that still does not
        // fit is cut instead.
        EXPECT_GE(layout.font.pixelSize(), int(button->font().pixelSize() * kMinTextShrink));
        // The reader always gets the whole title, cut or not; the tooltip holds it only when the
        // caption was cut.
        EXPECT_EQ(Name(Iface(button)), c.title);
        EXPECT_EQ(button->toolTip().toStdString(), c.elided ? c.title : "");
        if (!c.elided) {
            // An uncut caption must really fit the area in the chosen font and flags, not merely
            // be flagged as uncut.
            EXPECT_TRUE(TextFits(layout.font, QString::fromUtf8(c.title), layout.area, layout.flags));
        }
    }
    // A shorter text again: the tooltip the cut text had goes with it.
    auto* button = dialog.GetControl(3);
    button->SetTitle("OK");
    button->grab();
    EXPECT_TRUE(button->toolTip().isEmpty());
}

// ---- Windows that fit the screen -----------------------------------------------------

TEST(WindowFit, OpensInsideTheFreeAreaAtTheLargestSizeThatFits)
{
    // Each case fits a window of `size`, centred on `centreOn`, inside `available`; `expected` is
    // the resulting frame.
    struct Case {
        const char* what;
        QSize size;
        QRect centreOn;
        QRect available;
        QRect expected;
    };
    const QRect screen(0, 0, 1600, 1000);
    // 1600 x 1000 at a scale of 1.75 leaves 914 x 571 in Qt's units.
    const QRect scaled(0, 0, 914, 571);
    // Worked numbers: 1600−1121 = 479, halved to 239; 1000−780 = 220, halved to 110. On the scaled
    // screen the height limits the window: 571/780 ≈ 0.732 gives a width of 820, and x =
    // (914−820)/2 = 47. With the panel, y = 40 + (960−780)/2 = 130. Centred on (−200, −150), the
    // 300 x 200 frame would start at (−350, −250) and is moved to (0, 0).
    const Case cases[] = {
        {"fits: centred", {1121, 780}, screen, screen, {239, 110, 1121, 780}},
        {"too large: same shape, inside", {1121, 780}, scaled, scaled, {47, 0, 820, 571}},
        {"a panel at the top", {1121, 780}, QRect(0, 40, 1600, 960), QRect(0, 40, 1600, 960), {239, 130, 1121, 780}},
        {"centred on a window partly off-screen", {300, 200}, QRect(-500, -400, 600, 500), screen, {0, 0, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame = FitWindow(c.size, c.centreOn, c.available);
        EXPECT_EQ(frame, c.expected);
        // Whatever the case, the frame must lie wholly within the free area.
        EXPECT_TRUE(c.available.contains(frame));
    }
}

TEST(WindowFit, AWindowLargerThanTheScreenOpensInsideItAndScalesItsContent)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    RecordingDialog dialog;
    // Half as large again as the free area in each direction, so no placement can fit without
    // scaling.
    const QSize design(available.width() * 3 / 2, available.height() * 3 / 2);
    ASSERT_TRUE(dialog.Create(nullptr, "Large", kWsPopup, 0, {0, 0, design.width(), design.height()}));
    // Placed 10 units in from the design's bottom-right corner, the control that a scaled-down
    // window would lose first.
    auto* button = dialog.CreateControl<MButton>(1, {design.width() - 130, design.height() - 50, design.width() - 10,
                                                     design.height() - 10});
    dialog.CenterWindow();
    dialog.show();
    EXPECT_TRUE(available.contains(dialog.geometry())) << dialog.geometry().x() << "," << dialog.geometry().y();
    // The window keeps its design size as a number but shows its content below scale 1.
    EXPECT_LT(dialog.Scale(), 1.0);
    EXPECT_EQ(dialog.DesignSize(), design);
    // The control in the far corner is inside the window.
    EXPECT_TRUE(dialog.rect().contains(button->geometry()));
}

}  // namespace
