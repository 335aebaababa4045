// The macro page as a user works it, offscreen: recording keys and clicks of
// its window in each pause mode with a manual clock, the limit with keys held,
// a refresh arriving while recording, editing, moving and deleting events,
// the menus of both lists, renaming, and macro files. What the page shows is
// checked against what the store holds.
#include "macro_test_support.h"

#include "pages/message_box.h"
#include "support/box_answerer.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "worker/task_codes.h"

using namespace ORMUI;
using namespace macro_test;
using keys_test::kKeyA;
using keys_test::kKeyC;
using keys_test::kKeyF;
using keys_test::kKeyShift;
using T = MacroEventType;

namespace {

// Every control of the page but the record button is still while recording.
constexpr int kStill[] = {MacroPage::kMacroList, MacroPage::kAddMacro, MacroPage::kImport, MacroPage::kExport,
                          MacroPage::kEventList, MacroPage::kInsert,   MacroPage::kDeleteEvent,
                          MacroPage::kNoPause,   MacroPage::kFixedPause, MacroPage::kPlayCountField};

// Each test opens the page on an empty store with a manual clock.
class MacroPageTest : public MacroFixture {
protected:
    void SetUp() override { Open(); }
};

// The pause radio to record with, and the event texts expected once recording stops.
struct ModeCase {
    const char* name;
    int radio;
    std::vector<std::string> stored;
};

// The same input runs in each mode. A goes down at 0 and up at 120 ms, and a click on the event
// list follows 2000 ms later. Measured mode stores those gaps as pauses, with none inside the
// click since the clock does not move there. Fixed mode puts 40 ms before each of the four events.
TEST_F(MacroPageTest, RecordingInEachPauseModeStoresTheWindowsKeysAndClicksOnceAtStop)
{
    const ModeCase cases[] = {
        {"none", MacroPage::kNoPause, {"↓  A", "↑  A", "↓  LB", "↑  LB"}},
        {"measured", MacroPage::kMeasuredPause, {"↓  A", " -   120 ms", "↑  A", " -   2000 ms", "↓  LB", "↑  LB"}},
        {"fixed", MacroPage::kFixedPause,
         {" -   40 ms", "↓  A", " -   40 ms", "↑  A", " -   40 ms", "↓  LB", " -   40 ms", "↑  LB"}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = StoreMacro(c.name);
        ASSERT_TRUE(Get(c.radio)->Click());
        if (c.radio == MacroPage::kFixedPause) {
            ASSERT_TRUE(Field(MacroPage::kFixedPauseField)->UserType("40"));
        }
        // Cleared per case, so it holds exactly this recording's start and stop.
        recording_calls.clear();

        ASSERT_TRUE(ClickRecord());
        ASSERT_TRUE(Page().IsRecording());
        EXPECT_FALSE(Page().RecordsDesktop());
        EXPECT_EQ(Get(MacroPage::kRecordNote)->GetTitle(), LanText(kTextRecordingInWindowOnly));
        EXPECT_EQ(Get(MacroPage::kRecord)->GetTitle(), LanText(359));
        for (int still : kStill)
            EXPECT_FALSE(Get(still)->IsEnabled()) << still;
        // The page reports the recording as started exactly once.
        EXPECT_EQ(recording_calls, std::vector<bool>{true});

        WindowKey(kKeyA, false);
        clock.Advance(120);
        WindowKey(kKeyA, true);
        clock.Advance(2000);
        // A click on the page, not on the record button: recorded.
        WindowClick(Get(MacroPage::kEventList));
        // Nothing is stored before Stop.
        EXPECT_TRUE(Stored(id).empty());
        // While recording, the list already shows the events even though the store holds none.
        EXPECT_EQ(ShownTexts().size(), c.stored.size());

        // The click that stops, through the window like the others: not recorded.
        WindowClick(Get(MacroPage::kRecord));
        // Stopping saves the events in one step, with the stop click itself left out.
        ASSERT_FALSE(Page().IsRecording());
        EXPECT_EQ(StoredTexts(id), c.stored);
        EXPECT_EQ(ShownTexts(), c.stored);
        EXPECT_EQ(recording_calls, (std::vector<bool>{true, false}));
        EXPECT_EQ(Get(MacroPage::kRecord)->GetTitle(), LanText(358));
        EXPECT_TRUE(Get(MacroPage::kMacroList)->IsEnabled());
        // Each number field comes back only with its radio.
        EXPECT_EQ(Field(MacroPage::kFixedPauseField)->IsEnabled(), c.radio == MacroPage::kFixedPause);
    }
}

// Without a macro selected, exactly one message is told and no recording starts.
TEST_F(MacroPageTest, RecordingWithoutASelectedMacroSaysSoAndDoesNotStart)
{
    ASSERT_TRUE(ClickRecord());
    EXPECT_FALSE(Page().IsRecording());
    EXPECT_EQ(told, (std::vector<Told>{{358, 387}}));
}

// 99999 is typed but not committed. Record clamps it first, so the field shows 15000 and both
// pauses of the tap are 15000 ms.
TEST_F(MacroPageTest, TheFixedPauseIsClampedBeforeRecordingStarts)
{
    const int id = StoreMacro("Fixed");
    ASSERT_TRUE(Get(MacroPage::kFixedPause)->Click());
    // Typed but not committed: the recording still must not use it unclamped.
    ASSERT_TRUE(Field(MacroPage::kFixedPauseField)->UserType("99999", false));
    ASSERT_TRUE(ClickRecord());
    EXPECT_EQ(Field(MacroPage::kFixedPauseField)->GetEditText(), "15000");
    WindowTap(kKeyC);
    ASSERT_TRUE(ClickRecord());
    EXPECT_EQ(StoredTexts(id), (std::vector<std::string>{" -   15000 ms", "↓  C", " -   15000 ms", "↑  C"}));
}

// The macro starts with 193 pauses. Each held key needs room for its own release. Shift, A and C
// fit (196 events plus 3 releases is 199), but F's press would make 197 plus 4 releases, 201.
// Recording therefore stops before F and releases C, A and Shift in reverse order, ending at 199
// events.
TEST_F(MacroPageTest, TheLimitStopsRecordingWithEveryHeldKeyReleasedInside)
{
    std::vector<MacroEventItem> events;
    for (uint32_t i = 0; i < 193; ++i)
        events.push_back(Item(PauseText(10), T::Pause, 10, i + 1));
    const int id = StoreMacro("Full", events);
    ASSERT_TRUE(Get(MacroPage::kNoPause)->Click());
    ASSERT_TRUE(ClickRecord());
    // Keys held down, one after another, until no press fits with its release.
    for (const auto& key : {kKeyShift, kKeyA, kKeyC, kKeyF}) {
        WindowKey(key, false);
        if (!Page().IsRecording())
            break;
    }
    // The loop left because recording stopped on one of the presses, not because the keys ran out.
    ASSERT_FALSE(Page().IsRecording());
    EXPECT_EQ(recording_calls, (std::vector<bool>{true, false}));
    const std::vector<std::string> stored = StoredTexts(id);
    ASSERT_EQ(stored.size(), 199u);
    EXPECT_EQ(std::vector<std::string>(stored.begin() + 193, stored.end()),
              (std::vector<std::string>{"↓  Shift", "↓  A", "↓  C", "↑  C", "↑  A", "↑  Shift"}));
    // Further keys go nowhere.
    WindowTap(kKeyF);
    // After the stop, window keys no longer reach the macro.
    EXPECT_EQ(StoredTexts(id).size(), 199u);
}

// A Fill while recording is held back: the list keeps two macros and the recorded events stay
// shown. Stop saves into the macro that was recording, and only then does the refresh list the new
// macro, with the recorded one still selected.
TEST_F(MacroPageTest, ARefreshDuringRecordingWaitsAndStopSavesIntoTheRecordedMacro)
{
    const int other = StoreMacro("Other");
    const int recorded = StoreMacro("Recorded");
    ASSERT_TRUE(Get(MacroPage::kNoPause)->Click());
    ASSERT_TRUE(ClickRecord());
    WindowTap(kKeyA);

    // A device task refills the pages while recording: held back.
    const int arrived = t.store.AddMacro("Arrived");
    ASSERT_GT(arrived, 0);
    // Stands for a device task refilling the pages.
    Page().Fill();
    EXPECT_EQ(Macros()->GetCount(), 2);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"↓  A", "↑  A"}));
    WindowTap(kKeyC);

    ASSERT_TRUE(ClickRecord());
    EXPECT_EQ(StoredTexts(recorded), (std::vector<std::string>{"↓  A", "↑  A", "↓  C", "↑  C"}));
    EXPECT_TRUE(Stored(other).empty());
    // Then the refresh: the new macro listed, the recorded one still selected.
    EXPECT_EQ(Macros()->GetCount(), 3);
    EXPECT_EQ(Editor().SelectedMacroId(), recorded);
    EXPECT_EQ(ShownTexts(), StoredTexts(recorded));
}

