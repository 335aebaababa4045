// Every edit of the macro page's model against a real store: what the editor
// holds after each edit is what the store holds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buttons/model_test_support.h"
#include "support/test_store.h"
#include "buttons/button_labels.h"
#include "macros/macro_editor.h"
#include "platform/clock.h"

using namespace qxtest;

namespace {

using F = ButtonFunction;
using T = MacroEventType;

constexpr int kProfile = 1;

// Builds an event in the field order of MacroEventItem: text, type as int, value, timestamp. The
// tests below treat events with equal timestamps as one group.
MacroEventItem Event(const std::string& text, T type, int value, uint32_t timestamp)
{
    return {text, static_cast<int>(type), value, timestamp};
}

class MacroEditorTest : public testing::Test {
protected:
    // editor_ is built from store() and clock_. Members initialize in declaration order, so
    // editor_ must stay declared after db_ and clock_, or it would get a store and clock not yet
    // constructed.
    MacroEditorTest() : editor_(store(), clock_)
    {
        // Language 1033 gets entries 31 and 351. The names "Custom N" and "... Copy" that the
        // tests expect are these two strings.
        languages_.Write(1033, {{31, "Copy"}, {351, "Custom"}});
        SetCurrentLanguage(1033);
    }

    SettingsStore& store() { return db_.store; }

    // A macro in the store with these events, selected in a refreshed editor.
    int MacroWith(const std::vector<MacroEventItem>& events, const char* name = "Test")
    {
        // The store assigns the id. Each event becomes a MacroRecord that keeps its timestamp in
        // delay_time, and these records replace any the macro had.
        const int id = store().AddMacro(name);
        std::vector<MacroRecord> records;
        for (const MacroEventItem& e : events) {
            MacroRecord r;
            r.macro_id = id;
            r.type = e.type;
            r.value = e.value;
            r.delay_time = static_cast<int>(e.timestamp);
            r.desc = e.text;
            records.push_back(r);
        }
        EXPECT_TRUE(store().ReplaceMacroRecords(id, records));
        // Refresh reloads the list so the new id is in it. The loop then finds its position,
        // because SelectMacro takes an index, not an id.
        editor_.Refresh();
        for (size_t i = 0; i < editor_.Macros().size(); ++i) {
            if (editor_.Macros()[i].macro_id == id)
                editor_.SelectMacro(static_cast<int>(i));
        }
        return id;
    }

    // Reads the macro's records back in store order and turns each into an event, so they compare
    // directly with the editor's list.
    std::vector<MacroEventItem> Stored(int macro_id)
    {
        std::vector<MacroRecord> records;
        store().ListMacroRecords(macro_id, records);
        std::vector<MacroEventItem> events;
        for (size_t i = 0; i < records.size(); ++i) {
            const MacroRecord& r = records[i];
            // Stored records must be numbered 0, 1, 2, ... in list order; a gap or a repeated
            // index fails here.
            EXPECT_EQ(r.record_index, static_cast<int>(i));
            events.push_back({r.desc, r.type, r.value, static_cast<uint32_t>(r.delay_time)});
        }
        return events;
    }

    // The editor's list is the stored list of the selected macro.
    void ExpectShownIsStored()
    {
        EXPECT_EQ(editor_.Events(), Stored(editor_.SelectedMacroId()));
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const MacroEventItem& e : editor_.Events())
            texts.push_back(e.text);
        return texts;
    }

    // Saves one button assignment for a profile and key. Tests require the returned value to be
    // positive.
    int SaveButton(int profile, int key_code, F function, int value, const std::string& desc)
    {
        KeyMacroData data;
        data.profile = profile;
        data.key_code = key_code;
        data.macro_type = static_cast<int>(function);
        data.macro_value = value;
        data.macro_desc = desc;
        return store().SaveKeyAssignment(data);
    }

    // Three pauses with timestamps 1, 2 and 3, so each is a group of its own.
    std::vector<MacroEventItem> ThreePauses()
    {
        return {Event(" -   100 ms", T::Pause, 100, 1), Event(" -   200 ms", T::Pause, 200, 2),
                Event(" -   300 ms", T::Pause, 300, 3)};
    }

    qxtest::TestLanguages languages_;
    qxtest::TestStore db_;
    ManualClock clock_;
    MacroEditor editor_;
};

// With no macro at all, every edit reports no change and the store stays empty. The selected index
// is -1 and the selected id is 0.
TEST_F(MacroEditorTest, EmptyStoreShowsNothingAndEditsNothing)
{
    editor_.Refresh();
    EXPECT_TRUE(editor_.Macros().empty());
    EXPECT_EQ(editor_.SelectedMacro(), -1);
    EXPECT_EQ(editor_.SelectedMacroId(), 0);
    EXPECT_TRUE(editor_.Events().empty());
    EXPECT_FALSE(editor_.Insert(InsertKind::KeyPair).changed);
    EXPECT_FALSE(editor_.DeleteEventGroup().changed);
    EXPECT_FALSE(editor_.Move(MoveKind::Down).changed);
    EXPECT_FALSE(editor_.CopyMacro().changed);
    EXPECT_FALSE(editor_.DeleteMacro().changed);
    EXPECT_FALSE(editor_.SaveSettings(2, 100, 0, 5).changed);
    EXPECT_FALSE(editor_.RenameMacro(0, "x", kProfile).changed);
    std::vector<MacroData> macros;
    EXPECT_EQ(store().ListMacros(macros), 0);
}

