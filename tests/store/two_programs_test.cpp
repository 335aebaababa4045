// Two programs on one database file at the same time (the window and
// qxv9ctl, or two qxv9ctl): real processes, each with its own connection.
// The file keeps a write-ahead log, so a reader never blocks a writer and a
// busy file makes a statement wait instead of reading as empty.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/settings_store.h"
#include "store_test_support.h"
#include "support/forked_child.h"
#include "support/store_probe.h"

namespace {

using namespace qxtest;

constexpr int kPatienceMs = 60000;
constexpr int kWrites = 100;

// One program: opens the database (creating it when it is the first), loads
// the profiles and writes `kWrites` values of its own key. The exit code
// says what went wrong: 0 every write landed and read back as written.
int WritingProgram(const fs::path& folder, ConfigKey key)
{
    SettingsStore store;
    if (!store.OpenForDevice(folder, "QXV9"))
        return 10;
    std::vector<ProfileData> profiles;
    if (store.LoadProfiles(profiles) < 1 || profiles.size() != 5)
        return 11;
    for (int i = 0; i < kWrites; ++i) {
        const int profile = 1 + i % 5;
        const int value = 1000 + i;
        if (!store.UpdateConfig(profile, [&](ConfigValues& values) { values.Set(key, value); }))
            return 12;
        if (StoredValue(store, profile, key) != value)
            return 13;
    }
    return 0;
}

TEST(TwoPrograms, WritingAtOnceEveryWriteLandsAndTheDefaultsAreMadeOnce)
{
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        TempFolder folder;
        const fs::path path = folder.path();
        // Both start on a folder without a database: both try to create it.
        ForkedChild first([&] { return WritingProgram(path, DpiValueKey(0)); });
        ForkedChild second([&] { return WritingProgram(path, DpiValueKey(1)); });
        EXPECT_EQ(first.Wait(kPatienceMs), 0);
        EXPECT_EQ(second.Wait(kPatienceMs), 0);

        const fs::path file = SettingsStore::DatabaseFile(path, "QXV9");
        EXPECT_EQ(Count(file, "t_profile_data"), 5);
        EXPECT_EQ(Count(file, "t_configdata"), 5 * static_cast<int>(kConfigKeyCount));
        SettingsStore store;
        ASSERT_TRUE(store.OpenForDevice(path, "QXV9"));
        for (int profile = 1; profile <= 5; ++profile) {
            // The last write of each program to each profile.
            const int last = 1000 + kWrites - 5 + (profile - 1);
            EXPECT_EQ(StoredValue(store, profile, DpiValueKey(0)), last) << profile;
            EXPECT_EQ(StoredValue(store, profile, DpiValueKey(1)), last) << profile;
        }
    }
}

class JournalTest : public StoreTest {};

TEST_F(JournalTest, TheFileKeepsAWriteAheadLogThatAReaderDoesNotBlock)
{
    EXPECT_EQ(QueryValue(File(), "PRAGMA journal_mode"), "wal");
    std::vector<ProfileData> profiles;
    ASSERT_EQ(store.LoadProfiles(profiles), 1);

    // Another program in the middle of a long read.
    ProcessSignal reading;
    ProcessSignal done;
    const fs::path file = File();
    ForkedChild reader([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM t_configdata", -1, &stmt, nullptr);
        const int rc = sqlite3_step(stmt);
        reading.Send();
        done.Wait(kPatienceMs);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return rc == SQLITE_ROW ? 0 : 1;
    });
    ASSERT_TRUE(reading.Wait(kPatienceMs));
    store.SetBusyTimeout(200);
    EXPECT_TRUE(store.UpdateConfig(1, [](ConfigValues& values) { values.dpi[3] = 3200; }));
    done.Send();
    EXPECT_EQ(reader.Wait(kPatienceMs), 0);
    EXPECT_EQ(StoredValue(store, 1, DpiValueKey(3)), 3200);
}

TEST_F(JournalTest, AFactoryRestoreLeavesNothingOfTheOldRowsInTheLog)
{
    const std::string secret = "a macro name nobody may read again";
    const fs::path log = File().string() + "-wal";
    for (auto restore : {+[](SettingsStore& s, const fs::path& f) { return s.RestoreFactoryDefaults(f, "QXV9"); },
                         +[](SettingsStore& s, const fs::path& f) { return s.ReopenAndClear(f, "QXV9"); }}) {
        ASSERT_NE(store.AddMacro(secret), 0);
        ASSERT_NE(ReadBytes(log).find(secret), std::string::npos);
        ASSERT_TRUE(restore(store, folder.path()));
        EXPECT_EQ(ReadBytes(log).find(secret), std::string::npos);
        EXPECT_EQ(Count(File(), "t_macro_data"), 0);
    }
}

// A damaged file's log and log index belong to it: the copy moved aside
// keeps them as they were, and the fresh database does not take them over.
TEST(DamagedFile, IsMovedAsideWithItsLogAndLogIndex)
{
    TempFolder temp;
    const fs::path file = SettingsStore::DatabaseFile(temp.path(), "QXV9");
    const std::string log = "the last transactions of a file that broke " + std::string(4000, 'l');
    const std::string index = std::string(32768, 's');
    WriteBytes(file, std::string(4096, 'x'));
    WriteBytes(file.string() + "-wal", log);
    WriteBytes(file.string() + "-shm", index);

    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    const auto aside = store.TakeMovedAsideFile();
    ASSERT_TRUE(aside);
    EXPECT_TRUE(SameBytes(ReadBytes(aside->string() + "-wal"), log));
    EXPECT_TRUE(fs::exists(aside->string() + "-shm"));
    EXPECT_EQ(ReadBytes(file.string() + "-wal").find("broke"), std::string::npos);
    std::vector<ProfileData> profiles;
    EXPECT_EQ(store.LoadProfiles(profiles), 1);
    EXPECT_EQ(Count(file, "t_profile_data"), 5);
}

}  // namespace
