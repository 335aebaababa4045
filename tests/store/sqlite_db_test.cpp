// The SQLite wrappers: result codes, handle ownership, transaction brackets.
#include "store/sqlite_db.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "store_test_support.h"

namespace {

using namespace qxtest;

// Read-write, create the file when missing, and open in SQLite's serialized threading mode; the
// fixture and the open tests share these flags.
constexpr int kFlagsNew = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

// Each test gets its own temp folder holding a fresh file with table t. Because id is
// AUTOINCREMENT in a new table, the first insert gets row id 1.
class SQLiteDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = folder.path() / "wrapper.db";
        ASSERT_TRUE(db.Open(file.c_str(), {}, kFlagsNew));
        // Execute passes SQLite's code through, so kSQLiteOk here means the table exists before
        // any test body runs.
        ASSERT_EQ(db.Execute("CREATE TABLE t(id INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER, b TEXT)"),
                  kSQLiteOk);
    }

    TempFolder folder;
    fs::path file;
    SQLiteDB db;
};

TEST(SQLiteResult, OnlyOkRowAndDoneCountAsSuccess)
{
    EXPECT_TRUE(SQLiteSucceeded(SQLITE_OK));
    EXPECT_TRUE(SQLiteSucceeded(SQLITE_ROW));
    EXPECT_TRUE(SQLiteSucceeded(SQLITE_DONE));
    // Each code that should fail is printed with `<< code`, so a failure names which one
    // SQLiteSucceeded accepted.
    for (int code : {SQLITE_ERROR, SQLITE_BUSY, SQLITE_READONLY, SQLITE_CORRUPT, SQLITE_MISUSE,
                     SQLITE_NOTADB, SQLITE_CONSTRAINT})
        EXPECT_FALSE(SQLiteSucceeded(code)) << code;
}

// On a connection that was never opened, each call that needs a handle returns kSQLiteMisuse.
// Reads give neutral values instead: 0, a null text pointer, -1 for the row id and 0 changes.
// Close on nothing still reports true.
TEST(SQLiteClosed, EveryCallReportsMisuse)
{
    SQLiteDB db;
    SQLiteStatement statement;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.Prepare(statement, "SELECT 1"), kSQLiteMisuse);
    EXPECT_FALSE(statement.IsPrepared());
    EXPECT_EQ(statement.BindInt(1, 5), kSQLiteMisuse);
    EXPECT_EQ(statement.BindText(1, "x"), kSQLiteMisuse);
    EXPECT_EQ(statement.Advance(), kSQLiteMisuse);
    EXPECT_EQ(statement.ColumnInt(0), 0);
    EXPECT_EQ(statement.ColumnText(0).data(), nullptr);
    EXPECT_EQ(db.Execute("SELECT 1"), kSQLiteMisuse);
    EXPECT_EQ(db.LastInsertRowId(), -1);
    EXPECT_EQ(db.Changes(), 0);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_TRUE(db.Close());
}