// AddMacro names the macro by the count of macros and selects it. The stored defaults are play
// type 0, one play, delay type 1 and delay time 0.
TEST_F(MacroEditorTest, AddNamesByCountSelectsAndStoresDefaults)
{
    editor_.Refresh();
    ASSERT_TRUE(editor_.AddMacro().changed);
    ASSERT_EQ(editor_.Macros().size(), 1u);
    EXPECT_EQ(editor_.Macros()[0].name, "Custom 1");
    EXPECT_EQ(editor_.SelectedMacro(), 0);
    MacroData row;
    ASSERT_TRUE(store().GetMacro(editor_.SelectedMacroId(), row));
    EXPECT_EQ(row.name, "Custom 1");
    EXPECT_EQ(row.play_type, 0);
    EXPECT_EQ(row.play_times, 1);
    EXPECT_EQ(row.delay_type, 1);
    EXPECT_EQ(row.delay_time, 0);
    EXPECT_EQ(editor_.Settings().play_times, 1);

    ASSERT_TRUE(editor_.AddMacro().changed);
    EXPECT_EQ(editor_.Macros()[1].name, "Custom 2");
    EXPECT_EQ(editor_.SelectedMacro(), 1);
}

// Once kMaxMacros macros exist, the next add returns message 415 with caption 353 and changes
// neither the store nor the list.
TEST_F(MacroEditorTest, AddAtThirtyTwoMacrosShowsMessage415AndAddsNothing)
{
    editor_.Refresh();
    for (int i = 0; i < kMaxMacros; ++i)
        ASSERT_TRUE(editor_.AddMacro().changed);
    EXPECT_EQ(editor_.Macros().back().name, "Custom 32");
    const EditResult result = editor_.AddMacro();
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.message, 415);
    EXPECT_EQ(result.caption, 353);
    std::vector<MacroData> macros;
    EXPECT_EQ(store().ListMacros(macros), kMaxMacros);
    EXPECT_EQ(editor_.Macros().size(), static_cast<size_t>(kMaxMacros));
}

// Five adds give Custom 1 to Custom 5. Deleting index 2 leaves four, so the next name by count is
// again "Custom 5", and both index 3 and the new last macro carry it.
TEST_F(MacroEditorTest, NamesRepeatAfterADeletion)
{
    editor_.Refresh();
    for (int i = 0; i < 5; ++i)
        editor_.AddMacro();
    editor_.SelectMacro(2);
    ASSERT_TRUE(editor_.DeleteMacro().changed);
    ASSERT_TRUE(editor_.AddMacro().changed);
    EXPECT_EQ(editor_.Macros().back().name, "Custom 5");
    EXPECT_EQ(editor_.Macros()[3].name, "Custom 5");
}

// Deleting index 2 selects index 1. Deleting index 0 leaves no macro before it, so the selection
// becomes -1 and the event list empties.
TEST_F(MacroEditorTest, DeleteSelectsTheMacroBeforeOrNone)
{
    editor_.Refresh();
    for (int i = 0; i < 3; ++i)
        editor_.AddMacro();
    const int first = editor_.Macros()[0].macro_id;
    const int third = editor_.Macros()[2].macro_id;
    editor_.SelectMacro(2);
    ASSERT_TRUE(editor_.DeleteMacro().changed);
    EXPECT_EQ(editor_.SelectedMacro(), 1);
    MacroData row;
    EXPECT_FALSE(store().GetMacro(third, row));

    editor_.SelectMacro(0);
    ASSERT_TRUE(editor_.DeleteMacro().changed);
    EXPECT_EQ(editor_.SelectedMacro(), -1);
    EXPECT_TRUE(editor_.Events().empty());
    EXPECT_FALSE(store().GetMacro(first, row));
    ASSERT_EQ(editor_.Macros().size(), 1u);
    EXPECT_EQ(editor_.Macros()[0].name, "Custom 2");
}

// MacroWith leaves "gone" selected, so DeleteMacro acts on it. Its buttons in profiles 1 and 3 are
// removed, while the button playing "keep" and the DpiUp button stay. The selection moves to
// "keep", the macro before it.
TEST_F(MacroEditorTest, DeleteRemovesItsEventsAndTheButtonsThatPlayItInEveryProfile)
{
    const int keep = MacroWith({}, "keep");
    const int gone = MacroWith({Event(" -   5 ms", T::Pause, 5, 1)}, "gone");
    ASSERT_GT(SaveButton(1, 4, F::MacroPlay, gone, "gone"), 0);
    ASSERT_GT(SaveButton(3, 7, F::MacroPlay, gone, "gone"), 0);
    ASSERT_GT(SaveButton(3, 8, F::MacroPlay, keep, "keep"), 0);
    ASSERT_GT(SaveButton(5, 2, F::DpiUp, 1, "150"), 0);

    ASSERT_TRUE(editor_.DeleteMacro().changed);
    EXPECT_TRUE(Stored(gone).empty());
    KeyMacroData row;
    EXPECT_FALSE(store().GetKeyAssignment(1, 4, row));
    EXPECT_FALSE(store().GetKeyAssignment(3, 7, row));
    ASSERT_TRUE(store().GetKeyAssignment(3, 8, row));
    EXPECT_EQ(row.macro_value, keep);
    EXPECT_TRUE(store().GetKeyAssignment(5, 2, row));
    EXPECT_EQ(editor_.SelectedMacroId(), keep);
}

