// Configuration values and profiles: the defaults, loading, the active
// profile, resets, and what the store does with odd values.
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "store/settings_store.h"
#include "store_test_support.h"
#include "support/store_probe.h"

namespace {

using namespace qxtest;

// The 25 keys and their default texts, in the order the rows are created and numbered by
// config_id. The colours are written as decimal integers.
const std::pair<std::string, std::string> kExpectedDefaults[] = {
    {"version", "1.0.1"},          {"light_mode", "1"},          {"sleep_light", "20"},
    {"report_rate", "2"},          {"button_respondtime", "8"},  {"sensor_flag", "53"},
    {"liftoff_height", "1"},       {"scroll_flag", "0"},         {"e-sports_flag", "1"},
    {"leftbtn_lock", "1"},         {"dpi_flag", "5"},            {"dpi_index", "2"},
    {"dpi_count", "5"},            {"dpi_group0_value", "1200"}, {"dpi_group1_value", "1600"},
    {"dpi_group2_value", "2400"},  {"dpi_group3_value", "3600"}, {"dpi_group4_value", "7200"},
    {"dpi_group5_value", "14400"}, {"dpi_group0_rgb", "255"},    {"dpi_group1_rgb", "65280"},
    {"dpi_group2_rgb", "16711680"}, {"dpi_group3_rgb", "65535"}, {"dpi_group4_rgb", "8388736"},
    {"dpi_group5_rgb", "16776960"},
};

// Turns the table into the key/value row shape that Query returns, so it can be compared directly
// with a profile's rows.
Rows ExpectedRows()
{
    Rows rows;
    for (const auto& [key, value] : kExpectedDefaults)
        rows.push_back({key, value});
    return rows;
}

// Unlike ProfileConfigTest, this fixture does not load in SetUp. Each test therefore starts with
// empty tables and decides when the first load happens.
class ProfileTest : public StoreTest {
protected:
    int Load()
    {
        // Clearing first means profiles holds only what this load produced. Load returns the key
        // of the active profile.
        profiles.clear();
        return store.LoadProfiles(profiles);
    }

    std::vector<ProfileData> profiles;
};

// ConfigKeys() must list exactly these names and defaults in this order. FindConfigKey returns a
// pointer into that same table, or nullptr for a name it does not know.
TEST(ConfigDefaults, TheTwentyFiveKeysInCreationOrder)
{
    ASSERT_EQ(ConfigKeys().size(), std::size(kExpectedDefaults));
    for (size_t i = 0; i < ConfigKeys().size(); ++i) {
        EXPECT_EQ(ConfigKeys()[i].name, kExpectedDefaults[i].first) << i;
        EXPECT_EQ(ConfigKeys()[i].default_text, kExpectedDefaults[i].second) << i;
        EXPECT_EQ(FindConfigKey(kExpectedDefaults[i].first), &ConfigKeys()[i]);
    }
    EXPECT_EQ(FindConfigKey("mouse_speed"), nullptr);
}

// The first load on empty tables creates profiles 1 to 5 with the names 800, 801, 811, 821 and
// 831, makes only the first active, and gives each of them all 25 default rows: 125 rows in total.
TEST_F(ProfileTest, FirstLoadCreatesTheFiveDefaultProfiles)
{
    EXPECT_EQ(Load(), 1);
    ASSERT_EQ(profiles.size(), 5u);
    const char* names[] = {"800", "801", "811", "821", "831"};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(profiles[i].profile, i + 1);
        EXPECT_EQ(profiles[i].name, names[i]);
        EXPECT_EQ(profiles[i].app, "");
        EXPECT_EQ(profiles[i].type, 0);
        EXPECT_EQ(profiles[i].status, i == 0 ? 1 : 0);
        EXPECT_EQ(Query(File(), "SELECT key, value FROM t_configdata WHERE profile = "
                                    + std::to_string(i + 1) + " ORDER BY config_id"),
                  ExpectedRows());
    }
    EXPECT_EQ(Count(File(), "t_configdata"), 125);
}

