// The dialog: creating controls by type name, user events reaching
// OnMessage, radio groups, modal loops ended from other threads, posted
// messages, menus, timers and scaling with the window.
#include "ui_test_support.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace qxtest;

using namespace ORMUI;

namespace {

class DialogTest : public testing::Test {
protected:
    // An ASSERT failure inside SetUp skips the test body, so no test ever runs against a dialog
    // whose main window could not be created.
    void SetUp() override { ASSERT_TRUE(dialog.CreateMain()); }

    // Creates a control by type name through the dialog and casts it to T. The cast yields null
    // when the name builds another class or nothing at all, so a caller that dereferences the
    // result relies on the name matching T. The default rect is left 10, top 10, right 110, bottom
    // 40.
    template <class T>
    T* Make(const char* type, int id, MRect rect = {10, 10, 110, 40}, const char* text = "x",
            MControl* parent = nullptr)
    {
        return dynamic_cast<T*>(dialog.CreateControl(type, id, rect, text, 0, 0, parent));
    }

    RecordingDialog dialog;
};

// ---- Creating controls ------------------------------------------------------

template <class T>
bool Is(MControl* control)
{
    // One instantiation per control class gives a plain function pointer, which is what lets the
    // case table below store a class check next to each name.
    return dynamic_cast<T*>(control) != nullptr;
}

TEST_F(DialogTest, CreatesEveryControlTypeByName)
{
    struct Case {
        const char* type;
        bool (*isRightClass)(MControl*);
    };
    const Case cases[] = {
        {"MPicture", Is<MPicture>},         {"MText", Is<MText>},
        {"CImageButton", Is<CImageButton>}, {"MTabCtrl", Is<MTabCtrl>},
        {"MTabLayout", Is<MTabLayout>},     {"MComboBox", Is<MComboBox>},
        {"NumberEdit", Is<NumberEdit>},     {"NumberEdit2", Is<NumberEdit2>},
        {"MSlider", Is<MSlider>},           {"DPISlider", Is<DPISlider>},
        {"DPIControl", Is<DPIControl>},     {"ColorButtonEx", Is<ColorButtonEx>},
        {"CRadioButton", Is<CRadioButton>}, {"CCheckButton", Is<CCheckButton>},
        {"CSwitchButton", Is<CSwitchButton>}, {"CIconButton", Is<CIconButton>},
        {"MButton", Is<MButton>},           {"CTextButton", Is<CTextButton>},
        {"CDeviceState", Is<CDeviceState>}, {"BatteryCtrl", Is<BatteryCtrl>},
        {"CGifPicture", Is<CGifPicture>},   {"CArea", Is<CArea>},
        {"CRoundArea", Is<CRoundArea>},     {"CHelpButton", Is<CHelpButton>},
        {"MEdit", Is<MEdit>},               {"MouseCtrl", Is<MouseCtrl>},
        {"MacroList", Is<MacroList>},       {"CRecordList", Is<CRecordList>},
    };
    // The pre-increment gives the first case id 101 and each later case its own id, so no creation
    // is refused as a duplicate.
    int id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MControl* control = dialog.CreateControl(c.type, ++id, {1, 2, 51, 32}, "title");
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(c.isRightClass(control));
        EXPECT_EQ(dialog.GetControl(id), control);
        EXPECT_EQ(control->GetID(), id);
        // The rect is read back exactly as given (left, top, right, bottom), not in scaled pixels.
        EXPECT_EQ(control->GetRect(), (MRect{1, 2, 51, 32}));
        EXPECT_EQ(control->GetTitle(), "title");
    }
    // Each successful creation adds exactly one control, so the dialog ends up holding one control
    // per case.
    EXPECT_EQ(dialog.Controls().size(), std::size(cases));
}

