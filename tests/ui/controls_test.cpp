// The controls as a user and as the program use them: lists, fields, number
// steps, sliders, DPI stages, tabs and pages, battery, busy picture, skin.
#include "ui_test_support.h"


#include <QMenu>
#include <QApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace qxtest;

using namespace ORMUI;

namespace {

class ControlsTest : public testing::Test {
protected:
    // Every test builds on the main dialog; without it nothing else can be made.
    void SetUp() override { ASSERT_TRUE(dialog.CreateMain()); }

    template <class T>
    T* Make(const char* type, int id, MRect rect = {10, 10, 210, 42}, int flag1 = 0,
            int flag2 = 0, MControl* parent = nullptr)
    {
        // Creates by type name, as a window description would. The dynamic_cast gives null if that
        // name does not build a T. flag1 and flag2 mean different things per type: a length limit
        // for MEdit, a min and max for MSlider.
        return dynamic_cast<T*>(dialog.CreateControl(type, id, rect, {}, flag1, flag2, parent));
    }

    // Only the codes, in the order reported, for checks where ids and parameters do not matter.
    std::vector<int> EventCodes() const
    {
        std::vector<int> codes;
        for (const Event& e : dialog.events)
            codes.push_back(e.event);
        return codes;
    }

    RecordingDialog dialog;
};

// ---- MComboBox --------------------------------------------------------------

TEST_F(ControlsTest, ComboBoxHoldsItemsWithTheirData)
{
    // Seven entries, each carrying its minutes as data. A fresh list has no selection, so both
    // index and data read -1.
    auto* sleep = Make<MComboBox>("MComboBox", 126);
    const int data[] = {1, 3, 5, 10, 20, 30, 60};
    for (int d : data)
        sleep->AddItem(std::to_string(d) + " min", d);
    EXPECT_EQ(sleep->GetCount(), 7);
    EXPECT_EQ(sleep->GetCurSel(), -1);
    EXPECT_EQ(sleep->GetCurData(), -1);

    EXPECT_TRUE(sleep->SelectData(20));
    // Data 20 is the fifth entry (1, 3, 5, 10, 20), so index 4.
    EXPECT_EQ(sleep->GetCurSel(), 4);
    EXPECT_EQ(sleep->GetCurData(), 20);
    EXPECT_EQ(sleep->GetTitle(), "20 min");

    // Data it does not hold leaves the selection as it was.
    EXPECT_FALSE(sleep->SelectData(15));
    EXPECT_EQ(sleep->GetCurData(), 20);

    EXPECT_TRUE(sleep->SetItemText(4, "20 minutes"));
    EXPECT_EQ(sleep->GetTitle(), "20 minutes");
    // Index 7 is one past the last of the seven entries, so both calls refuse it. -1 is allowed by
    // SetCurSel (it clears), -2 is not.
    EXPECT_FALSE(sleep->SetItemText(7, "x"));
    EXPECT_FALSE(sleep->SetCurSel(7));
    EXPECT_FALSE(sleep->SetCurSel(-2));
    EXPECT_EQ(sleep->GetItemData(9), -1);
    EXPECT_EQ(sleep->GetItemText(-1), "");

    // The shown text can differ from the selected entry's.
    sleep->SetTitle("Macro: Fire");
    EXPECT_EQ(sleep->GetTitle(), "Macro: Fire");
    EXPECT_EQ(sleep->GetCurData(), 20);

    EXPECT_TRUE(sleep->SetCurSel(-1));
    EXPECT_EQ(sleep->GetTitle(), "");
    sleep->SelectData(60);
    sleep->DelAllItems();
    EXPECT_EQ(sleep->GetCount(), 0);
    EXPECT_EQ(sleep->GetCurSel(), -1);
    // Everything above came from the program, not the user, so nothing was reported.
    EXPECT_TRUE(dialog.events.empty());
}

TEST_F(ControlsTest, PickingFromTheListReportsIndexAndData)
{
    auto* language = Make<MComboBox>("MComboBox", 268);
    language->AddItem("Español", 3082);
    language->AddItem("English", 1033);
    language->AddItem("Português", 2070);

    // A user pick is reported as a click with the index in p1 and the item's data in p2.
    EXPECT_TRUE(language->UserSelect(1));
    EXPECT_EQ(dialog.events, (std::vector<Event>{{268, kEventClick, 1, 1033}}));
    EXPECT_EQ(language->GetCurData(), 1033);
    EXPECT_FALSE(language->UserSelect(3));

    // Through the real drop-down: a click opens it, an entry picks.
    dialog.events.clear();
    ASSERT_TRUE(language->Click());
    ASSERT_NE(language->DropDown(), nullptr);
    ASSERT_EQ(language->DropDown()->actions().size(), 3);
    // Entry 2 of the open drop-down; processing events lets the pick reach the dialog and the
    // drop-down close.
    language->DropDown()->actions()[2]->trigger();
    ProcessEvents();
    EXPECT_EQ(dialog.events, (std::vector<Event>{{268, kEventClick, 2, 2070}}));
    EXPECT_EQ(language->GetTitle(), "Português");
    EXPECT_EQ(language->DropDown(), nullptr);

    language->SetEnabled(false);
    // A disabled list takes no pick, and the earlier data stays.
    EXPECT_FALSE(language->UserSelect(0));
    EXPECT_EQ(language->GetCurData(), 2070);
}

// ---- Fields -----------------------------------------------------------------

TEST_F(ControlsTest, TypingInAFieldReportsFocusThenInputDone)
{
    // flag1 = 5 caps the text at five characters, so "Macro123" keeps "Macro".
    auto* name = Make<MEdit>("MEdit", 185, {10, 10, 210, 42}, 5);
    // With the default commit, typing reports the focus first and then one input done.
    ASSERT_TRUE(name->UserType("Macro123"));
    EXPECT_EQ(name->GetEditText(), "Macro");  // flag1 limits the length
    EXPECT_EQ(dialog.events,
              (std::vector<Event>{{185, kEventFocus, 0, 0}, {185, kEventInputDone, 0, 0}}));

    // The input was committed: leaving the field does not commit it again.
    dialog.events.clear();
    ASSERT_TRUE(name->UserLeave());
    EXPECT_TRUE(dialog.events.empty());

    // Typing left without Enter is committed once, when the field is left.
    ASSERT_TRUE(name->UserType("Ab", false));
    dialog.events.clear();
    ASSERT_TRUE(name->UserLeave());
    ASSERT_TRUE(name->UserLeave());
    EXPECT_EQ(EventCodes(), (std::vector<int>{kEventInputDone}));

    // Text the program puts in replaces typing that was not committed.
    ASSERT_TRUE(name->UserType("Cd", false));
    // Text from the program replaces the pending typing, so leaving has nothing to commit.
    name->SetEditText("Other");
    dialog.events.clear();
    ASSERT_TRUE(name->UserLeave());
    EXPECT_TRUE(dialog.events.empty());
    EXPECT_EQ(name->GetEditText(), "Other");

    name->SetEnabled(false);
    // Neither a disabled nor a read-only field takes typing.
    EXPECT_FALSE(name->UserType("x"));
    name->SetEnabled(true);
    name->SetReadOnly(true);
    EXPECT_FALSE(name->UserType("x"));
}

// A key field: every key goes to its handler with its native codes, the text
// stays what the program sets, Tab and Enter are keys like the others, and
// its window going to the background neither ends nor restarts its input.
TEST_F(ControlsTest, AKeyFieldTakesKeysNotText)
{
    auto* field = Make<MEdit>("MEdit", 35);
    struct Key {
        QEvent::Type type;
        int key;
        quint32 scan;
        quint32 sym;
    };
    std::vector<Key> keys;
    // Records every key the handler sees with its native scan code and virtual key, to compare
    // with what was sent.
    field->SetKeyHandler([&](const QKeyEvent& event) {
        keys.push_back({event.type(), event.key(), event.nativeScanCode(), event.nativeVirtualKey()});
    });
    field->SetEditText("A");
    // With a handler set, typed text is refused and the program's "A" stays.
    EXPECT_FALSE(field->UserType("xyz"));
    dialog.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return dialog.isActiveWindow(); }));
    // A real focus in an active window, as a key field only gets keys while focused.
    ASSERT_TRUE(field->UserFocus());
    const Key sent[] = {
        {QEvent::KeyPress, Qt::Key_C, 54, 0x63},
        {QEvent::KeyRelease, Qt::Key_C, 54, 0x63},
        {QEvent::KeyPress, Qt::Key_Tab, 23, 0xFF09},
        {QEvent::KeyPress, Qt::Key_Return, 36, 0xFF0D},
        {QEvent::KeyPress, Qt::Key_Escape, 9, 0xFF1B},
    };
    for (const Key& k : sent) {
        // Only the C events carry text; the others are control keys that a text field would
        // normally act on.
        QKeyEvent event(k.type, k.key, Qt::NoModifier, k.scan, k.sym, 0, k.key == Qt::Key_C ? "c" : "");
        ASSERT_TRUE(field->UserKey(event));
    }
    // All five must reach the handler in order, including Tab, Return and Escape, with the codes
    // unchanged.
    ASSERT_EQ(keys.size(), std::size(sent));
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].type, sent[i].type);
        EXPECT_EQ(keys[i].key, sent[i].key);
        EXPECT_EQ(keys[i].scan, sent[i].scan);
        EXPECT_EQ(keys[i].sym, sent[i].sym);
    }
    EXPECT_EQ(field->GetEditText(), "A");
    // Enter was a key: no input done, only the focus.
    EXPECT_EQ(EventCodes(), (std::vector<int>{kEventFocus}));

    QWidget* line = field->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // The window going to the background and back: neither half may end the input or report a
    // second focus.
    for (QEvent::Type type : {QEvent::FocusOut, QEvent::FocusIn}) {
        QFocusEvent away(type, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(line, &away);
    }
    EXPECT_EQ(EventCodes(), (std::vector<int>{kEventFocus}));
    // Only an actual leave commits, reporting input done once.
    ASSERT_TRUE(field->UserLeave());
    EXPECT_EQ(EventCodes(), (std::vector<int>{kEventFocus, kEventInputDone}));

    // Without a handler it is a text field again.
    field->SetKeyHandler(nullptr);
    EXPECT_TRUE(field->UserType("xyz"));
    EXPECT_EQ(field->GetEditText(), "xyz");
}