TEST(SQLiteOpen, FailsOnNullPathMissingFolderAndKey)
{
    TempFolder folder;
    SQLiteDB db;
    EXPECT_FALSE(db.Open(nullptr, {}, kFlagsNew));
    // The nested folders do not exist, and Open is expected to fail rather than create them.
    EXPECT_FALSE(db.Open((folder.path() / "no" / "such" / "x.db").c_str(), {}, kFlagsNew));
    EXPECT_FALSE(db.IsOpen());
    // Without the create flag a missing file is not made.
    const fs::path missing = folder.path() / "missing.db";
    EXPECT_FALSE(db.Open(missing.c_str(), {}, SQLITE_OPEN_READWRITE));
    EXPECT_FALSE(fs::exists(missing));
    // No cipher here: a key must not silently give an unencrypted file.
    EXPECT_FALSE(db.Open((folder.path() / "keyed.db").c_str(), "secret", kFlagsNew));
    // A failed open, whatever the cause, leaves no connection open.
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(SQLiteDBTest, EmptyKeyGivesAPlainFileThatWaitsWhenBusyAndSyncsForItsLog)
{
    struct Setting {
        const char* pragma;
        int value;
    };
    // synchronous 1 is NORMAL: enough with a write-ahead log.
    for (const Setting& setting : {Setting{"PRAGMA synchronous", 1}, Setting{"PRAGMA busy_timeout", kSQLiteBusyTimeoutMs}}) {
        SCOPED_TRACE(setting.pragma);
        SQLiteStatement statement;
        ASSERT_EQ(db.Prepare(statement, setting.pragma), kSQLiteOk);
        ASSERT_EQ(statement.Advance(), kSQLiteRow);
        EXPECT_EQ(statement.ColumnInt(0), setting.value);
    }
    ASSERT_EQ(db.Execute("INSERT INTO t(a, b) VALUES (7, 'seven')"), kSQLiteOk);
    // A plaintext SQLite file starts with the 16-byte header text and its trailing zero byte. The
    // explicit length of 16 keeps that zero in the expected string.
    EXPECT_EQ(ReadBytes(file).substr(0, 16), std::string("SQLite format 3\0", 16));
    // QueryValue reads through another connection, so the insert must already be committed in
    // autocommit mode.
    EXPECT_EQ(QueryValue(file, "SELECT b FROM t WHERE a = 7"), "seven");
}

TEST_F(SQLiteDBTest, OpenClosesThePreviousConnection)
{
    // In exclusive mode the first connection keeps its file locked while open.
    ASSERT_EQ(db.Execute("PRAGMA locking_mode = EXCLUSIVE; INSERT INTO t(a) VALUES (0)"), kSQLiteOk);
    const fs::path other = folder.path() / "other.db";
    ASSERT_TRUE(db.Open(other.c_str(), {}, kFlagsNew));
    // This write goes through a separate connection and would hit the exclusive lock if Open had
    // left the first connection open.
    Exec(file, "INSERT INTO t(a) VALUES (1)");
    // Two rows: a = 0 from the first connection and a = 1 from the write above.
    EXPECT_EQ(Count(file, "t"), 2);
    EXPECT_EQ(db.Execute("CREATE TABLE u(x)"), kSQLiteOk);
    // Count of 0 shows that table u was created in other.db, which is where the reopened
    // connection now writes.
    EXPECT_EQ(Count(other, "u"), 0);
}

TEST_F(SQLiteDBTest, BindStepAndReadColumns)
{
    SQLiteStatement statement;
    ASSERT_EQ(db.Prepare(statement, "INSERT INTO t(a, b) VALUES (?, ?)"), kSQLiteOk);
    EXPECT_EQ(statement.BindInt(1, -42), kSQLiteOk);
    const std::string text("nul\0inside", 10);
    EXPECT_EQ(statement.BindText(2, text), kSQLiteOk);
    // Only two placeholders exist, so index 3 gets SQLite's own SQLITE_RANGE, passed through
    // unchanged.
    EXPECT_EQ(statement.BindInt(3, 1), SQLITE_RANGE);
    EXPECT_EQ(statement.Advance(), kSQLiteDone);
    EXPECT_EQ(db.LastInsertRowId(), 1);
    EXPECT_EQ(db.Changes(), 1);

    // Preparing into the same statement replaces the insert it held.
    ASSERT_EQ(db.Prepare(statement, "SELECT a, b FROM t"), kSQLiteOk);
    ASSERT_EQ(statement.Advance(), kSQLiteRow);
    EXPECT_EQ(statement.ColumnInt(0), -42);
    EXPECT_EQ(statement.ColumnText(1), text);
    EXPECT_EQ(statement.Advance(), kSQLiteDone);
}

TEST_F(SQLiteDBTest, EmptyTextIsStoredAsTextNotNull)
{
    SQLiteStatement statement;
    ASSERT_EQ(db.Prepare(statement, "INSERT INTO t(b) VALUES (?)"), kSQLiteOk);
    // A default string_view has null data and length 0, yet it must still bind as an empty text
    // rather than as NULL.
    ASSERT_EQ(statement.BindText(1, std::string_view()), kSQLiteOk);
    ASSERT_EQ(statement.Advance(), kSQLiteDone);
    ASSERT_EQ(db.Prepare(statement, "SELECT typeof(b), a FROM t"), kSQLiteOk);
    ASSERT_EQ(statement.Advance(), kSQLiteRow);
    EXPECT_EQ(statement.ColumnText(0), "text");
    // A NULL column reads as an empty text, never a null pointer.
    EXPECT_NE(statement.ColumnText(1).data(), nullptr);
    EXPECT_TRUE(statement.ColumnText(1).empty());
}

TEST_F(SQLiteDBTest, PrepareFinalizesWhatTheStatementHeld)
{
    // Execute runs each of the semicolon-separated statements.
    ASSERT_EQ(db.Execute("INSERT INTO t(a) VALUES (1); INSERT INTO t(a) VALUES (2)"), kSQLiteOk);
    {
        SQLiteStatement statement;
        ASSERT_EQ(db.Prepare(statement, "SELECT a FROM t"), kSQLiteOk);
        ASSERT_EQ(statement.Advance(), kSQLiteRow);
        // The SELECT is stopped in the middle of a row. Re-preparing must finalize it, or the DROP
        // below would fail.
        ASSERT_EQ(db.Prepare(statement, "SELECT 1"), kSQLiteOk);
        // A read still running on t would lock the table against DROP.
        EXPECT_EQ(db.Execute("DROP TABLE t"), kSQLiteOk);
        // The new statement does not touch t, so it still runs after the drop.
        EXPECT_EQ(statement.Advance(), kSQLiteRow);
    }
    // Close fails while any statement is left unfinalized.
    EXPECT_TRUE(db.Close());
}

TEST_F(SQLiteDBTest, FailedPrepareLeavesTheStatementEmpty)
{
    SQLiteStatement statement;
    ASSERT_EQ(db.Prepare(statement, "SELECT 1"), kSQLiteOk);
    // The failed prepare also discards the statement prepared just before it.
    EXPECT_EQ(db.Prepare(statement, "SELECT nothing FROM nowhere"), SQLITE_ERROR);
    EXPECT_FALSE(statement.IsPrepared());
    EXPECT_EQ(statement.Advance(), kSQLiteMisuse);
    // Null SQL is refused as misuse, not passed to SQLite.
    EXPECT_EQ(db.Prepare(statement, nullptr), kSQLiteMisuse);
}

TEST_F(SQLiteDBTest, ExplicitLengthCompilesOnlyThatPart)
{
    SQLiteStatement statement;
    const char* sql = "SELECT 5; garbage";
    // 8 bytes cover "SELECT 5" exactly, so "; garbage" is never compiled.
    ASSERT_EQ(db.Prepare(statement, sql, 8), kSQLiteOk);
    ASSERT_EQ(statement.Advance(), kSQLiteRow);
    EXPECT_EQ(statement.ColumnInt(0), 5);
}

TEST_F(SQLiteDBTest, ReadOnlyOpenRefusesWrites)
{
    // Reopening the fixture's file read-only closes its read-write connection first.
    ASSERT_TRUE(db.Open(file.c_str(), {}, SQLITE_OPEN_READONLY));
    EXPECT_TRUE(db.IsReadOnly());
    // The write is refused with SQLite's own SQLITE_READONLY code.
    EXPECT_EQ(db.Execute("INSERT INTO t(a) VALUES (1)"), SQLITE_READONLY);
}

TEST_F(SQLiteDBTest, TransactionCommitsWithEndAndRollsBackOtherwise)
{
    {
        // Default mode. The object begins the transaction in its constructor and must be committed
        // to keep its writes.
        SQLiteAutoTransaction transaction(&db);
        EXPECT_TRUE(transaction.IsActive());
        EXPECT_TRUE(db.InTransaction());
        ASSERT_EQ(db.Execute("INSERT INTO t(a) VALUES (1)"), kSQLiteOk);
        // Another connection sees only committed data, so the insert is still invisible to it.
        EXPECT_EQ(Count(file, "t"), 0);
        EXPECT_TRUE(transaction.Commit());
        EXPECT_FALSE(transaction.IsActive());
        // A second Commit fails because the transaction has already ended.
        EXPECT_FALSE(transaction.Commit()) << "committed once";
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(Count(file, "t"), 1);
    }
    {
        // Leaving this scope without Commit rolls the insert back.
        SQLiteAutoTransaction transaction(&db, SQLiteAutoTransaction::Mode::Immediate);
        ASSERT_EQ(db.Execute("INSERT INTO t(a) VALUES (2)"), kSQLiteOk);
    }
    // Not committed: nothing of it stays.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Count(file, "t"), 1);
}

TEST_F(SQLiteDBTest, AnInnerTransactionJoinsAndTheOuterDecides)
{
    {
        SQLiteAutoTransaction outer(&db);
        {
            // The connection is already in a transaction, so the inner object joins it. It reports
            // active, but its Commit ends nothing.
            SQLiteAutoTransaction inner(&db);
            EXPECT_TRUE(inner.IsActive());
            ASSERT_EQ(db.Execute("INSERT INTO t(a) VALUES (1)"), kSQLiteOk);
            EXPECT_TRUE(inner.Commit());
            EXPECT_TRUE(db.InTransaction()) << "the inner one ends nothing";
        }
        {
            SQLiteAutoTransaction inner(&db);
            ASSERT_EQ(db.Execute("INSERT INTO t(a) VALUES (2)"), kSQLiteOk);
        }
        EXPECT_TRUE(db.InTransaction()) << "nor does an inner one left uncommitted";
    }
    // The outer transaction was never committed, so both inner inserts are gone.
    EXPECT_EQ(Count(file, "t"), 0);
}

TEST(SQLiteTransaction, WithoutAnOpenConnectionIsNeverActive)
{
    SQLiteDB closed;
    // A closed connection and a null pointer must behave alike: never active, and Commit fails.
    for (SQLiteDB* db : {&closed, static_cast<SQLiteDB*>(nullptr)}) {
        SQLiteAutoTransaction transaction(db);
        EXPECT_FALSE(transaction.IsActive());
        EXPECT_FALSE(transaction.Commit());
    }
}

}  // namespace