TEST_F(DialogTest, RefusesUnknownTypesTakenIdsAndForeignParents)
{
    // Any name outside the known set, including the empty one, is refused with null rather than
    // falling back to a generic control.
    EXPECT_EQ(dialog.CreateControl("MacroListX", 1, {0, 0, 10, 10}), nullptr);
    EXPECT_EQ(dialog.CreateControl("", 1, {0, 0, 10, 10}), nullptr);
    ASSERT_NE(dialog.CreateControl("MText", 1, {0, 0, 10, 10}, "first"), nullptr);
    // A taken id is refused, and the first control keeps the id; its title is still "first" on the
    // next line.
    EXPECT_EQ(dialog.CreateControl("MButton", 1, {0, 0, 10, 10}), nullptr);
    EXPECT_EQ(dialog.GetControl(1)->GetTitle(), "first");

    RecordingDialog other;
    ASSERT_TRUE(other.CreateMain());
    MControl* foreignPage = other.CreateControl("MTabLayout", 5, {0, 0, 100, 100});
    // A page that belongs to another dialog cannot be used as a parent, so controls never span two
    // dialogs.
    EXPECT_EQ(dialog.CreateControl("MButton", 2, {0, 0, 10, 10}, "", 0, 0, foreignPage), nullptr);

    EXPECT_EQ(dialog.GetControl(99), nullptr);
    // The typed lookup returns null on a class mismatch instead of handing back a wrongly cast
    // pointer.
    EXPECT_EQ(dialog.GetControl<MButton>(1), nullptr);  // it is an MText
    EXPECT_NE(dialog.GetControl<MText>(1), nullptr);
}

TEST_F(DialogTest, TypedCreationTakesTheProgramsOwnControlClasses)
{
    // A local class shows that the typed CreateControl accepts any MControl subclass, not only the
    // names in the table above. Report tags the event with the control's id.
    struct Counter : MControl {
        int clicks = 0;
        void OnUserClick(const QPointF&) override { Report(kEventClick, ++clicks); }
    };
    auto* counter = dialog.CreateControl<Counter>(7, {0, 0, 40, 40});
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(dialog.GetControl<Counter>(7), counter);
    counter->Click();
    counter->Click();
    // The value passed to Report arrives as the third field: 1 after the first click, 2 after the
    // second.
    EXPECT_EQ(dialog.events, (std::vector<Event>{{7, kEventClick, 1, 0}, {7, kEventClick, 2, 0}}));
}

// ---- User events ------------------------------------------------------------

TEST_F(DialogTest, ClicksReportTheEventOfEachControlKind)
{
    struct Case {
        const char* type;
        std::vector<int> leftClick;
        std::vector<int> rightClick;
    };
    // Buttons report click and right-click events; the static controls in the lower rows report
    // nothing, so their expected lists are empty.
    const Case cases[] = {
        {"MButton", {kEventClick}, {kEventRightClick}},
        {"CImageButton", {kEventClick}, {kEventRightClick}},
        {"CTextButton", {kEventClick}, {kEventRightClick}},
        {"CIconButton", {kEventClick}, {kEventRightClick}},
        {"CHelpButton", {kEventClick}, {kEventRightClick}},
        {"CRadioButton", {kEventClick}, {kEventRightClick}},
        {"CCheckButton", {kEventClick}, {kEventRightClick}},
        {"CSwitchButton", {kEventClick}, {kEventRightClick}},
        {"ColorButtonEx", {kEventClick}, {kEventRightClick}},
        {"MText", {}, {}},
        {"MPicture", {}, {}},
        {"CArea", {}, {}},
        {"CDeviceState", {}, {}},
        {"BatteryCtrl", {}, {}},
    };
    int id = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        MControl* control = dialog.CreateControl(c.type, ++id, {10, 10, 110, 40}, "t");
        ASSERT_NE(control, nullptr);
        // Cleared before each click so that the collected list holds only that click's events.
        dialog.events.clear();
        // Click returns true even for the static controls. The return value says whether the click
        // could be delivered, not whether anything was reported.
        EXPECT_TRUE(control->Click());
        std::vector<int> got;
        for (const Event& e : dialog.events) {
            EXPECT_EQ(e.id, id);
            got.push_back(e.event);
        }
        EXPECT_EQ(got, c.leftClick);
        dialog.events.clear();
        EXPECT_TRUE(control->RightClick());
        got.clear();
        for (const Event& e : dialog.events)
            got.push_back(e.event);
        EXPECT_EQ(got, c.rightClick);
    }
}