// Players come sorted by profile, then key label: saved as (3,2), (1,5), (1,4), they are expected
// as (1,4), (1,5), (3,2). Only MacroPlay buttons count.
TEST_F(MacroEditorTest, UseCountsTheEventsAndNamesTheButtonsThatPlayAMacroInEveryProfile)
{
    const int idle = MacroWith({}, "idle");
    const int full = MacroWith(ThreePauses(), "full");
    const int played = MacroWith({}, "played");
    ASSERT_GT(SaveButton(3, KeyCodeOfLabel(2), F::MacroPlay, played, "played"), 0);
    ASSERT_GT(SaveButton(1, KeyCodeOfLabel(5), F::MacroPlay, played, "played"), 0);
    ASSERT_GT(SaveButton(1, KeyCodeOfLabel(4), F::MacroPlay, played, "played"), 0);
    ASSERT_GT(SaveButton(2, KeyCodeOfLabel(4), F::MacroPlay, full, "full"), 0);
    // Another function with the same value plays nothing.
    ASSERT_GT(SaveButton(4, KeyCodeOfLabel(6), F::Multimedia, played, "177"), 0);
    struct Case {
        int macro_id;
        size_t events;
        std::vector<MacroPlayer> players;
    };
    const Case cases[] = {
        {idle, 0, {}},
        {full, 3, {{2, 4}}},
        {played, 0, {{1, 4}, {1, 5}, {3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro_id);
        int index = -1;
        for (size_t i = 0; i < editor_.Macros().size(); ++i) {
            if (editor_.Macros()[i].macro_id == c.macro_id)
                index = static_cast<int>(i);
        }
        // Use takes a list position, so the loop above first turns the id into its index.
        const MacroUse use = editor_.Use(index);
        EXPECT_EQ(use.events, c.events);
        EXPECT_EQ(use.players, c.players);
    }
    // Index -1 and index 3, past the three macros, both give an empty use.
    EXPECT_EQ(editor_.Use(-1).players.size(), 0u);
    EXPECT_EQ(editor_.Use(3).events, 0u);
}

// Settings saved on "odd" must not show once nothing is selected: Settings then equals
// NewMacroSettings, which is measured delay, count play and one play.
TEST_F(MacroEditorTest, WithNoMacroSelectedTheSettingsAreANewMacros)
{
    MacroWith({}, "odd");
    ASSERT_TRUE(editor_.SaveSettings(kDelayNone, 10, kPlayMode2, 7).changed);
    editor_.SelectMacro(-1);
    for (const MacroData& shown : {editor_.Settings(), NewMacroSettings()}) {
        EXPECT_EQ(shown.delay_type, kDelayMeasured);
        EXPECT_EQ(shown.play_type, kPlayCount);
        EXPECT_EQ(shown.play_times, 1);
    }
    // What the store gives a new macro.
    ASSERT_TRUE(editor_.DeleteMacro(0).changed);
    ASSERT_TRUE(editor_.AddMacro().changed);
    MacroData row;
    ASSERT_TRUE(store().GetMacro(editor_.SelectedMacroId(), row));
    EXPECT_EQ(row.delay_type, NewMacroSettings().delay_type);
    EXPECT_EQ(row.play_type, NewMacroSettings().play_type);
    EXPECT_EQ(row.play_times, NewMacroSettings().play_times);
}

// The rename rewrites the description only of profile 1 buttons that play this macro. The same key
// in profile 2, and a profile 1 button playing another id, keep theirs.
TEST_F(MacroEditorTest, RenameStoresTheNameAndRewritesThisProfilesButtons)
{
    const int id = MacroWith({}, "Custom 1");
    ASSERT_GT(SaveButton(1, 3, F::MacroPlay, id, "Custom 1"), 0);
    ASSERT_GT(SaveButton(2, 3, F::MacroPlay, id, "Custom 1"), 0);
    ASSERT_GT(SaveButton(1, 5, F::MacroPlay, id + 1, "other"), 0);

    ASSERT_TRUE(editor_.RenameMacro(0, "Jump", 1).changed);
    EXPECT_EQ(editor_.Macros()[0].name, "Jump");
    MacroData macro;
    ASSERT_TRUE(store().GetMacro(id, macro));
    EXPECT_EQ(macro.name, "Jump");
    KeyMacroData row;
    ASSERT_TRUE(store().GetKeyAssignment(1, 3, row));
    EXPECT_EQ(row.macro_desc, "Jump");
    ASSERT_TRUE(store().GetKeyAssignment(2, 3, row));
    EXPECT_EQ(row.macro_desc, "Custom 1");
    ASSERT_TRUE(store().GetKeyAssignment(1, 5, row));
    EXPECT_EQ(row.macro_desc, "other");
}

// An empty name is refused, and the old name stays in the list, the store and the button. Index 5
// is out of range and is refused too.
TEST_F(MacroEditorTest, RenameToEmptyRestoresTheNameAndChangesNoButton)
{
    const int id = MacroWith({}, "Custom 1");
    ASSERT_GT(SaveButton(1, 3, F::MacroPlay, id, "Custom 1"), 0);
    EXPECT_FALSE(editor_.RenameMacro(0, "", 1).changed);
    EXPECT_EQ(editor_.Macros()[0].name, "Custom 1");
    MacroData macro;
    ASSERT_TRUE(store().GetMacro(id, macro));
    EXPECT_EQ(macro.name, "Custom 1");
    KeyMacroData row;
    ASSERT_TRUE(store().GetKeyAssignment(1, 3, row));
    EXPECT_EQ(row.macro_desc, "Custom 1");
    EXPECT_FALSE(editor_.RenameMacro(5, "x", 1).changed);
}

TEST_F(MacroEditorTest, RenameStoresTheNameAsTyped)
{
    // A name another language would show differently is stored as typed.
    const int id = MacroWith({}, "Custom 1");
    // The name is stored byte for byte, not mapped through the language table.
    ASSERT_TRUE(editor_.RenameMacro(0, "自定义 1 复制", 1).changed);
    MacroData macro;
    ASSERT_TRUE(store().GetMacro(id, macro));
    EXPECT_EQ(macro.name, "自定义 1 复制");
    EXPECT_EQ(editor_.Macros()[0].name, "自定义 1 复制");
}

TEST_F(MacroEditorTest, CopyKeepsSettingsAndEventsAndTheSelection)
{
    // The key pair shares timestamp 7, and the copy must keep it so the pair stays one group.
    const std::vector<MacroEventItem> events = {Event("↓  A", T::KeyDown, 0x41, 7), Event("↑  A", T::KeyUp, 0x41, 7),
                                                Event(" -   40 ms", T::Pause, 40, 9)};
    const int source = MacroWith(events, "Custom 1");
    ASSERT_TRUE(editor_.SaveSettings(2, 250, 0, 9).changed);

    // The copy is appended as "<name> Copy" and takes the source's delay and play settings and its
    // events, timestamps included. The selection stays on the source.
    ASSERT_TRUE(editor_.CopyMacro().changed);
    ASSERT_EQ(editor_.Macros().size(), 2u);
    EXPECT_EQ(editor_.SelectedMacroId(), source);
    const MacroListItem copy = editor_.Macros()[1];
    EXPECT_EQ(copy.name, "Custom 1 Copy");
    MacroData row;
    ASSERT_TRUE(store().GetMacro(copy.macro_id, row));
    EXPECT_EQ(row.name, "Custom 1 Copy");
    EXPECT_EQ(row.delay_type, 2);
    EXPECT_EQ(row.delay_time, 250);
    EXPECT_EQ(row.play_type, 0);
    EXPECT_EQ(row.play_times, 9);
    EXPECT_EQ(Stored(copy.macro_id), events);
    EXPECT_EQ(Stored(source), events);
}

TEST_F(MacroEditorTest, CopyAtThirtyTwoMacrosIsRefused)
{
    editor_.Refresh();
    for (int i = 0; i < kMaxMacros; ++i)
        editor_.AddMacro();
    const EditResult result = editor_.CopyMacro();
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(result.message, 415);
    std::vector<MacroData> macros;
    EXPECT_EQ(store().ListMacros(macros), kMaxMacros);
}

// With delay type 2 the pause time is held to 10..15000, so 3 and 0 become 10 and 20000 becomes
// 15000. Other delay types store 0. For play type 0 the count is held to 1..255, so 0 becomes 1
// and 300 becomes 255. Play types 1 and 2 store 1. The name is never touched.
TEST_F(MacroEditorTest, SaveSettingsClampsAndStores)
{
    struct Case {
        const char* name;
        int delay_type, delay_time, play_type, play_times;
        int stored_delay_time, stored_play_times;
    };
    const Case cases[] = {
        {"pause 20000", 2, 20000, 0, 1, 15000, 1},
        {"pause 3", 2, 3, 0, 1, 10, 1},
        {"empty pause field", 2, 0, 0, 1, 10, 1},
        {"pause 15000", 2, 15000, 0, 1, 15000, 1},
        {"measured pauses store no time", 1, 500, 0, 1, 0, 1},
        {"no pauses", 0, 500, 0, 1, 0, 1},
        {"count 300", 1, 0, 0, 300, 0, 255},
        {"empty count field", 1, 0, 0, 0, 0, 1},
        {"count 255", 1, 0, 0, 255, 0, 255},
        {"play type 1 stores count 1", 1, 0, 1, 50, 0, 1},
        {"play type 2 stores count 1", 1, 0, 2, 50, 0, 1},
    };
    const int id = MacroWith({}, "Name kept");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(editor_.SaveSettings(c.delay_type, c.delay_time, c.play_type, c.play_times).changed);
        MacroData row;
        ASSERT_TRUE(store().GetMacro(id, row));
        EXPECT_EQ(row.name, "Name kept");
        EXPECT_EQ(row.delay_type, c.delay_type);
        EXPECT_EQ(row.delay_time, c.stored_delay_time);
        EXPECT_EQ(row.play_type, c.play_type);
        EXPECT_EQ(row.play_times, c.stored_play_times);
        EXPECT_EQ(editor_.Settings().delay_time, row.delay_time);
        EXPECT_EQ(editor_.Settings().play_times, row.play_times);
    }
    // Delay type 3 and play type -1 are refused and change nothing.
    EXPECT_FALSE(editor_.SaveSettings(3, 0, 0, 1).changed);
    EXPECT_FALSE(editor_.SaveSettings(1, 0, -1, 1).changed);
}

// Key and mouse pairs go after the selected event and single events before it. With nothing
// selected, both go at the end.
TEST_F(MacroEditorTest, InsertPlacesPairsAfterAndSingleEventsBeforeTheSelection)
{
    struct Case {
        const char* name;
        InsertKind kind;
        int selected;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"key pair after the third", InsertKind::KeyPair, 2,
         {" -   100 ms", " -   200 ms", " -   300 ms", "↓  A", "↑  A"}},
        {"key pair after the first", InsertKind::KeyPair, 0,
         {" -   100 ms", "↓  A", "↑  A", " -   200 ms", " -   300 ms"}},
        {"mouse pair after the second", InsertKind::MousePair, 1,
         {" -   100 ms", " -   200 ms", "↓  LB", "↑  LB", " -   300 ms"}},
        {"pause before the third", InsertKind::Pause, 2,
         {" -   100 ms", " -   200 ms", " -   10 ms", " -   300 ms"}},
        {"pause before the first", InsertKind::Pause, 0,
         {" -   10 ms", " -   100 ms", " -   200 ms", " -   300 ms"}},
        {"move before the third", InsertKind::PointerMove, 2,
         {" -   100 ms", " -   200 ms", "→  1, ↓  1", " -   300 ms"}},
        {"key pair with none selected", InsertKind::KeyPair, -1,
         {" -   100 ms", " -   200 ms", " -   300 ms", "↓  A", "↑  A"}},
        {"pause with none selected", InsertKind::Pause, -1,
         {" -   100 ms", " -   200 ms", " -   300 ms", " -   10 ms"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a cleared store, so the new macro holds only the three pauses.
        EXPECT_TRUE(store().ClearAll());
        MacroWith(ThreePauses());
        editor_.SelectEvent(c.selected);
        // The selected event is kept by value, to check that the selection index moves with it
        // when something is inserted in front.
        const MacroEventItem selected = c.selected >= 0 ? editor_.Events()[c.selected] : MacroEventItem();
        ASSERT_TRUE(editor_.Insert(c.kind).changed);
        EXPECT_EQ(Texts(), c.texts);
        ExpectShownIsStored();
        if (c.selected >= 0) {  // the selection stays on the same event
            EXPECT_EQ(editor_.Events()[editor_.SelectedEvent()], selected);
        }
    }
}

// Each kind has its defaults: key A (65), the left button (1), a 10 ms pause, and a move of 1
// right and 1 down whose value 257 is 0x0101, one step in each byte. Every added event takes the
// clock's current time.
TEST_F(MacroEditorTest, InsertedEventsHaveTheirTypesValuesAndOneTimestamp)
{
    struct Case {
        InsertKind kind;
        std::vector<MacroEventItem> added;  // timestamp filled in below
    };
    const Case cases[] = {
        {InsertKind::KeyPair, {Event("↓  A", T::KeyDown, 65, 0), Event("↑  A", T::KeyUp, 65, 0)}},
        {InsertKind::MousePair, {Event("↓  LB", T::MouseDown, 1, 0), Event("↑  LB", T::MouseUp, 1, 0)}},
        {InsertKind::Pause, {Event(" -   10 ms", T::Pause, 10, 0)}},
        {InsertKind::PointerMove, {Event("→  1, ↓  1", T::MoveBy, 257, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        EXPECT_TRUE(store().ClearAll());
        MacroWith({});
        // Advancing the clock makes the expected timestamp differ from the zero in the case table,
        // so a match shows the editor stamps with the clock.
        clock_.Advance(1000);
        ASSERT_TRUE(editor_.Insert(c.kind).changed);
        std::vector<MacroEventItem> expected = c.added;
        for (MacroEventItem& e : expected)
            e.timestamp = clock_.NowMs();
        EXPECT_EQ(editor_.Events(), expected);
        ExpectShownIsStored();
    }
}

// The clock is not advanced, yet the two pairs get different timestamps. Deleting the group of
// event 0 therefore removes only the first pair.
TEST_F(MacroEditorTest, InsertsWithinOneTickAreSeparateGroups)
{
    MacroWith({});
    ASSERT_TRUE(editor_.Insert(InsertKind::KeyPair).changed);
    ASSERT_TRUE(editor_.Insert(InsertKind::KeyPair).changed);
    ASSERT_EQ(editor_.Events().size(), 4u);
    EXPECT_NE(editor_.Events()[0].timestamp, editor_.Events()[2].timestamp);
    editor_.SelectEvent(0);
    ASSERT_TRUE(editor_.DeleteEventGroup().changed);
    EXPECT_EQ(editor_.Events().size(), 2u);
}

// The limit counts what the insert adds. A pause fits at 199 (200 after), and a key pair fits at
// 198 but not at 199 (201 after). A refusal returns message 386 with caption 368.
TEST_F(MacroEditorTest, InsertIsRefusedWhenTheListWouldPassTwoHundredEvents)
{
    struct Case {
        const char* name;
        int existing;
        InsertKind kind;
        bool accepted;
    };
    const Case cases[] = {
        {"pause at 199", 199, InsertKind::Pause, true},
        {"pause at 200", 200, InsertKind::Pause, false},
        {"move at 200", 200, InsertKind::PointerMove, false},
        {"key pair at 198", 198, InsertKind::KeyPair, true},
        {"key pair at 199", 199, InsertKind::KeyPair, false},
        {"mouse pair at 200", 200, InsertKind::MousePair, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(store().ClearAll());
        std::vector<MacroEventItem> events;
        for (int i = 0; i < c.existing; ++i)
            events.push_back(Event(PauseText(i + 1), T::Pause, i + 1, static_cast<uint32_t>(i + 1)));
        const int id = MacroWith(events);
        // Selects the last event, so a pair goes after it and a single event before it.
        editor_.SelectEvent(c.existing - 1);
        const EditResult result = editor_.Insert(c.kind);
        EXPECT_EQ(result.changed, c.accepted);
        EXPECT_EQ(result.message, c.accepted ? 0 : 386);
        EXPECT_EQ(result.caption, c.accepted ? 0 : 368);
        // An accepted key pair adds two events; the other accepted kinds here add one.
        const size_t added = c.accepted ? (c.kind == InsertKind::KeyPair ? 2u : 1u) : 0u;
        EXPECT_EQ(Stored(id).size(), events.size() + added);
        ExpectShownIsStored();
    }
}

TEST_F(MacroEditorTest, DeleteRemovesTheWholeGroupOfTheSelectedEvent)
{
    // An inserted pair shares a timestamp; recorded events each have their own.
    const std::vector<MacroEventItem> events = {
        Event("↓  A", T::KeyDown, 0x41, 50), Event("↑  A", T::KeyUp, 0x41, 50),
        Event("↓  B", T::KeyDown, 0x42, 60), Event(" -   30 ms", T::Pause, 30, 61),
        Event("↑  B", T::KeyUp, 0x42, 62),
    };
    MacroWith(events);
    // Event 1 shares timestamp 50 with event 0, so both go and the selection clears.
    editor_.SelectEvent(1);
    ASSERT_TRUE(editor_.DeleteEventGroup().changed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"↓  B", " -   30 ms", "↑  B"}));
    EXPECT_EQ(editor_.SelectedEvent(), -1);
    ExpectShownIsStored();

    // Timestamps 60, 61 and 62 all differ, so only the press of B goes and its release stays.
    editor_.SelectEvent(0);
    ASSERT_TRUE(editor_.DeleteEventGroup().changed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{" -   30 ms", "↑  B"}));
    ExpectShownIsStored();

    EXPECT_FALSE(editor_.DeleteEventGroup().changed);  // nothing selected
}

// A move changes only the selected event's place, and the selection follows it. A move that is
// already at the end reports no change.
TEST_F(MacroEditorTest, MovesFollowTheEventAndStopAtTheEnds)
{
    struct Case {
        const char* name;
        MoveKind kind;
        int selected;
        bool moved;
        std::vector<int> order;  // values of the pauses 100, 200, 300
        int selected_after;
    };
    const Case cases[] = {
        {"up from the second", MoveKind::Up, 1, true, {200, 100, 300}, 0},
        {"up from the first", MoveKind::Up, 0, false, {100, 200, 300}, 0},
        {"down from the first", MoveKind::Down, 0, true, {200, 100, 300}, 1},
        {"down from the last", MoveKind::Down, 2, false, {100, 200, 300}, 2},
        {"top from the last", MoveKind::ToTop, 2, true, {300, 100, 200}, 0},
        {"top from the first", MoveKind::ToTop, 0, false, {100, 200, 300}, 0},
        {"bottom from the first", MoveKind::ToBottom, 0, true, {200, 300, 100}, 2},
        {"bottom from the last", MoveKind::ToBottom, 2, false, {100, 200, 300}, 2},
        {"nothing selected", MoveKind::Down, -1, false, {100, 200, 300}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(store().ClearAll());
        MacroWith(ThreePauses());
        editor_.SelectEvent(c.selected);
        EXPECT_EQ(editor_.Move(c.kind).changed, c.moved);
        std::vector<int> order;
        for (const MacroEventItem& e : editor_.Events())
            order.push_back(e.value);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(editor_.SelectedEvent(), c.selected_after);
        ExpectShownIsStored();
    }
}

// With a single event there is nowhere to move in any direction.
TEST_F(MacroEditorTest, MovingInAOneEventListIsRefused)
{
    MacroWith({Event(" -   5 ms", T::Pause, 5, 1)});
    editor_.SelectEvent(0);
    for (MoveKind kind : {MoveKind::Up, MoveKind::Down, MoveKind::ToTop, MoveKind::ToBottom})
        EXPECT_FALSE(editor_.Move(kind).changed);
}

// A set pause is held to 1..15000 ms, so 0 and negatives give 1. The event keeps timestamp 2, and
// its text is rebuilt with PauseText.
TEST_F(MacroEditorTest, EditedPauseIsClamped)
{
    struct Case {
        int entered;
        int stored;
    };
    const Case cases[] = {{0, 1}, {-20, 1}, {1, 1}, {500, 500}, {15000, 15000}, {20000, 15000}};
    MacroWith(ThreePauses());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        editor_.SelectEvent(1);
        ASSERT_TRUE(editor_.SetPause(c.entered).changed);
        const MacroEventItem& e = editor_.Events()[1];
        EXPECT_EQ(e.value, c.stored);
        EXPECT_EQ(e.text, PauseText(c.stored));
        EXPECT_EQ(e.timestamp, 2u);
        ExpectShownIsStored();
    }
}

// Pause edits apply only to pauses, key changes only to key events, and mouse button and move
// changes only to their own kinds. Every mismatch returns no change.
TEST_F(MacroEditorTest, EditsOfTheWrongKindOfEventChangeNothing)
{
    MacroWith({Event(" -   5 ms", T::Pause, 5, 1), Event("↓  A", T::KeyDown, 0x41, 2),
               Event("↑  A", T::KeyUp, 0x41, 2)});
    const auto before = editor_.Events();
    EXPECT_FALSE(editor_.SetPause(10).changed);  // none selected
    editor_.SelectEvent(0);
    EXPECT_FALSE(editor_.ChangeKey(0x42, "B").changed);
    EXPECT_FALSE(editor_.ChangeMouseButton(F::RightClick).changed);
    EXPECT_FALSE(editor_.SetPointerMove({1, true, 1, true}).changed);
    editor_.SelectEvent(1);
    EXPECT_FALSE(editor_.SetPause(10).changed);
    EXPECT_FALSE(editor_.ChangeMouseButton(F::RightClick).changed);
    EXPECT_EQ(editor_.Events(), before);
    ExpectShownIsStored();
}

// Changing either half of an inserted pair rewrites the value and text of both halves.
TEST_F(MacroEditorTest, ChangingAKeyChangesBothHalvesOfItsPair)
{
    MacroWith({});
    ASSERT_TRUE(editor_.Insert(InsertKind::KeyPair).changed);
    editor_.SelectEvent(1);  // the release
    ASSERT_TRUE(editor_.ChangeKey(0xA2, "Ctrl").changed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"↓  Ctrl", "↑  Ctrl"}));
    EXPECT_EQ(editor_.Events()[0].value, 0xA2);
    EXPECT_EQ(editor_.Events()[1].value, 0xA2);
    ExpectShownIsStored();
}

// A key change needs both a nonzero code and a name; without either, the pair stays as inserted.
TEST_F(MacroEditorTest, ChangingAKeyWithoutACapturedKeyChangesNothing)
{
    MacroWith({});
    ASSERT_TRUE(editor_.Insert(InsertKind::KeyPair).changed);
    editor_.SelectEvent(0);
    EXPECT_FALSE(editor_.ChangeKey(0, "").changed);
    EXPECT_FALSE(editor_.ChangeKey(0x42, "").changed);
    EXPECT_FALSE(editor_.ChangeKey(0, "B").changed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"↓  A", "↑  A"}));
    ExpectShownIsStored();
}