TEST_F(ControlsTest, FieldsKeepOnlyWhatTheirKindAccepts)
{
    // kDigits turns on SetDigitsOnly; kNatural sets a 0..20 range on a NumberEdit, which drops the
    // minus sign.
    enum Kind { kAny, kDigits, kNatural };  // natural: a number range without negatives
    struct Case {
        const char* name;
        const char* type;
        Kind kind;
        const char* typed;
        const char* kept;
        int number;
    };
    // Worked rows: "1a2-3" under digits keeps "123". The Arabic-Indic and Devanagari digits are
    // dropped, leaving "45". NumberEdit2 keeps a minus only in first place, so "1-2" keeps "12". A
    // backspace on an empty field leaves "" and the number 0.
    const Case cases[] = {
        {"text", "MEdit", kAny, "A b", "A b", 0},
        {"digits", "MEdit", kDigits, "1a2-3", "123", 123},
        {"digits of another script", "MEdit", kDigits, "4\u0663\u0967""5", "45", 45},
        {"number", "NumberEdit", kAny, "-3", "-3", -3},
        {"number ignores letters", "NumberEdit", kAny, "2x5", "25", 25},
        {"minus only first", "NumberEdit2", kAny, "1-2", "12", 12},
        {"empty", "NumberEdit", kAny, "", "", 0},
        {"no minus without negatives", "NumberEdit", kNatural, "-3", "3", 3},
        {"no letters without negatives", "NumberEdit", kNatural, "1e2-", "12", 12},
        {"emptied", "NumberEdit", kNatural, "\b", "", 0},
    };
    // Ids count from 301, one per case, so no two fields share an id.
    int id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* edit = Make<MEdit>(c.type, ++id);
        ASSERT_NE(edit, nullptr);
        if (c.kind == kDigits)
            edit->SetDigitsOnly(true);
        if (c.kind == kNatural)
            dynamic_cast<NumberEdit*>(edit)->SetRange(0, 20);
        edit->UserType(c.typed);
        EXPECT_EQ(edit->GetEditText(), c.kept);
        EXPECT_EQ(edit->GetNumber(), c.number);
    }
}