TEST_F(ProfileTest, LoadingAgainCreatesNothing)
{
    ASSERT_EQ(Load(), 1);
    ASSERT_TRUE(store.SetActiveProfile(4));
    // The load reports the active profile that is stored, 4, rather than resetting it to 1, and
    // the counts show nothing was created twice.
    EXPECT_EQ(Load(), 4);
    EXPECT_EQ(profiles.size(), 5u);
    EXPECT_EQ(Count(File(), "t_profile_data"), 5);
    EXPECT_EQ(Count(File(), "t_configdata"), 125);
}

TEST_F(ProfileTest, LoadMakesProfileOneActiveWhenNoneIs)
{
    ASSERT_EQ(Load(), 1);
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("UPDATE t_profile_data SET status = 0"), kSQLiteOk);
    // With no status set to 1, GetActiveProfile reports 0.
    EXPECT_EQ(store.GetActiveProfile(), 0);
    EXPECT_EQ(Load(), 1);
    // group_concat joins the statuses in row order. "10000" means the load activated profile 1
    // only.
    EXPECT_EQ(QueryValue(File(), "SELECT group_concat(status, '') FROM t_profile_data"), "10000");
}

TEST_F(ProfileTest, LoadActivatesTheFirstProfileWhenProfileOneIsGone)
{
    ASSERT_EQ(Load(), 1);
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("DELETE FROM t_profile_data WHERE profile = 1"), kSQLiteOk);
    // With profile 1 deleted, the load neither recreates it nor creates new profiles. It activates
    // the lowest remaining key, 2, and lists the four that are left.
    EXPECT_EQ(Load(), 2);
    EXPECT_EQ(profiles.size(), 4u);
}

TEST_F(ProfileTest, SetActiveProfileKeepsExactlyOneActive)
{
    ASSERT_EQ(Load(), 1);
    for (int profile : {3, 5, 1, 2}) {
        ASSERT_TRUE(store.SetActiveProfile(profile));
        EXPECT_EQ(store.GetActiveProfile(), profile);
        EXPECT_EQ(QueryValue(File(), "SELECT count(*) FROM t_profile_data WHERE status = 1"), "1");
    }
    // A key that names no profile changes nothing.
    for (int profile : {0, 6, -1, INT_MAX, INT_MIN}) {
        EXPECT_FALSE(store.SetActiveProfile(profile)) << profile;
        EXPECT_EQ(store.GetActiveProfile(), 2);
    }
}

TEST_F(ProfileTest, AddProfileWritesTheRowAndItsDefaults)
{
    ProfileData profile;
    profile.name = "custom";
    profile.app = "game.exe";
    profile.type = 7;
    profile.status = 1;
    // AddProfile on empty tables returns the new key, 1. The status 1 and type 7 set on the record
    // are written as 0, as the query shows.
    EXPECT_EQ(store.AddProfile(profile), 1);
    // Status and type are the store's, not the caller's.
    EXPECT_EQ(Query(File(), "SELECT profile, name, status, app, type FROM t_profile_data"),
              (Rows{{"1", "custom", "0", "game.exe", "0"}}));
    EXPECT_EQ(Query(File(), "SELECT key, value FROM t_configdata WHERE profile = 1 ORDER BY config_id"),
              ExpectedRows());
}

// AddProfile writes the profile row and its 25 default rows in one transaction and returns 0 if
// any of them fails.
TEST_F(ProfileTest, AddProfileIsAllOrNothing)
{
    // The profile row cannot be written: no values either.
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("CREATE TRIGGER no_profile BEFORE INSERT ON t_profile_data "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              kSQLiteOk);
    EXPECT_EQ(store.AddProfile(ProfileData{}), 0);
    EXPECT_EQ(Count(File(), "t_configdata"), 0);
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("DROP TRIGGER no_profile"), kSQLiteOk);

    // A value cannot be written: no profile row either.
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("CREATE TRIGGER no_dpi BEFORE INSERT ON t_configdata "
                                       "WHEN NEW.key = 'dpi_group3_rgb' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              kSQLiteOk);
    // dpi_group3_rgb is the 23rd key in creation order, so the profile row and 22 value rows are
    // written before the refusal. All of them must be rolled back.
    EXPECT_EQ(store.AddProfile(ProfileData{}), 0);
    EXPECT_EQ(Count(File(), "t_profile_data"), 0);
    EXPECT_EQ(Count(File(), "t_configdata"), 0);
    EXPECT_FALSE(SettingsStoreProbe::Database(store).InTransaction());

    // Nor are five defaults half made.
    EXPECT_EQ(Load(), 0);
    EXPECT_TRUE(profiles.empty());
    EXPECT_EQ(Count(File(), "t_profile_data"), 0);
}

