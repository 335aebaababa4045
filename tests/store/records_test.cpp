// Button assignments, lighting rows, macros and macro steps.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/settings_store.h"
#include "store_test_support.h"
#include "support/store_probe.h"

namespace {

using namespace qxtest;

// Builds an assignment with macro_type 3 and macro_value3 4, so only the two values passed in
// differ between calls. The description is "desc " plus the value in decimal.
KeyMacroData Assignment(int profile, int key_code, int value, int value2 = 0)
{
    KeyMacroData data;
    data.profile = profile;
    data.key_code = key_code;
    data.macro_type = 3;
    data.macro_value = value;
    data.macro_value2 = value2;
    data.macro_value3 = 4;
    data.macro_desc = "desc " + std::to_string(value);
    return data;
}

// Builds a macro step. macro_id is left as default-constructed, and record_index is 0 unless
// given.
MacroRecord Step(int type, int value, int delay, std::string desc, int index = 0)
{
    MacroRecord record;
    record.type = type;
    record.value = value;
    record.delay_time = delay;
    record.desc = std::move(desc);
    record.record_index = index;
    return record;
}

// Collects the record_index of each step in list order, so a test can compare the stored order as
// one vector.
std::vector<int> Indexes(const std::vector<MacroRecord>& records)
{
    std::vector<int> indexes;
    for (const MacroRecord& r : records)
        indexes.push_back(r.record_index);
    return indexes;
}

// Makes every insert into `table` fail when `condition` holds for the new row.
void RefuseInserts(SettingsStore& store, const std::string& table, const std::string& condition)
{
    // The trigger is named after the table, so only one refusal can exist per table at a time.
    const std::string sql = "CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table
        + " WHEN " + condition + " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute(sql.c_str()), kSQLiteOk);
}

using KeyTest = StoreTest;

// Every field must round-trip, and the key returned on an empty table is 1. fn_layer was never set
// and reads 0. 0x1234 is 4660, hence "desc 4660".
TEST_F(KeyTest, SavedAssignmentReadsBackWithEveryField)
{
    KeyMacroData data = Assignment(2, 5, 0x1234, -7);
    data.layout_value = 9;
    data.layout_desc = "layout";
    const int key = store.SaveKeyAssignment(data);
    ASSERT_EQ(key, 1);
    KeyMacroData read;
    ASSERT_TRUE(store.GetKeyAssignment(2, 5, read));
    EXPECT_EQ(read.key_id, key);
    EXPECT_EQ(read.profile, 2);
    EXPECT_EQ(read.fn_layer, 0);
    EXPECT_EQ(read.key_code, 5);
    EXPECT_EQ(read.layout_value, 9);
    EXPECT_EQ(read.layout_desc, "layout");
    EXPECT_EQ(read.macro_type, 3);
    EXPECT_EQ(read.macro_value, 0x1234);
    EXPECT_EQ(read.macro_value2, -7);
    EXPECT_EQ(read.macro_value3, 4);
    EXPECT_EQ(read.macro_desc, "desc 4660");
}

// The second save for the same profile and button replaces the first row with a new one. One row
// remains, under a key greater than the first.
TEST_F(KeyTest, SavingTwiceKeepsOneRowWithANewKey)
{
    const int first = store.SaveKeyAssignment(Assignment(1, 2, 10));
    const int second = store.SaveKeyAssignment(Assignment(1, 2, 20));
    EXPECT_NE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_EQ(Count(File(), "t_key_macro_data"), 1);
    KeyMacroData read;
    ASSERT_TRUE(store.GetKeyAssignment(1, 2, read));
    EXPECT_EQ(read.key_id, second);
    EXPECT_EQ(read.macro_value, 20);
}

// With macro_value and macro_value2 both 0 the save deletes the row and returns 0. macro_type 3
// and macro_value3 4 are still nonzero but do not count.
TEST_F(KeyTest, AnAllZeroAssignmentRemovesTheRow)
{
    ASSERT_NE(store.SaveKeyAssignment(Assignment(1, 2, 10)), 0);
    EXPECT_EQ(store.SaveKeyAssignment(Assignment(1, 2, 0, 0)), 0);
    KeyMacroData read;
    EXPECT_FALSE(store.GetKeyAssignment(1, 2, read));
    EXPECT_EQ(Count(File(), "t_key_macro_data"), 0);
    // Only the second value set still counts as an assignment.
    EXPECT_NE(store.SaveKeyAssignment(Assignment(1, 2, 0, 1)), 0);
}

// Saving replaces the row by deleting the old one and inserting the new one. When the insert is
// refused, the delete must be undone, so the old value 10 stays and no transaction is left open.
TEST_F(KeyTest, AFailedInsertKeepsTheOldAssignment)
{
    ASSERT_NE(store.SaveKeyAssignment(Assignment(1, 2, 10)), 0);
    RefuseInserts(store, "t_key_macro_data", "NEW.macro_value = 99");
    EXPECT_EQ(store.SaveKeyAssignment(Assignment(1, 2, 99)), 0);
    KeyMacroData read;
    ASSERT_TRUE(store.GetKeyAssignment(1, 2, read));
    EXPECT_EQ(read.macro_value, 10);
    EXPECT_FALSE(SettingsStoreProbe::Database(store).InTransaction());

    // Inside a caller's transaction the failed save takes back its own
    // delete; the caller's other changes stay for it to decide on.
    SettingsStore::Transaction outer(store);
    // Saved inside the caller's transaction, this assignment is kept until the caller commits.
    ASSERT_NE(store.SaveKeyAssignment(Assignment(1, 3, 20)), 0);
    EXPECT_EQ(store.SaveKeyAssignment(Assignment(1, 2, 99)), 0);
    ASSERT_TRUE(store.GetKeyAssignment(1, 2, read));
    EXPECT_EQ(read.macro_value, 10);
    // After the commit both rows are stored: the new one for button 3, and the old one for button
    // 2 that the failed save restored.
    ASSERT_TRUE(outer.Commit());
    ASSERT_TRUE(store.GetKeyAssignment(1, 3, read));
    EXPECT_EQ(read.macro_value, 20);
    ASSERT_TRUE(store.GetKeyAssignment(1, 2, read));
    EXPECT_EQ(read.macro_value, 10);
}

// A row on layer 1 is invisible to GetKeyAssignment, to ListKeyAssignments and to
// SetKeyDescription. Saving layer 0 for the same button then adds a second row instead of
// replacing it, which gives the count of 2.
TEST_F(KeyTest, OnlyLayerZeroIsSeen)
{
    KeyMacroData layered = Assignment(1, 2, 10);
    layered.fn_layer = 1;
    ASSERT_NE(store.SaveKeyAssignment(layered), 0);
    KeyMacroData read;
    EXPECT_FALSE(store.GetKeyAssignment(1, 2, read));
    std::vector<KeyMacroData> list;
    EXPECT_EQ(store.ListKeyAssignments(1, list), 0);
    ASSERT_TRUE(store.SetKeyDescription(1, 2, "changed"));
    // Only one row exists at this point, so QueryValue reads the layer 1 row, whose description is
    // unchanged.
    EXPECT_EQ(QueryValue(File(), "SELECT macro_desc FROM t_key_macro_data"), "desc 10");

    ASSERT_NE(store.SaveKeyAssignment(Assignment(1, 2, 11)), 0);
    ASSERT_TRUE(store.SetKeyDescription(1, 2, "changed"));
    ASSERT_TRUE(store.GetKeyAssignment(1, 2, read));
    EXPECT_EQ(read.macro_desc, "changed");
    EXPECT_EQ(Count(File(), "t_key_macro_data"), 2);
}

TEST_F(KeyTest, DescriptionOfAButtonWithoutARowChangesNothing)
{
    // No row matches profile 1 and button 7. The call still reports success and inserts nothing.
    EXPECT_TRUE(store.SetKeyDescription(1, 7, "nothing"));
    EXPECT_EQ(Count(File(), "t_key_macro_data"), 0);
}

TEST_F(KeyTest, ListIsOrderedByButtonAndLimitedToTheProfile)
{
    for (int code : {5, 1, 7, 3})
        ASSERT_NE(store.SaveKeyAssignment(Assignment(1, code, code * 10)), 0);
    ASSERT_NE(store.SaveKeyAssignment(Assignment(2, 4, 40)), 0);
    // The list starts with three placeholder entries, but afterwards it holds exactly the four
    // rows of profile 1. Its entries are sorted by key_code, and the button in profile 2 is left
    // out.
    std::vector<KeyMacroData> list(3);
    ASSERT_EQ(store.ListKeyAssignments(1, list), 4);
    std::vector<int> codes;
    for (const auto& k : list)
        codes.push_back(k.key_code);
    EXPECT_EQ(codes, (std::vector<int>{1, 3, 5, 7}));
    // Third in order is button 5, which was saved with the value 5 times 10.
    EXPECT_EQ(list[2].macro_value, 50);
}

TEST_F(KeyTest, DeleteAssignmentsOfOneProfile)
{
    // The two saves for profile 2 use the same button, 6, so the second replaces the first and
    // profile 2 has one row.
    for (int profile : {1, 2, 2})
        ASSERT_NE(store.SaveKeyAssignment(Assignment(profile, profile * 3, 1)), 0);
    EXPECT_TRUE(store.DeleteKeyAssignments(2));
    std::vector<KeyMacroData> list;
    EXPECT_EQ(store.ListKeyAssignments(2, list), 0);
    EXPECT_EQ(store.ListKeyAssignments(1, list), 1);
    // Deleting for a profile with no assignments still returns true.
    EXPECT_TRUE(store.DeleteKeyAssignments(42));
}

TEST_F(KeyTest, ExtremeNumbersAndAnyTextRoundTrip)
{
    // Each extreme value is used as the profile, the button and every number at once, so any
    // narrowing of these columns would show.
    for (int value : {INT_MIN, -1, INT_MAX}) {
        KeyMacroData data = Assignment(value, value, value, value);
        data.macro_type = value;
        data.macro_value3 = value;
        ASSERT_NE(store.SaveKeyAssignment(data), 0) << value;
        KeyMacroData read;
        ASSERT_TRUE(store.GetKeyAssignment(value, value, read));
        EXPECT_EQ(read.profile, value);
        EXPECT_EQ(read.macro_type, value);
        EXPECT_EQ(read.macro_value, value);
        EXPECT_EQ(read.macro_value2, value);
        EXPECT_EQ(read.macro_value3, value);
    }
    // Both texts must round-trip, and so must a description changed afterwards through
    // SetKeyDescription.
    for (const TextCase& c : AwkwardTexts()) {
        SCOPED_TRACE(c.name);
        KeyMacroData data = Assignment(1, 1, 1);
        data.macro_desc = c.text;
        data.layout_desc = c.text;
        ASSERT_NE(store.SaveKeyAssignment(data), 0);
        KeyMacroData read;
        ASSERT_TRUE(store.GetKeyAssignment(1, 1, read));
        EXPECT_EQ(read.macro_desc, c.text);
        EXPECT_EQ(read.layout_desc, c.text);
        ASSERT_TRUE(store.SetKeyDescription(1, 1, c.text + "!"));
        ASSERT_TRUE(store.GetKeyAssignment(1, 1, read));
        EXPECT_EQ(read.macro_desc, c.text + "!");
    }
}

using LightTest = StoreTest;

TEST_F(LightTest, ANewDatabaseHasNoLightingRows)
{
    // brightness is set beforehand so the test can see that a failed GetLight leaves the output
    // untouched.
    LightData light;
    light.brightness = 3;
    EXPECT_FALSE(store.GetLight(1, 1, light));
    EXPECT_EQ(light.brightness, 3);
    std::vector<LightData> list(2);
    // The list had two entries beforehand and is emptied by the call.
    EXPECT_EQ(store.ListLights(1, list), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(store.GetActiveLightMode(1), 0);
    // The store never inserts lighting rows, so with none present the update and the activation
    // both report success while the table stays empty.
    EXPECT_TRUE(store.UpdateLight(1, 1, light));
    EXPECT_TRUE(store.SetActiveLightMode(1, 1));
    EXPECT_EQ(Count(File(), "t_light_data"), 0);
}

TEST_F(LightTest, UpdateAndActivateExistingRows)
{
    // Rows made by another tool: the store itself never inserts lighting.
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute(
                  "INSERT INTO t_light_data(profile, name, mode, brightness, status) VALUES "
                  "(1, 'steady', 0, 1, 1), (1, 'breath', 1, 1, 0), (1, 'wave', 2, 1, 0), "
                  "(2, 'steady', 0, 1, 1)"),
              kSQLiteOk);
    LightData data;
    data.name = "ignored";
    data.mode = 9;
    data.status = 9;
    data.brightness = 4;
    data.speed = 5;
    data.direction = -1;
    data.colorful = 1;
    data.colorindex = 6;
    data.color_value = 0xFFEEDD;
    data.config_func = 7;
    data.reserved = INT_MIN;
    // The second argument selects the row by its mode, so mode 1 picks 'breath', light_id 2. The
    // name, mode and status in data are not written; every other field is.
    ASSERT_TRUE(store.UpdateLight(1, 1, data));

    LightData read;
    ASSERT_TRUE(store.GetLight(1, 1, read));
    EXPECT_EQ(read.light_id, 2);
    EXPECT_EQ(read.profile, 1);
    EXPECT_EQ(read.name, "breath");
    EXPECT_EQ(read.mode, 1);
    EXPECT_EQ(read.brightness, 4);
    EXPECT_EQ(read.speed, 5);
    EXPECT_EQ(read.direction, -1);
    EXPECT_EQ(read.colorful, 1);
    EXPECT_EQ(read.colorindex, 6);
    EXPECT_EQ(read.color_value, 0xFFEEDD);
    EXPECT_EQ(read.config_func, 7);
    EXPECT_EQ(read.reserved, INT_MIN);
    EXPECT_EQ(read.status, 0);

    // Mode 2 ('wave') keeps its brightness of 1, so the update touched only the selected row.
    ASSERT_TRUE(store.GetLight(1, 2, read));
    EXPECT_EQ(read.brightness, 1);

    // Before any change, the active mode is that of profile 1's row with status 1, 'steady', whose
    // mode is 0.
    EXPECT_EQ(store.GetActiveLightMode(1), 0);
    ASSERT_TRUE(store.SetActiveLightMode(1, 2));
    EXPECT_EQ(store.GetActiveLightMode(1), 2);
    // Profile 1's rows read 0, 0, 1 and profile 2's row keeps its 1. Activating a mode changes
    // only the profile it names.
    EXPECT_EQ(QueryValue(File(), "SELECT group_concat(status, '') FROM t_light_data"), "0011");
    std::vector<LightData> list;
    ASSERT_EQ(store.ListLights(1, list), 3);
    EXPECT_EQ(list[2].name, "wave");
    EXPECT_EQ(list[2].status, 1);
}

using MacroTest = StoreTest;

TEST_F(MacroTest, NewMacroHasThePlayDefaults)
{
    // The first macro gets key 1. A new macro plays once (play_times 1) with delay_type 1 and a
    // delay of 0.
    EXPECT_EQ(store.AddMacro("first"), 1);
    MacroData data;
    ASSERT_TRUE(store.GetMacro(1, data));
    EXPECT_EQ(data.macro_id, 1);
    EXPECT_EQ(data.name, "first");
    EXPECT_EQ(data.play_type, 0);
    EXPECT_EQ(data.play_times, 1);
    EXPECT_EQ(data.delay_type, 1);
    EXPECT_EQ(data.delay_time, 0);
    EXPECT_FALSE(store.GetMacro(2, data));
}

TEST_F(MacroTest, InsertUpdateRenameAndList)
{
    MacroData data;
    data.name = "custom";
    data.play_type = 2;
    data.play_times = 65535;
    data.delay_type = 0;
    data.delay_time = -5;
    // InsertMacro writes every field given, including 65535 play times and a negative delay, and
    // returns the new key.
    const int id = store.InsertMacro(data);
    ASSERT_EQ(id, 1);
    ASSERT_EQ(store.AddMacro("second"), 2);

    data.macro_id = id;
    data.name = "updated";
    data.play_times = 3;
    ASSERT_TRUE(store.UpdateMacro(data));
    ASSERT_TRUE(store.RenameMacro(2, "renamed"));
    // Renaming a macro that does not exist still returns true.
    EXPECT_TRUE(store.RenameMacro(77, "nobody"));

    std::vector<MacroData> list;
    ASSERT_EQ(store.ListMacros(list), 2);
    EXPECT_EQ(list[0].macro_id, 1);
    EXPECT_EQ(list[0].name, "updated");
    EXPECT_EQ(list[0].play_type, 2);
    EXPECT_EQ(list[0].play_times, 3);
    EXPECT_EQ(list[0].delay_time, -5);
    EXPECT_EQ(list[1].name, "renamed");
}

TEST_F(MacroTest, ListIsOrderedByKeyWhateverTheRowOrder)
{
    // Rows written out of key order by another tool.
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("INSERT INTO t_macro_data(macro_id, name) VALUES (9, 'c'), "
                                       "(2, 'a'), (5, 'b')"),
              kSQLiteOk);
    std::vector<MacroData> list;
    // ListMacros sorts by macro_id (2, 5, 9), not by the order the rows were inserted.
    ASSERT_EQ(store.ListMacros(list), 3);
    EXPECT_EQ(list[0].name, "a");
    EXPECT_EQ(list[1].name, "b");
    EXPECT_EQ(list[2].name, "c");
}