TEST_F(ControlsTest, NumberStepsStayInRangeAndReportClicks)
{
    auto* lines = Make<NumberEdit2>("NumberEdit2", 247, {10, 10, 130, 42});
    lines->SetRange(1, 20);
    // The range 1..20 is set before the text, so the steps below are clamped to it.
    lines->SetEditText("19");
    EXPECT_TRUE(lines->ClickUp());
    EXPECT_EQ(lines->GetEditText(), "20");
    // At the top the step still returns true, but only the first ClickUp, 19→20, was reported.
    EXPECT_TRUE(lines->ClickUp());  // at the top: nothing changes, nothing reported
    EXPECT_EQ(lines->GetEditText(), "20");
    EXPECT_EQ(dialog.events, (std::vector<Event>{{247, kEventClick, 0, 0}}));

    lines->SetEditText("1");
    // At the bottom, 1 stays 1 and nothing is reported.
    EXPECT_TRUE(lines->ClickDown());
    EXPECT_EQ(lines->GetEditText(), "1");
    lines->SetEditText("abc");  // not a number: the step starts from 0
    EXPECT_TRUE(lines->ClickUp());
    EXPECT_EQ(lines->GetEditText(), "1");
    // The two reports are the 19→20 step and the step from "abc" to 1.
    EXPECT_EQ(dialog.events.size(), 2u);

    auto* response = Make<NumberEdit>("NumberEdit", 85, {10, 60, 130, 92});
    response->SetEditText("7");
    // No range was set here; the step from 7 to 6 is reported like the others.
    response->ClickDown();
    EXPECT_EQ(response->GetEditText(), "6");
    EXPECT_EQ(dialog.events.back(), (Event{85, kEventClick, 0, 0}));
}

