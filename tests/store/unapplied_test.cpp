// The marks of changes the mouse has not received: which writes set them
// (and which do not), what clears them, and files that predate them.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/settings_store.h"
#include "store_test_support.h"
#include "support/sqlite_probe.h"
#include "support/store_probe.h"
#include "support/test_store.h"

namespace {

using namespace qxtest;

constexpr int kMacroPlay = 23;  // the macro_type of a button that plays a macro

// Only these four fields are set; the rest keep KeyMacroData's defaults.
KeyMacroData Key(int profile, int key_code, int type, int value)
{
    KeyMacroData data;
    data.profile = profile;
    data.key_code = key_code;
    data.macro_type = type;
    data.macro_value = value;
    return data;
}

// Five profiles and two macros: profile 2 plays the first macro, profile 3
// the second, profile 4 has a plain button; none of it marked.
void Prepare(SettingsStore& store, int& first_macro, int& second_macro)
{
    std::vector<ProfileData> profiles;
    // On a fresh database the first LoadProfiles returns 1 and makes profiles 1..5, the profiles
    // every table here indexes.
    ASSERT_EQ(store.LoadProfiles(profiles), 1);
    first_macro = store.AddMacro("first");
    second_macro = store.AddMacro("second");
    // Macro ids must increase, because "an earlier macro deleted" relies on the second macro
    // coming after the first.
    ASSERT_GT(second_macro, first_macro);
    ASSERT_GT(store.SaveKeyAssignment(Key(2, 1, kMacroPlay, first_macro)), 0);
    ASSERT_GT(store.SaveKeyAssignment(Key(3, 1, kMacroPlay, second_macro)), 0);
    ASSERT_GT(store.SaveKeyAssignment(Key(4, 2, 22, 0x41)), 0);
    // The store never adds lighting rows; a file brings them.
    for (int profile : {1, 3}) {
        for (int mode = 0; mode < 3; ++mode) {
            // Profiles 1 and 3 get modes 0..2, with only mode 0 given status 1. The rows go
            // through the store's own connection.
            const std::string row = "INSERT INTO t_light_data(profile, mode, status) VALUES (" + std::to_string(profile)
                + ", " + std::to_string(mode) + ", " + (mode == 0 ? "1" : "0") + ")";
            ASSERT_EQ(SettingsStoreProbe::Database(store).Execute(row.c_str()), kSQLiteOk);
        }
    }
    // The setup writes above set marks, so every profile is cleared here and each test starts from
    // zero.
    for (int profile = 1; profile <= 5; ++profile)
        ASSERT_TRUE(store.MarkApplied(profile));
}

// Every profile's parts, 1..5.
std::vector<int> Parts(SettingsStore& store)
{
    std::vector<int> parts;
    for (int profile = 1; profile <= 5; ++profile)
        parts.push_back(store.UnappliedParts(profile));
    return parts;
}

class UnappliedTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        Prepare(store, first_macro, second_macro);
    }

    std::vector<int> Parts() { return ::Parts(store); }

    int first_macro = 0;
    int second_macro = 0;
};

struct WriteCase {
    const char* name;
    // Returns whether the write itself succeeded; the marks are checked separately.
    std::function<bool(SettingsStore&, int first_macro, int second_macro)> write;
    std::vector<int> parts;  // of profiles 1..5 afterwards
};

// One-letter names keep the expected rows of kMarkingWrites short. Parts combine as bit flags with
// |.
constexpr int B = kUnappliedButtons;
constexpr int S = kUnappliedSettings;
constexpr int M = kUnappliedMacros;

LightData Light(int brightness)
{
    LightData light;
    light.brightness = brightness;
    return light;
}

MacroRecord Event(int macro_id)
{
    MacroRecord record;
    record.macro_id = macro_id;
    // Fixed type and value. Only macro_id matters, since it ties the event to its macro.
    record.type = 2;
    record.value = 0x42;
    return record;
}