TEST_F(ProfileTest, GetConfigValueOfAMissingKeyIsFalseAndEmpty)
{
    ASSERT_EQ(Load(), 1);
    std::string value = "stale";
    // A lookup that finds no row returns false and clears the output, rather than leaving the
    // caller's old text in it.
    EXPECT_FALSE(store.GetConfigValue(1, "mouse_speed", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(store.GetConfigValue(9, "dpi_index", value));
    EXPECT_TRUE(store.GetConfigValue(1, "dpi_index", value));
    EXPECT_EQ(value, "2");
}

// SetConfigValue only updates rows that exist. An unknown key or profile still returns true, but
// the row count stays 125.
TEST_F(ProfileTest, SetConfigValueNeverAddsAKey)
{
    ASSERT_EQ(Load(), 1);
    EXPECT_TRUE(store.SetConfigValue(1, "mouse_speed", "10"));
    EXPECT_TRUE(store.SetConfigValue(99, "dpi_index", "1"));
    EXPECT_EQ(Count(File(), "t_configdata"), 125);
    std::string value;
    EXPECT_FALSE(store.GetConfigValue(1, "mouse_speed", value));
}

TEST_F(ProfileTest, SetConfigValueChangesOnlyThatProfileAndKey)
{
    ASSERT_EQ(Load(), 1);
    ASSERT_TRUE(store.SetConfigValue(3, "dpi_group2_value", "3100"));
    EXPECT_EQ(StoredValue(store, 3, DpiValueKey(2)), 3100);
    EXPECT_EQ(StoredValue(store, 2, DpiValueKey(2)), 2400);
    EXPECT_EQ(StoredValue(store, 3, DpiValueKey(1)), 1600);
}

// These cases pin the decimal rule on sensor_flag: leading spaces and "+" are accepted, reading
// stops at the first non-digit ("  7x" gives 7), text with no digits gives 0, and values past the
// int range saturate ("99999999999" gives INT_MAX).
TEST_F(ProfileTest, NumbersAreReadByTheDecimalRule)
{
    ASSERT_EQ(Load(), 1);
    const std::pair<std::string, int> cases[] = {
        {"-12", -12},       {"  7x", 7},          {"abc", 0},       {"", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"99999999999", INT_MAX},
        {"+5", 5},
    };
    for (const auto& [text, number] : cases) {
        ASSERT_TRUE(store.SetConfigValue(1, "sensor_flag", text));
        EXPECT_EQ(StoredValue(store, 1, ConfigKey::SensorFlag), number) << text;
    }
}

// AwkwardTexts() supplies the unusual strings. Each one must come back byte for byte, as a config
// value and as a profile's name and app. Each AddProfile adds a new profile, which ListProfiles
// returns last.
TEST_F(ProfileTest, AnyTextIsStoredAsItIs)
{
    ASSERT_EQ(Load(), 1);
    for (const TextCase& c : AwkwardTexts()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.SetConfigValue(2, "version", c.text));
        std::string value;
        ASSERT_TRUE(store.GetConfigValue(2, "version", value));
        EXPECT_EQ(value, c.text);
        ProfileData profile;
        profile.name = c.text;
        profile.app = c.text;
        const int key = store.AddProfile(profile);
        ASSERT_NE(key, 0);
        std::vector<ProfileData> list;
        store.ListProfiles(list);
        EXPECT_EQ(list.back().profile, key);
        EXPECT_EQ(list.back().name, c.text);
        EXPECT_EQ(list.back().app, c.text);
    }
}

TEST_F(ProfileTest, BytesThatAreNotUtf8BecomeTheEmptyText)
{
    ASSERT_EQ(Load(), 1);
    // The write itself succeeds. The check is on the read, which returns true with an empty text.
    ASSERT_TRUE(store.SetConfigValue(1, "version", "\xFF\xFE broken"));
    std::string value = "stale";
    ASSERT_TRUE(store.GetConfigValue(1, "version", value));
    EXPECT_EQ(value, "");
    // Written by someone else: still not handed out.
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("UPDATE t_configdata SET value = CAST(x'C328' AS TEXT) "
                                       "WHERE profile = 2 AND key = 'version'"),
              kSQLiteOk);
    ASSERT_TRUE(store.GetConfigValue(2, "version", value));
    EXPECT_EQ(value, "");
}