TEST_F(MacroEditorTest, ChangingARecordedKeyFindsItsMatchingHalf)
{
    // Recorded: every event has its own timestamp; A is pressed twice, nested.
    const std::vector<MacroEventItem> recorded = {
        Event("↓  A", T::KeyDown, 0x41, 10), Event("↓  B", T::KeyDown, 0x42, 11),
        Event("↓  A", T::KeyDown, 0x41, 12), Event("↑  A", T::KeyUp, 0x41, 13),
        Event("↑  B", T::KeyUp, 0x42, 14),   Event("↑  A", T::KeyUp, 0x41, 15),
    };
    struct Case {
        const char* name;
        int selected;
        std::vector<std::string> texts;
    };
    // Halves are matched by nesting. Press 0 pairs with release 5 and press 2 with release 3,
    // while the release of B at 4 pairs with press 1.
    const Case cases[] = {
        {"outer press", 0, {"↓  C", "↓  B", "↓  A", "↑  A", "↑  B", "↑  C"}},
        {"outer release", 5, {"↓  C", "↓  B", "↓  A", "↑  A", "↑  B", "↑  C"}},
        {"inner press", 2, {"↓  A", "↓  B", "↓  C", "↑  C", "↑  B", "↑  A"}},
        {"B release", 4, {"↓  A", "↓  C", "↓  A", "↑  A", "↑  C", "↑  A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(store().ClearAll());
        MacroWith(recorded);
        editor_.SelectEvent(c.selected);
        ASSERT_TRUE(editor_.ChangeKey(0x43, "C").changed);
        EXPECT_EQ(Texts(), c.texts);
        ExpectShownIsStored();
    }
}

// No release of A follows, so only the press changes; the release of B is not taken as its half.
TEST_F(MacroEditorTest, ChangingAPressWithoutARelease)
{
    MacroWith({Event("↓  A", T::KeyDown, 0x41, 10), Event("↑  B", T::KeyUp, 0x42, 11)});
    editor_.SelectEvent(0);
    ASSERT_TRUE(editor_.ChangeKey(0x43, "C").changed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"↓  C", "↑  B"}));
    ExpectShownIsStored();
}

