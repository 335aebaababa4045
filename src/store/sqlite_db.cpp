#include "store/sqlite_db.h"

#include <climits>
#include <cstring>

#include <sqlite3.h>

SQLiteDB::~SQLiteDB()
{
    if (db_)
        sqlite3_interrupt(db_);
    Close();
}

bool SQLiteDB::Open(const char* path, std::string_view key, int flags, int busy_timeout_ms)
{
    if (db_) {
        sqlite3_interrupt(db_);
        Close();
    }
    if (!path)
        return false;
    if (sqlite3_open_v2(path, &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite hands back a handle even when the open fails.
        Close();
        return false;
    }
    // Another program on the same file makes a statement wait, not fail.
    sqlite3_busy_timeout(db_, busy_timeout_ms);
    // With the write-ahead log a power loss costs at most the last
    // transactions, never the file.
    Execute("PRAGMA synchronous = NORMAL; ");
    if (key.empty())
        return true;
    Close();
    return false;
}

bool SQLiteDB::Close()
{
    if (!db_)
        return true;
    if (sqlite3_close(db_) != SQLITE_OK)
        return false;
    db_ = nullptr;
    return true;
}

int SQLiteDB::Prepare(SQLiteStatement& statement, const char* sql, int length)
{
    statement.Finalize();
    if (!db_ || !sql)
        return kSQLiteMisuse;
    if (length < 0) {
        const size_t size = std::strlen(sql);
        if (size >= INT_MAX)
            return SQLITE_TOOBIG;
        // Passing the terminating zero too spares SQLite a copy of the text.
        length = static_cast<int>(size) + 1;
    }
    return sqlite3_prepare_v2(db_, sql, length, &statement.stmt_, nullptr);
}

int SQLiteDB::Execute(const char* sql, ExecCallback callback, void* context)
{
    if (!db_ || !sql)
        return kSQLiteMisuse;
    return sqlite3_exec(db_, sql, callback, context, nullptr);
}

int64_t SQLiteDB::LastInsertRowId() const
{
    if (!db_)
        return -1;
    return sqlite3_last_insert_rowid(db_);
}

int SQLiteDB::Changes() const
{
    return db_ ? sqlite3_changes(db_) : 0;
}

bool SQLiteDB::IsReadOnly() const
{
    return db_ && sqlite3_db_readonly(db_, "main") == 1;
}

bool SQLiteDB::InTransaction() const
{
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

void SQLiteDB::KeepLogOnClose()
{
    if (db_)
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

SQLiteStatement::~SQLiteStatement()
{
    Finalize();
}

void SQLiteStatement::Finalize()
{
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

int SQLiteStatement::BindInt(int index, int value)
{
    if (!stmt_)
        return kSQLiteMisuse;
    return sqlite3_bind_int(stmt_, index, value);
}

int SQLiteStatement::BindText(int index, std::string_view text)
{
    if (!stmt_)
        return kSQLiteMisuse;
    if (text.size() >= INT_MAX)
        return SQLITE_TOOBIG;
    // A null pointer would bind NULL instead of the empty text.
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text(stmt_, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
}

int SQLiteStatement::Advance()
{
    if (!stmt_)
        return kSQLiteMisuse;
    return sqlite3_step(stmt_);
}

int SQLiteStatement::ColumnInt(int index)
{
    if (!stmt_)
        return 0;
    return sqlite3_column_int(stmt_, index);
}

std::string_view SQLiteStatement::ColumnText(int index)
{
    if (!stmt_)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
    if (!text)
        return std::string_view("", 0);
    return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, index)));
}

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* db, Mode mode) : db_(db)
{
    if (!db_ || !db_->IsOpen())
        return;
    if (db_->InTransaction()) {
        // A savepoint, so that a step that fails half-way inside the outer
        // transaction takes back its own changes before the caller decides.
        nested_ = db_->Execute("SAVEPOINT qx_nested") == SQLITE_OK;
        active_ = nested_;
        return;
    }
    const int rc = db_->Execute(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
    owner_ = rc == SQLITE_OK;
    active_ = owner_;
    busy_ = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

SQLiteAutoTransaction::~SQLiteAutoTransaction()
{
    RollBack();
}

bool SQLiteAutoTransaction::Commit()
{
    if (!active_)
        return false;
    active_ = false;
    if (nested_) {
        nested_ = false;
        return db_->Execute("RELEASE qx_nested") == SQLITE_OK && db_->InTransaction();
    }
    if (!owner_)
        return false;
    if (db_->Execute("END") == SQLITE_OK) {
        owner_ = false;
        return true;
    }
    RollBack();
    return false;
}

void SQLiteAutoTransaction::RollBack()
{
    if (nested_ && db_->InTransaction()) {
        db_->Execute("ROLLBACK TO qx_nested");
        db_->Execute("RELEASE qx_nested");
    }
    nested_ = false;
    // Some errors (a full disk, an I/O error) have rolled back already.
    if (owner_ && db_->InTransaction())
        db_->Execute("ROLLBACK");
    owner_ = false;
    active_ = false;
}
