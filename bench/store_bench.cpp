// Speed of the settings store against its floor: the same SQL run straight on
// sqlite3 with no wrapper, prepared, bound, stepped and finalized per use just
// as the store does, on a file of its own with the same settings (write-ahead
// log, synchronous NORMAL, busy timeout).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include "store/settings_store.h"

namespace {

namespace fs = std::filesystem;

// A folder named from the process id and `name`, so each benchmark has its own; any leftover with
// the same name is removed first, and the folder is removed again on destruction.
class TempFolder {
public:
    explicit TempFolder(const char* name)
        : path_(fs::temp_directory_path() / ("qx-store-bench-" + std::to_string(getpid()) + "-" + name))
    {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A store on a database of its own, and a bare connection to a second file
// with the same schema and rows.
struct Setup {
    // The store creates both databases with its schema and, when `filled`, with the rows its
    // LoadProfiles makes; its last open is "store", and the bare connection below opens the
    // "floor" file.
    explicit Setup(const char* name, bool filled) : folder(name)
    {
        for (const char* device : {"floor", "store"}) {
            if (!store.OpenForDevice(folder.path(), device))
                std::abort();
            if (filled) {
                std::vector<ProfileData> profiles;
                store.LoadProfiles(profiles);
            }
        }
        const fs::path file = SettingsStore::DatabaseFile(folder.path(), "floor");
        // Without SQLITE_OPEN_CREATE, the open relies on the file the store made above; FULLMUTEX
        // selects serialized threading mode.
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        // The store's settings: the file keeps the write-ahead log it was made with.
        sqlite3_busy_timeout(db, kSQLiteBusyTimeoutMs);
        sqlite3_exec(db, "PRAGMA synchronous = NORMAL; ", nullptr, nullptr, nullptr);
    }
    ~Setup() { sqlite3_close(db); }

    TempFolder folder;
    SettingsStore store;
    sqlite3* db = nullptr;
};

// Runs the SQL with no callback and ignores the result code.
void Exec(sqlite3* db, const char* sql)
{
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Prepares the statement, binds `a`, and binds `b` only when `two` is true, then steps once and
// finalizes; returns true only when the step ends with SQLITE_DONE.
bool Update(sqlite3* db, const char* sql, int a, int b = 0, bool two = false)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, a);
    if (two)
        sqlite3_bind_int(stmt, 2, b);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Rebuilds `profiles` from the table in profile order and returns the row count.
int FloorListProfiles(sqlite3* db, std::vector<ProfileData>& profiles)
{
    profiles.clear();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT profile, name, app, type, status FROM t_profile_data ORDER BY profile",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ProfileData& p = profiles.emplace_back();
        p.profile = sqlite3_column_int(stmt, 0);
        p.name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        p.app = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
        p.type = sqlite3_column_int(stmt, 3);
        p.status = sqlite3_column_int(stmt, 4);
    }
    sqlite3_finalize(stmt);
    return static_cast<int>(profiles.size());
}

// Returns the lowest-numbered profile with status 1, or 0 when none is active.
int FloorActiveProfile(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT profile FROM t_profile_data WHERE status = ? ORDER BY profile", -1,
                       &stmt, nullptr);
    sqlite3_bind_int(stmt, 1, 1);
    const int active = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    return active;
}

// Lists the profiles, and only when there are none, creates the five defaults in one transaction,
// each with one t_configdata row at its default text for every entry of ConfigKeys; then returns
// the active profile.
int FloorLoadProfiles(sqlite3* db, std::vector<ProfileData>& profiles)
{
    if (FloorListProfiles(db, profiles) == 0) {
        // END commits, so all the inserts share one commit instead of one per statement.
        Exec(db, "BEGIN");
        for (const char* name : {"800", "801", "811", "821", "831"}) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);",
                               -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 2, 0);
            sqlite3_bind_text(stmt, 3, "", 0, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 4, 0);
            sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            // The new profile's row id becomes the profile column of its config rows.
            const int key = static_cast<int>(sqlite3_last_insert_rowid(db));
            for (const ConfigKeyInfo& info : ConfigKeys()) {
                sqlite3_prepare_v2(db, "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);", -1,
                                   &stmt, nullptr);
                sqlite3_bind_int(stmt, 1, key);
                sqlite3_bind_text(stmt, 2, info.name, -1, SQLITE_STATIC);
                sqlite3_bind_text(stmt, 3, info.default_text, -1, SQLITE_STATIC);
                sqlite3_step(stmt);
                sqlite3_finalize(stmt);
            }
        }
        // Clearing every status and then setting profile 1 leaves one active profile when key 1
        // exists; after kClear empties the table and sqlite_sequence, the first insert gets key 1
        // again.
        Update(db, "UPDATE t_profile_data SET status = ?", 0);
        Update(db, "UPDATE t_profile_data SET status = ? WHERE profile = ?", 1, 1, true);
        Exec(db, "END");
        FloorListProfiles(db, profiles);
    }
    return FloorActiveProfile(db);
}