// Buttons set the same value on both halves: 1, 2, 4, 16 and 8. A wheel step makes both halves
// show the wheel direction, with values 1 for the press and 2 for the release. DpiUp is not a
// mouse-button choice and is refused.
TEST_F(MacroEditorTest, ChangingAMouseEventSetsTheButtonOrAWheelStep)
{
    struct Case {
        F choice;
        const char* press;
        const char* release;
        int press_value;
        int release_value;
    };
    const Case cases[] = {
        {F::LeftClick, "↓  LB", "↑  LB", 1, 1},
        {F::RightClick, "↓  RB", "↑  RB", 2, 2},
        {F::MiddleClick, "↓  MB", "↑  MB", 4, 4},
        {F::ForwardClick, "↓  Forward", "↑  Forward", 16, 16},
        {F::BackwardClick, "↓  Backward", "↑  Backward", 8, 8},
        {F::ScrollUp, "↑  Scroll Up", "↑  Scroll Up", 1, 2},
        {F::ScrollDown, "↓  Scroll Down", "↓  Scroll Down", 1, 2},
    };
    MacroWith({});
    ASSERT_TRUE(editor_.Insert(InsertKind::MousePair).changed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        editor_.SelectEvent(0);
        ASSERT_TRUE(editor_.ChangeMouseButton(c.choice).changed);
        ASSERT_EQ(editor_.Events().size(), 2u);
        EXPECT_EQ(editor_.Events()[0].text, c.press);
        EXPECT_EQ(editor_.Events()[1].text, c.release);
        EXPECT_EQ(editor_.Events()[0].value, c.press_value);
        EXPECT_EQ(editor_.Events()[1].value, c.release_value);
        EXPECT_EQ(editor_.Events()[0].type, static_cast<int>(T::MouseDown));
        EXPECT_EQ(editor_.Events()[1].type, static_cast<int>(T::MouseUp));
        ExpectShownIsStored();
    }
    editor_.SelectEvent(0);
    EXPECT_FALSE(editor_.ChangeMouseButton(F::DpiUp).changed);
}