// For each link state, every key of profile 3 is first set to "777". The reset then restores the
// defaults except for version, which keeps "777", and report_rate, which follows the link: "4" for
// a cable, "2" otherwise. Profile 2 keeps its rate of 2 throughout, since the reset touches only
// profile 3.
TEST_F(ProfileTest, ResetSetsTheDefaultsButVersionAndPicksTheRateByLink)
{
    ASSERT_EQ(Load(), 1);
    const std::pair<LinkState, std::string> cases[] = {{LinkState::None, "2"},
                                                       {LinkState::Cable, "4"},
                                                       {LinkState::Receiver, "2"},
                                                       {LinkState::Bluetooth, "2"},
                                                       {LinkState::Receiver3, "2"}};
    for (const auto& [link, rate] : cases) {
        SCOPED_TRACE(static_cast<int>(link));
        for (const auto& [key, value] : kExpectedDefaults)
            ASSERT_TRUE(store.SetConfigValue(3, key, "777"));
        ASSERT_TRUE(store.ResetConfigToDefaults(3, link));
        for (const auto& [key, value] : kExpectedDefaults) {
            std::string stored;
            ASSERT_TRUE(store.GetConfigValue(3, key, stored));
            if (key == "version")
                EXPECT_EQ(stored, "777");
            else if (key == "report_rate")
                EXPECT_EQ(stored, rate);
            else
                EXPECT_EQ(stored, value) << key;
        }
        EXPECT_EQ(StoredValue(store, 2, ConfigKey::ReportRate), 2);
    }
}

TEST_F(ProfileTest, ResetIsAllOrNothing)
{
    ASSERT_EQ(Load(), 1);
    ASSERT_TRUE(store.SetConfigValue(1, "light_mode", "5"));
    ASSERT_TRUE(store.SetConfigValue(1, "dpi_group5_rgb", "1"));
    // dpi_group5_rgb holds "1", not its default, so the reset has to update that row, and the
    // trigger aborts it.
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("CREATE TRIGGER no_rgb BEFORE UPDATE ON t_configdata "
                                       "WHEN NEW.key = 'dpi_group5_rgb' "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              kSQLiteOk);
    EXPECT_FALSE(store.ResetConfigToDefaults(1, LinkState::Cable));
    // light_mode still reads 5, so no part of the failed reset remains.
    EXPECT_EQ(StoredValue(store, 1, ConfigKey::LightMode), 5);
    EXPECT_FALSE(SettingsStoreProbe::Database(store).InTransaction());
}

// ClearAll empties the tables, so the next load builds the five defaults again. Keys start at 1
// once more and profile 1 is active, although profile 3 was active before the clear.
TEST_F(ProfileTest, ClearThenLoadRecreatesKeysOneToFive)
{
    ASSERT_EQ(Load(), 1);
    ASSERT_TRUE(store.SetActiveProfile(3));
    ASSERT_TRUE(store.ClearAll());
    EXPECT_EQ(Load(), 1);
    ASSERT_EQ(profiles.size(), 5u);
    EXPECT_EQ(profiles.front().profile, 1);
    EXPECT_EQ(profiles.back().profile, 5);
    EXPECT_EQ(Count(File(), "t_configdata"), 125);
}

}  // namespace