// Empties both tables and sqlite_sequence, so each fresh iteration starts from an empty database
// whose row ids count from 1 again.
constexpr const char* kClear =
    "DELETE FROM t_configdata; DELETE FROM t_profile_data; DELETE FROM sqlite_sequence;";

void BM_SetConfigValue_Store(benchmark::State& state)
{
    Setup setup("set-store", true);
    int i = 0;
    for (auto _ : state) {
        // The value changes on every call: i % 140 walks 0..139, giving "200" up to "14100" in
        // steps of 100; for example, i = 3 gives "500".
        const std::string value = std::to_string(200 + (i++ % 140) * 100);
        benchmark::DoNotOptimize(setup.store.SetConfigValue(1, KeyInfo(DpiValueKey(2)).name, value));
    }
}

// What a page does for one edit: the profile's record read, one value
// changed and written, in one transaction.
void BM_UpdateConfig_Store(benchmark::State& state)
{
    Setup setup("update-store", true);
    int i = 0;
    for (auto _ : state) {
        const int dpi = 200 + (i++ % 140) * 100;
        benchmark::DoNotOptimize(setup.store.UpdateConfig(1, [dpi](ConfigValues& values) { values.dpi[2] = dpi; }));
    }
}

// The same update written out by hand, prepared and finalized on every iteration to match the
// store's per-use statements.
void BM_SetConfigValue_Floor(benchmark::State& state)
{
    Setup setup("set-floor", true);
    int i = 0;
    for (auto _ : state) {
        const std::string value = std::to_string(200 + (i++ % 140) * 100);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(setup.db, "UPDATE t_configdata SET value = ? WHERE profile = ? and key = ?", -1,
                           &stmt, nullptr);
        // SQLITE_STATIC is enough here because `value` lives until after the finalize below.
        sqlite3_bind_text(stmt, 1, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 2, 1);
        sqlite3_bind_text(stmt, 3, KeyInfo(DpiValueKey(2)).name, -1, SQLITE_STATIC);
        benchmark::DoNotOptimize(sqlite3_step(stmt));
        sqlite3_finalize(stmt);
    }
}

void BM_LoadProfilesFilled_Store(benchmark::State& state)
{
    Setup setup("load-store", true);
    std::vector<ProfileData> profiles;
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.store.LoadProfiles(profiles));
}

// Setup already filled the file, so each call takes FloorLoadProfiles' list-only path plus the
// active-profile query.
void BM_LoadProfilesFilled_Floor(benchmark::State& state)
{
    Setup setup("load-floor", true);
    std::vector<ProfileData> profiles;
    for (auto _ : state)
        benchmark::DoNotOptimize(FloorLoadProfiles(setup.db, profiles));
}

// Setup leaves the databases unfilled, and each iteration empties the store with the clock paused,
// so only the load that recreates the defaults is timed.
void BM_LoadProfilesFresh_Store(benchmark::State& state)
{
    Setup setup("fresh-store", false);
    std::vector<ProfileData> profiles;
    for (auto _ : state) {
        state.PauseTiming();
        static_cast<void>(setup.store.ClearAll());
        state.ResumeTiming();
        benchmark::DoNotOptimize(setup.store.LoadProfiles(profiles));
    }
}