// After a wheel step both halves read "Scroll Down", yet selecting the last one still finds its
// partner across the pause and turns both back into a button pair.
TEST_F(MacroEditorTest, ChangingARecordedMouseEventFindsItsMatchingHalfAlsoAfterAWheelStep)
{
    MacroWith({Event("↓  LB", T::MouseDown, 1, 10), Event(" -   20 ms", T::Pause, 20, 11),
               Event("↑  LB", T::MouseUp, 1, 12)});
    editor_.SelectEvent(0);
    ASSERT_TRUE(editor_.ChangeMouseButton(F::ScrollDown).changed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"↓  Scroll Down", " -   20 ms", "↓  Scroll Down"}));
    editor_.SelectEvent(2);
    ASSERT_TRUE(editor_.ChangeMouseButton(F::RightClick).changed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"↓  RB", " -   20 ms", "↑  RB"}));
    EXPECT_EQ(editor_.Events()[0].value, 2);
    EXPECT_EQ(editor_.Events()[2].value, 2);
    ExpectShownIsStored();
}

// The low byte holds the horizontal distance and the high byte the vertical one, each held to
// 0..15, with 0x80 set for left or up. So 5 left and 3 up give 0x85 and 0x83, making 0x8385. 127
// becomes 15, and negatives become 0 while keeping only their direction flag, as in 0x8000.
TEST_F(MacroEditorTest, PointerMoveTakesClampedDistances)
{
    struct Case {
        PointerMove entered;
        const char* text;
        int value;
    };
    const Case cases[] = {
        {{5, true, 3, true}, "←  5,↑  3", 0x8385},
        {{1, false, 1, false}, "→  1,↓  1", 0x0101},
        {{127, false, 3, false}, "→  15,↓  3", 0x030F},
        {{16, true, 16, true}, "←  15,↑  15", 0x8F8F},
        {{-4, false, -1, true}, "→  0,↑  0", 0x8000},
        {{0, false, 0, false}, "→  0,↓  0", 0},
    };
    MacroWith({});
    ASSERT_TRUE(editor_.Insert(InsertKind::PointerMove).changed);
    const uint32_t stamp = editor_.Events()[0].timestamp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editor_.SelectEvent(0);
        ASSERT_TRUE(editor_.SetPointerMove(c.entered).changed);
        const MacroEventItem& e = editor_.Events()[0];
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.value, c.value);
        EXPECT_EQ(e.type, static_cast<int>(T::MoveBy));
        EXPECT_EQ(e.timestamp, stamp);
        ExpectShownIsStored();
    }
}

