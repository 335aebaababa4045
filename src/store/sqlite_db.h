// Thin owners of the SQLite handles the settings store speaks through: one
// connection, one prepared statement, one BEGIN ... END bracket. Every call
// returns SQLite's own result code; 21 (misuse) when there is no handle.
#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class SQLiteStatement;

// The result codes the store tests; everything else is a failure.
inline constexpr int kSQLiteOk = 0;
inline constexpr int kSQLiteRow = 100;
inline constexpr int kSQLiteDone = 101;
inline constexpr int kSQLiteMisuse = 21;

// How long a statement waits for another connection, also of another
// program, to let go of the file before it fails as busy.
inline constexpr int kSQLiteBusyTimeoutMs = 5000;

// 0, 100 and 101 all mean the statement did what was asked.
inline bool SQLiteSucceeded(int code)
{
    return code == kSQLiteOk || code == kSQLiteRow || code == kSQLiteDone;
}

class SQLiteDB {
public:
    SQLiteDB() = default;
    virtual ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    // Closes any open connection first. Null path: false. The key must be
    // empty: this build has no cipher, so a non-empty key fails the open
    // rather than leave a file unencrypted that the caller meant to encrypt.
    // The connection waits `busy_timeout_ms` for a busy file and syncs at the
    // moments the write-ahead log needs (synchronous NORMAL).
    bool Open(const char* path, std::string_view key, int flags, int busy_timeout_ms = kSQLiteBusyTimeoutMs);
    // True when closed afterwards; a failed close keeps the handle for a retry.
    bool Close();
    bool IsOpen() const { return db_ != nullptr; }
    // Finalizes what `statement` held, then compiles `sql`. A negative length
    // takes the whole zero-terminated text.
    int Prepare(SQLiteStatement& statement, const char* sql, int length = -1);
    using ExecCallback = int (*)(void* context, int columns, char** values, char** names);
    int Execute(const char* sql, ExecCallback callback = nullptr, void* context = nullptr);
    // -1 when closed.
    int64_t LastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE; 0 when closed.
    int Changes() const;
    // True when the open file cannot be written (protected by the system).
    bool IsReadOnly() const;
    // True between a BEGIN and its END or ROLLBACK.
    bool InTransaction() const;
    // Closing leaves the write-ahead log and its index as they are instead
    // of copying the log into the file: for a file that must keep its bytes.
    void KeepLogOnClose();

private:
    sqlite3* db_ = nullptr;
};

class SQLiteStatement {
public:
    SQLiteStatement() = default;
    virtual ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    bool IsPrepared() const { return stmt_ != nullptr; }
    // Parameters count from 1.
    int BindInt(int index, int value);
    // Binds without copying: `text` must stay alive until the statement has
    // been stepped. An empty view binds the empty text, never NULL.
    int BindText(int index, std::string_view text);
    int Advance();
    // Columns count from 0. Without a statement: 0, and a view whose data()
    // is null. The text stays valid until the next Advance or Prepare.
    int ColumnInt(int index);
    std::string_view ColumnText(int index);

private:
    friend class SQLiteDB;
    // sqlite3_finalize always frees the statement; its result only repeats
    // the last step's error, so there is nothing to report.
    void Finalize();

    sqlite3_stmt* stmt_ = nullptr;
};

// One transaction: BEGIN on construction, END on Commit, ROLLBACK on
// destruction when not committed, so that what it wraps is all or nothing.
// Made while the connection is already inside a transaction it joins it with
// a savepoint: not committed, it takes back its own changes; committed, the
// outer transaction decides.
class SQLiteAutoTransaction {
public:
    // Deferred takes the write lock at the first write; Immediate at once,
    // so that a reader never has to become a writer half-way.
    enum class Mode { Deferred, Immediate };
    explicit SQLiteAutoTransaction(SQLiteDB* db, Mode mode = Mode::Deferred);
    virtual ~SQLiteAutoTransaction();
    SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
    SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;

    // Begun or joined, and not yet committed.
    bool IsActive() const { return active_; }
    // It could not begin because another connection holds the file.
    bool IsBusy() const { return busy_; }
    // Ends it with END; when END fails, rolls back. A joined transaction
    // commits nothing and answers whether the outer one is still open.
    [[nodiscard]] bool Commit();

private:
    void RollBack();

    SQLiteDB* db_ = nullptr;
    bool owner_ = false;
    bool nested_ = false;
    bool active_ = false;
    bool busy_ = false;
};