TEST_F(MacroTest, DeleteMacroTakesItsStepsAlong)
{
    const int keep = store.AddMacro("keep");
    const int gone = store.AddMacro("gone");
    ASSERT_TRUE(store.ReplaceMacroRecords(keep, {Step(1, 4, 10, "a")}));
    ASSERT_TRUE(store.ReplaceMacroRecords(gone, {Step(1, 5, 10, "b"), Step(2, 5, 10, "c")}));
    EXPECT_TRUE(store.DeleteMacro(gone));
    MacroData data;
    EXPECT_FALSE(store.GetMacro(gone, data));
    std::vector<MacroRecord> steps;
    EXPECT_EQ(store.ListMacroRecords(gone, steps), 0);
    EXPECT_EQ(store.ListMacroRecords(keep, steps), 1);
    // A key that matches nothing: success, nothing removed.
    EXPECT_TRUE(store.DeleteMacro(1000));
    EXPECT_EQ(Count(File(), "t_macro_data"), 1);
    EXPECT_EQ(Count(File(), "t_macrorecord"), 1);
}

TEST_F(MacroTest, StepsComeBackInIndexOrder)
{
    const int id = store.AddMacro("m");
    // The steps are inserted with indexes 2, 0 and 1, so record_id follows the insert order while
    // the list follows the index. Index 0 was the second step inserted, hence record_id 2.
    for (int index : {2, 0, 1}) {
        MacroRecord step = Step(index, index * 100, 5, "s" + std::to_string(index), index);
        step.macro_id = id;
        EXPECT_NE(store.AddMacroRecord(step), 0);
    }
    std::vector<MacroRecord> steps;
    ASSERT_EQ(store.ListMacroRecords(id, steps), 3);
    EXPECT_EQ(Indexes(steps), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(steps[1].desc, "s1");
    EXPECT_EQ(steps[1].value, 100);
    EXPECT_EQ(steps[1].macro_id, id);
    EXPECT_EQ(steps[0].record_id, 2);
}

TEST_F(MacroTest, AddRecordsSkipsOnlyTheStepThatFails)
{
    const int id = store.AddMacro("m");
    RefuseInserts(store, "t_macrorecord", "NEW.value = 13");
    std::vector<MacroRecord> steps;
    for (int i = 0; i < 5; ++i) {
        MacroRecord step = Step(1, 10 + i, 1, "", i);
        step.macro_id = id;
        steps.push_back(step);
    }
    // Value 13 belongs to the step with index 3. Only that step is refused; the other four are
    // stored, and no transaction is left open.
    store.AddMacroRecords(steps);
    EXPECT_FALSE(SettingsStoreProbe::Database(store).InTransaction());
    // steps is reused as the output, so after the call it holds only the four listed rows.
    ASSERT_EQ(store.ListMacroRecords(id, steps), 4);
    EXPECT_EQ(Indexes(steps), (std::vector<int>{0, 1, 2, 4}));
}

TEST_F(MacroTest, ReplaceRenumbersAndLeavesOtherMacrosAlone)
{
    const int other = store.AddMacro("other");
    const int id = store.AddMacro("m");
    ASSERT_TRUE(store.ReplaceMacroRecords(other, {Step(1, 1, 1, "x")}));
    ASSERT_TRUE(store.ReplaceMacroRecords(id, {Step(1, 1, 1, "old")}));

    MacroRecord foreign = Step(2, 30, 7, "c", 99);
    foreign.macro_id = other;
    // ReplaceMacroRecords renumbers the steps 0, 1, 2 in list order, ignoring the given indexes 5,
    // -3 and 99. It also moves every step to the target macro, including the one made for the
    // other macro.
    ASSERT_TRUE(store.ReplaceMacroRecords(id, {Step(1, 10, 5, "a", 5), Step(1, 20, 6, "b", -3), foreign}));
    std::vector<MacroRecord> steps;
    ASSERT_EQ(store.ListMacroRecords(id, steps), 3);
    EXPECT_EQ(Indexes(steps), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(steps[0].desc, "a");
    EXPECT_EQ(steps[1].value, 20);
    EXPECT_EQ(steps[2].delay_time, 7);
    EXPECT_EQ(steps[2].macro_id, id);
    EXPECT_EQ(store.ListMacroRecords(other, steps), 1);

    // An empty list removes all of the macro's steps.
    ASSERT_TRUE(store.ReplaceMacroRecords(id, {}));
    EXPECT_EQ(store.ListMacroRecords(id, steps), 0);
}

TEST_F(MacroTest, AFailedReplaceKeepsTheOldSteps)
{
    const int id = store.AddMacro("m");
    ASSERT_TRUE(store.ReplaceMacroRecords(id, {Step(1, 1, 1, "old 0"), Step(1, 2, 1, "old 1")}));
    // After renumbering, index 2 is the third new step, "c". Its refusal must undo the delete of
    // the old steps and the two inserts before it.
    RefuseInserts(store, "t_macrorecord", "NEW.record_index = 2");
    EXPECT_FALSE(store.ReplaceMacroRecords(id, {Step(1, 5, 1, "a"), Step(1, 6, 1, "b"), Step(1, 7, 1, "c")}));
    std::vector<MacroRecord> steps;
    ASSERT_EQ(store.ListMacroRecords(id, steps), 2);
    EXPECT_EQ(steps[0].desc, "old 0");
    EXPECT_EQ(steps[1].desc, "old 1");
    EXPECT_FALSE(SettingsStoreProbe::Database(store).InTransaction());
}

TEST_F(MacroTest, ExtremeNumbersAndAnyTextRoundTrip)
{
    for (const TextCase& c : AwkwardTexts()) {
        SCOPED_TRACE(c.name);
        const int id = store.AddMacro(c.text);
        ASSERT_NE(id, 0);
        MacroData data;
        ASSERT_TRUE(store.GetMacro(id, data));
        EXPECT_EQ(data.name, c.text);
        ASSERT_TRUE(store.RenameMacro(id, c.text + c.text));
        ASSERT_TRUE(store.GetMacro(id, data));
        EXPECT_EQ(data.name, c.text + c.text);

        // One step carries INT_MIN, INT_MAX, a negative delay and the awkward text, so all of them
        // round-trip in a single row.
        ASSERT_TRUE(store.ReplaceMacroRecords(id, {Step(INT_MIN, INT_MAX, -1, c.text)}));
        std::vector<MacroRecord> steps;
        ASSERT_EQ(store.ListMacroRecords(id, steps), 1);
        EXPECT_EQ(steps[0].type, INT_MIN);
        EXPECT_EQ(steps[0].value, INT_MAX);
        EXPECT_EQ(steps[0].delay_time, -1);
        EXPECT_EQ(steps[0].desc, c.text);
    }
}

TEST_F(MacroTest, ALongMacroIsStoredWhole)
{
    const int id = store.AddMacro("long");
    std::vector<MacroRecord> steps;
    // 5000 steps, all given index 0, which the replace renumbers to 0..4999.
    for (int i = 0; i < 5000; ++i)
        steps.push_back(Step(i % 4, i, i % 50, "step " + std::to_string(i)));
    ASSERT_TRUE(store.ReplaceMacroRecords(id, steps));
    // The steps vector is reused as the output. If listing appended instead of replacing,
    // steps[4321] would still be an input step with index 0, and the index check would fail.
    ASSERT_EQ(store.ListMacroRecords(id, steps), 5000);
    EXPECT_EQ(steps[4321].record_index, 4321);
    EXPECT_EQ(steps[4321].value, 4321);
    EXPECT_EQ(steps[4321].desc, "step 4321");
}

}  // namespace