// ---- Sliders ----------------------------------------------------------------

TEST_F(ControlsTest, SliderReportsWhileDraggedAndOnRelease)
{
    // For a slider flag1 and flag2 are the range, here 0..19.
    auto* speed = Make<MSlider>("MSlider", 238, {10, 10, 210, 30}, 0, 19);
    EXPECT_EQ(speed->GetMin(), 0);
    EXPECT_EQ(speed->GetMax(), 19);
    // A user move reports the value change and then a click.
    ASSERT_TRUE(speed->UserSetProgress(9));
    EXPECT_EQ(speed->GetProgress(), 9);
    EXPECT_EQ(dialog.events,
              (std::vector<Event>{{238, kEventValue, 0, 0}, {238, kEventClick, 0, 0}}));

    dialog.events.clear();
    // 40 is clamped to the maximum 19, and -4 to the minimum 0.
    speed->UserSetProgress(40);
    EXPECT_EQ(speed->GetProgress(), 19);
    speed->SetProgress(-4);
    EXPECT_EQ(speed->GetProgress(), 0);

    // A real drag from the left end to the right end.
    dialog.events.clear();
    // Sends a mouse event at x on the slider's middle line, with the left button as the cause and
    // `buttons` as held.
    auto send = [&](QEvent::Type type, qreal x, Qt::MouseButtons buttons) {
        const QPointF at(x, speed->height() / 2.0);
        QMouseEvent e(type, at, speed->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(speed, &e);
    };
    // Four mouse events give two value reports and one click. The value was already 0 from
    // SetProgress(-4), so the drag starts where the slider stands.
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    send(QEvent::MouseMove, speed->width() / 2.0, Qt::LeftButton);
    // 50 past the right end: the value stops at the maximum, 19.
    send(QEvent::MouseMove, speed->width() + 50, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, speed->width() + 50, Qt::NoButton);
    EXPECT_EQ(speed->GetProgress(), 19);
    EXPECT_EQ(EventCodes(), (std::vector<int>{kEventValue, kEventValue, kEventClick}));
}

TEST_F(ControlsTest, SliderRangeIsKeptOrderedAndClampsTheValue)
{
    auto* dpi = Make<DPISlider>("DPISlider", 107);
    // Given reversed, the bounds are put in order, min 1 and max 160.
    dpi->SetRange(160, 1);
    EXPECT_EQ(dpi->GetMin(), 1);
    EXPECT_EQ(dpi->GetMax(), 160);
    dpi->SetProgress(150);
    // Shrinking the range pulls the value of 150 down to the new maximum, 144.
    dpi->SetRange(1, 144);
    EXPECT_EQ(dpi->GetProgress(), 144);
    // Flags that are no range are ignored.
    auto* plain = Make<MSlider>("MSlider", 108, {10, 50, 210, 70}, 5, 5);
    EXPECT_EQ(plain->GetMin(), 0);
    EXPECT_EQ(plain->GetMax(), 100);
}

// ---- DPI stages -------------------------------------------------------------

TEST_F(ControlsTest, TypingADpiValueReportsValueEventsThenInputDone)
{
    auto* stage = Make<DPIControl>("DPIControl", 103);
    // Colour and value set by the program report nothing; only the typing below does.
    stage->SetValue(2400);
    stage->SetColor(0xFF0000);
    EXPECT_EQ(stage->GetColor(), 0xFF0000u);
    // One value event for each of the three digits, then one input done at the commit, all under
    // the stage's id 103.
    ASSERT_TRUE(stage->UserType("151"));
    EXPECT_EQ(stage->GetValue(), 151);
    EXPECT_EQ(EventCodes(),
              (std::vector<int>{kEventValue, kEventValue, kEventValue, kEventInputDone}));
    for (const Event& e : dialog.events)
        EXPECT_EQ(e.id, 103);
    EXPECT_FALSE(stage->GetCheck());  // typing does not make it the current stage

    dialog.events.clear();
    // Only the first five digits are kept: 12345.
    stage->UserType("1234567");  // five digits at most
    EXPECT_EQ(stage->GetValue(), 12345);

    // Digits only: no sign, no letters, no digits of other scripts.
    stage->UserType("-8a0\u06F0""0");
    EXPECT_EQ(stage->GetValue(), 800);
    EXPECT_FALSE(stage->IsEmpty());
    // A backspace without a commit empties the stage, and an empty stage reads as 0.
    stage->UserType("\b", false);
    EXPECT_TRUE(stage->IsEmpty());
    EXPECT_EQ(stage->GetValue(), 0);
    stage->SetEnabled(false);
    EXPECT_FALSE(stage->UserType("1"));
}

// With a real focus, in a window that is active: a commit lets go of the
// field, so that nothing later (another field taking the focus, another
// window taking the activation) commits the same input again.
TEST_F(ControlsTest, ACommittedFieldLetsGoOfTheFocus)
{
    dialog.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return dialog.isActiveWindow(); }));
    auto* stage = Make<DPIControl>("DPIControl", 105);
    auto* other = Make<MEdit>("MEdit", 85, {10, 60, 210, 92});
    stage->SetValue(2400);

    ASSERT_TRUE(stage->UserFocus());
    // Committing with Enter also gives up the focus, so the stage reports input done exactly once.
    ASSERT_TRUE(stage->UserType("5000"));
    EXPECT_FALSE(stage->HasFocus());
    const std::vector<int> codes = EventCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kEventInputDone), 1);

    dialog.events.clear();
    // The stage already let go, so focusing the other field adds only its own focus event.
    ASSERT_TRUE(other->UserFocus());
    EXPECT_EQ(EventCodes(), (std::vector<int>{kEventFocus}));

    // Typing without Enter: committed once when another field takes the focus.
    ASSERT_TRUE(stage->UserFocus());
    ASSERT_TRUE(stage->UserType("6000", false));
    dialog.events.clear();
    ASSERT_TRUE(other->UserFocus());
    // Order matters: the stage's pending input is committed before the other field reports its
    // focus.
    EXPECT_EQ(dialog.events, (std::vector<Event>{{105, kEventInputDone, 0, 0}, {85, kEventFocus, 0, 0}}));
    EXPECT_FALSE(stage->HasFocus());

    // The program's value replaces what was typed: nothing left to commit
    // when the window loses the activation.
    ASSERT_TRUE(stage->UserFocus());
    ASSERT_TRUE(stage->UserType("7000", false));
    // The program's value replaces the uncommitted typing, leaving nothing to commit.
    stage->SetValue(3200);
    dialog.events.clear();
    // A separate top-level window taking the activation away from the dialog.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return elsewhere.isActiveWindow(); }));
    EXPECT_TRUE(dialog.events.empty());
    EXPECT_EQ(stage->GetValue(), 3200);
}