// The macro is deleted from the store in mid-recording. Stop then stores nothing, tells the user,
// and leaves recording off.
TEST_F(MacroPageTest, ARecordingWhoseMacroWentAwayIsNotStoredAndTheUserIsTold)
{
    const int id = StoreMacro("Gone");
    ASSERT_TRUE(ClickRecord());
    WindowTap(kKeyA);
    ASSERT_TRUE(t.store.DeleteMacro(id));
    ASSERT_TRUE(ClickRecord());
    EXPECT_FALSE(Page().IsRecording());
    EXPECT_EQ(told, (std::vector<Told>{{358, kTextRecordingNotStored}}));
    EXPECT_TRUE(Stored(id).empty());
}

// Each kind of event picks its own editor. A pause shows its number and a key shows its name in
// the value field. A mouse pair hides the field and selects its button in the list. A move hides
// the kind control and shows directions and distances taken from its value.
TEST_F(MacroPageTest, SelectingAnEventShowsItInTheEditor)
{
    StoreMacro("Shown", {Item(PauseText(75), T::Pause, 75, 1), Item("↓  A", T::KeyDown, 'A', 2),
                         Item("↓  RB", T::MouseDown, kMacroRight, 3), Item("x", T::MoveBy, 0x8385, 4)});
    ASSERT_TRUE(Events()->ClickItem(0));
    EXPECT_TRUE(Field(MacroPage::kValue)->IsVisible());
    EXPECT_EQ(Field(MacroPage::kValue)->GetEditText(), "75");
    ASSERT_TRUE(Events()->ClickItem(1));
    EXPECT_EQ(Field(MacroPage::kValue)->GetEditText(), " A");
    ASSERT_TRUE(Events()->ClickItem(2));
    EXPECT_FALSE(Field(MacroPage::kValue)->IsVisible());
    EXPECT_EQ(Get<MComboBox>(MacroPage::kMouseButtons)->GetCurData(), static_cast<int>(ButtonFunction::RightClick));
    ASSERT_TRUE(Events()->ClickItem(3));
    EXPECT_FALSE(Get(MacroPage::kKind)->IsVisible());
    EXPECT_TRUE(Get<ButtonBase>(MacroPage::kLeft)->GetCheck());
    EXPECT_TRUE(Get<ButtonBase>(MacroPage::kUp)->GetCheck());
    EXPECT_EQ(Field(MacroPage::kXDistance)->GetEditText(), "5");
    EXPECT_EQ(Field(MacroPage::kYDistance)->GetEditText(), "3");
}

