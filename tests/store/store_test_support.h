// Helpers for the settings store tests: a private temp folder per test and a
// second, independent SQLite connection to look at the files the store wrote.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "store/settings_store.h"

namespace store_test {

namespace fs = std::filesystem;

// A folder of its own under the system temp folder, removed afterwards.
class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "qx-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        if (info)
            name += std::string("-") + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        path_ = fs::temp_directory_path() / name;
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        // Tests take write permission away; give it back so it can go.
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

using Rows = std::vector<std::vector<std::string>>;

// Runs `sql` on its own connection to `file` and returns every row as text
// (NULL as "<null>"). Fails the test when the statement fails.
inline Rows Query(const fs::path& file, const std::string& sql)
{
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file;
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            row.push_back(text ? std::string(text, sqlite3_column_bytes(stmt, i)) : "<null>");
        }
    }
    if (rc != SQLITE_DONE)
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The single value of a one-row, one-column query.
inline std::string QueryValue(const fs::path& file, const std::string& sql)
{
    const Rows rows = Query(file, sql);
    if (rows.size() != 1 || rows[0].size() != 1) {
        ADD_FAILURE() << sql << ": expected one value, got " << rows.size() << " rows";
        return {};
    }
    return rows[0][0];
}

inline int Count(const fs::path& file, const std::string& table)
{
    return std::stoi(QueryValue(file, "SELECT count(*) FROM " + table));
}

// Runs statements on a connection of its own, creating the file if needed.
inline void Exec(const fs::path& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << sql << ": " << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

inline std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Compares file contents without printing kilobytes of binary on a mismatch.
inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << i;
}

inline void WriteBytes(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct TextCase {
    std::string name;
    std::string text;
};

// Texts a user or an imported file may bring: every one must come back as it
// went in.
inline std::vector<TextCase> AwkwardTexts()
{
    std::string large;
    while (large.size() < (1u << 20))
        large += "ü€😀 long text ";
    return {
        {"empty", ""},
        {"emoji", "😀👍🏽🇪🇸 family 👨‍👩‍👧"},
        {"right to left", "שלום مرحبا mixed"},
        {"quotes and percent", "it's \"%s\" 100% %d '; DROP TABLE t_configdata; --"},
        {"zero byte inside", std::string("before\0after", 12)},
        {"combining and wide", "e\xCC\x81 日本語 한국어"},
        {"control characters", "line\nnext\ttab\r\n"},
        {"one megabyte", large},
    };
}

// A store opened on a fresh database in a temp folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.OpenForDevice(folder.path(), "QXV9")); }

    fs::path File() const { return SettingsStore::DatabaseFile(folder.path(), "QXV9"); }

    TempFolder folder;
    SettingsStore store;
};

}  // namespace store_test