// ---- Tabs and pages ---------------------------------------------------------

TEST_F(ControlsTest, TabsShowTheirPagesAndReportTheIndex)
{
    struct Tab {
        int id;
        const char* icon;
        int page;
    };
    // Tab ids skip 5, so past the fourth tab the index and the id differ: index 4 is id 6, page
    // 50.
    const Tab tabs[] = {{1, "icon\\tab_home.png", 51}, {2, "icon\\tab_key.png", 46},
                        {3, "icon\\tab_dpi.png", 47},  {4, "icon\\tab_macro.png", 48},
                        {6, "icon\\tab_set.png", 50}};
    // Each page is created before the tab that names it, so selecting a tab can find its page.
    for (const Tab& t : tabs)
        ASSERT_NE(dialog.CreateControl("MTabLayout", t.page, {0, 140, 1121, 700}), nullptr);
    auto* selector = Make<MTabCtrl>("MTabCtrl", 45, {20, 70, 420, 130});
    for (const Tab& t : tabs)
        selector->InsertItem(t.id, t.icon, "tab", t.page);
    // Selecting from the program shows page 51 and reports nothing.
    EXPECT_TRUE(selector->SetSelectItem(0));
    auto visiblePages = [&] {
        std::vector<int> shown;
        for (const Tab& t : tabs) {
            if (dialog.GetControl(t.page)->IsVisible())
                shown.push_back(t.page);
        }
        return shown;
    };
    EXPECT_EQ(visiblePages(), std::vector<int>{51});
    EXPECT_TRUE(dialog.events.empty());

    ASSERT_TRUE(selector->ClickItem(4));
    // p1 is the index and p2 the tab's id. GetItemID maps the index back to the id.
    EXPECT_EQ(dialog.events, (std::vector<Event>{{45, kEventClick, 4, 6}}));
    EXPECT_EQ(selector->GetItemID(dialog.events[0].p1), 6);
    EXPECT_EQ(visiblePages(), std::vector<int>{50});

    // The shown tab again: nothing changes.
    selector->ClickItem(4);
    EXPECT_EQ(dialog.events.size(), 1u);

    // Five tabs, so index 5 is one past the end; both it and -1 give -1.
    EXPECT_EQ(selector->GetItemID(5), -1);
    EXPECT_EQ(selector->GetItemID(-1), -1);
    EXPECT_FALSE(selector->SetSelectItem(5));
    EXPECT_FALSE(selector->ClickItem(7));
    EXPECT_TRUE(selector->SetItemText(1, "Keys"));
    EXPECT_FALSE(selector->SetItemText(9, "x"));

    // Disabled until a device is found.
    selector->SetEnabled(false);
    EXPECT_FALSE(selector->ClickItem(1));
    EXPECT_EQ(selector->GetSelectItem(), 4);
}