// Five pauses of 15 s in a row are more than one event of the mouse holds:
// the run's last pause says what the mouse waits, and the store keeps them.
TEST_F(MacroPageTest, APauseRunTheMouseGetsShortenedSaysSo)
{
    // One key pair with five 15000 ms pauses between them. Rows 1 to 5 are the pauses, so row 5 is
    // the run's last one and the only one carrying the note.
    std::vector<MacroEventItem> events{Item("↓  A", T::KeyDown, 'A', 1)};
    for (uint32_t group = 2; group <= 6; ++group)
        events.push_back(Item(PauseText(15000), T::Pause, 15000, group));
    events.push_back(Item("↑  A", T::KeyUp, 'A', 7));
    const int id = StoreMacro("Long wait", events);
    const std::vector<RecordItem> rows = Events()->Items();
    ASSERT_EQ(rows.size(), events.size());
    const std::string note = FormatText(LanText(kTextPauseShortened), {"65535"});
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].valueText.find(note) != std::string::npos, i == 5);
    }
    // The note is only shown; every stored pause keeps its 15000 ms.
    for (const MacroEventItem& stored : Stored(id)) {
        if (stored.type == static_cast<int>(T::Pause)) {
            EXPECT_EQ(stored.value, 15000);
        }
    }
}

// Each step acts on the page as a user does and must change both the store and the list in the
// same way. Later steps work on the result of the earlier ones.
TEST_F(MacroPageTest, EditsMovesInsertsAndDeletesReachTheStore)
{
    const int id = StoreMacro("Edited", {Item("↓  A", T::KeyDown, 'A', 1), Item("↑  A", T::KeyUp, 'A', 1),
                                         Item(PauseText(30), T::Pause, 30, 2), Item("↓  LB", T::MouseDown, 1, 3),
                                         Item("↑  LB", T::MouseUp, 1, 3), Item("x", T::MoveBy, 0x0101, 4)});
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> stored;
    };
    // Changing the release (row 1) changes the whole pair, since both rows of a group share the
    // key. 20000 ms is stored as the 15000 limit. Entry 6 of the button list turns the click pair
    // into two scroll steps. An X distance of 40 shows as 15.
    const Step steps[] = {
        {"the key pair given the key pressed in the value field",
         [&] {
             ASSERT_TRUE(Events()->ClickItem(1));
             window->activateWindow();
             ASSERT_TRUE(qxtest::WaitFor([&] { return window->isActiveWindow(); }));
             ASSERT_TRUE(Field(MacroPage::kValue)->UserFocus());
             EXPECT_EQ(Field(MacroPage::kValue)->GetEditText(), "");
             for (bool released : {false, true}) {
                 QKeyEvent key(released ? QEvent::KeyRelease : QEvent::KeyPress, kKeyC.qt_key, Qt::NoModifier,
                               kKeyC.keycode, kKeyC.keysym, 0);
                 ASSERT_TRUE(Field(MacroPage::kValue)->UserKey(key));
             }
             EXPECT_EQ(Field(MacroPage::kValue)->GetEditText(), "C");
             ASSERT_TRUE(Field(MacroPage::kValue)->UserLeave());
         },
         {"↓  C", "↑  C", " -   30 ms", "↓  LB", "↑  LB", "x"}},
        {"a pause typed past the limit",
         [&] {
             ASSERT_TRUE(Events()->ClickItem(2));
             ASSERT_TRUE(Field(MacroPage::kValue)->UserType("20000"));
         },
         {"↓  C", "↑  C", " -   15000 ms", "↓  LB", "↑  LB", "x"}},
        {"the mouse pair made a wheel step",
         [&] {
             ASSERT_TRUE(Events()->ClickItem(3));
             auto* buttons = Get<MComboBox>(MacroPage::kMouseButtons);
             ASSERT_TRUE(buttons->UserSelect(6));
         },
         {"↓  C", "↑  C", " -   15000 ms", "↓  Scroll Down", "↓  Scroll Down", "x"}},
        {"the pointer move to the left",
         [&] {
             ASSERT_TRUE(Events()->ClickItem(5));
             ASSERT_TRUE(Field(MacroPage::kXDistance)->UserType("40"));
             ASSERT_TRUE(Get(MacroPage::kLeft)->Click());
         },
         {"↓  C", "↑  C", " -   15000 ms", "↓  Scroll Down", "↓  Scroll Down", "←  15,↓  1"}},
        {"the pause moved up",
         [&] {
             ASSERT_TRUE(Events()->ClickItem(2));
             ASSERT_TRUE(Get(MacroPage::kMoveUp)->Click());
         },
         {"↓  C", " -   15000 ms", "↑  C", "↓  Scroll Down", "↓  Scroll Down", "←  15,↓  1"}},
        {"a key pair inserted after the selected pause",
         [&] {
             ASSERT_TRUE(Get(MacroPage::kInsert)->Click());
             ASSERT_TRUE(ChooseFromMenu(static_cast<int>(InsertKind::KeyPair)));
         },
         {"↓  C", " -   15000 ms", "↓  A", "↑  A", "↑  C", "↓  Scroll Down", "↓  Scroll Down", "←  15,↓  1"}},
        {"the first key's group deleted",
         [&] {
             // Deleting the press of C also removes its release, because both are in group 1.
             ASSERT_TRUE(Events()->ClickItem(0));
             ASSERT_TRUE(Get(MacroPage::kDeleteEvent)->Click());
         },
         {" -   15000 ms", "↓  A", "↑  A", "↓  Scroll Down", "↓  Scroll Down", "←  15,↓  1"}},
        {"the move sent to the top from the list's menu",
         [&] {
             // The event menu offers 100 to 103, and 100 sends the event to the top.
             ASSERT_TRUE(Events()->RightClickItem(5));
             ASSERT_EQ(window->ActiveMenu()->ItemIds(), (std::vector<int>{100, 101, 102, 103}));
             ASSERT_TRUE(ChooseFromMenu(100));
         },
         {"←  15,↓  1", " -   15000 ms", "↓  A", "↑  A", "↓  Scroll Down", "↓  Scroll Down"}},
    };
    // Every step must raise the edit counter, so an action that changed nothing would fail here.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int before = edits;
        step.act();
        EXPECT_EQ(StoredTexts(id), step.stored);
        EXPECT_EQ(ShownTexts(), step.stored);
        EXPECT_GT(edits, before);
    }
}

