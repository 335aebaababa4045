// The typed profile: one record read, written and reset through the store
// in one transaction each, and the rules of the table of keys.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/settings_store.h"
#include "store_test_support.h"
#include "support/store_probe.h"

namespace {

using namespace qxtest;

// Fixture for the typed profile tests: on top of StoreTest's fresh store it loads the profiles
// once, and that first load creates the default profiles with profile 1 active. Every test here
// therefore starts from profiles 1 to 5, each holding the default text for every key.
class ProfileConfigTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        std::vector<ProfileData> profiles;
        // A fatal failure in SetUp stops gtest from running the test body, so no test here runs
        // against a store whose first load did not report profile 1 as active.
        ASSERT_EQ(store.LoadProfiles(profiles), 1);
    }

    // Counts the rows of t_configdata that statements change from now on.
    void CountWrites()
    {
        // Both triggers add one to a single counter for each row of t_configdata that is updated
        // or inserted. Writes() therefore counts rows, not statements, and deletes are not
        // counted. Only writes made after this call are seen.
        Exec(File(), "CREATE TABLE writes(n INTEGER); INSERT INTO writes VALUES (0);"
                     "CREATE TRIGGER count_updates AFTER UPDATE ON t_configdata "
                     "BEGIN UPDATE writes SET n = n + 1; END;"
                     "CREATE TRIGGER count_inserts AFTER INSERT ON t_configdata "
                     "BEGIN UPDATE writes SET n = n + 1; END;");
    }
    // The writes table exists only after CountWrites(), so call that first.
    int Writes() { return std::stoi(QueryValue(File(), "SELECT n FROM writes")); }

    // A trigger that refuses every change of `key`'s row.
    void Refuse(const char* key)
    {
        // The BEFORE UPDATE trigger aborts any statement that updates a row with this key, in
        // every profile. Inserts of the key still pass. The trigger is always named refuse, so one
        // test can hold only one at a time, and a test drops it by that name.
        Exec(File(), std::string("CREATE TRIGGER refuse BEFORE UPDATE ON t_configdata WHEN NEW.key = '") + key
                         + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    }
};

TEST_F(ProfileConfigTest, ANewProfileReadsAsTheDefaults)
{
    ConfigValues values;
    // ReadConfig turns profile 3's stored texts into the typed record. The checks that follow pin
    // three of the default texts: version "1.0.1", the six DPI stages and report rate 2.
    ASSERT_TRUE(store.ReadConfig(3, values));
    EXPECT_EQ(values, ConfigValues::Defaults());
    EXPECT_EQ(values.version, "1.0.1");
    EXPECT_EQ(values.dpi, (std::array{1200, 1600, 2400, 3600, 7200, 14400}));
    EXPECT_EQ(values.report_rate, 2);
}

// WriteConfig compares the record with what is stored and writes only the rows whose values
// differ. The row counter shows this: writing the stored values back costs zero row writes.
// Changing two numbers costs exactly two, even though version was changed too, because version is
// never written.
TEST_F(ProfileConfigTest, WriteStoresOnlyWhatChangedAndNeverTheVersion)
{
    CountWrites();
    ConfigValues values = StoredConfig(store, 2);
    ASSERT_TRUE(store.WriteConfig(2, values));
    EXPECT_EQ(Writes(), 0) << "the stored values again write nothing";

    values.dpi[4] = 5000;
    values.sensor_flag = 12;
    values.version = "9.9.9";
    ASSERT_TRUE(store.WriteConfig(2, values));
    // The two rows written are dpi_group4_value and sensor_flag. If the version change had been
    // written as well, the count would be 3.
    EXPECT_EQ(Writes(), 2);
    const ConfigValues back = StoredConfig(store, 2);
    EXPECT_EQ(back.dpi[4], 5000);
    EXPECT_EQ(back.sensor_flag, 12);
    EXPECT_EQ(back.version, "1.0.1");
    // Profile 1 still equals the defaults, which shows each write touches only the profile it was
    // given.
    EXPECT_EQ(StoredConfig(store, 1), ConfigValues::Defaults()) << "other profiles untouched";
}