TEST_F(ControlsTest, TallTabControlsStackTheirItems)
{
    // An 80 x 400 control is taller than wide, so its items stack top to bottom.
    auto* selector = Make<MTabCtrl>("MTabCtrl", 45, {0, 100, 80, 500});
    selector->InsertItem(1, "", "a");
    selector->InsertItem(2, "", "b");
    selector->InsertItem(3, "", "c");
    // Index 2 is the third item, whose id is 3.
    ASSERT_TRUE(selector->ClickItem(2));
    EXPECT_EQ(dialog.events, (std::vector<Event>{{45, kEventClick, 2, 3}}));
    // A click between items picks nothing.
    dialog.events.clear();
    // Two units above the bottom edge, below the three stacked items, so the click lands on no
    // item.
    selector->ClickAt(QPointF(selector->width() / 2.0, selector->height() - 2.0));
    EXPECT_TRUE(dialog.events.empty());
}

// ---- Status pictures --------------------------------------------------------

TEST_F(ControlsTest, BatteryKeepsItsLevelInRange)
{
    auto* battery = Make<BatteryCtrl>("BatteryCtrl", 40, {900, 20, 930, 36});
    // A new battery starts in state 2.
    EXPECT_EQ(battery->GetState(), 2);
    // The level is clamped to 0..100: 140 reads 100 and -5 reads 0.
    battery->SetBatteryInfo(140, 1);
    EXPECT_EQ(battery->GetLevel(), 100);
    EXPECT_EQ(battery->GetState(), 1);
    battery->SetBatteryInfo(-5, 0);
    EXPECT_EQ(battery->GetLevel(), 0);
    // Every state draws, with the skin and without it.
    for (int state : {0, 1, 2}) {
        battery->SetBatteryInfo(15, state);
        EXPECT_FALSE(battery->grab().isNull());
        // A missing image must still draw. The real icons are set back after each state so the
        // next round starts with the skin.
        battery->SetBatteryIcon("icon\\missing.png", "", "");
        EXPECT_FALSE(battery->grab().isNull());
        battery->SetBatteryIcon("icon\\icon_battery_bkg.png", "icon\\icon_charge.png",
                                "icon\\icon_batteryvalue.png");
    }
}

// Pixels of a strong colour, as the accent is; grey and the dark panels are not.
int ColouredPixels(const QImage& image, const QRect& area)
{
    // Counts pixels that are mostly opaque (alpha > 128), strongly saturated (> 150 of 255) and
    // not dark (value > 120). The loops include bottom() and right(), which for a QRect are the
    // last row and column, so the whole area is covered once.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 128 && c.hsvSaturation() > 150 && c.value() > 120)
                ++count;
        }
    }
    return count;
}

TEST_F(ControlsTest, ADeviceStateWithoutALiveLinkLosesItsColour)
{
    auto* state = Make<CDeviceState>("CDeviceState", 41, {780, 18, 940, 46});
    state->SetImage("img_state.png");
    state->SetTitle("Mouse offline");
    // Lit by default, with some coloured pixels in the image; unlit, none at all at the same size.
    EXPECT_TRUE(state->IsLit());
    const QImage lit = state->grab().toImage();
    EXPECT_GT(ColouredPixels(lit, lit.rect()), 10);
    state->SetLit(false);
    EXPECT_FALSE(state->IsLit());
    const QImage unlit = state->grab().toImage();
    EXPECT_EQ(ColouredPixels(unlit, unlit.rect()), 0);
    EXPECT_EQ(unlit.size(), lit.size());
}