// The menu was opened on the 50 ms pause. A refill replaces that row, so choosing "to top" must
// leave the store as `changed`. Likewise 99 typed but uncommitted is dropped when a refill
// replaces the list before the field is left.
TEST_F(MacroPageTest, TheEditorAndTheEventMenuActOnlyOnTheEventTheyWereOpenedFor)
{
    const std::vector<MacroEventItem> events = {Item(PauseText(30), T::Pause, 30, 1), Item("↓  A", T::KeyDown, 'A', 2),
                                                Item(PauseText(50), T::Pause, 50, 3)};
    const int id = StoreMacro("Tied", events);
    ASSERT_TRUE(Events()->RightClickItem(2));
    ASSERT_NE(window->ActiveMenu(), nullptr);
    // Meanwhile the list changes under the menu: the event it was opened on is gone.
    const std::vector<MacroEventItem> changed = {events[0], events[1], Item(PauseText(70), T::Pause, 70, 9)};
    ASSERT_TRUE(t.store.ReplaceMacroRecords(id, Records(id, changed)));
    Page().Fill();
    ASSERT_TRUE(ChooseFromMenu(100));
    EXPECT_EQ(Stored(id), changed);

    // A pause being typed when the list is refreshed under it.
    ASSERT_TRUE(Events()->ClickItem(2));
    ASSERT_TRUE(Field(MacroPage::kValue)->UserType("99", false));
    const std::vector<MacroEventItem> again = {Item(PauseText(80), T::Pause, 80, 11), changed[1], changed[0]};
    ASSERT_TRUE(t.store.ReplaceMacroRecords(id, Records(id, again)));
    Page().Fill();
    Field(MacroPage::kValue)->UserLeave();
    qxtest::ProcessEvents();
    EXPECT_EQ(Stored(id), again);
}