// Selecting a macro clears the event selection and loads that macro's settings and events. Index 7
// is out of range and selects nothing.
TEST_F(MacroEditorTest, SelectingAnotherMacroLoadsItsSettingsAndEvents)
{
    const int first = MacroWith({Event(" -   1 ms", T::Pause, 1, 1)}, "first");
    MacroWith({Event(" -   2 ms", T::Pause, 2, 2), Event(" -   3 ms", T::Pause, 3, 3)}, "second");
    // The second macro is selected here, so these settings are saved on it.
    ASSERT_TRUE(editor_.SaveSettings(2, 77, 1, 1).changed);
    editor_.SelectEvent(1);
    editor_.SelectMacro(0);
    EXPECT_EQ(editor_.SelectedMacroId(), first);
    EXPECT_EQ(editor_.SelectedEvent(), -1);
    EXPECT_EQ(editor_.Settings().name, "first");
    EXPECT_EQ(editor_.Settings().delay_type, 1);
    ExpectShownIsStored();
    editor_.SelectMacro(1);
    EXPECT_EQ(editor_.Settings().delay_time, 77);
    EXPECT_EQ(editor_.Settings().play_type, 1);
    EXPECT_EQ(editor_.Events().size(), 2u);
    editor_.SelectMacro(7);
    EXPECT_EQ(editor_.SelectedMacro(), -1);
    EXPECT_TRUE(editor_.Events().empty());
}