const WriteCase kMarkingWrites[] = {
    {"a setting", [](SettingsStore& s, int, int) { return s.UpdateConfig(1, [](ConfigValues& v) { v.dpi[0] = 900; }); },
     {S, 0, 0, 0, 0}},
    {"a whole configuration", [](SettingsStore& s, int, int) {
         ConfigValues values = ConfigValues::Defaults();
         values.light_mode = 3;
         return s.WriteConfig(5, values);
     },
     {0, 0, 0, 0, S}},
    {"a setting by name", [](SettingsStore& s, int, int) { return s.SetConfigValue(2, "dpi_index", "3"); },
     {0, S, 0, 0, 0}},
    {"a profile reset", [](SettingsStore& s, int, int) { return s.ResetProfile(4, LinkState::Cable); },
     {0, 0, 0, B | S, 0}},
    {"the DPI stages' reset", [](SettingsStore& s, int, int) {
         // MarkApplied clears the mark left by the DPI edit, so the S expected afterwards comes
         // from ResetDpiStages alone.
         return s.UpdateConfig(1, [](ConfigValues& v) { v.dpi[2] = 1234; }) && s.MarkApplied(1) && s.ResetDpiStages(1);
     },
     {S, 0, 0, 0, 0}},
    {"a new button", [](SettingsStore& s, int, int) { return s.SaveKeyAssignment(Key(1, 3, 22, 0x43)) > 0; },
     {B, 0, 0, 0, 0}},
    {"a button back to its default", [](SettingsStore& s, int, int) {
         // The result is not checked. The case only requires that profile 4 gets B.
         s.SaveKeyAssignment(Key(4, 2, 0, 0));
         return true;
     },
     {0, 0, 0, B, 0}},
    {"every button deleted", [](SettingsStore& s, int, int) { return s.DeleteKeyAssignments(4); }, {0, 0, 0, B, 0}},
    {"a lighting row", [](SettingsStore& s, int, int) { return s.UpdateLight(1, 0, Light(3)); }, {S, 0, 0, 0, 0}},
    {"the active lighting", [](SettingsStore& s, int, int) { return s.SetActiveLightMode(3, 2); }, {0, 0, S, 0, 0}},
    {"a played macro renamed", [](SettingsStore& s, int first, int) { return s.RenameMacro(first, "renamed"); },
     {0, M, 0, 0, 0}},
    {"a played macro's play settings", [](SettingsStore& s, int, int second) {
         MacroData macro;
         // The comma operator sets play_times and then calls UpdateMacro, and only when GetMacro
         // found the macro.
         return s.GetMacro(second, macro) && (macro.play_times = 3, s.UpdateMacro(macro));
     },
     {0, 0, M, 0, 0}},
    {"a played macro's events", [](SettingsStore& s, int first, int) {
         return s.ReplaceMacroRecords(first, {Event(first)});
     },
     {0, M, 0, 0, 0}},
    {"an event added", [](SettingsStore& s, int, int second) { return s.AddMacroRecord(Event(second)) > 0; },
     {0, 0, M, 0, 0}},
    {"events added", [](SettingsStore& s, int first, int) { return s.AddMacroRecords({Event(first), Event(first)}) == 2; },
     {0, M, 0, 0, 0}},
    {"events deleted", [](SettingsStore& s, int, int second) { return s.DeleteMacroRecords(second); },
     {0, 0, M, 0, 0}},
    // The macros after a deleted one move up a place in the mouse's memory.
    {"an earlier macro deleted", [](SettingsStore& s, int first, int) { return s.DeleteMacro(first); },
     {0, M, M, 0, 0}},
    {"the last macro deleted", [](SettingsStore& s, int, int second) { return s.DeleteMacro(second); },
     {0, 0, M, 0, 0}},
};