// A disabled control and a hidden control each make Click return false, and neither reaches the
// recorded events.
TEST_F(DialogTest, HiddenOrDisabledControlsCannotBeClicked)
{
    auto* button = Make<MButton>("MButton", 1);
    button->SetEnabled(false);
    EXPECT_FALSE(button->Click());
    button->SetEnabled(true);
    button->SetVisible(false);
    EXPECT_FALSE(button->Click());

    // A control on a hidden page is out of reach too.
    MControl* page = dialog.CreateControl("MTabLayout", 2, {0, 0, 500, 500});
    auto* onPage = Make<MButton>("MButton", 3, {10, 10, 110, 40}, "x", page);
    // Hiding only the parent page is enough to block a control whose own visibility was never
    // changed.
    page->SetVisible(false);
    EXPECT_FALSE(onPage->Click());
    page->SetVisible(true);
    EXPECT_TRUE(onPage->Click());
    // Only the click made after the page is shown again is recorded, with value 0.
    EXPECT_EQ(dialog.events, (std::vector<Event>{{3, kEventClick, 0, 0}}));
}

TEST_F(DialogTest, APressReleasedOutsideTheControlIsNoClick)
{
    auto* button = Make<MButton>("MButton", 1);
    const QPointF inside(5, 5), outside(-20, 5);
    // The mouse events are sent directly, without the Click helper. The press is at (5,5) inside
    // the control; the release is at (-20,5), left of it.
    QMouseEvent press(QEvent::MouseButtonPress, inside, button->mapToGlobal(inside),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, button->mapToGlobal(outside),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    // A click counts only when the release lands inside the control, so this press and release
    // report nothing.
    EXPECT_TRUE(dialog.events.empty());
}

TEST_F(DialogTest, RadioGroupsAreExclusiveByNameWithinTheDialog)
{
    CRadioButton* a[3];
    // All three radios share one group name. The second name, the ungrouped radio and the check
    // box set up below act as bystanders whose state must not change.
    for (int i = 0; i < 3; ++i) {
        a[i] = Make<CRadioButton>("CRadioButton", 10 + i);
        a[i]->SetGroupName("IDC_PER_STC_LOD");
    }
    auto* b = Make<CRadioButton>("CRadioButton", 20);
    b->SetGroupName("IDC_SYS_STC_SROLL");
    auto* loner = Make<CRadioButton>("CRadioButton", 21);  // no group
    auto* box = Make<CCheckButton>("CCheckButton", 22);
    box->SetGroupName("IDC_PER_STC_LOD");  // a check box is never exclusive

    // The bystanders are checked before a[0], so the asserts after the click show that it clears
    // only the members of its own group.
    b->SetCheck(true);
    loner->SetCheck(true);
    box->SetCheck(true);
    a[0]->SetCheck(true);
    EXPECT_TRUE(a[0]->GetCheck());

    a[1]->Click();
    EXPECT_FALSE(a[0]->GetCheck());
    EXPECT_TRUE(a[1]->GetCheck());
    EXPECT_FALSE(a[2]->GetCheck());
    EXPECT_TRUE(b->GetCheck());
    EXPECT_TRUE(loner->GetCheck());
    EXPECT_TRUE(box->GetCheck());
    // Only the user click is reported; none of the SetCheck calls above added an event.
    EXPECT_EQ(dialog.events, (std::vector<Event>{{11, kEventClick, 0, 0}}));

    // Clicking the checked radio keeps it checked and still reports.
    a[1]->Click();
    EXPECT_TRUE(a[1]->GetCheck());
    // A second click on the already checked radio adds one more event, bringing the total to two.
    EXPECT_EQ(dialog.events.size(), 2u);

    // The program's SetCheck keeps the group exclusive and reports nothing.
    dialog.events.clear();
    // SetCheck from the program clears a[1] just as a click would, but leaves the recorded events
    // empty.
    a[2]->SetCheck(true);
    EXPECT_FALSE(a[1]->GetCheck());
    EXPECT_TRUE(a[2]->GetCheck());
    EXPECT_TRUE(dialog.events.empty());

    // A group in another dialog is another group.
    RecordingDialog other;
    ASSERT_TRUE(other.CreateMain());
    auto* elsewhere = other.CreateControl<CRadioButton>(10, {0, 0, 50, 20});
    elsewhere->SetGroupName("IDC_PER_STC_LOD");
    elsewhere->Click();
    // A radio with the same group name in another dialog does not clear a[2], so groups are looked
    // up per dialog.
    EXPECT_TRUE(a[2]->GetCheck());
}

TEST_F(DialogTest, ReportRateButtonsAndDpiStagesFormGroupsToo)
{
    ColorButtonEx* rate[4];
    for (int i = 0; i < 4; ++i) {
        // The rate buttons get ids 114 to 117, so rate[1] is id 115. The stages get ids 101 to
        // 103, stacked 40 design pixels apart, so stage[2] is id 103.
        rate[i] = Make<ColorButtonEx>("ColorButtonEx", 114 + i);
        rate[i]->SetGroupName("REPORTRATE");
    }
    DPIControl* stage[3];
    for (int i = 0; i < 3; ++i) {
        stage[i] = Make<DPIControl>("DPIControl", 101 + i, {10, 50 + 40 * i, 210, 80 + 40 * i});
        stage[i]->SetGroupName("MOUSE_DPICTRL");
    }
    rate[3]->SetCheck(true);
    stage[0]->SetCheck(true);
    rate[1]->Click();
    stage[2]->Click();
    EXPECT_FALSE(rate[3]->GetCheck());
    EXPECT_TRUE(rate[1]->GetCheck());
    EXPECT_FALSE(stage[0]->GetCheck());
    EXPECT_TRUE(stage[2]->GetCheck());
    // Each group reports only its own click, in click order.
    EXPECT_EQ(dialog.events,
              (std::vector<Event>{{115, kEventClick, 0, 0}, {103, kEventClick, 0, 0}}));
}

TEST_F(DialogTest, CheckBoxesAndSwitchesFlipOnEveryClick)
{
    auto* box = Make<CCheckButton>("CCheckButton", 135);
    auto* toggle = Make<CSwitchButton>("CSwitchButton", 265, {200, 10, 244, 32});
    box->Click();
    toggle->Click();
    EXPECT_TRUE(box->GetCheck());
    EXPECT_TRUE(toggle->GetCheck());
    box->Click();
    toggle->Click();
    EXPECT_FALSE(box->GetCheck());
    EXPECT_FALSE(toggle->GetCheck());
    // Each of the four clicks flips the state and reports once, giving four events.
    EXPECT_EQ(dialog.events.size(), 4u);
}

TEST_F(DialogTest, ChangesMadeByTheProgramReportNothing)
{
    auto* radio = Make<CRadioButton>("CRadioButton", 1);
    auto* box = Make<CCheckButton>("CCheckButton", 2);
    auto* combo = Make<MComboBox>("MComboBox", 3);
    auto* slider = Make<MSlider>("MSlider", 4);
    auto* edit = Make<MEdit>("MEdit", 5);
    auto* number = Make<NumberEdit>("NumberEdit", 6);
    auto* stage = Make<DPIControl>("DPIControl", 7);
    auto* tabs = Make<MTabCtrl>("MTabCtrl", 8, {0, 0, 400, 60});
    auto* toggle = Make<CSwitchButton>("CSwitchButton", 9);
    // The item data values 10 and 20 let SelectData pick an item by its data rather than by its
    // position.
    combo->AddItem("a", 10);
    combo->AddItem("b", 20);
    tabs->InsertItem(1, "icon\\tab_home.png", "Home");
    tabs->InsertItem(2, "icon\\tab_key.png", "Keys");

    radio->SetCheck(true);
    box->SetCheck(true);
    toggle->SetCheck(true);
    combo->SetCurSel(1);
    // SelectData(10) moves the selection from index 1 back to the item whose data is 10, which is
    // why GetCurData later returns 10.
    combo->SelectData(10);
    slider->SetProgress(40);
    edit->SetEditText("hello");
    number->SetEditText("12");
    stage->SetValue(1600);
    stage->SetCheck(true);
    tabs->SetSelectItem(1);
    edit->SetTitle("t");
    // Flushing queued events catches any report that would be deferred through the event loop, not
    // only those sent at once.
    ProcessEvents();

    EXPECT_TRUE(dialog.events.empty());
    EXPECT_EQ(combo->GetCurData(), 10);
    EXPECT_EQ(slider->GetProgress(), 40);
    EXPECT_EQ(edit->GetEditText(), "hello");
    EXPECT_EQ(stage->GetValue(), 1600);
    EXPECT_EQ(tabs->GetSelectItem(), 1);
}

// ---- Modal loops and threads ------------------------------------------------

TEST_F(DialogTest, DoOKFromAnotherThreadEndsTheModalLoop)
{
    // The worker may call DoOK before or after ShowModal enters its loop; either order has to end
    // the loop with the OK result.
    std::thread worker([this] { dialog.DoOK(); });
    const int result = dialog.ShowModal(true);
    worker.join();
    EXPECT_EQ(result, kResultOK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.InModalLoop());
}

TEST_F(DialogTest, EndingCallsGiveTheirResults)
{
    struct Case {
        const char* name;
        std::function<void(RecordingDialog&)> end;
        int result;
    };
    const Case cases[] = {
        {"DoOK", [](RecordingDialog& d) { d.DoOK(); }, kResultOK},
        {"DoCancel", [](RecordingDialog& d) { d.DoCancel(); }, kResultCancel},
        {"DestroyWindow", [](RecordingDialog& d) { d.DestroyWindow(); }, kResultNone},
        {"close", [](RecordingDialog& d) { d.close(); }, kResultCancel},
        {"first end wins", [](RecordingDialog& d) { d.DoCancel(); d.DoOK(); }, kResultCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDialog d;
        ASSERT_TRUE(d.CreateMain());
        // The end call is queued, so it runs inside the modal loop after ShowModal has started it.
        QMetaObject::invokeMethod(&d, [&] { c.end(d); }, Qt::QueuedConnection);
        EXPECT_EQ(d.ShowModal(true), c.result);
    }
}

TEST_F(DialogTest, EndedBeforeTheLoopStartsReturnsAtOnce)
{
    // A result set before the loop starts is kept, so ShowModal returns it at once instead of
    // blocking.
    dialog.DoOK();
    EXPECT_EQ(dialog.ShowModal(true), kResultOK);
    // The window can run again afterwards, and a worker may end it before
    // the loop has even started.
    std::thread([this] { dialog.DoCancel(); }).join();
    EXPECT_EQ(dialog.ShowModal(false), kResultCancel);
}

TEST_F(DialogTest, ShowModalNeedsACreatedWindow)
{
    RecordingDialog never;
    // A dialog that was never created returns -1 from ShowModal.
    EXPECT_EQ(never.ShowModal(true), -1);
    // A zero-width rect is refused. After one successful Create, a second Create on the same
    // object is refused too.
    EXPECT_FALSE(never.Create(nullptr, "x", kWsPopup, 0, {0, 0, 0, 10}));
    EXPECT_TRUE(never.Create(nullptr, "x", kWsPopup, 0, {0, 0, 10, 10}));
    EXPECT_FALSE(never.Create(nullptr, "x", kWsPopup, 0, {0, 0, 10, 10}));
}

TEST_F(DialogTest, PostedMessagesArriveOnTheUiThreadInOrder)
{
    const std::thread::id ui = std::this_thread::get_id();
    std::thread worker([this] {
        // Giving each message wparam i and lparam -i lets the checks below confirm both the
        // delivery order and the values. DoOK is posted after all 50 messages.
        for (int i = 0; i < 50; ++i)
            dialog.PostMessage(1714, uintptr_t(i), -i);
        dialog.DoOK();
    });
    EXPECT_EQ(dialog.ShowModal(false), kResultOK);
    worker.join();
    // Any message still queued when the loop ended is delivered here, before the count is checked.
    ProcessEvents();
    ASSERT_EQ(dialog.messages.size(), 50u);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(dialog.messages[size_t(i)].msg, 1714u);
        EXPECT_EQ(dialog.messages[size_t(i)].wparam, uintptr_t(i));
        EXPECT_EQ(dialog.messages[size_t(i)].lparam, -i);
        // Every message is handled on the thread that ran ShowModal, not on the worker that posted
        // it.
        EXPECT_EQ(dialog.messages[size_t(i)].thread, ui);
    }
}

TEST_F(DialogTest, RunOnUiThreadCallsComeBackToTheUiThread)
{
    const std::thread::id ui = std::this_thread::get_id();
    std::atomic<int> value{0};
    std::thread::id ranOn;
    std::thread worker([&] {
        // This call blocks the worker until the lambda has finished on the UI thread.
        dialog.RunOnUiThreadAndWait([&] {
            ranOn = std::this_thread::get_id();
            value = 7;
        });
        // The call has run by now.
        dialog.RunOnUiThread([&] { value = value * 10; });
        dialog.DoOK();
    });
    dialog.ShowModal(false);
    worker.join();
    // RunOnUiThread does not wait, so its call may still be queued when the loop ends; this flush
    // runs it.
    ProcessEvents();
    EXPECT_EQ(ranOn, ui);
    EXPECT_EQ(value, 70);
}

TEST_F(DialogTest, AWindowDeletedInsideItsOwnLoopEndsIt)
{
    auto* d = new RecordingDialog;
    ASSERT_TRUE(d->CreateMain());
    // The queued delete runs inside the dialog's own modal loop, and the loop then ends with
    // kResultNone.
    QMetaObject::invokeMethod(d, [d] { delete d; }, Qt::QueuedConnection);
    EXPECT_EQ(d->ShowModal(true), kResultNone);
}

// ---- Menus, timers ----------------------------------------------------------

TEST_F(DialogTest, MenuPostsTheChosenItemToItsDialog)
{
    // The menu takes its owning dialog, a screen position, and the message id (1709) that it posts
    // when an item is chosen.
    MenuWnd* menu = MenuWnd::Create(&dialog, dialog.ClientToScreen({100, 100}), 1709, 80);
    ASSERT_NE(menu, nullptr);
    menu->AddMenu("Copy", 101);
    menu->AddMenu("Delete", 102);
    menu->Show();
    ASSERT_EQ(dialog.ActiveMenu(), menu);
    EXPECT_EQ(menu->ItemIds(), (std::vector<int>{101, 102}));
    // Id 103 was never added, so Choose fails and nothing is posted.
    EXPECT_FALSE(menu->Choose(103));
    EXPECT_TRUE(menu->Choose(102));
    ProcessEvents();
    ASSERT_EQ(dialog.messages.size(), 1u);
    EXPECT_EQ(dialog.messages[0].msg, 1709u);
    // The chosen item's id arrives as the lparam of the posted 1709 message.
    EXPECT_EQ(dialog.messages[0].lparam, 102);
    EXPECT_EQ(dialog.ActiveMenu(), nullptr);  // closed and deleted
    // A menu without an owning dialog is refused with null.
    EXPECT_EQ(MenuWnd::Create(nullptr, {0, 0}, 1709), nullptr);
}

TEST_F(DialogTest, TimersTickWithTheirIdsUntilKilled)
{
    // Two timers with ids 10 and 11 run together; the wait requires at least two ticks from each.
    dialog.SetMTimer(5, 10);
    dialog.SetMTimer(5, 11);
    ASSERT_TRUE(WaitFor([&] {
        return std::count(dialog.timers.begin(), dialog.timers.end(), 10) >= 2 &&
               std::count(dialog.timers.begin(), dialog.timers.end(), 11) >= 2;
    }));
    dialog.KillMTimer(10);
    // Killing an id that was never set is ignored and leaves timer 11 running.
    dialog.KillMTimer(99);  // unknown: nothing happens
    dialog.timers.clear();
    // After the kill, three further ticks arrive, and none of them carry id 10.
    ASSERT_TRUE(WaitFor([&] { return dialog.timers.size() >= 3; }));
    EXPECT_EQ(std::count(dialog.timers.begin(), dialog.timers.end(), 10), 0);
}

TEST_F(DialogTest, InitUiRunsBeforeOnInitDialogAndBuildsTheControls)
{
    RecordingDialog d;
    int controlsSeenAtInit = -1;
    // The build callback runs inside CreateMain. It sees initCalls still at 0, which proves that
    // it runs before OnInitDialog.
    d.build = [&](RecordingDialog& self) {
        self.CreateControl("MText", 1, {0, 0, 10, 10});
        controlsSeenAtInit = self.initCalls;
    };
    ASSERT_TRUE(d.CreateMain());
    EXPECT_EQ(controlsSeenAtInit, 0);
    EXPECT_EQ(d.initCalls, 1);
    ASSERT_FALSE(d.sizes.empty());
    // 1121 by 780 is the first size reported. The scaling test below treats it as the design size
    // that rects are given in.
    EXPECT_EQ(d.sizes.back(), (MRect{0, 0, 1121, 780}));
}

// ---- Scaling ----------------------------------------------------------------

TEST_F(DialogTest, ResizingScalesEveryControlAndItsFont)
{
    auto* text = Make<MText>("MText", 1, {100, 100, 300, 140});
    text->SetFontWidth(20);
    MControl* page = dialog.CreateControl("MTabLayout", 2, {200, 200, 1000, 700});
    auto* onPage = Make<MButton>("MButton", 3, {300, 260, 400, 300}, "x", page);
    dialog.SetMessage("No device", {0, 700, 1121, 740}, 16);

    // 561/1121 is about 0.5004 and 390/780 is exactly 0.5; the expected scale of 0.5 is the
    // smaller of the two. The text rect 100,100,300,140 becomes x 50, y 50, width 100, height 20,
    // and its font size goes from 20 to 10.
    dialog.resize(561, 390);
    EXPECT_DOUBLE_EQ(dialog.Scale(), 0.5);
    EXPECT_EQ(dialog.sizes.back(), (MRect{0, 0, 561, 390}));
    EXPECT_EQ(text->geometry(), QRect(50, 50, 100, 20));
    EXPECT_EQ(text->font().pixelSize(), 10);
    EXPECT_EQ(page->geometry(), QRect(100, 100, 400, 250));
    // The button's design rect 300,260,400,300 minus the page origin 200,200 gives 100,60. Scaled
    // by 0.5, that is 50,30 with size 50 by 20, placed inside the page widget.
    EXPECT_EQ(onPage->geometry(), QRect(50, 30, 50, 20));  // relative to the page
    EXPECT_EQ(dialog.GetMessage(), "No device");

    // A wider window keeps the shapes: the design area is centred.
    dialog.resize(2242, 780);
    EXPECT_DOUBLE_EQ(dialog.Scale(), 1.0);
    EXPECT_EQ(text->geometry(), QRect(661, 100, 200, 40));

    dialog.resize(2242, 1560);
    // Both ratios are 2. The rect doubles to 200,200,400,80, and the font size doubles to 40.
    EXPECT_DOUBLE_EQ(dialog.Scale(), 2.0);
    EXPECT_EQ(text->geometry(), QRect(200, 200, 400, 80));
    EXPECT_EQ(text->font().pixelSize(), 40);

    // A rectangle set later is scaled the same way.
    text->SetRect({10, 20, 30, 40});
    // The design rect 10,20,30,40 at scale 2 gives x 20, y 40, width (30-10)*2 = 40 and height
    // (40-20)*2 = 40.
    EXPECT_EQ(text->geometry(), QRect(20, 40, 40, 40));
}

TEST_F(DialogTest, MaximiseTogglesAndRelaysTheControls)
{
    auto* text = Make<MText>("MText", 1, {100, 100, 300, 140});
    dialog.OnMaximize();
    // Maximising reaches the window asynchronously, so the test waits on the state instead of
    // checking at once.
    ASSERT_TRUE(WaitFor([&] { return dialog.IsMaximized(); }));
    ASSERT_TRUE(WaitFor([&] { return dialog.sizes.back() == dialog.GetClientRect(); }));
    // After the relayout the control sits at the pixel rect that ToPixels gives for its unchanged
    // design rect.
    EXPECT_EQ(text->geometry(), dialog.ToPixels(text->GetRect()));
    // A second OnMaximize restores the window, which is why the wait below is for the unmaximised
    // state.
    dialog.OnMaximize();
    ASSERT_TRUE(WaitFor([&] { return !dialog.IsMaximized(); }));
}

TEST_F(DialogTest, ActivationIsReported)
{
    dialog.activateWindow();
    // Activation arrives through the event loop, and the last recorded flag is true for gaining
    // activation.
    ASSERT_TRUE(WaitFor([&] { return !dialog.activations.empty(); }));
    EXPECT_TRUE(dialog.activations.back());
}

TEST_F(DialogTest, DragAreaMovesTheWindow)
{
    // The drag area with id 32 spans the full design width across the top 60 design pixels.
    auto* area = dialog.CreateArea(32, {0, 0, 1121, 60});
    ASSERT_NE(area, nullptr);
    area->EnableWndDrag(true);
    dialog.move(100, 100);
    const QPoint start = dialog.pos();
    auto send = [&](QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, local, area->mapToGlobal(local), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(area, &e);
    };
    send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    send(QEvent::MouseMove, {40, 30}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {40, 30}, Qt::NoButton);
    // The press at (10,10) and the move to (40,30) differ by (30,20), and the window moves by
    // exactly that amount.
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
}

}  // namespace