// The third macro is selected before the menu is opened on the second. The copy is appended at
// index 3 with the same events, and the selection stays on the third macro. Deleting the second
// macro asks first because it has an event, then selects index 0.
TEST_F(MacroPageTest, TheMacroListMenuActsOnTheMacroUnderTheCursor)
{
    StoreMacro("First");
    const int second = StoreMacro("Second", {Item("↓  A", T::KeyDown, 'A', 1)});
    const int third = StoreMacro("Third");
    ASSERT_TRUE(Macros()->ClickItem(2));

    ASSERT_TRUE(Macros()->RightClickItem(1));
    ASSERT_EQ(window->ActiveMenu()->ItemIds(), (std::vector<int>{101, 102}));
    ASSERT_TRUE(ChooseFromMenu(101));
    ASSERT_EQ(Macros()->GetCount(), 4);
    EXPECT_EQ(Macros()->GetItemText(3), "Second " + LanText(kTextCopy));
    EXPECT_EQ(StoredTexts(static_cast<int>(Macros()->GetItemData(3))), StoredTexts(second));
    EXPECT_EQ(Editor().SelectedMacroId(), third);

    ASSERT_TRUE(Macros()->RightClickItem(1));
    {
        // It has an event: the user is asked first.
        qxtest::BoxAnswerer answer(CUIMessageBox::kOkId);
        ASSERT_TRUE(ChooseFromMenu(102));
        EXPECT_TRUE(answer.Seen());
    }
    MacroData row;
    EXPECT_FALSE(t.store.GetMacro(second, row));
    EXPECT_TRUE(t.store.GetMacro(third, row));
    // After a delete the new first macro is selected.
    EXPECT_EQ(Macros()->GetCurSel(), 0);
    EXPECT_EQ(Editor().SelectedMacro(), 0);
    EXPECT_EQ(Macros()->GetItemText(0), "First");
    EXPECT_GT(refills, 0);

    // Right-clicking below the macros opens nothing.
    ASSERT_TRUE(Macros()->ClickAt(QPointF(20, Macros()->height() - 4), Qt::RightButton));
    EXPECT_EQ(window->ActiveMenu(), nullptr);
}