TEST_F(ProfileConfigTest, AMissingRowOfAKnownKeyIsWrittenAgain)
{
    // Removes one of profile 1's 25 rows, leaving 124 rows in the table.
    Exec(File(), "DELETE FROM t_configdata WHERE profile = 1 AND key = 'scroll_flag'");
    ConfigValues values = StoredConfig(store, 1);
    // A missing row reads as 0. Here that is also the default text "0", so this check alone cannot
    // tell a missing row from a default one.
    EXPECT_EQ(values.scroll_flag, 0);
    values.scroll_flag = 1;
    ASSERT_TRUE(store.WriteConfig(1, values));
    EXPECT_EQ(QueryValue(File(), "SELECT value FROM t_configdata WHERE profile = 1 AND key = 'scroll_flag'"), "1");
    // The count is back to 125, which is 5 profiles times 25 keys. So the write inserted the
    // missing row again and added no duplicate.
    EXPECT_EQ(Count(File(), "t_configdata"), 125);
}

// UpdateConfig reads the record, applies the lambda and writes it back in one transaction. The
// rgb[5] change has to update dpi_group5_rgb, which the trigger refuses, so the changes already
// made to light_mode and dpi[0] must be rolled back as well.
TEST_F(ProfileConfigTest, AnUpdateThatFailsHalfWayChangesNothing)
{
    Refuse("dpi_group5_rgb");
    const ConfigValues before = StoredConfig(store, 1);
    EXPECT_FALSE(store.UpdateConfig(1, [](ConfigValues& v) {
        v.light_mode = 6;
        v.dpi[0] = 800;
        v.rgb[5] = 1;
    }));
    EXPECT_EQ(StoredConfig(store, 1), before);
    // The probe reaches the store's database, showing that the failed update left no transaction
    // open that later calls would fall into.
    EXPECT_FALSE(SettingsStoreProbe::Database(store).InTransaction());
    // A change that avoids the refused row still goes through.
    EXPECT_TRUE(store.UpdateConfig(1, [](ConfigValues& v) { v.light_mode = 6; }));
    EXPECT_EQ(StoredValue(store, 1, ConfigKey::LightMode), 6);
}

// ResetProfile must restore the defaults and delete the profile's key assignments together. The
// test first sets up an assignment for button 4 and two changed values, so the reset has rows to
// delete and rows to update.
TEST_F(ProfileConfigTest, AProfileResetIsAllOrNothing)
{
    KeyMacroData key;
    key.profile = 2;
    key.key_code = 4;
    key.macro_type = 3;
    key.macro_value = 7;
    ASSERT_GT(store.SaveKeyAssignment(key), 0);
    ASSERT_TRUE(store.UpdateConfig(2, [](ConfigValues& v) {
        v.dpi[1] = 3000;
        v.light_mode = 5;
    }));
    const ConfigValues before = StoredConfig(store, 2);

    Refuse("light_mode");
    // light_mode is 5 here and its default is 1, so the reset has to update the refused row and
    // fails. Neither the values nor the assignment may change.
    EXPECT_FALSE(store.ResetProfile(2, LinkState::Cable));
    EXPECT_EQ(StoredConfig(store, 2), before);
    KeyMacroData kept;
    EXPECT_TRUE(store.GetKeyAssignment(2, 4, kept)) << "the assignments are deleted only with the reset";

    Exec(File(), "DROP TRIGGER refuse");
    ASSERT_TRUE(store.ResetProfile(2, LinkState::Cable));
    ConfigValues expected = ConfigValues::Defaults();
    // A cable reset takes the cable's report rate rather than the default text. Version is not
    // reset, but here it already holds the default, so the rest of the record equals
    // ConfigValues::Defaults().
    expected.report_rate = kRate1000;
    EXPECT_EQ(StoredConfig(store, 2), expected);
    EXPECT_FALSE(store.GetKeyAssignment(2, 4, kept));
}

// ResetDpiStages restores only the stage keys: the six values, the six colours, dpi_count and
// dpi_index. The report rate and light mode changed in the same update keep their new values.
TEST_F(ProfileConfigTest, ADpiResetTouchesOnlyTheStages)
{
    ASSERT_TRUE(store.UpdateConfig(1, [](ConfigValues& v) {
        v.dpi = {400, 500, 600, 700, 800, 900};
        v.rgb = {1, 2, 3, 4, 5, 6};
        v.dpi_count = 6;
        v.dpi_index = 5;
        v.report_rate = 1;
        v.light_mode = 4;
    }));
    ASSERT_TRUE(store.ResetDpiStages(1));
    ConfigValues expected = ConfigValues::Defaults();
    expected.report_rate = 1;
    expected.light_mode = 4;
    EXPECT_EQ(StoredConfig(store, 1), expected);
}

