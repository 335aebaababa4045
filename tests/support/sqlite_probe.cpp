/*
 * Reads and writes SQLite files for tests, one short-lived connection per call, reporting errors
 * as gtest failures. Query is the base: it returns every row as text. QueryValue, Count and Dump
 * build on Query, while Exec opens for writing and may create the file. SameBytes compares two
 * byte strings and reports where they first differ.
 */
#include "support/sqlite_probe.h"

#include <sqlite3.h>

#include <memory>

namespace qxtest {

namespace {

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

Connection Open(const std::filesystem::path& file, int flags)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    // The handle is wrapped before rc is checked, because sqlite3_open_v2 can hand back a handle
    // even on failure, and that handle must still be closed.
    Connection connection(db);
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file << ": " << sqlite3_errstr(rc);
        return nullptr;
    }
    // A read that meets another connection's lock retries for up to 5 s instead of failing with
    // SQLITE_BUSY at once.
    sqlite3_busy_timeout(db, 5000);
    return connection;
}

}  // namespace

Rows Query(const std::filesystem::path& file, const std::string& sql)
{
    Rows rows;
    const Connection db = Open(file, SQLITE_OPEN_READONLY);
    if (!db)
        return rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db.get());
        return rows;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            // NULL becomes "<null>"; the byte count keeps values with embedded zero bytes whole.
            row.push_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i))) : "<null>");
        }
    }
    // Rows read before an error are still returned, with the failure added.
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db.get());
    sqlite3_finalize(stmt);
    return rows;
}

std::string QueryValue(const std::filesystem::path& file, const std::string& sql)
{
    const Rows rows = Query(file, sql);
    // Two rows, no rows, or one row of two columns all fail and give an empty string.
    if (rows.size() != 1 || rows[0].size() != 1) {
        ADD_FAILURE() << sql << ": expected one value, got " << rows.size() << " rows";
        return {};
    }
    return rows[0][0];
}

int Count(const std::filesystem::path& file, const std::string& table)
{
    return std::stoi(QueryValue(file, "SELECT count(*) FROM " + table));
}

void Exec(const std::filesystem::path& file, const std::string& sql)
{
    const Connection db = Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!db)
        return;
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

std::string Dump(const std::filesystem::path& file)
{
    std::string dump;
    // Tables sorted by name and rows by their first column, so two dumps of the same data compare
    // equal; a row (1, a) is written as "1|a|".
    for (const auto& table : Query(file, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        dump += "[" + table[0] + "]\n";
        // The name is double-quoted so table names that are keywords still work.
        for (const auto& row : Query(file, "SELECT * FROM \"" + table[0] + "\" ORDER BY 1")) {
            for (const std::string& value : row)
                dump += value + "|";
            dump += "\n";
        }
    }
    return dump;
}

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    // i ends at the length of the common prefix: "abc" against "abd" gives 2, and "ab" against
    // "abc" gives 2.
    size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << i;
}

}  // namespace qxtest