TEST_F(ControlsTest, AMarkedButtonCarriesADotInItsCorner)
{
    auto* apply = Make<MButton>("MButton", 88, {900, 714, 1020, 752});
    apply->SetTitle("Apply");
    const QImage plain = apply->grab().toImage();
    // The top-right area: from three quarters of the width to the right edge, over the top half of
    // the height.
    const QRect corner(plain.width() * 3 / 4, 0, plain.width() / 4, plain.height() / 2);
    EXPECT_FALSE(apply->IsMarked());
    apply->SetMarked(true);
    EXPECT_TRUE(apply->IsMarked());
    const QImage marked = apply->grab().toImage();
    EXPECT_GT(ColouredPixels(marked, corner), ColouredPixels(plain, corner) + 10);
    apply->SetMarked(false);
    // Unmarking must give back exactly the plain image, pixel for pixel.
    EXPECT_EQ(apply->grab().toImage(), plain);
}

TEST_F(ControlsTest, BusyPictureAnimatesWhileRunning)
{
    for (const char* name : {"loading.gif", "no_such.gif"}) {
        SCOPED_TRACE(name);
        // Ids 30 and 31, told apart by the first letter of the file name. Only the real GIF is
        // played as an image; the missing one must still animate.
        auto* busy = Make<CGifPicture>("CGifPicture", name[0] == 'l' ? 30 : 31, {1, 1, 101, 101});
        busy->SetImage(name);
        EXPECT_EQ(busy->PlaysImage(), name[0] == 'l');
        busy->SetRunState(true);
        const int first = busy->CurrentFrame();
        // Running means the frame number changes over time, whether the image exists or not.
        EXPECT_TRUE(WaitFor([&] { return busy->CurrentFrame() != first; }));
        busy->SetRunState(false);
        ProcessEvents();
        const int stopped = busy->CurrentFrame();
        // Several rounds of events after stopping: the frame must stay where it stopped.
        for (int i = 0; i < 5; ++i)
            ProcessEvents();
        EXPECT_EQ(busy->CurrentFrame(), stopped);
        EXPECT_FALSE(busy->IsRunning());
    }
}

// ---- Skin -------------------------------------------------------------------

// ---- MouseCtrl ---------------------------------------------------------------