// SetConfigValue stores any text as it is. The typed read applies the decimal rule and marks each
// key whose text is not a whole number. "three" and "" read as 0, "1x" reads as 1, and all three
// are marked. " 800 " reads as 800 and is not marked, so surrounding spaces still count as a whole
// number.
TEST_F(ProfileConfigTest, TextThatIsNoWholeNumberIsMarkedAndKept)
{
    ASSERT_TRUE(store.SetConfigValue(1, "dpi_index", "three"));
    ASSERT_TRUE(store.SetConfigValue(1, "report_rate", ""));
    ASSERT_TRUE(store.SetConfigValue(1, "scroll_flag", "1x"));
    ASSERT_TRUE(store.SetConfigValue(1, "dpi_group0_value", " 800 "));
    const ConfigValues values = StoredConfig(store, 1);
    EXPECT_EQ(values.dpi_index, 0);
    EXPECT_EQ(values.report_rate, 0);
    EXPECT_EQ(values.dpi[0], 800);
    // The loop starts at key 0 and so covers every key, including version. Exactly the three keys
    // given bad text may be marked as unreadable.
    for (int k = 0; k < kConfigKeyCount; ++k) {
        const ConfigKey key = static_cast<ConfigKey>(k);
        const bool marked = key == ConfigKey::DpiIndex || key == ConfigKey::ReportRate || key == ConfigKey::ScrollFlag;
        EXPECT_EQ(values.Unreadable(key), marked) << KeyInfo(key).name;
    }
    EXPECT_EQ(values.scroll_flag, 1) << "read by the decimal rule";
    // Another change keeps the texts as they were; a change of one of them
    // writes it.
    ASSERT_TRUE(store.UpdateConfig(1, [](ConfigValues& v) {
        v.light_mode = 5;
        v.scroll_flag = 0;
    }));
    std::string text;
    ASSERT_TRUE(store.GetConfigValue(1, "dpi_index", text));
    EXPECT_EQ(text, "three");
    ASSERT_TRUE(store.GetConfigValue(1, "report_rate", text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(store.GetConfigValue(1, "scroll_flag", text));
    EXPECT_EQ(text, "0");
    EXPECT_FALSE(StoredConfig(store, 1).Unreadable(ConfigKey::ScrollFlag));
}

// Close() leaves the store without a database. Every call in this test must then report failure
// instead of touching anything.
TEST_F(ProfileConfigTest, AClosedStoreReadsAndWritesNothing)
{
    store.Close();
    ConfigValues values = ConfigValues::Defaults();
    EXPECT_FALSE(store.ReadConfig(1, values));
    // values started as the defaults, so it can only equal a default-constructed ConfigValues if
    // the failed read cleared it.
    EXPECT_EQ(values, ConfigValues()) << "a failed read leaves nothing stale";
    EXPECT_FALSE(store.WriteConfig(1, ConfigValues::Defaults()));
    EXPECT_FALSE(store.UpdateConfig(1, [](ConfigValues&) {}));
    EXPECT_FALSE(store.ResetProfile(1, LinkState::Receiver));
    EXPECT_FALSE(store.ResetDpiStages(1));
}

// WireValue maps a stored number to the byte sent to the mouse, or gives nullopt when the key is
// never sent or the value is refused. dpi_index is sent as index plus one: 6 becomes 7, 2 becomes
// 3 and -1 becomes 0, while 255 is refused because 256 does not fit a byte. DPI stages are clamped
// to 50..26000 (0 becomes 50, 26001 becomes 26000), button_respondtime 25 is clamped to 20, and
// sensor_flag 53 goes out as 20.
TEST(ConfigKeyTable, WireRulesOfEveryKind)
{
    struct Case {
        ConfigKey key;
        int value;
        // nullopt means the key is not sent at all (version, leftbtn_lock) or the value is
        // refused.
        std::optional<int> wire;
    };
    const Case kCases[] = {
        {ConfigKey::Version, 0, std::nullopt},           {ConfigKey::LeftButtonLock, 1, std::nullopt},
        {ConfigKey::LightMode, 9, 9},                    {ConfigKey::LightMode, -3, std::nullopt},
        {ConfigKey::ButtonRespondTime, 25, 20},          {ConfigKey::DpiIndex, 6, 7},
        {ConfigKey::DpiIndex, -1, 0},                    {ConfigKey::DpiIndex, 255, std::nullopt},
        {ConfigKey::DpiIndex, 2, 3},                     {ConfigKey::DpiCount, 3, std::nullopt},
        {ConfigKey::ReportRate, 4, 4},                   {ConfigKey::ReportRate, 5, 5},
        {ConfigKey::ReportRate, 0, 0},                   {ConfigKey::ReportRate, 256, std::nullopt},
        {ConfigKey::LiftoffHeight, 3, 3},                {ConfigKey::EsportsFlag, -1, std::nullopt},
        {ConfigKey::SleepLight, 30, 30},                 {ConfigKey::SleepLight, 2, 2},
        {ConfigKey::ScrollFlag, 255, 255},               {ConfigKey::ScrollFlag, 256, std::nullopt},
        {DpiValueKey(0), 50, 50},                        {DpiValueKey(3), 26001, 26000},
        {DpiValueKey(1), 0, 50},                         {DpiValueKey(2), 99999999, 26000},
        {DpiValueKey(4), -100, 50},                      {ConfigKey::ReportRate, INT_MAX, std::nullopt},
        {ConfigKey::DpiIndex, INT_MIN, std::nullopt},
        {DpiRgbKey(2), 0xFFFFFF, 0xFFFFFF},              {DpiRgbKey(2), -1, std::nullopt},
        {ConfigKey::SensorFlag, 53, 20},
    };
    for (const Case& c : kCases) {
        // The key's name and the value are added to any failure message, so a failing row of the
        // table can be identified.
        SCOPED_TRACE(std::string(KeyInfo(c.key).name) + " " + std::to_string(c.value));
        EXPECT_EQ(WireValue(c.key, c.value), c.wire);
    }
    // WireRefusal gives the text explaining a refusal: the key name, the value and the limit it
    // breaks.
    EXPECT_EQ(WireRefusal(ConfigKey::ReportRate, 300), "report_rate 300 does not fit one byte");
    EXPECT_EQ(WireRefusal(DpiRgbKey(1), -1), "dpi_group1_rgb -1 is not 0..16777215");
    // Only the cable link gets report rate 4; every other link state, including None, gets 2. The
    // profile reset tests rely on the same choice.
    EXPECT_EQ(DefaultReportRate(LinkState::Cable), 4);
    for (LinkState link : {LinkState::None, LinkState::Receiver, LinkState::Bluetooth, LinkState::Receiver3})
        EXPECT_EQ(DefaultReportRate(link), 2);
}

// IsListedValue tells whether a value is among the choices offered. The cases show that a value
// can be unlisted and still be sent unchanged, as long as it fits its byte: report rate 5, light
// mode 9 and sleep light 2 are examples.
TEST(ConfigKeyTable, CodesTheMouseHoldsAreSentButNotOffered)
{
    struct Case {
        ConfigKey key;
        int value;
        bool listed;
    };
    const Case kCases[] = {
        {ConfigKey::ReportRate, 4, true},    {ConfigKey::ReportRate, 5, false},
        {ConfigKey::ReportRate, 0, false},   {ConfigKey::LiftoffHeight, 3, false},
        {ConfigKey::SleepLight, 2, false},   {ConfigKey::SleepLight, 60, true},
        {ConfigKey::LightMode, 9, false},    {ConfigKey::EsportsFlag, 0, false},
        {ConfigKey::ScrollFlag, 1, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(KeyInfo(c.key).name) + " " + std::to_string(c.value));
        EXPECT_EQ(IsListedValue(c.key, c.value), c.listed);
        EXPECT_EQ(WireValue(c.key, c.value), c.value) << "a code that fits its byte goes back unchanged";
    }
}

// What the store keeps, a profile file brings in and qxv9ctl set takes: one
// rule, wider than what the pages offer, and never wider than the wire.
TEST(ConfigKeyTable, KeptValuesAreWhatTheMouseMayHold)
{
    // CheckKeptValue decides which numbers the store keeps, and fills why only when it rejects
    // one. Some limits from the cases: report_rate 0..255, dpi_index -1..254 (so index plus one
    // still fits a byte), button_respondtime up to 20, DPI stages 50..26000, colours 0..0xFFFFFF,
    // and leftbtn_lock 0..1. Version is refused as a number.
    struct Case {
        ConfigKey key;
        int value;
        bool kept;
    };
    const Case kCases[] = {
        {ConfigKey::ReportRate, 0, true},       {ConfigKey::ReportRate, 7, true},
        {ConfigKey::ReportRate, 255, true},     {ConfigKey::ReportRate, 256, false},
        {ConfigKey::ReportRate, -1, false},     {ConfigKey::LiftoffHeight, 3, true},
        {ConfigKey::SleepLight, 2, true},       {ConfigKey::SleepLight, 300, false},
        {ConfigKey::LightMode, 9, true},        {ConfigKey::DpiIndex, -1, true},
        {ConfigKey::DpiIndex, 254, true},       {ConfigKey::DpiIndex, 255, false},
        {ConfigKey::DpiIndex, -2, false},       {ConfigKey::DpiCount, 0, true},
        {ConfigKey::DpiCount, 255, true},       {ConfigKey::DpiFlag, 9, true},
        {ConfigKey::DpiFlag, 256, false},       {ConfigKey::ButtonRespondTime, 20, true},
        {ConfigKey::ButtonRespondTime, 21, false}, {DpiValueKey(0), 50, true},
        {DpiValueKey(0), 49, false},            {DpiValueKey(5), 26000, true},
        {DpiValueKey(5), 26001, false},         {DpiRgbKey(0), 0xFFFFFF, true},
        {DpiRgbKey(0), -1, false},              {ConfigKey::SensorFlag, 33, true},
        {ConfigKey::SensorFlag, 64, false},     {ConfigKey::LeftButtonLock, 1, true},
        {ConfigKey::LeftButtonLock, 2, false},  {ConfigKey::Version, 1, false},
        {ConfigKey::EsportsFlag, INT_MAX, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(KeyInfo(c.key).name) + " " + std::to_string(c.value));
        std::string why;
        EXPECT_EQ(CheckKeptValue(c.key, c.value, why), c.kept);
        // An empty why goes with true and a filled why with false, for every case.
        EXPECT_EQ(why.empty(), c.kept);
        // A kept value that is sent goes out as it is, or clamped: never refused.
        if (c.kept && IsSentKey(c.key)) {
            // IsSentKey leaves out keys such as version that never go to the mouse, so only sent
            // keys are held to the wire check.
            EXPECT_TRUE(WireValue(c.key, c.value).has_value());
        }
    }
    std::string why;
    // 300 is outside -1..254, and the message names the key and its kept range.
    CheckKeptValue(ConfigKey::DpiIndex, 300, why);
    EXPECT_EQ(why, "dpi_index takes a code of -1..254");
}

// ValueFromWire undoes WireValue: dpi_index byte 0 becomes -1 and byte 7 becomes 6. It also
// clamps, turning button_respondtime 25 into 20 and DPI stage 0 into 50.
TEST(ConfigKeyTable, ValuesFromTheWireAreKeptByTheSameRule)
{
    EXPECT_EQ(ValueFromWire(ConfigKey::DpiIndex, 0), -1);
    EXPECT_EQ(ValueFromWire(ConfigKey::DpiIndex, 7), 6);
    EXPECT_EQ(ValueFromWire(ConfigKey::ReportRate, 7), 7);
    EXPECT_EQ(ValueFromWire(ConfigKey::ButtonRespondTime, 25), 20);
    EXPECT_EQ(ValueFromWire(DpiValueKey(0), 0), 50);
    EXPECT_EQ(ValueFromWire(ConfigKey::DpiCount, 9), 9);
    // Each byte from 0 through 254, read back through ValueFromWire for these five keys, must pass
    // CheckKeptValue. So a value read from the mouse can always be stored again.
    for (int byte = 0; byte < 0xFF; ++byte) {
        std::string why;
        for (ConfigKey key : {ConfigKey::DpiIndex, ConfigKey::ReportRate, ConfigKey::LiftoffHeight,
                              ConfigKey::DpiCount, ConfigKey::ButtonRespondTime}) {
            SCOPED_TRACE(std::string(KeyInfo(key).name) + " " + std::to_string(byte));
            EXPECT_TRUE(CheckKeptValue(key, ValueFromWire(key, byte), why));
        }
    }
}

// Each key from 1 upward gets its own number, 1000 plus the key. If two keys shared a field, one
// of the reads would return the other key's number. Set does no range check here, since 1000 and
// more is beyond several keys' kept limits.
TEST(ConfigKeyTable, GetAndSetReachEveryNumber)
{
    ConfigValues values;
    for (int k = 1; k < kConfigKeyCount; ++k)
        values.Set(static_cast<ConfigKey>(k), 1000 + k);
    for (int k = 1; k < kConfigKeyCount; ++k)
        EXPECT_EQ(values.Get(static_cast<ConfigKey>(k)), 1000 + k) << KeyInfo(static_cast<ConfigKey>(k)).name;
    // Version is text, so the numeric Set leaves it empty and the numeric Get gives 0.
    values.Set(ConfigKey::Version, 5);
    EXPECT_EQ(values.version, "");
    EXPECT_EQ(values.Get(ConfigKey::Version), 0);
}

}  // namespace