// The rename also reaches the macro_desc of the button playing the macro, and triggers exactly one
// refill. An empty name is refused: the list shows the stored name again and the store keeps it.
TEST_F(MacroPageTest, RenamingInTheListStoresTheNameAndAnEmptyNameBringsTheOldBack)
{
    const int id = StoreMacro("Old");
    KeyMacroData button;
    button.profile = 1;
    button.key_code = 4;
    button.macro_type = static_cast<int>(ButtonFunction::MacroPlay);
    button.macro_value = id;
    button.macro_desc = "Old";
    ASSERT_GT(t.store.SaveKeyAssignment(button), 0);

    ASSERT_TRUE(Macros()->UserRename(0, "Burst"));
    MacroData row;
    ASSERT_TRUE(t.store.GetMacro(id, row));
    EXPECT_EQ(row.name, "Burst");
    ASSERT_TRUE(t.store.GetKeyAssignment(1, 4, button));
    EXPECT_EQ(button.macro_desc, "Burst");
    EXPECT_EQ(refills, 1);

    ASSERT_TRUE(Macros()->UserRename(0, ""));
    EXPECT_EQ(Macros()->GetItemText(0), "Burst");
    ASSERT_TRUE(t.store.GetMacro(id, row));
    EXPECT_EQ(row.name, "Burst");
}

// Export writes the selected macro to the answered path once its OK box is answered. Importing
// that same file appends a second macro at index 1, selects it, and shows the same two events.
TEST_F(MacroPageTest, AnImportedMacroIsListedAndSelectedAndExportWritesTheSelectedOne)
{
    StoreMacro("Kept", {Item("↓  F", T::KeyDown, 'F', 1), Item("↑  F", T::KeyUp, 'F', 2)});
    const std::filesystem::path exported = t.folder / "Kept.xml";
    dialogs.Answer(exported);
    {
        qxtest::BoxAnswerer saved(ORMUI::CUIMessageBox::kOkId);
        ASSERT_TRUE(Get(MacroPage::kExport)->Click());
    }
    ASSERT_TRUE(std::filesystem::exists(exported));

    dialogs.Answer(exported);
    ASSERT_TRUE(Get(MacroPage::kImport)->Click());
    ASSERT_EQ(Macros()->GetCount(), 2);
    EXPECT_EQ(Macros()->GetCurSel(), 1);
    EXPECT_EQ(Editor().SelectedMacroId(), Macros()->GetItemData(1));
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"↓  F", "↑  F"}));
}

}  // namespace