TEST(UnappliedMarks, EveryWriteThatChangesWhatAProfileSendsMarksIt)
{
    for (const WriteCase& c : kMarkingWrites) {
        SCOPED_TRACE(c.name);
        // Each case gets its own store, so marks from earlier cases cannot add up.
        TestStore fresh;
        int first = 0;
        int second = 0;
        Prepare(fresh.store, first, second);
        ASSERT_TRUE(c.write(fresh.store, first, second));
        EXPECT_EQ(Parts(fresh.store), c.parts);
        // Another program sees the same marks in the file.
        for (int profile = 1; profile <= 5; ++profile) {
            // Profile p is at index p - 1.
            const int expected = c.parts[static_cast<size_t>(profile - 1)];
            // ifnull turns a profile with no mark rows into "0"; without it, sum over no rows
            // would read as NULL.
            EXPECT_EQ(QueryValue(fresh.File(), "SELECT ifnull(sum(parts), 0) FROM t_unapplied WHERE profile = "
                                                   + std::to_string(profile)),
                      std::to_string(expected))
                << profile;
        }
    }
}

TEST_F(UnappliedTest, WritesThatChangeNothingTheMouseGetsLeaveNoMark)
{
    ConfigValues values;
    ASSERT_TRUE(store.ReadConfig(1, values));
    // Writing back the values just read changes nothing, so no mark is set.
    EXPECT_TRUE(store.WriteConfig(1, values));
    EXPECT_TRUE(store.SetKeyDescription(4, 2, "only a text"));
    // Profile 4 already holds this exact assignment from Prepare.
    EXPECT_GT(store.SaveKeyAssignment(Key(4, 2, 22, 0x41)), 0);
    // The active lighting mode is set to the mode it already has.
    EXPECT_TRUE(store.SetActiveLightMode(1, store.GetActiveLightMode(1)));
    // Nobody plays a new macro, nor one that no button names.
    const int unplayed = store.AddMacro("unplayed");
    ASSERT_GT(unplayed, 0);
    EXPECT_TRUE(store.ReplaceMacroRecords(unplayed, {Event(unplayed)}));
    EXPECT_TRUE(store.RenameMacro(unplayed, "still unplayed"));
    EXPECT_TRUE(store.DeleteMacro(unplayed));
    ProfileData extra;
    extra.name = "extra";
    // Neither the added profile nor the active-profile switch counts as a change the mouse must
    // receive.
    EXPECT_GT(store.AddProfile(extra), 0);
    EXPECT_TRUE(store.SetActiveProfile(2));
    EXPECT_EQ(Parts(), (std::vector<int>{0, 0, 0, 0, 0}));
    std::vector<int> marked;
    // The return value is the number of marked profiles, so 0 means none.
    EXPECT_EQ(store.UnappliedProfiles(marked), 0);
}

TEST_F(UnappliedTest, WhatTheMouseHoldsIsStoredWithoutAMark)
{
    {
        // Writes made inside a FromMouse transaction store what the mouse already holds, so they
        // set no mark.
        SettingsStore::Transaction from_mouse(store, SettingsStore::Transaction::Kind::FromMouse);
        ASSERT_TRUE(from_mouse.IsOpen());
        EXPECT_TRUE(store.UpdateConfig(1, [](ConfigValues& v) { v.light_mode = 4; }));
        EXPECT_GT(store.SaveKeyAssignment(Key(2, 3, 22, 0x44)), 0);
        ASSERT_TRUE(from_mouse.Commit());
    }
    EXPECT_EQ(Parts(), (std::vector<int>{0, 0, 0, 0, 0}));
    // The same write outside marks again.
    EXPECT_TRUE(store.UpdateConfig(1, [](ConfigValues& v) { v.light_mode = 5; }));
    EXPECT_EQ(Parts(), (std::vector<int>{S, 0, 0, 0, 0}));
}

