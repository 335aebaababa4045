// What the macro page tells before it surprises, offscreen: recording that
// stops at the event limit says why, and a full macro is refused with the
// same note; deleting a macro with events or one that buttons play asks
// first, naming the buttons; the page without a macro shows what a new one
// gets.
#include "macro_test_support.h"

#include "buttons/button_labels.h"
#include "pages/message_box.h"
#include "support/box_answerer.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

using namespace ORMUI;
using namespace macro_test;
using keys_test::kKeyA;
using keys_test::kKeyC;
using qxtest::BoxAnswerer;
using T = MacroEventType;

namespace {

// Each test opens the page on an empty store. The helpers read the record note, read a radio's
// check, prefill a macro with pauses to bring it near the event limit, and store or look up button
// assignments that play a macro.
class MacroGuardsTest : public MacroFixture {
protected:
    void SetUp() override { Open(); }

    // The record note's title. The tests compare it with "" for the case where no note shows.
    std::string Note() const { return Get(MacroPage::kRecordNote)->GetTitle(); }
    bool Checked(int id) const { return Get<ButtonBase>(id)->GetCheck(); }

    // Makes `count` pauses of 10 ms, each in a group of its own (i + 1). A macro of exactly
    // `count` events can then be stored, for example 196 to leave room for two taps.
    static std::vector<MacroEventItem> Pauses(size_t count)
    {
        std::vector<MacroEventItem> events;
        for (uint32_t i = 0; i < count; ++i)
            events.push_back(Item(PauseText(10), T::Pause, 10, i + 1));
        return events;
    }
    // Stores a MacroPlay assignment of `macro_id` for the button of `label` in `profile`. The
    // store must accept it with an id above zero.
    void PlayWith(int profile, int label, int macro_id)
    {
        KeyMacroData button;
        button.profile = profile;
        button.key_code = KeyCodeOfLabel(label);
        button.macro_type = static_cast<int>(ButtonFunction::MacroPlay);
        button.macro_value = macro_id;
        button.macro_desc = "played";
        ASSERT_GT(t.store.SaveKeyAssignment(button), 0);
    }
    // True only while the store holds an assignment for that button and it is still MacroPlay of
    // this macro. False once the assignment is gone or points elsewhere.
    bool Plays(int profile, int label, int macro_id)
    {
        KeyMacroData button;
        return t.store.GetKeyAssignment(profile, KeyCodeOfLabel(label), button)
               && button.macro_type == static_cast<int>(ButtonFunction::MacroPlay) && button.macro_value == macro_id;
    }
};

// The macro starts with 196 pauses and no pause mode. The tap of A adds a press and a release
// (198). The press of C fills the list to 200 together with its release, so recording stops on
// that press and not on a later key.
TEST_F(MacroGuardsTest, RecordingStoppedByTheLimitSaysWhyUntilTheMacroChanges)
{
    const int id = StoreMacro("Nearly full", Pauses(196));
    ASSERT_TRUE(Get(MacroPage::kNoPause)->Click());
    ASSERT_TRUE(ClickRecord());
    EXPECT_EQ(Note(), LanText(kTextRecordingInWindowOnly));
    WindowTap(kKeyA);
    ASSERT_TRUE(Page().IsRecording());
    // The press of C fills the list with its release.
    WindowTap(kKeyC);
    ASSERT_FALSE(Page().IsRecording());
    EXPECT_EQ(StoredTexts(id).size(), 200u);
    EXPECT_EQ(Note(), LanText(kTextMacroFull));
    EXPECT_EQ(Get(MacroPage::kRecord)->GetTitle(), LanText(358));
    // A note, not a box: the user may be typing in another window.
    EXPECT_TRUE(told.empty());

    // Another macro shows no note; the full one shows it again.
    const int other = StoreMacro("Other");
    // The note follows the macro shown. With the other macro stored it is empty, and selecting the
    // full macro again brings it back.
    EXPECT_EQ(Note(), "");
    ASSERT_TRUE(Macros()->ClickItem(Macros()->FindData(id)));
    EXPECT_EQ(Note(), LanText(kTextMacroFull));

    // An edit of the macro ends the note, and it records again.
    ASSERT_TRUE(Events()->ClickItem(0));
    // Deleting one event counts as an edit of the full macro. The note goes even though the macro
    // still holds 199 events.
    ASSERT_TRUE(Get(MacroPage::kDeleteEvent)->Click());
    EXPECT_EQ(Note(), "");
    ASSERT_TRUE(Events()->ClickItem(0));
    ASSERT_TRUE(Get(MacroPage::kDeleteEvent)->Click());
    // Two deletes take the macro from 200 to 198 events, which leaves room for a press and its
    // release. Record starts again, and the next click stops it with nothing recorded.
    ASSERT_EQ(StoredTexts(id).size(), 198u);
    ASSERT_TRUE(ClickRecord());
    EXPECT_TRUE(Page().IsRecording());
    ASSERT_TRUE(ClickRecord());
    // StoreMacro gave the second macro an id of its own.
    EXPECT_NE(other, id);
}

// A prefilled event count, the pause radio clicked before Record, and whether Record must refuse.
struct FullCase {
    const char* name;
    size_t events;
    int pause_radio;
    bool refused;
};

TEST_F(MacroGuardsTest, RecordOnAFullMacroIsRefusedWithTheSameNote)
{
    // The sums against the limit of 200 events are as follows. Measured: 199 plus a press and a
    // release is 201. Fixed: 198 plus a pause before each of the two events is 202. No pause: 198
    // plus 2 is exactly 200, so it starts.
    const FullCase cases[] = {
        {"200 events", 200, MacroPage::kNoPause, true},
        {"199: no room for a press and its release", 199, MacroPage::kMeasuredPause, true},
        {"198 with a fixed pause before each event", 198, MacroPage::kFixedPause, true},
        {"198 without pauses: one key fits", 198, MacroPage::kNoPause, false},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = StoreMacro(c.name, Pauses(c.events));
        ASSERT_TRUE(Get(c.pause_radio)->Click());
        // Cleared per case, so a refused Record can be shown to have never reported a start.
        recording_calls.clear();
        ASSERT_TRUE(ClickRecord());
        EXPECT_EQ(Page().IsRecording(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(Note(), LanText(kTextMacroFull));
            EXPECT_TRUE(recording_calls.empty());
            EXPECT_EQ(Get(MacroPage::kRecord)->GetTitle(), LanText(358));
            // Refused, the page stays usable: the macro list is enabled, unlike during recording.
            EXPECT_TRUE(Get(MacroPage::kMacroList)->IsEnabled());
        } else {
            EXPECT_EQ(Note(), LanText(kTextRecordingInWindowOnly));
            // The started case is stopped at once, so the next case begins idle.
            ASSERT_TRUE(ClickRecord());
        }
        // In both outcomes nothing is recorded, so the stored count is the prefilled one.
        EXPECT_EQ(StoredTexts(id).size(), c.events);
        EXPECT_TRUE(told.empty());
    }
}

// The buttons in `players` are stored as playing the macro before the delete. `message` is the
// exact text the box must show, and `deleted` says whether the macro and its assignments go.
struct DeleteCase {
    const char* name;
    size_t events;
    // Buttons that play the macro: profile and label.
    std::vector<std::pair<int, int>> players;
    int answer;  // the box's button; 0 when no box is expected
    std::string message;
    bool deleted;
};

TEST_F(MacroGuardsTest, DeletingAMacroWithEventsOrButtonsAsksFirstAndNamesTheButtons)
{
    // The box names the players sorted by profile, then by button. {2,4},{1,7},{2,1} become
    // "Button 7 (profile 1), Button 1 (profile 2), Button 4 (profile 2)". The macro's name (here
    // the case name) fills the first slot of the text.
    const DeleteCase cases[] = {
        {"no events, no button: gone at once", 0, {}, 0, "", true},
        {"events: asked", 3, {}, CUIMessageBox::kOkId,
         FormatText(LanText(kTextDeleteMacroWithEvents), {"events: asked"}), true},
        {"played by buttons: asked, naming them", 0, {{2, 4}, {1, 7}, {2, 1}}, CUIMessageBox::kOkId,
         FormatText(LanText(kTextDeleteMacroPlayed),
                    {"played by buttons: asked, naming them",
                     "Button 7 (profile 1), Button 1 (profile 2), Button 4 (profile 2)"}),
         true},
        {"played and Cancel: kept", 2, {{3, 5}}, CUIMessageBox::kCancelId,
         FormatText(LanText(kTextDeleteMacroPlayed), {"played and Cancel: kept", "Button 5 (profile 3)"}), false},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = StoreMacro(c.name, Pauses(c.events));
        for (const auto& [profile, label] : c.players)
            PlayWith(profile, label, id);
        const int edits_before = edits;
        {
            // An answerer is installed even when no box is expected. Its answer is then Cancel, so
            // a box that does appear cannot delete anything, and Seen() reports it.
            BoxAnswerer answer(c.answer == 0 ? CUIMessageBox::kCancelId : c.answer);
            ASSERT_TRUE(Macros()->RightClickItem(Macros()->FindData(id)));
            // Menu entry 102 of the macro list deletes the macro under the cursor.
            ASSERT_TRUE(ChooseFromMenu(102));
            EXPECT_EQ(answer.Seen(), c.answer != 0);
            if (answer.Seen()) {
                EXPECT_EQ(answer.Box().title, LanText(kTextDeleteMacroTitle));
                EXPECT_EQ(answer.Box().message, c.message);
                EXPECT_EQ(answer.Box().style, kMessageBoxOkCancel);
            }
        }
        MacroData row;
        EXPECT_EQ(t.store.GetMacro(id, row), !c.deleted);
        EXPECT_EQ(Macros()->FindData(id) >= 0, !c.deleted);
        // The edit counter rises only when something was really deleted. A cancelled box leaves it
        // as it was.
        EXPECT_EQ(edits > edits_before, c.deleted);
        for (const auto& [profile, label] : c.players)
            EXPECT_EQ(Plays(profile, label, id), !c.deleted) << profile << "/" << label;
        if (!c.deleted) {
            EXPECT_EQ(StoredTexts(id).size(), c.events);
        }
    }
}

// A macro that is new or absent gets measured pauses and a play count of 1. The settings of a
// deleted macro must not linger on the page or pass to the next new macro.
TEST_F(MacroGuardsTest, WithoutAMacroThePageShowsWhatANewMacroGets)
{
    auto expect_new_macro_settings = [&] {
        EXPECT_TRUE(Checked(MacroPage::kMeasuredPause));
        EXPECT_FALSE(Checked(MacroPage::kNoPause));
        EXPECT_FALSE(Checked(MacroPage::kFixedPause));
        EXPECT_TRUE(Checked(MacroPage::kPlayCountRadio));
        EXPECT_EQ(Field(MacroPage::kPlayCountField)->GetEditText(), "1");
    };
    {
        SCOPED_TRACE("no macro yet");
        expect_new_macro_settings();
    }
    const int id = StoreMacro("Odd settings");
    // These settings differ from the defaults, so the later checks show the defaults coming back
    // and not the leftovers.
    ASSERT_TRUE(Get(MacroPage::kNoPause)->Click());
    ASSERT_TRUE(Get(MacroPage::kPlayMode2Radio)->Click());
    ASSERT_TRUE(Checked(MacroPage::kNoPause));
    ASSERT_TRUE(Macros()->RightClickItem(Macros()->FindData(id)));
    ASSERT_TRUE(ChooseFromMenu(102));
    ASSERT_EQ(Macros()->GetCount(), 0);
    {
        SCOPED_TRACE("the last macro deleted");
        expect_new_macro_settings();
    }
    ASSERT_TRUE(Get(MacroPage::kAddMacro)->Click());
    {
        SCOPED_TRACE("a new macro");
        expect_new_macro_settings();
    }
}

}  // namespace