TEST_F(ControlsTest, CalloutsHoldTheirItemsBoxesAndSelection)
{
    // Callouts laid out from origin (180, 100) with labels 140 x 46. AddItem returns the new
    // item's index, counting from 0.
    auto* callouts = Make<MouseCtrl>("MouseCtrl", 87, {0, 0, 640, 600});
    callouts->SetOrigin({180, 100});
    callouts->SetLabelSize(140, 46);
    EXPECT_EQ(callouts->AddItem(1, "Button 1", MouseCtrl::kLeft, {-24, 0}, {80, 50}), 0);
    EXPECT_EQ(callouts->AddItem(3, "Button 2", MouseCtrl::kRight, {200, 50}, {304, 10}), 1);
    // An unknown side is the left one.
    EXPECT_EQ(callouts->AddItem(9, "Button 3", 7, {-24, 300}, {30, 300}), 2);
    EXPECT_EQ(callouts->GetItemCount(), 3);
    // Index 1 holds id 3; index 3 is one past the last, so it gives -1.
    EXPECT_EQ(callouts->GetItemID(1), 3);
    EXPECT_EQ(callouts->GetItemID(3), -1);
    EXPECT_EQ(callouts->GetItemCaption(0), "Button 1");

    // A left box ends at its first point, a right one begins at its second.
    EXPECT_EQ(callouts->LabelRect(0), (MRect{16, 77, 156, 123}));
    EXPECT_EQ(callouts->AnchorPoint(0), (MPoint{260, 150}));
    EXPECT_EQ(callouts->LabelRect(1), (MRect{484, 87, 624, 133}));
    EXPECT_EQ(callouts->AnchorPoint(1), (MPoint{380, 150}));
    EXPECT_EQ(callouts->LabelRect(2).right, 156);
    // An index out of range gives an empty rectangle.
    EXPECT_EQ(callouts->LabelRect(5), MRect{});

    EXPECT_EQ(callouts->GetSelectItem(), -1);
    EXPECT_TRUE(callouts->SetSelectItem(1));
    EXPECT_EQ(callouts->GetSelectItem(), 1);
    // Index 3 is out of range: refused, and the selection stays at 1.
    EXPECT_FALSE(callouts->SetSelectItem(3));
    EXPECT_EQ(callouts->GetSelectItem(), 1);
    EXPECT_TRUE(callouts->SetItemText(1, "DPI up"));
    EXPECT_EQ(callouts->GetItemText(1), "DPI up");
    EXPECT_FALSE(callouts->SetItemText(-1, "x"));
    EXPECT_TRUE(callouts->SetItemCaption(0, "Botón 1"));
    EXPECT_EQ(callouts->GetItemCaption(0), "Botón 1");

    // It only shows: a click goes on to what lies below.
    EXPECT_TRUE(callouts->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Removing all items also clears the selection.
    callouts->DelAllItems();
    EXPECT_EQ(callouts->GetItemCount(), 0);
    EXPECT_EQ(callouts->GetSelectItem(), -1);
}

TEST(Skin, NamesResolveUnderTheSkinFolder)
{
    // Backslashes in skin names become folder steps under the skin folder.
    EXPECT_EQ(SkinPath("icon\\tab_home.png"), SkinFolder() / "icon" / "tab_home.png");
    EXPECT_EQ(SkinPath("background.png"), SkinFolder() / "background.png");
    const QPixmap home = SkinImage("icon\\tab_home.png");
    ASSERT_FALSE(home.isNull());
    // Skin images carry kSkinScale as their device pixel ratio. Missing and empty names give null
    // pixmaps.
    EXPECT_DOUBLE_EQ(home.devicePixelRatio(), kSkinScale);
    EXPECT_TRUE(SkinImage("icon\\no_such.png").isNull());
    EXPECT_TRUE(SkinImage("").isNull());
}

TEST(Skin, EveryImageTheWindowNamesIsThere)
{
    const char* names[] = {
        "background.png", "bk_prompt.png", "btn_checkbox.png", "btn_more.png",
        "btn_radiobox.png", "btn_reset.png", "device\\img_mouse.png",
        "icon\\icon_battery_bkg.png", "icon\\icon_batteryvalue.png", "icon\\icon_charge.png",
        "icon\\icon_rec.png", "icon\\icon_record.png", "icon\\icon_stop_rec.png",
        "icon\\tab_dpi.png", "icon\\tab_home.png", "icon\\tab_key.png", "icon\\tab_macro.png",
        "icon\\tab_set.png", "img_area2.png", "img_area3.png", "img_area_content.png",
        "img_btn_addvalue.png", "img_btn_subtract.png", "img_button.png", "img_combobox.png",
        "img_dpi_bar.png", "img_edit.png", "img_help.png", "img_key_bkg.png", "bk_dialog.png",
        "img_recorditem_down.png", "img_recorditem_up.png", "img_slider_bar.png",
        "img_state.png", "img_switch_btn_off.png", "img_switch_btn_on.png", "loading.gif",
        "logo\\logo.png", "sysbtn_close.png", "sysbtn_maximize.png", "sysbtn_min.png",
        "sysbtn_restore.png",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Each name the window uses must load; a missing image fails with its name in the message.
        EXPECT_FALSE(SkinImage(name).isNull());
    }
    // Strips hold whole frames: four button states of equal width.
    for (const char* strip : {"img_button.png", "sysbtn_close.png", "img_combobox.png"}) {
        SCOPED_TRACE(strip);
        const QPixmap image = SkinImage(strip);
        EXPECT_EQ(image.width() % kButtonFrames, 0);
        // The fourth frame (index 3) ends at the strip's width, so equal frames cover the strip
        // with nothing left over.
        EXPECT_EQ(FrameRect(image, 3, kButtonFrames).right(), image.width());
    }
}

TEST(Skin, FontsFallBackWhenAFamilyIsMissing)
{
    // An unknown family falls back to DejaVu Sans, and a size of 0 is raised to 1 pixel.
    EXPECT_EQ(MakeFont("No Such Family 123", 14).family(), "DejaVu Sans");
    EXPECT_EQ(MakeFont("No Such Family 123", 0).pixelSize(), 1);
    Manager::SetFontName("Open Sans Semibold");
    EXPECT_EQ(Manager::FontName(), "Open Sans Semibold");
}

TEST(Skin, ColourConversionsKeepTheChannels)
{
    // A colour ref keeps red in the low byte: 255 is red, 0xFF0000 (16711680) is blue, and cyan
    // packs to 0xFFFF00. An ARGB value keeps alpha in the top byte, 0xE6 here.
    EXPECT_EQ(FromColorRef(255), QColor(255, 0, 0));
    EXPECT_EQ(FromColorRef(16711680), QColor(0, 0, 255));
    EXPECT_EQ(ToColorRef(QColor(0, 255, 255)), 16776960u);
    EXPECT_EQ(ToQColor(0xE60F161E), QColor(0x0F, 0x16, 0x1E, 0xE6));
}

}  // namespace
