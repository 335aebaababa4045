// Files at the database path that are not this program's database (an
// empty file, an empty SQLite file, another program's SQLite file), in each
// way of opening; opening only to look; and another connection that holds
// the write lock.
#include <string>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "store/settings_store.h"
#include "store_test_support.h"
#include "support/sqlite_probe.h"
#include "support/store_probe.h"
#include "support/temp_folder.h"

namespace {

using namespace qxtest;

struct ForeignFile {
    const char* name;
    const char* sql;  // what made it; null: a file of zero bytes
};

const ForeignFile kForeignFiles[] = {
    {"zero bytes", nullptr},
    {"an SQLite file without tables", "PRAGMA user_version = 7"},
    {"another program's database",
     "CREATE TABLE contacts(id INTEGER PRIMARY KEY, name TEXT, phone TEXT);"
     "INSERT INTO contacts(name, phone) VALUES ('Ana', '555 0100');"},
};

std::string MakeForeign(const fs::path& file, const ForeignFile& foreign)
{
    fs::create_directories(file.parent_path());
    if (foreign.sql)
        Exec(file, foreign.sql);
    else
        WriteBytes(file, "");
    return ReadBytes(file);
}

std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct ModeCase {
    const char* name;
    OpenMode mode;
    bool opens;       // with a fresh database in the file's place
    bool moves;       // the file goes aside with its bytes
};

const ModeCase kModes[] = {
    {"create", OpenMode::Create, true, true},
    {"existing", OpenMode::Existing, false, true},
    {"look only", OpenMode::LookOnly, false, false},
};

TEST(ForeignFile, IsNeverFilledOnlyMovedAsideOrLeftAlone)
{
    for (const ForeignFile& foreign : kForeignFiles) {
        for (const ModeCase& m : kModes) {
            SCOPED_TRACE(std::string(foreign.name) + ", " + m.name);
            TempFolder temp;
            const fs::path file = SettingsStore::DatabaseFile(temp.path(), "QXV9");
            const std::string bytes = MakeForeign(file, foreign);
            const std::vector<std::string> before = FolderNames(file.parent_path());

            SettingsStore store;
            EXPECT_EQ(store.OpenForDevice(temp.path(), "QXV9", m.mode), m.opens);
            const auto aside = store.TakeMovedAsideFile();
            ASSERT_EQ(aside.has_value(), m.moves);
            if (aside) {
                EXPECT_TRUE(SameBytes(ReadBytes(*aside), bytes));
                EXPECT_EQ(aside->parent_path(), file.parent_path());
            }
            if (!m.opens) {
                EXPECT_EQ(store.Problem(), DatabaseProblem::NotOurs);
                EXPECT_FALSE(store.IsOpened());
            }
            if (m.opens) {
                std::vector<ProfileData> profiles;
                EXPECT_EQ(store.LoadProfiles(profiles), 1);
                EXPECT_EQ(Count(file, "t_profile_data"), 5);
            } else if (m.moves) {
                EXPECT_FALSE(fs::exists(file));
            } else {
                EXPECT_TRUE(SameBytes(ReadBytes(file), bytes));
                EXPECT_EQ(FolderNames(file.parent_path()), before);
            }
        }
    }
}

// A command that only reads sees the database as it is and changes nothing,
// not even a table it would add on a usual open.
TEST(LookOnly, ReadsTheDatabaseAndChangesNothing)
{
    TempFolder temp;
    const fs::path file = MakeClosedDatabase(temp.path(), [](SettingsStore& store) {
        EXPECT_TRUE(store.UpdateConfig(2, [](ConfigValues& v) { v.dpi[0] = 1600; }));
    });
    Exec(file, "DROP TABLE t_unapplied; PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string bytes = ReadBytes(file);

    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9", OpenMode::LookOnly));
    EXPECT_EQ(store.Problem(), DatabaseProblem::None);
    EXPECT_EQ(StoredValue(store, 2, DpiValueKey(0)), 1600);
    EXPECT_EQ(store.UnappliedParts(2), 0);
    EXPECT_FALSE(store.UpdateConfig(2, [](ConfigValues& v) { v.dpi[0] = 800; }));
    EXPECT_EQ(store.AddMacro("never"), 0);
    store.Close();
    EXPECT_TRUE(SameBytes(ReadBytes(file), bytes));
    EXPECT_EQ(QueryValue(file, "SELECT count(*) FROM sqlite_master WHERE name = 't_unapplied'"), "0");
}

TEST(LookOnly, AMissingFileIsNotMade)
{
    TempFolder temp;
    SettingsStore store;
    EXPECT_FALSE(store.OpenForDevice(temp.path(), "QXV9", OpenMode::LookOnly));
    EXPECT_FALSE(store.OpenForDevice(temp.path(), "QXV9", OpenMode::Existing));
    EXPECT_TRUE(FolderNames(temp.path()).empty());
}

// Another program's connection in the middle of a write transaction.
class OtherWriter {
public:
    explicit OtherWriter(const fs::path& file)
    {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    }
    ~OtherWriter() { sqlite3_close(db_); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    int Run(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

// Read transactions begin deferred and write transactions immediate: a
// reader never waits for another program's writer, and our writer holds the
// lock from its first statement on.
TEST(TwoConnections, ReadersDoNotWaitAndOurWriterHoldsTheLock)
{
    TempFolder temp;
    SettingsStore store;
    store.SetBusyTimeout(0);  // anything that would wait fails at once
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    std::vector<ProfileData> profiles;
    ASSERT_EQ(store.LoadProfiles(profiles), 1);
    const fs::path file = store.DatabasePath();

    OtherWriter other(file);
    ASSERT_EQ(other.Run("PRAGMA busy_timeout = 0"), SQLITE_OK);
    ASSERT_EQ(other.Run("BEGIN IMMEDIATE"), SQLITE_OK);
    {
        SettingsStore::Transaction read(store, SettingsStore::Transaction::Kind::Read);
        ASSERT_TRUE(read.IsOpen());
        std::vector<KeyMacroData> keys;
        EXPECT_EQ(store.ListKeyAssignments(1, keys), 0);
        EXPECT_EQ(StoredValue(store, 1, ConfigKey::LightMode), 1);
        EXPECT_TRUE(read.Commit());
    }
    EXPECT_TRUE(store.IsLockedByAnotherProgram());
    {
        SettingsStore::Transaction write(store);
        EXPECT_FALSE(write.IsOpen());
        EXPECT_TRUE(write.IsBusy());
    }
    ASSERT_EQ(other.Run("ROLLBACK"), SQLITE_OK);
    EXPECT_FALSE(store.IsLockedByAnotherProgram());

    SettingsStore::Transaction write(store);
    ASSERT_TRUE(write.IsOpen());
    EXPECT_EQ(other.Run("BEGIN IMMEDIATE"), SQLITE_BUSY);
    EXPECT_TRUE(store.UpdateConfig(1, [](ConfigValues& v) { v.light_mode = 3; }));
    EXPECT_TRUE(write.Commit());
    EXPECT_EQ(other.Run("BEGIN IMMEDIATE"), SQLITE_OK);
    EXPECT_EQ(other.Run("ROLLBACK"), SQLITE_OK);
}

}  // namespace