// Once the store is closed, each edit's write fails, so none of them reports a change.
TEST_F(MacroEditorTest, AFailedWriteLeavesTheListAsStored)
{
    MacroWith(ThreePauses());
    store().Close();
    editor_.SelectEvent(0);
    EXPECT_FALSE(editor_.Insert(InsertKind::Pause).changed);
    EXPECT_FALSE(editor_.Move(MoveKind::Down).changed);
    EXPECT_FALSE(editor_.AddMacro().changed);
    // Nothing can be read from a closed store, and nothing is shown.
    EXPECT_TRUE(editor_.Events().empty());
}

}  // namespace

namespace {

// Copy and delete by index act on the macro at that index, not on the selected one. The copy goes
// to the end, and after the delete the selection keeps its macro id while its index drops from 2
// to 1.
TEST_F(MacroEditorTest, CopyAndDeleteByIndexActOnThatMacroAndKeepTheSelectionOnItsMacro)
{
    editor_.Refresh();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(editor_.AddMacro().changed);
    const int first = editor_.Macros()[0].macro_id;
    const int third = editor_.Macros()[2].macro_id;
    editor_.SelectMacro(2);

    ASSERT_TRUE(editor_.CopyMacro(0).changed);
    ASSERT_EQ(editor_.Macros().size(), 4u);
    EXPECT_EQ(editor_.Macros()[3].name, "Custom 1 Copy");
    EXPECT_EQ(editor_.SelectedMacroId(), third);

    ASSERT_TRUE(editor_.DeleteMacro(0).changed);
    MacroData row;
    EXPECT_FALSE(store().GetMacro(first, row));
    EXPECT_EQ(editor_.SelectedMacroId(), third);
    EXPECT_EQ(editor_.SelectedMacro(), 1);

    // Indexes 7 and -1 are out of range and change nothing, so three macros remain.
    EXPECT_FALSE(editor_.DeleteMacro(7).changed);
    EXPECT_FALSE(editor_.CopyMacro(-1).changed);
    EXPECT_EQ(editor_.Macros().size(), 3u);
}

// StoreEvents writes to the macro with the given id whether or not it is selected. The shown list
// changes only when that macro is the selected one.
TEST_F(MacroEditorTest, StoredEventsGoToTheirMacroWhicheverIsSelectedAndNeverOutliveIt)
{
    const int recorded = MacroWith({Event("↓  A", T::KeyDown, 'A', 1)}, "Recorded");
    const int other = MacroWith({Event(" -   10 ms", T::Pause, 10, 9)}, "Other");
    ASSERT_EQ(editor_.SelectedMacroId(), other);
    const std::vector<MacroEventItem> events = {Event("↓  A", T::KeyDown, 'A', 1), Event("↑  A", T::KeyUp, 'A', 2)};

    ASSERT_TRUE(editor_.StoreEvents(recorded, events));
    EXPECT_EQ(Stored(recorded), events);
    ExpectShownIsStored();
    EXPECT_EQ(Stored(other).size(), 1u);

    // Stored into the selected macro, the list shows them at once.
    ASSERT_TRUE(editor_.StoreEvents(other, events));
    EXPECT_EQ(editor_.Events(), events);

    // Once its macro is deleted, storing fails and creates no records. A list of kMaxMacroEvents +
    // 1 events is refused and leaves the stored events as they were.
    ASSERT_TRUE(store().DeleteMacro(recorded));
    EXPECT_FALSE(editor_.StoreEvents(recorded, events));
    EXPECT_TRUE(Stored(recorded).empty());
    EXPECT_FALSE(editor_.StoreEvents(other, std::vector<MacroEventItem>(kMaxMacroEvents + 1, events[0])));
    EXPECT_EQ(Stored(other), events);
}

}  // namespace