// kClear runs with the clock paused, so each timed call sees an empty table and takes the path
// that creates the defaults.
void BM_LoadProfilesFresh_Floor(benchmark::State& state)
{
    Setup setup("fresh-floor", false);
    std::vector<ProfileData> profiles;
    for (auto _ : state) {
        state.PauseTiming();
        Exec(setup.db, kClear);
        state.ResumeTiming();
        benchmark::DoNotOptimize(FloorLoadProfiles(setup.db, profiles));
    }
}

// A key assignment on profile 1 for button `key_code`; macro_value cycles 0x20..0x27 with the
// round, and macro_desc is "1" followed by the code, so key 3 in round 9 gives 0x21 and "13";
// unset fields keep KeyMacroData's defaults.
KeyMacroData Button(int key_code, int round)
{
    KeyMacroData data;
    data.profile = 1;
    data.key_code = key_code;
    data.macro_type = 2;
    data.macro_value = 0x20 + round % 8;
    data.macro_value2 = key_code;
    data.macro_desc = "1" + std::to_string(key_code);
    return data;
}

// Eight separate saves per iteration, one per button, with values that change every round.
void BM_SaveEightButtons_Store(benchmark::State& state)
{
    Setup setup("keys-store", true);
    int round = 0;
    for (auto _ : state) {
        for (int key = 0; key < 8; ++key)
            benchmark::DoNotOptimize(setup.store.SaveKeyAssignment(Button(key, round)));
        ++round;
    }
}

// Each button gets its own transaction, which deletes the row for its profile, fn_layer and
// key_code and inserts the new one, so every button keeps one row however many rounds run.
void BM_SaveEightButtons_Floor(benchmark::State& state)
{
    Setup setup("keys-floor", true);
    int round = 0;
    for (auto _ : state) {
        for (int key = 0; key < 8; ++key) {
            const KeyMacroData d = Button(key, round);
            Exec(setup.db, "BEGIN");
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(setup.db,
                               "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
                               -1, &stmt, nullptr);
            sqlite3_bind_int(stmt, 1, d.profile);
            sqlite3_bind_int(stmt, 2, d.fn_layer);
            sqlite3_bind_int(stmt, 3, d.key_code);
            sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            sqlite3_prepare_v2(setup.db,
                               "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc,"
                               "                     macro_type, macro_value, macro_value2, macro_value3, macro_desc) "
                               "\t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                               -1, &stmt, nullptr);
            sqlite3_bind_int(stmt, 1, d.profile);
            sqlite3_bind_int(stmt, 2, d.fn_layer);
            sqlite3_bind_int(stmt, 3, d.key_code);
            sqlite3_bind_int(stmt, 4, d.layout_value);
            sqlite3_bind_text(stmt, 5, "", 0, SQLITE_STATIC);
            sqlite3_bind_int(stmt, 6, d.macro_type);
            sqlite3_bind_int(stmt, 7, d.macro_value);
            sqlite3_bind_int(stmt, 8, d.macro_value2);
            sqlite3_bind_int(stmt, 9, d.macro_value3);
            // SQLITE_STATIC holds because `d` outlives the step and the finalize.
            sqlite3_bind_text(stmt, 10, d.macro_desc.data(), static_cast<int>(d.macro_desc.size()),
                              SQLITE_STATIC);
            sqlite3_step(stmt);
            sqlite3_finalize(stmt);
            benchmark::DoNotOptimize(sqlite3_last_insert_rowid(setup.db));
            Exec(setup.db, "END");
        }
        ++round;
    }
}

}  // namespace

// Benchmarks registered without a unit report in nanoseconds, Google Benchmark's default; the
// fresh loads and the button saves report in microseconds.
BENCHMARK(BM_SetConfigValue_Store);
BENCHMARK(BM_UpdateConfig_Store);
BENCHMARK(BM_SetConfigValue_Floor);
BENCHMARK(BM_LoadProfilesFilled_Store);
BENCHMARK(BM_LoadProfilesFilled_Floor);
BENCHMARK(BM_LoadProfilesFresh_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadProfilesFresh_Floor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveEightButtons_Store)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveEightButtons_Floor)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