TEST_F(UnappliedTest, AFreshDatabaseHasNoMarksAFactoryRestoreMarksEveryProfile)
{
    TestStore fresh;
    std::vector<ProfileData> profiles;
    ASSERT_EQ(fresh.store.LoadProfiles(profiles), 1);
    std::vector<int> marked;
    EXPECT_EQ(fresh.store.UnappliedProfiles(marked), 0);

    ASSERT_TRUE(store.RestoreFactoryDefaults(folder.path(), "QXV9"));
    EXPECT_EQ(store.UnappliedProfiles(marked), 5);
    EXPECT_EQ(marked, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(store.UnappliedParts(3), B | S | M);
    // Emptying the database takes its marks too.
    ASSERT_TRUE(store.ClearAll());
    EXPECT_EQ(store.UnappliedProfiles(marked), 0);
}

TEST_F(UnappliedTest, ASendClearsOnlyWhatNoLaterEditChanged)
{
    EXPECT_TRUE(store.UpdateConfig(1, [](ConfigValues& v) { v.dpi[0] = 900; }));
    EXPECT_GT(store.SaveKeyAssignment(Key(1, 3, 22, 0x43)), 0);
    EXPECT_TRUE(store.UpdateConfig(2, [](ConfigValues& v) { v.dpi[0] = 900; }));
    EXPECT_TRUE(store.UpdateConfig(3, [](ConfigValues& v) { v.dpi[0] = 900; }));
    std::vector<UnappliedMark> seen;
    // A snapshot of the three marked profiles, 1, 2 and 3, taken as a send would begin.
    ASSERT_EQ(store.ListUnapplied(seen), 3);
    // An edit of profile 3 while the send runs.
    EXPECT_TRUE(store.UpdateConfig(3, [](ConfigValues& v) { v.dpi[1] = 1900; }));

    // Only B is sent for profile 1, so its S stays.
    EXPECT_TRUE(store.MarkSent(seen, 1, B));
    EXPECT_TRUE(store.MarkSent(seen, 2, B | S));
    // Profile 3 changed after the snapshot, so its S survives even though S is sent.
    EXPECT_TRUE(store.MarkSent(seen, 3, B | S));
    // Profile 4 had no mark; MarkSent still reports true.
    EXPECT_TRUE(store.MarkSent(seen, 4, B | S));
    EXPECT_EQ(Parts(), (std::vector<int>{S, 0, S, 0, 0}));
    // MarkApplied clears a profile regardless of any snapshot.
    EXPECT_TRUE(store.MarkApplied(1));
    EXPECT_FALSE(store.HasUnappliedChanges(1));
    EXPECT_TRUE(store.HasUnappliedChanges(3));
}

TEST_F(UnappliedTest, MarksThatCannotBeReadCountAsChanges)
{
    store.Close();
    // -1 means the marks could not be read, and HasUnappliedChanges treats that as a change.
    EXPECT_EQ(store.UnappliedParts(1), -1);
    EXPECT_TRUE(store.HasUnappliedChanges(1));
    std::vector<int> marked{7};
    EXPECT_EQ(store.UnappliedProfiles(marked), -1);
    // The output vector is emptied on failure, not left with its old 7.
    EXPECT_TRUE(marked.empty());
    EXPECT_FALSE(store.MarkApplied(1));
}

// A database of an earlier version gets the table on open; its tables
// otherwise stay as they were.
TEST(UnappliedMarks, AnEarlierDatabaseGetsTheirTableOnOpen)
{
    TempFolder temp;
    // A database built as a first start builds it, then closed.
    const fs::path file = MakeClosedDatabase(temp.path());
    Exec(file, "DROP TABLE t_unapplied");
    // The schema of every other table, kept to compare after reopening.
    const Rows tables = Query(file, "SELECT sql FROM sqlite_master WHERE name != 't_unapplied' ORDER BY name");
    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    // The missing table is not treated as damage, so no file is moved aside.
    EXPECT_FALSE(store.TakeMovedAsideFile());
    EXPECT_EQ(Query(file, "SELECT sql FROM sqlite_master WHERE name != 't_unapplied' ORDER BY name"), tables);
    // The table recreated on open starts empty, and the next write marks it as usual.
    EXPECT_EQ(store.UnappliedParts(1), 0);
    EXPECT_TRUE(store.UpdateConfig(1, [](ConfigValues& v) { v.dpi[0] = 900; }));
    EXPECT_EQ(store.UnappliedParts(1), kUnappliedSettings);
}

}  // namespace
