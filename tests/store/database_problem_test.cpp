// A database file that cannot be used says why: a folder or file in the way,
// no permission, protected, or held by another program. Under root the
// permission cases run in a child that has given up root.
#include <sqlite3.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <vector>

#include "store/settings_store.h"
#include "store_test_support.h"
#include "support/forked_child.h"
#include "support/store_probe.h"

namespace {

using namespace qxtest;

// Upper bound in milliseconds on every wait between this process and a forked child, so a child
// that never signals fails the test instead of hanging it.
constexpr int kPatienceMs = 20000;

// Each case puts something in the way before any store exists, then expects the open to fail, the
// store to stay closed, that cause to be reported, and nothing to be moved aside.
TEST(DatabaseProblem, WhatStandsInTheWayIsNamed)
{
    struct Case {
        const char* name;
        void (*arrange)(const fs::path& documents);
        DatabaseProblem problem;
    };
    const Case kCases[] = {
        {"a folder where the file should be",
         [](const fs::path& documents) {
             // A directory sits at the exact path of the database file, so no file can be made
             // there.
             fs::create_directories(SettingsStore::DatabaseFile(SettingsStore::ModelFolder(documents), "QXV9"));
         },
         DatabaseProblem::IsFolder},
        {"the documents folder replaced by a file",
         [](const fs::path& documents) { WriteBytes(documents, "not a folder"); }, DatabaseProblem::FolderBlocked},
        {"a file where the db folder should be",
         [](const fs::path& documents) { WriteBytes(SettingsStore::ModelFolder(documents) / "db", "x"); },
         DatabaseProblem::FolderBlocked},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const fs::path documents = temp.path() / "Documents";
        c.arrange(documents);
        SettingsStore store;
        EXPECT_FALSE(store.OpenForDevice(SettingsStore::ModelFolder(documents), "QXV9"));
        EXPECT_FALSE(store.IsOpened());
        EXPECT_EQ(store.Problem(), c.problem);
        EXPECT_FALSE(store.TakeMovedAsideFile());
    }
}

// A child process holds an exclusive lock on a closed database. The open must report Busy while it
// holds the lock, then succeed once the child exits.
TEST(DatabaseProblem, AFileHeldByAnotherProgramIsBusyUntilItLetsGo)
{
    TempFolder temp;
    const fs::path file = MakeClosedDatabase(temp.path());
    ProcessSignal holding;
    ProcessSignal release;
    ForkedChild other([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Exclusive locking mode with BEGIN EXCLUSIVE and a write keeps the lock until
        // sqlite3_close. The transaction is never committed, so closing rolls back the DELETE.
        const int rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM t_key_otherdata;",
                                    nullptr, nullptr, nullptr);
        holding.Send();
        // Bounded so the child still exits if the parent fails before sending release.
        release.Wait(kPatienceMs);
        sqlite3_close(db);
        return rc == SQLITE_OK ? 0 : 1;
    });
    ASSERT_TRUE(holding.Wait(kPatienceMs));

    SettingsStore store;
    // A short timeout makes the open give up quickly rather than wait out the child.
    store.SetBusyTimeout(100);
    EXPECT_FALSE(store.OpenForDevice(temp.path(), "QXV9"));
    EXPECT_EQ(store.Problem(), DatabaseProblem::Busy);
    EXPECT_FALSE(store.TakeMovedAsideFile());

    release.Send();
    ASSERT_EQ(other.Wait(kPatienceMs), 0);
    // The same store object opens once the lock is gone. A count of 5 shows the profile table was
    // left intact.
    EXPECT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    EXPECT_EQ(store.Problem(), DatabaseProblem::None);
    EXPECT_EQ(Count(file, "t_profile_data"), 5);
}

// The file and folder as this program left them, then protected.
class ProtectedDatabaseTest : public ::testing::Test {
protected:
    // Builds the database through the store and stores dpi_index 4 for profile 2. The cases can
    // then show that value is still readable and was never overwritten.
    void SetUp() override
    {
        SettingsStore store;
        ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
        std::vector<ProfileData> profiles;
        ASSERT_EQ(store.LoadProfiles(profiles), 1);
        ASSERT_TRUE(store.UpdateConfig(2, [](ConfigValues& values) { values.dpi_index = 4; }));
    }

    fs::path Folder() const { return temp.path(); }
    // Derived from the same folder passed to OpenForDevice, so its parent is the folder whose mode
    // the tests change.
    fs::path File() const { return SettingsStore::DatabaseFile(temp.path(), "QXV9"); }

    TempFolder temp;
};

TEST_F(ProtectedDatabaseTest, EveryKindOfProtectionIsNamed)
{
    struct Case {
        const char* name;
        mode_t file_mode;
        mode_t folder_mode;
        bool opens;
        DatabaseProblem problem;
    };
    const Case kCases[] = {
        {"read-only file in a folder open to all", 0444, 0777, true, DatabaseProblem::ReadOnly},
        {"read-only folder", 0644, 0555, true, DatabaseProblem::ReadOnly},
        {"read-only file and folder", 0444, 0555, true, DatabaseProblem::ReadOnly},
        {"a file nobody may read", 0000, 0777, false, DatabaseProblem::NoAccess},
    };
    const fs::path file = File();
    const fs::path folder = Folder();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a folder mode of 0755, so the modes set by the previous case do
        // not carry over.
        ASSERT_EQ(chmod(file.parent_path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(file.c_str(), c.file_mode), 0);
        ASSERT_EQ(chmod(file.parent_path().c_str(), c.folder_mode), 0);
        // The body runs in a child without root, because root would bypass the modes. The test
        // passes only if that child exits with code 0.
        EXPECT_EXIT(RunUnprivileged([&](auto check) {
            SettingsStore store;
            check(store.OpenForDevice(folder, "QXV9") == c.opens, "opens or not");
            check(store.Problem() == c.problem, "the problem named");
            check(!store.TakeMovedAsideFile(), "nothing moved");
            if (c.opens) {
                check(StoredValue(store, 2, ConfigKey::DpiIndex) == 4, "the stored value read");
                // Opening a read-only database still succeeds, but a write must be refused.
                check(!store.UpdateConfig(2, [](ConfigValues& values) { values.dpi_index = 1; }), "no value written");
            }
        }),
                    ::testing::ExitedWithCode(0), "");
    }
    // Restores the modes so this process can reopen the database and confirm that no case changed
    // the stored 4.
    ASSERT_EQ(chmod(file.parent_path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(folder, "QXV9"));
    EXPECT_EQ(StoredValue(store, 2, ConfigKey::DpiIndex), 4);
}

TEST_F(ProtectedDatabaseTest, AFolderThatCannotTakeANewFileIsNamed)
{
    // With the file gone and the folder set to 0555, a new database cannot be created there, so
    // NoAccess is expected instead of ReadOnly.
    fs::remove(File());
    const fs::path folder = Folder();
    ASSERT_EQ(chmod(File().parent_path().c_str(), 0555), 0);
    EXPECT_EXIT(RunUnprivileged([&](auto check) {
        SettingsStore store;
        check(!store.OpenForDevice(folder, "QXV9"), "open fails");
        check(store.Problem() == DatabaseProblem::NoAccess, "the problem named");
    }),
                ::testing::ExitedWithCode(0), "");
}

}  // namespace
