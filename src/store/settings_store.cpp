/*
 * Keeps one mouse's settings in an SQLite file named after the device, and records which profiles
 * hold changes the mouse has not yet received. OpenForDevice must run first. It proves an existing
 * file is this database before using it. A broken file is moved aside, and a new one is built
 * under a temporary name beside the target and then renamed. LoadProfiles fills an empty file with
 * the default profiles. Every public method takes lock_, and methods nest freely because lock_
 * counts its depth. Writes run in immediate transactions and mark profiles in t_unapplied, unless
 * a FromMouse transaction is open. MarkSent and MarkApplied clear those marks once the mouse has
 * the data.
 */
#include "store/settings_store.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <system_error>
#include <utility>

#include <sqlite3.h>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "text/text_keys.h"

namespace fs = std::filesystem;

namespace {

// FULLMUTEX opens the connection in SQLite's serialized mode. Only kOpenNew carries CREATE, so an
// open with the other two flag sets fails on a missing file instead of making an empty one.
constexpr int kOpenExisting = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
constexpr int kOpenNew = kOpenExisting | SQLITE_OPEN_CREATE;
constexpr int kOpenToLook = SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX;

// The names of the default profiles are language-text keys.
constexpr int kDefaultProfileNames[] = {kTextDefaultProfile1, kTextDefaultProfile2, kTextDefaultProfile3,
                                        kTextDefaultProfile4, kTextDefaultProfile5};

// The file format: other installations open these files unchanged, so the
// text (tabs included) must stay as it is.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\t\t\t\t\t\t\t\t  profile INTEGER, key TEXT, value TEXT)",
    "CREATE TABLE IF NOT EXISTS t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\t\t\t\t\t\t\t\t  name TEXT, status INTEGER, app TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile)",
    "CREATE TABLE IF NOT EXISTS t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\t\t\t\t\t\t\t\tprofile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, "
    "layout_desc TEXT, \t\t\t\t\t\t\t\tmacro_type INTEGER, macro_value INTEGER, "
    "macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)",
    "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id)",
    "CREATE TABLE IF NOT EXISTS t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\t\t\t\t\t\t\t\t  macro_desc TEXT, param TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value)",
    "CREATE TABLE IF NOT EXISTS t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\t\t\t\t\t\t\t\t   name TEXT, play_type INTEGER, play_times INTEGER, delay_type INTEGER, "
    "delay_time INTEGER)",
    "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id)",
    "CREATE TABLE IF NOT EXISTS t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\t\t\t\t\t\t\t\t  macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, "
    "value INTEGER, delay_time INTEGER)",
    "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id)",
    "CREATE TABLE IF NOT EXISTS t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\t\t\t\t\t\t\t\t\t\t  profile INTEGER, name TEXT, mode INTEGER, brightness INTEGER, "
    "speed INTEGER, \t\t\t\t\t\t\t\t\t\tdirection INTEGER, colorful INTEGER, colorindex INTEGER, "
    "\t\t\t\t\t\t\t\t\t\tcolor_value INTEGER, config_func INTEGER, reserved INTEGER, "
    "status INTEGER)",
    "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id)",
    "CREATE TABLE IF NOT EXISTS t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\t\t\t\t\t\t\t\t   profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
    "CREATE INDEX IF NOT EXISTS keylightindex ON t_key_light_data(keylight_id)",
};

// The program's own table beside the file format: which profiles hold
// changes the mouse has not received. Files without it get it on open.
constexpr const char* kMarksTable =
    "CREATE TABLE IF NOT EXISTS t_unapplied(profile INTEGER PRIMARY KEY, parts INTEGER, edit INTEGER)";

// An existing file is this program's database only when it holds at least
// one of these: an empty file, or another program's, holds none.
constexpr const char* kCountOwnTables =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('t_configdata', 't_profile_data', "
    "'t_key_macro_data', 't_key_otherdata', 't_macro_data', 't_macrorecord', 't_light_data', 't_key_light_data')";

// Sets `parts` on a profile; a new mark gets the next edit number.
constexpr const char* kMarkProfile =
    "INSERT INTO t_unapplied(profile, parts, edit) "
    "VALUES (?, ?, (SELECT ifnull(max(edit), 0) + 1 FROM t_unapplied)) "
    "ON CONFLICT(profile) DO UPDATE SET parts = parts | excluded.parts, edit = excluded.edit";
// The same for every profile with a button that plays a macro of keys
// ?..?. 23 is the macro_type of a button that plays a macro.
constexpr const char* kMarkPlayers =
    "INSERT INTO t_unapplied(profile, parts, edit) "
    "SELECT DISTINCT profile, ?, (SELECT ifnull(max(edit), 0) + 1 FROM t_unapplied) FROM t_key_macro_data "
    "WHERE macro_type = 23 AND macro_value >= ? AND macro_value <= ? "
    "ON CONFLICT(profile) DO UPDATE SET parts = parts | excluded.parts, edit = excluded.edit";

// Every column the store reads or writes. A file whose tables compile these
// can be used; one whose tables do not is not this database.
constexpr const char* kColumnChecks[] = {
    "SELECT config_id, profile, key, value FROM t_configdata",
    "SELECT profile, name, status, app, type FROM t_profile_data",
    "SELECT key_id, profile, fn_layer, key_code, layout_value, layout_desc, macro_type, "
    "macro_value, macro_value2, macro_value3, macro_desc FROM t_key_macro_data",
    "SELECT macro_value, macro_desc, param, type FROM t_key_otherdata",
    "SELECT macro_id, name, play_type, play_times, delay_type, delay_time FROM t_macro_data",
    "SELECT record_id, macro_id, type, record_index, desc, value, delay_time FROM t_macrorecord",
    "SELECT light_id, profile, name, mode, brightness, speed, direction, colorful, colorindex, "
    "color_value, config_func, reserved, status FROM t_light_data",
    "SELECT keylight_id, profile, light_id, key_code, key_rgb FROM t_key_light_data",
    "SELECT name, seq FROM sqlite_sequence",
};

// Emptying sqlite_sequence restarts every AUTOINCREMENT key at 1 once its table is empty. Emptying
// t_unapplied drops marks for profiles that no longer exist.
constexpr const char* kClearStatements[] = {
    "DELETE FROM t_configdata",     "DELETE FROM t_profile_data", "DELETE FROM t_key_macro_data",
    "DELETE FROM t_key_otherdata",  "DELETE FROM t_macro_data",   "DELETE FROM t_macrorecord",
    "DELETE FROM t_light_data",     "DELETE FROM t_key_light_data", "DELETE FROM sqlite_sequence",
    "DELETE FROM t_unapplied",
};

// The columns in record order, for statements built by literal concatenation.
#define QX_SELECT_KEYS                                                                       \
    "SELECT key_id, profile, fn_layer, key_code, layout_value, layout_desc, macro_type, "   \
    "macro_value, macro_value2, macro_value3, macro_desc FROM t_key_macro_data "
// Column order matches ReadLightRow, which reads by position.
#define QX_SELECT_LIGHTS                                                                     \
    "SELECT light_id, profile, name, mode, brightness, speed, direction, colorful, "        \
    "colorindex, color_value, config_func, reserved, status FROM t_light_data "
// Column order matches ReadMacroRow.
#define QX_SELECT_MACROS \
    "SELECT macro_id, name, play_type, play_times, delay_type, delay_time FROM t_macro_data "

// Shared by InsertMacro; macro_id comes from AUTOINCREMENT.
constexpr const char* kInsertMacro =
    "INSERT INTO t_macro_data(name, play_type, play_times, delay_type, delay_time) "
    "VALUES (?, ?, ?, ?, ?);";
// Shared by InsertMacroRecord and ReplaceMacroRecords, which bind the same six values in this
// order.
constexpr const char* kInsertMacroRecord =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) "
    "\t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?);";

// Texts are UTF-8 on both sides; bytes that are not UTF-8 are never stored or
// handed out, they become the empty text.
std::string_view StoredText(std::string_view text)
{
    // A text that fails the check is replaced whole by the empty text, never cut at its first bad
    // byte.
    return IsValidUtf8(text) ? text : std::string_view();
}

std::string ReadText(std::string_view column)
{
    return IsValidUtf8(column) ? std::string(column) : std::string();
}

std::string PathToUtf8(const fs::path& path)
{
    // u8string gives UTF-8 on every platform. It is copied byte for byte into a char string
    // because SQLite takes char paths.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

int Bind(SQLiteStatement& statement, int index, int value)
{
    return statement.BindInt(index, value);
}

int Bind(SQLiteStatement& statement, int index, std::string_view text)
{
    return statement.BindText(index, StoredText(text));
}

// Compiles `sql` and binds the arguments to parameters 1, 2, ... in order.
template <typename... Args>
int PrepareAndBind(SQLiteDB& db, SQLiteStatement& statement, const char* sql, const Args&... args)
{
    // A failed prepare leaves rc non-OK, so the fold below binds nothing.
    int rc = db.Prepare(statement, sql);
    // index is pre-incremented, so the first argument binds to parameter 1.
    int index = 0;
    ((rc = rc == kSQLiteOk ? Bind(statement, ++index, args) : rc), ...);
    return rc;
}

// Runs a statement that returns no rows.
template <typename... Args>
bool Run(SQLiteDB& db, const char* sql, const Args&... args)
{
    SQLiteStatement statement;
    // A failed prepare or bind short-circuits before the statement is stepped.
    return PrepareAndBind(db, statement, sql, args...) == kSQLiteOk
        && SQLiteSucceeded(statement.Advance());
}

// The new row's key; 0 when it does not fit the 32-bit keys the program uses.
int InsertedKey(const SQLiteDB& db)
{
    // SQLite row ids are 64-bit. A key above INT_MAX or not positive becomes 0, which every caller
    // reads as failure.
    const int64_t id = db.LastInsertRowId();
    return id > 0 && id <= INT_MAX ? static_cast<int>(id) : 0;
}

template <typename... Args>
int Insert(SQLiteDB& db, const char* sql, const Args&... args)
{
    // 0 both when the statement fails and when the key does not fit.
    return Run(db, sql, args...) ? InsertedKey(db) : 0;
}

void ReadKeyRow(SQLiteStatement& row, KeyMacroData& data)
{
    // Positions follow QX_SELECT_KEYS, not the table's declared column order.
    data.key_id = row.ColumnInt(0);
    data.profile = row.ColumnInt(1);
    data.fn_layer = row.ColumnInt(2);
    data.key_code = row.ColumnInt(3);
    data.layout_value = row.ColumnInt(4);
    data.layout_desc = ReadText(row.ColumnText(5));
    data.macro_type = row.ColumnInt(6);
    data.macro_value = row.ColumnInt(7);
    data.macro_value2 = row.ColumnInt(8);
    data.macro_value3 = row.ColumnInt(9);
    data.macro_desc = ReadText(row.ColumnText(10));
}

// Two assignments that make the mouse do the same: texts are not sent.
bool SameFunction(const KeyMacroData& a, const KeyMacroData& b)
{
    // key_code and layout fields are left out, so two rows differing only there or in their
    // descriptions count as the same function.
    return a.macro_type == b.macro_type && a.macro_value == b.macro_value && a.macro_value2 == b.macro_value2
        && a.macro_value3 == b.macro_value3;
}

void ReadLightRow(SQLiteStatement& row, LightData& data)
{
    data.light_id = row.ColumnInt(0);
    data.profile = row.ColumnInt(1);
    data.name = ReadText(row.ColumnText(2));
    data.mode = row.ColumnInt(3);
    data.brightness = row.ColumnInt(4);
    data.speed = row.ColumnInt(5);
    data.direction = row.ColumnInt(6);
    data.colorful = row.ColumnInt(7);
    data.colorindex = row.ColumnInt(8);
    data.color_value = row.ColumnInt(9);
    data.config_func = row.ColumnInt(10);
    data.reserved = row.ColumnInt(11);
    data.status = row.ColumnInt(12);
}

void ReadMacroRow(SQLiteStatement& row, MacroData& data)
{
    data.macro_id = row.ColumnInt(0);
    data.name = ReadText(row.ColumnText(1));
    data.play_type = row.ColumnInt(2);
    data.play_times = row.ColumnInt(3);
    data.delay_type = row.ColumnInt(4);
    data.delay_time = row.ColumnInt(5);
}

// SQLite's own check that the pages of the file hold together.
int QuickCheck(SQLiteDB& db)
{
    SQLiteStatement check;
    // Any prepare failure is returned as is, so a file that is not SQLite reports its own code
    // here.
    if (const int rc = db.Prepare(check, "PRAGMA quick_check"); rc != kSQLiteOk)
        return rc;
    const int rc = check.Advance();
    if (rc != kSQLiteRow)
        return rc == kSQLiteDone ? SQLITE_CORRUPT : rc;
    // The single row "ok" means nothing was found. Any other text is a description of damage.
    return check.ColumnText(0) == "ok" ? kSQLiteOk : SQLITE_CORRUPT;
}

// "YYYYMMDD-HHMMSS" in UTC: sortable, and the same on every platform.
std::string TimeStamp()
{
    using namespace std::chrono;
    // Floored to whole seconds, so the stamp never carries a fraction.
    const auto now = floor<seconds>(system_clock::now());
    const auto day = floor<days>(now);
    const year_month_day date{day};
    // The time of day is what is left after the whole days. For example, 7384 seconds into the day
    // gives 02:03:04, written "020304".
    const hh_mm_ss time{now - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// A name beside `file` that nothing uses yet.
fs::path AsideName(const fs::path& file)
{
    // Built from the file's own name, so the aside copy sorts next to the file it came from.
    const std::string base = file.filename().string() + ".broken-" + TimeStamp();
    std::error_code ec;
    fs::path aside = file.parent_path() / base;
    // A name whose existence cannot be checked (ec set) counts as taken. The plain name is tried
    // first, then -2 to -1000.
    for (int n = 2; fs::exists(aside, ec) || ec; ++n) {
        // After 1000 names, gives the empty path, which MoveAside treats as a failure to move.
        if (n > 1000)
            return {};
        aside = file.parent_path() / (base + "-" + std::to_string(n));
    }
    return aside;
}

// What SQLite keeps beside a database file while it is used.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// A name beside `file` for a database being made, of this moment and no
// other program's.
fs::path NewFileBeside(const fs::path& file)
{
    // One device shared by all calls. Two 32-bit draws give 16 hex digits, so two programs
    // creating at once practically never pick the same name.
    static std::random_device random;
    char tag[32];
    std::snprintf(tag, sizeof tag, ".new-%08x%08x", random(), random());
    return file.string() + tag;
}

void RemoveWithCompanions(const fs::path& file)
{
    std::error_code ec;
    // Errors are ignored: the companions usually do not exist, and a leftover one is harmless to a
    // name nobody uses.
    fs::remove(file, ec);
    for (const char* suffix : kCompanionSuffixes)
        fs::remove(file.string() + suffix, ec);
}

// A path as the path part of a file: URI.
std::string UriPath(std::string_view path)
{
    std::string uri;
    for (const char c : path) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Only letters, digits and /-._~ pass unescaped. A '?', '#' or '%' in a folder name
        // therefore cannot end the path part of the URI or start its query.
        if (std::isalnum(u) || std::strchr("/-._~", c)) {
            uri += c;
        } else {
            char escaped[4];
            // Each byte is escaped on its own, so a two-byte UTF-8 letter becomes two %XX groups,
            // and a space becomes %20.
            std::snprintf(escaped, sizeof escaped, "%%%02X", u);
            uri += escaped;
        }
    }
    return uri;
}

DatabaseProblem ProblemOf(int rc)
{
    // Any code not listed here, corruption included, is reported as Unreadable.
    switch (rc) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseProblem::Busy;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_READONLY:
        return DatabaseProblem::NoAccess;
    case SQLITE_FULL:
        return DatabaseProblem::DiskFull;
    default:
        return DatabaseProblem::Unreadable;
    }
}

// A folder that could not be made: a file in the way, or no permission.
DatabaseProblem FolderProblem(const fs::path& folder)
{
    std::error_code ec;
    // Walks from the wanted folder up to the root. For example, if a plain file already holds the
    // name of a parent folder, that file is what blocked creation.
    for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
        const fs::file_status status = fs::status(at, ec);
        if (fs::exists(status) && !fs::is_directory(status))
            return DatabaseProblem::FolderBlocked;
        // A root is its own parent. Stopping there ends the walk after checking it once.
        if (at == at.parent_path())
            break;
    }
    // With no file in the way, the likeliest cause is a missing permission.
    return DatabaseProblem::NoAccess;
}

// The first column of the first row; 0 without a row, -1 when the
// statement failed.
int FirstNumber(SQLiteStatement& row)
{
    // 0 for "no row" lets GetActiveProfile and UnappliedParts read 0 as "none". -1 is kept for a
    // failed read.
    switch (row.Advance()) {
    case kSQLiteRow:
        return row.ColumnInt(0);
    case kSQLiteDone:
        return 0;
    default:
        return -1;
    }
}

// Steps through every row with `read`; false when the statement failed
// before its last row.
template <typename Read>
bool ReadRows(SQLiteStatement& row, Read read)
{
    int rc;
    // A failing step ends the loop early. The rows read before it stay in the caller's list until
    // ListResult clears them.
    while ((rc = row.Advance()) == kSQLiteRow)
        read();
    return rc == kSQLiteDone;
}

// The number of rows, or -1 with the list emptied when the read failed.
template <typename List>
int ListResult(bool read, List& list)
{
    // A failed read empties the list, so callers never see a partial one.
    if (read)
        return static_cast<int>(list.size());
    list.clear();
    return -1;
}

}  // namespace

void SettingsStore::Mutex::lock()
{
    mutex_.lock();
    // owner_ is written only on the outermost lock, so it names the holding thread for as long as
    // any nested level is open.
    if (depth_++ == 0)
        owner_ = std::this_thread::get_id();
}

void SettingsStore::Mutex::unlock()
{
    // owner_ is cleared before the mutex is released, so no other thread can find its own lock
    // marked as ours.
    if (--depth_ == 0)
        owner_ = std::thread::id();
    mutex_.unlock();
}

// A Read transaction begins deferred and takes the write lock only if it writes. The other kinds
// take the write lock at BEGIN, so a later write cannot fail as busy halfway through. The store's
// lock is held for the transaction's whole life.
SettingsStore::Transaction::Transaction(SettingsStore& store, Kind kind)
    : lock_(store.lock_),
      bracket_(&store.db_, kind == Kind::Read ? SQLiteAutoTransaction::Mode::Deferred
                                              : SQLiteAutoTransaction::Mode::Immediate),
      store_(store),
      from_mouse_(kind == Kind::FromMouse)
{
    // While the counter is above 0, Marking() is false, so values that came from the mouse do not
    // mark their profile as unapplied.
    if (from_mouse_)
        ++store_.from_mouse_;
}

SettingsStore::Transaction::~Transaction()
{
    // Undone on every exit, committed or not, so one FromMouse transaction never suppresses marks
    // for later writes.
    if (from_mouse_)
        --store_.from_mouse_;
}

bool SettingsStore::Transaction::Commit()
{
    return bracket_.Commit();
}

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore()
{
    // Closing on destruction releases the connection when the process-wide instance goes away at
    // exit.
    Close();
}

SettingsStore& SettingsStore::Instance()
{
    // A function-local static: one store per process, created thread-safely on first use.
    static SettingsStore store;
    return store;
}

fs::path SettingsStore::ModelFolder(const fs::path& documents)
{
    // The folder name is fixed. Other installations look for the same folder.
    return documents / "QX-V9 MouseDbFiles";
}

fs::path SettingsStore::DatabaseFile(const fs::path& folder, std::string_view device_name)
{
    // A device name holding a slash, backslash or NUL could leave the db folder or cut the name
    // short, so it gets no path. The NUL needs the explicit length 3, because a plain literal
    // would end there. For example, device "M1" gives folder/db/M1_data_qvd.db.
    if (folder.empty() || device_name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return {};
    return folder / "db" / (std::string(device_name) + "_data_qvd.db");
}

bool SettingsStore::EnsureFolder(const fs::path& path)
{
    // Returns false for an empty path without touching the disk.
    std::lock_guard guard(lock_);
    if (path.empty())
        return false;
    std::error_code ec;
    // The error is ignored. The answer comes from whether a directory is there afterwards, so an
    // existing folder counts as success.
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

bool SettingsStore::OpenForDevice(const fs::path& folder, std::string_view device_name, OpenMode mode)
{
    std::lock_guard guard(lock_);
    const fs::path file = DatabaseFile(folder, device_name);
    // Asking for the file already open keeps the connection, its read-only state and its problem
    // as they are.
    if (opened_ && !file.empty() && file == path_)
        return true;
    Close();
    // path_ is recorded before any check, so DatabasePath names the file that failed.
    path_ = file;
    problem_ = DatabaseProblem::None;
    read_only_ = false;
    if (file.empty()) {
        // An unusable device name or an empty folder is reported as Unreadable.
        problem_ = DatabaseProblem::Unreadable;
        return false;
    }
    // Only Create makes the db folder. The other modes find a missing file reported by OpenPath.
    if (mode == OpenMode::Create && !EnsureFolder(file.parent_path())) {
        problem_ = FolderProblem(file.parent_path());
        return false;
    }
    opened_ = OpenPath(mode);
    return opened_;
}

bool SettingsStore::OpenPath(OpenMode mode)
{
    std::error_code ec;
    // not_found is tested before ec, so a missing file goes to creation whatever code status left
    // in ec.
    const fs::file_status status = fs::status(path_, ec);
    if (fs::is_directory(status)) {
        problem_ = DatabaseProblem::IsFolder;
        return false;
    }
    if (status.type() == fs::file_type::not_found) {
        if (mode == OpenMode::Create)
            return CreateDatabase();
        // Without Create, a missing file cannot be opened and nothing is made.
        problem_ = DatabaseProblem::NoAccess;
        return false;
    }
    if (ec) {
        problem_ = DatabaseProblem::NoAccess;
        return false;
    }
    switch (OpenExisting(mode)) {
    case FileState::Usable:
        return true;
    case FileState::Unusable:
        return false;
    case FileState::Broken:
        break;
    }
    // Looking never moves anything; the other modes keep the user's bytes
    // beside, and only Create makes a fresh file in their place.
    if (mode == OpenMode::LookOnly || !MoveAside() || mode != OpenMode::Create) {
        problem_ = DatabaseProblem::NotOurs;
        return false;
    }
    return CreateDatabase();
}

bool SettingsStore::OpenConnection(int flags)
{
    // Any open failure counts as NoAccess. The reason SQLite gave is not kept.
    if (db_.Open(PathToUtf8(path_).c_str(), {}, flags, busy_timeout_ms_))
        return true;
    problem_ = DatabaseProblem::NoAccess;
    return false;
}

// Readers no longer block the writer, and a power loss costs at most the
// last transactions. A file that cannot take the switch (it or its folder is
// protected) is open for reading only.
void SettingsStore::UseWriteAheadLog()
{
    // A read-only connection cannot switch modes, so nothing is tried.
    if (read_only_)
        return;
    SQLiteStatement mode;
    int rc = db_.Prepare(mode, "PRAGMA journal_mode = WAL");
    if (rc == kSQLiteOk)
        rc = mode.Advance();
    // Any other failure is ignored, and the file keeps the journal mode it had.
    if (rc == SQLITE_READONLY || db_.IsReadOnly())
        read_only_ = true;
}

// A file in write-ahead-log mode whose folder is protected cannot even be
// read the usual way, as its log index cannot be made; nobody can change it
// there, so it is read as a file that does not change.
bool SettingsStore::OpenForReadingOnly()
{
    // Set before the open, so a failure here still leaves the store read-only.
    read_only_ = true;
    // SQLite's immutable parameter makes it take no locks and build no log index beside the file.
    const std::string uri = "file:" + UriPath(PathToUtf8(path_)) + "?immutable=1";
    return db_.Open(uri.c_str(), {}, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX,
                    busy_timeout_ms_);
}

SettingsStore::FileState SettingsStore::OpenExisting(OpenMode mode)
{
    // LookOnly opens read-only from the start, so merely looking never writes to the file.
    if (!OpenConnection(mode == OpenMode::LookOnly ? kOpenToLook : kOpenExisting))
        return FileState::Unusable;
    read_only_ = db_.IsReadOnly();
    // The first check also tries the no-op CREATEs. On a protected file these can fail with
    // SQLITE_READONLY, which leads to the immutable reopen below.
    int rc = CheckSchema(true);
    if (rc == SQLITE_READONLY) {
        if (!OpenForReadingOnly()) {
            problem_ = DatabaseProblem::NoAccess;
            return FileState::Unusable;
        }
        rc = CheckSchema(true);
    }
    if (rc == kSQLiteOk) {
        // Only a file proven to be this database gets its journal switched.
        UseWriteAheadLog();
        // A protected file is still usable for reading. problem_ tells callers that wanted to
        // write that they cannot.
        if (read_only_ && mode != OpenMode::LookOnly)
            problem_ = DatabaseProblem::ReadOnly;
        return FileState::Usable;
    }
    // A schema that does not fit is only proof of a foreign file when the
    // file could have been repaired; a protected one is left as it is.
    const bool broken = rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || (rc == SQLITE_ERROR && !read_only_);
    // A broken file leaves problem_ at None, because OpenPath decides whether it becomes NotOurs
    // or is replaced.
    problem_ = broken ? DatabaseProblem::None : ProblemOf(rc);
    // What the file came with is moved aside with it, or left as it was.
    db_.KeepLogOnClose();
    db_.Close();
    return broken ? FileState::Broken : FileState::Unusable;
}

// Creates what is missing of the schema and proves the file usable: an
// `existing` file holds some of this database's tables already, every column
// the store uses is there and the pages hold together. All of it in one
// transaction, so a file that fails leaves with the bytes it came with.
// Returns the first failure's result code.
int SettingsStore::CheckSchema(bool existing)
{
    SQLiteAutoTransaction transaction(&db_);
    if (existing) {
        SQLiteStatement count;
        int rc = db_.Prepare(count, kCountOwnTables);
        if (rc == kSQLiteOk)
            rc = count.Advance();
        // A file that is not SQLite fails here already, usually with SQLITE_NOTADB.
        if (rc != kSQLiteRow)
            return rc;
        // No table of ours means an empty file or another program's database. It is never filled
        // with this schema.
        if (count.ColumnInt(0) == 0)
            return SQLITE_NOTADB;
    }
    for (const char* sql : kSchema) {
        const int rc = db_.Execute(sql);
        // A protected file cannot take even a no-op CREATE; whether its
        // tables are complete is checked below.
        if (rc != kSQLiteOk && !(rc == SQLITE_READONLY && read_only_))
            return rc;
    }
    // The marks table follows the same rule. On a protected file its absence is noted by
    // CheckColumns instead.
    if (const int rc = db_.Execute(kMarksTable); rc != kSQLiteOk && !(rc == SQLITE_READONLY && read_only_))
        return rc;
    if (const int rc = CheckColumns(); rc != kSQLiteOk)
        return rc;
    // Runs last, after the schema statements, so damage in the pages they touched is found too.
    if (const int rc = QuickCheck(db_); rc != kSQLiteOk)
        return rc;
    // A failed commit is reported as an I/O error, so the file counts as unusable.
    return transaction.Commit() ? kSQLiteOk : SQLITE_IOERR;
}

// Every column the store uses is there; whether the marks' table is (a file
// that could not take it has no marks) is noted.
int SettingsStore::CheckColumns()
{
    // Each statement is only compiled. A missing table or column fails at prepare, and no row is
    // read.
    for (const char* sql : kColumnChecks) {
        SQLiteStatement statement;
        if (const int rc = db_.Prepare(statement, sql); rc != kSQLiteOk)
            return rc;
    }
    SQLiteStatement marks;
    // A protected file that never got t_unapplied stays usable: UnappliedParts and ListUnapplied
    // then report no marks.
    has_marks_ = db_.Prepare(marks, "SELECT profile, parts, edit FROM t_unapplied") == kSQLiteOk;
    return kSQLiteOk;
}

bool SettingsStore::MoveAside()
{
    // An empty name means 1000 names were taken or could not be checked. The file stays where it
    // is.
    const fs::path aside = AsideName(path_);
    if (aside.empty())
        return false;
    std::error_code ec;
    fs::rename(path_, aside, ec);
    if (ec)
        return false;
    // Set as soon as the main file has moved, before its companions, so the move is reported even
    // if false comes back below.
    moved_aside_ = aside;
    // The journal, log and log index go with their file: left here, the
    // fresh database would take the old file's pages from them.
    for (const char* suffix : kCompanionSuffixes) {
        const fs::path companion = path_.string() + suffix;
        if (!fs::exists(companion, ec))
            continue;
        fs::rename(companion, aside.string() + suffix, ec);
        // A companion that can neither move nor be removed stops the move. Left behind, it would
        // apply the old file's pages to the new one.
        if (ec && !fs::remove(companion, ec))
            return false;
    }
    return true;
}

// The log holds the pages of every change since the last checkpoint:
// emptied rows would live on there until the next one.
void SettingsStore::EmptyLog()
{
    // TRUNCATE copies the log into the file and cuts the log to zero bytes. The result is ignored,
    // and a reader still using the log leaves it for a later checkpoint.
    static_cast<void>(db_.Execute("PRAGMA wal_checkpoint(TRUNCATE)"));
}

bool SettingsStore::ReopenAndClear(const fs::path& folder, std::string_view device_name)
{
    // The lock is held across open, clear and checkpoint, so no other thread of this program
    // writes between them.
    std::lock_guard guard(lock_);
    if (!OpenForDevice(folder, device_name) || !ClearAll())
        return false;
    EmptyLog();
    return true;
}

bool SettingsStore::RestoreFactoryDefaults(const fs::path& folder, std::string_view device_name)
{
    std::lock_guard guard(lock_);
    if (!OpenForDevice(folder, device_name))
        return false;
    // One write transaction: a failure at any step leaves the old rows in place.
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    if (!transaction.IsActive() || !DeleteAllRows() || !CreateDefaultProfiles())
        return false;
    // The mouse still holds the old values until the defaults are sent.
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        if (!Mark(profile, kUnappliedButtons | kUnappliedSettings | kUnappliedMacros))
            return false;
    }
    if (!transaction.Commit())
        return false;
    EmptyLog();
    return true;
}

bool SettingsStore::CreateDatabase()
{
    std::lock_guard guard(lock_);
    // A connection that is already open is kept as is.
    if (db_.IsOpen())
        return true;
    if (path_.empty()) {
        problem_ = DatabaseProblem::Unreadable;
        return false;
    }
    // Made whole beside and only then given its name: another program never
    // finds an empty file at the path and takes it for one that is not ours.
    const fs::path file = path_;
    // path_ names the temporary file while MakeSchemaFile runs, because OpenConnection and
    // CheckSchema work on path_.
    path_ = NewFileBeside(file);
    const bool made = MakeSchemaFile();
    // path_ is restored before any return, so the store always names the target path afterwards.
    const fs::path made_file = std::exchange(path_, file);
    if (!made) {
        // The half-made file and anything SQLite left beside it are removed, so nothing .new-
        // stays behind.
        RemoveWithCompanions(made_file);
        return false;
    }
    // Only a plain failure stops here. Another outcome may mean a file of another program now
    // holds the name, which the open below checks like any existing file.
    if (GiveNewFileItsName(made_file, file) == NewFileName::Failed) {
        problem_ = DatabaseProblem::NoAccess;
        return false;
    }
    // Ours, or the one another program made at the same moment.
    opened_ = OpenExisting(OpenMode::Create) == FileState::Usable;
    if (!opened_ && problem_ == DatabaseProblem::None)
        problem_ = DatabaseProblem::NotOurs;
    return opened_;
}

bool SettingsStore::MakeSchemaFile()
{
    // Only here does the store open with CREATE, and only on the fresh temporary name.
    if (!OpenConnection(kOpenNew))
        return false;
    read_only_ = false;
    // existing is false: a fresh file holds no tables yet, so the own-table count is skipped.
    if (const int rc = CheckSchema(false); rc != kSQLiteOk) {
        problem_ = ProblemOf(rc);
        db_.Close();
        return false;
    }
    UseWriteAheadLog();
    // The last connection's close folds the log into the file.
    return db_.Close();
}

bool SettingsStore::ClearAll()
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // All tables or none: a failing DELETE leaves every row in place.
    return transaction.IsActive() && DeleteAllRows() && transaction.Commit();
}

bool SettingsStore::DeleteAllRows()
{
    // The caller holds the lock and runs the transaction. The first failing DELETE stops the rest.
    assert(lock_.HeldHere());
    for (const char* sql : kClearStatements) {
        if (!Run(db_, sql))
            return false;
    }
    return true;
}

void SettingsStore::Close()
{
    std::lock_guard guard(lock_);
    // path_, problem_ and moved_aside_ are kept, so they can still be asked for after a failed
    // open.
    db_.Close();
    opened_ = false;
    read_only_ = false;
    has_marks_ = false;
}

bool SettingsStore::IsOpened() const
{
    std::lock_guard guard(lock_);
    return opened_;
}

DatabaseProblem SettingsStore::Problem() const
{
    std::lock_guard guard(lock_);
    return problem_;
}

void SettingsStore::SetBusyTimeout(int ms)
{
    std::lock_guard guard(lock_);
    busy_timeout_ms_ = ms;
}

bool SettingsStore::IsLockedByAnotherProgram()
{
    std::lock_guard guard(lock_);
    // A transaction of our own would make BEGIN fail, which would look like another program's
    // lock, so nothing is tried then.
    if (!opened_ || read_only_ || db_.InTransaction())
        return false;
    // With no wait, BEGIN IMMEDIATE answers at once instead of waiting out busy_timeout_ms_.
    static_cast<void>(db_.Execute("PRAGMA busy_timeout = 0"));
    const int rc = db_.Execute("BEGIN IMMEDIATE");
    if (rc == kSQLiteOk)
        static_cast<void>(db_.Execute("ROLLBACK"));
    // The configured wait is put back whatever BEGIN returned.
    static_cast<void>(db_.Execute(("PRAGMA busy_timeout = " + std::to_string(busy_timeout_ms_)).c_str()));
    // For example, another program inside a write transaction makes BEGIN IMMEDIATE fail with
    // SQLITE_BUSY, which gives true.
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

std::optional<fs::path> SettingsStore::TakeMovedAsideFile()
{
    std::lock_guard guard(lock_);
    // The stored path is emptied as it is taken, so each moved-aside file is reported once.
    return std::exchange(moved_aside_, std::nullopt);
}

fs::path SettingsStore::DatabasePath() const
{
    std::lock_guard guard(lock_);
    return path_;
}

int SettingsStore::DeviceType() const
{
    std::lock_guard guard(lock_);
    return device_type_;
}

void SettingsStore::SetDeviceType(int type)
{
    std::lock_guard guard(lock_);
    device_type_ = type;
}

bool SettingsStore::SetConfigValue(int profile, std::string_view key, std::string_view value)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // Only an existing row is changed. A key with no row changes nothing, is not marked, and still
    // returns true.
    return transaction.IsActive()
        && Run(db_, "UPDATE t_configdata SET value = ? WHERE profile = ? and key = ?", value, profile, key)
        && (db_.Changes() == 0 || Mark(profile, kUnappliedSettings)) && transaction.Commit();
}

bool SettingsStore::GetConfigValue(int profile, std::string_view key, std::string& value)
{
    std::lock_guard guard(lock_);
    // Cleared first, so a false return leaves the empty text.
    value.clear();
    SQLiteStatement row;
    if (PrepareAndBind(db_, row, "SELECT value FROM t_configdata WHERE profile = ? and key = ?",
                       profile, key) != kSQLiteOk
        || row.Advance() != kSQLiteRow)
        return false;
    value = ReadText(row.ColumnText(0));
    return true;
}

bool SettingsStore::ReadConfig(int profile, ConfigValues& values)
{
    std::lock_guard guard(lock_);
    // Starts from all zeros, not the defaults, so a key without a row reads as 0.
    values = ConfigValues();
    SQLiteStatement row;
    // Rows are read in insertion order, so with duplicate rows for one key the last one wins.
    if (PrepareAndBind(db_, row, "SELECT key, value FROM t_configdata WHERE profile = ? ORDER BY config_id",
                       profile) != kSQLiteOk)
        return false;
    int rc;
    while ((rc = row.Advance()) == kSQLiteRow) {
        const ConfigKeyInfo* info = FindConfigKey(row.ColumnText(0));
        // Rows with names outside the key table are skipped and left in the file.
        if (!info)
            continue;
        if (info->key == ConfigKey::Version) {
            values.version = ReadText(row.ColumnText(1));
            continue;
        }
        const std::string text = ReadText(row.ColumnText(1));
        int number = 0;
        // Set clears the key's flag, so the flag is set only after it. A text ParseWholeNumber
        // rejects keeps whatever number ParseDecimal made of it, flagged as unreadable.
        values.Set(info->key, ParseDecimal(text));
        values.unreadable[static_cast<size_t>(info->key)] = !ParseWholeNumber(text, number);
    }
    return rc == kSQLiteDone;
}

bool SettingsStore::WriteConfig(int profile, const ConfigValues& values)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // WriteConfigRows needs the lock and an open transaction, both taken here.
    return transaction.IsActive() && WriteConfigRows(profile, values) && transaction.Commit();
}

// Inside the caller's transaction: only the rows whose text changes are
// written, so that storing what is already stored writes nothing. A text
// that was no number and was not given a new value keeps its text.
bool SettingsStore::WriteConfigRows(int profile, const ConfigValues& values)
{
    assert(lock_.HeldHere() && db_.InTransaction());
    ConfigValues stored;
    std::vector<bool> present(kConfigKeyCount, false);
    SQLiteStatement row;
    if (PrepareAndBind(db_, row, "SELECT key, value FROM t_configdata WHERE profile = ?", profile) != kSQLiteOk)
        return false;
    int rc;
    std::vector<std::string> texts(kConfigKeyCount);
    while ((rc = row.Advance()) == kSQLiteRow) {
        if (const ConfigKeyInfo* info = FindConfigKey(row.ColumnText(0))) {
            // present separates a missing row, which is inserted, from a stored empty text, which
            // is updated.
            present[static_cast<size_t>(info->key)] = true;
            texts[static_cast<size_t>(info->key)] = ReadText(row.ColumnText(1));
        }
    }
    if (rc != kSQLiteDone)
        return false;
    bool changed = false;
    for (const ConfigKeyInfo& info : ConfigKeys()) {
        // The version marker is never written here. It keeps the text InsertDefaultConfig gave it.
        if (info.key == ConfigKey::Version)
            continue;
        const size_t k = static_cast<size_t>(info.key);
        // Numbers are compared as their decimal text. For example, stored "04" with value 4
        // differs from "4", so it is rewritten as "4" and the profile is marked.
        const std::string text = std::to_string(values.Get(info.key));
        // A flagged key keeps its stored text. A key with no row is inserted even when flagged.
        if (present[k] && (texts[k] == text || values.Unreadable(info.key)))
            continue;
        const bool ok = present[k]
            ? Run(db_, "UPDATE t_configdata SET value = ? WHERE profile = ? and key = ?", text, profile,
                  std::string_view(info.name))
            : Run(db_, "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);", profile,
                  std::string_view(info.name), text);
        if (!ok)
            return false;
        changed = true;
    }
    // Nothing written means nothing marked, so storing the same values again leaves the mouse's
    // state untouched.
    return !changed || Mark(profile, kUnappliedSettings);
}

bool SettingsStore::UpdateConfig(int profile, const std::function<void(ConfigValues&)>& change)
{
    std::lock_guard guard(lock_);
    // Read, change and write run in one write transaction, so no other writer can come between the
    // read and the write.
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    ConfigValues values;
    if (!transaction.IsActive() || !ReadConfig(profile, values))
        return false;
    const ConfigValues before = values;
    change(values);
    // A value the change gave is written, whatever text was there.
    for (int k = 0; k < kConfigKeyCount; ++k) {
        const ConfigKey key = static_cast<ConfigKey>(k);
        // A value equal to what ParseDecimal read keeps its flag, and its old text stays. For
        // example, sleep_light stored as unreadable text and changed to 5 is written as "5".
        if (values.Get(key) != before.Get(key))
            values.unreadable[static_cast<size_t>(k)] = false;
    }
    return WriteConfigRows(profile, values) && transaction.Commit();
}

bool SettingsStore::ResetConfigToDefaults(int profile, LinkState link)
{
    return UpdateConfig(profile, [link](ConfigValues& values) {
        // The version marker survives the reset. Everything else takes the defaults.
        std::string version = std::move(values.version);
        values = ConfigValues::Defaults();
        values.version = std::move(version);
        // The defaults carry a radio link's rate. This replaces it with the rate for the actual
        // link.
        values.report_rate = DefaultReportRate(link);
    });
}

bool SettingsStore::ResetProfile(int profile, LinkState link)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // Both steps in one transaction: the button rows and the configuration are reset together or
    // not at all. Lights and macros are left as they are.
    return transaction.IsActive() && DeleteKeyAssignments(profile) && ResetConfigToDefaults(profile, link)
        && transaction.Commit();
}

bool SettingsStore::ResetDpiStages(int profile)
{
    return UpdateConfig(profile, [](ConfigValues& values) {
        // Only the four DPI fields are reset. The other keys keep their values.
        const ConfigValues defaults = ConfigValues::Defaults();
        values.dpi = defaults.dpi;
        values.rgb = defaults.rgb;
        values.dpi_count = defaults.dpi_count;
        values.dpi_index = defaults.dpi_index;
    });
}

bool SettingsStore::InsertDefaultConfig(int profile)
{
    assert(lock_.HeldHere());
    // One row per key, the version marker included. The caller gives a profile with no config rows
    // yet.
    for (const ConfigKeyInfo& info : ConfigKeys()) {
        if (!Run(db_, "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);", profile,
                 std::string_view(info.name), std::string_view(info.default_text)))
            return false;
    }
    return true;
}

int SettingsStore::AddProfile(const ProfileData& profile)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    if (!transaction.IsActive())
        return 0;
    // status and type are stored as 0 whatever the record holds. Activation goes through
    // SetActiveProfile.
    const int key = Insert(db_, "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);",
                           profile.name, 0, profile.app, 0);
    // Any failure returns 0 with nothing committed, so no profile is left without its
    // configuration rows.
    if (key == 0 || !InsertDefaultConfig(key) || !transaction.Commit())
        return 0;
    return key;
}

int SettingsStore::ListProfiles(std::vector<ProfileData>& profiles)
{
    std::lock_guard guard(lock_);
    profiles.clear();
    SQLiteStatement row;
    // status is selected last, unlike the table's column order. The lambda reads by these
    // positions.
    const bool read = db_.Prepare(row, "SELECT profile, name, app, type, status FROM t_profile_data ORDER BY profile")
            == kSQLiteOk
        && ReadRows(row, [&] {
               ProfileData& data = profiles.emplace_back();
               data.profile = row.ColumnInt(0);
               data.name = ReadText(row.ColumnText(1));
               data.app = ReadText(row.ColumnText(2));
               data.type = row.ColumnInt(3);
               data.status = row.ColumnInt(4);
           });
    return ListResult(read, profiles);
}

bool SettingsStore::SetActiveProfile(int profile)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // A key that names no profile would leave none active: keep the old one.
    return transaction.IsActive() && Run(db_, "UPDATE t_profile_data SET status = ?", 0)
        && Run(db_, "UPDATE t_profile_data SET status = ? WHERE profile = ?", 1, profile)
        && db_.Changes() > 0 && transaction.Commit();
}

int SettingsStore::GetActiveProfile()
{
    std::lock_guard guard(lock_);
    SQLiteStatement row;
    if (PrepareAndBind(db_, row, "SELECT profile FROM t_profile_data WHERE status = ? ORDER BY profile", 1)
        != kSQLiteOk)
        return -1;
    // The lowest-keyed profile with status 1, 0 when none has it, and -1 when the read fails.
    return FirstNumber(row);
}

bool SettingsStore::CreateDefaultProfiles()
{
    assert(lock_.HeldHere());
    int first = 0;
    for (const int name : kDefaultProfileNames) {
        ProfileData profile;
        // The name stored is the text key's number in decimal, not a translated text.
        profile.name = std::to_string(name);
        const int key = AddProfile(profile);
        if (key == 0)
            return false;
        if (first == 0)
            first = key;
    }
    // The first profile created becomes active.
    return SetActiveProfile(first);
}

int SettingsStore::LoadProfiles(std::vector<ProfileData>& profiles)
{
    std::lock_guard guard(lock_);
    const int listed = ListProfiles(profiles);
    // A failed read returns 0 without creating anything, so an unreadable file is never taken for
    // an empty one.
    if (listed < 0)
        return 0;
    if (listed == 0) {
        // Found empty and filled in one write transaction: two programs on
        // one file never both create the defaults, and a file that could not
        // be read is never taken for an empty one.
        SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
        if (!transaction.IsActive())
            return 0;
        const int inside = ListProfiles(profiles);
        // The inner list result decides: if another program filled the file between the two reads,
        // nothing is created.
        if (inside < 0 || (inside == 0 && (!CreateDefaultProfiles() || !transaction.Commit())))
            return 0;
        // Read again so the caller gets the new rows with their keys.
        if (inside == 0 && ListProfiles(profiles) < 0)
            return 0;
    }
    int active = GetActiveProfile();
    // A file whose profiles have none active gets its lowest-keyed profile made active.
    if (active == 0 && !profiles.empty() && SetActiveProfile(profiles.front().profile))
        active = GetActiveProfile();
    // A failed read (-1) is returned as 0, the same answer as "no active profile".
    return std::max(active, 0);
}

int SettingsStore::SaveKeyAssignment(const KeyMacroData& data)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // A button whose two values are both 0 has its default function, and keeps no row.
    const bool has_row = data.macro_value != 0 || data.macro_value2 != 0;
    KeyMacroData before;
    // The old row is read inside the transaction, so the comparison below uses what is actually
    // replaced.
    const bool had_row = transaction.IsActive() && FindKeyRow(data.profile, data.fn_layer, data.key_code, before);
    // Any earlier row for this button and layer is removed, so each button keeps at most one row.
    if (!transaction.IsActive()
        || !Run(db_, "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
             data.profile, data.fn_layer, data.key_code))
        return 0;
    // The same function again sends nothing new.
    if ((had_row != has_row || (has_row && !SameFunction(before, data))) && !Mark(data.profile, kUnappliedButtons))
        return 0;
    // A button without a row has its default function: there is no key to
    // return, stored or not; a caller that must know reads the row back.
    if (!has_row) {
        static_cast<void>(transaction.Commit());
        return 0;
    }
    const int key = Insert(
        db_,
        "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc,"
        "                     macro_type, macro_value, macro_value2, macro_value3, macro_desc) "
        "\t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        data.profile, data.fn_layer, data.key_code, data.layout_value, data.layout_desc,
        data.macro_type, data.macro_value, data.macro_value2, data.macro_value3, data.macro_desc);
    if (key == 0 || !transaction.Commit())
        return 0;
    return key;
}

bool SettingsStore::GetKeyAssignment(int profile, int key_code, KeyMacroData& data)
{
    std::lock_guard guard(lock_);
    // Reads layer 0 only.
    return FindKeyRow(profile, 0, key_code, data);
}

// Takes no lock of its own: both callers hold it. With several matching rows, the first row SQLite
// returns is used.
bool SettingsStore::FindKeyRow(int profile, int fn_layer, int key_code, KeyMacroData& data)
{
    SQLiteStatement row;
    if (PrepareAndBind(db_, row, QX_SELECT_KEYS "WHERE profile = ? and fn_layer = ? and key_code = ?",
                       profile, fn_layer, key_code)
            != kSQLiteOk
        || row.Advance() != kSQLiteRow)
        return false;
    ReadKeyRow(row, data);
    return true;
}

bool SettingsStore::SetKeyDescription(int profile, int key_code, std::string_view text)
{
    std::lock_guard guard(lock_);
    // No mark: descriptions are not sent to the mouse. Only layer 0 is changed.
    return Run(db_,
               "UPDATE t_key_macro_data SET macro_desc = ? WHERE profile = ? and fn_layer = ? and key_code = ?",
               text, profile, 0, key_code);
}

int SettingsStore::ListKeyAssignments(int profile, std::vector<KeyMacroData>& list)
{
    std::lock_guard guard(lock_);
    list.clear();
    SQLiteStatement row;
    // Layer 0 only, ordered by key_code.
    const bool read = PrepareAndBind(db_, row, QX_SELECT_KEYS "WHERE profile = ? and fn_layer = ? ORDER BY key_code",
                                     profile, 0)
            == kSQLiteOk
        && ReadRows(row, [&] { ReadKeyRow(row, list.emplace_back()); });
    return ListResult(read, list);
}

bool SettingsStore::DeleteKeyAssignments(int profile)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // Removes every layer's rows. The profile is marked only when a row was actually removed.
    return transaction.IsActive() && Run(db_, "DELETE FROM t_key_macro_data WHERE profile = ?", profile)
        && (db_.Changes() == 0 || Mark(profile, kUnappliedButtons)) && transaction.Commit();
}

bool SettingsStore::UpdateLight(int profile, int mode, const LightData& data)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // Every row of the profile with that mode is updated. Name, mode and status stay. No matching
    // row returns true with no mark.
    return transaction.IsActive()
        && Run(db_,
               "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, "
               "colorindex = ?,\t\t\t color_value = ?, config_func = ?, reserved = ? "
               "WHERE profile = ? AND mode = ?",
               data.brightness, data.speed, data.direction, data.colorful, data.colorindex,
               data.color_value, data.config_func, data.reserved, profile, mode)
        && (db_.Changes() == 0 || Mark(profile, kUnappliedSettings)) && transaction.Commit();
}

bool SettingsStore::SetActiveLightMode(int profile, int mode)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // Read before the updates, so a request for the mode already active marks nothing.
    const bool changes = transaction.IsActive() && GetActiveLightMode(profile) != mode;
    return transaction.IsActive() && Run(db_, "UPDATE t_light_data SET status = ? WHERE profile = ?", 0, profile)
        && Run(db_, "UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?", 1, profile,
               mode)
        && (!changes || db_.Changes() == 0 || Mark(profile, kUnappliedSettings)) && transaction.Commit();
}

int SettingsStore::GetActiveLightMode(int profile)
{
    std::lock_guard guard(lock_);
    SQLiteStatement row;
    if (PrepareAndBind(db_, row,
                       "SELECT mode FROM t_light_data WHERE profile = ? and status = ? ORDER BY light_id",
                       profile, 1)
            != kSQLiteOk
        || row.Advance() != kSQLiteRow)
        return 0;
    // 0 also comes back when no row is active or the read fails.
    return row.ColumnInt(0);
}

bool SettingsStore::GetLight(int profile, int mode, LightData& data)
{
    std::lock_guard guard(lock_);
    SQLiteStatement row;
    if (PrepareAndBind(db_, row, QX_SELECT_LIGHTS "WHERE profile = ? AND mode = ?", profile, mode)
            != kSQLiteOk
        || row.Advance() != kSQLiteRow)
        return false;
    ReadLightRow(row, data);
    return true;
}

int SettingsStore::ListLights(int profile, std::vector<LightData>& list)
{
    std::lock_guard guard(lock_);
    list.clear();
    SQLiteStatement row;
    const bool read = PrepareAndBind(db_, row, QX_SELECT_LIGHTS "WHERE profile = ? ORDER BY light_id", profile)
            == kSQLiteOk
        && ReadRows(row, [&] { ReadLightRow(row, list.emplace_back()); });
    return ListResult(read, list);
}

int SettingsStore::AddMacro(std::string_view name)
{
    MacroData data;
    data.name = name;
    // A new macro plays once, with delay_type 1. No profile is marked, since no button plays it
    // yet.
    data.play_times = 1;
    data.delay_type = 1;
    return InsertMacro(data);
}

int SettingsStore::InsertMacro(const MacroData& data)
{
    std::lock_guard guard(lock_);
    return Insert(db_, kInsertMacro, data.name, data.play_type, data.play_times, data.delay_type,
                  data.delay_time);
}

bool SettingsStore::RenameMacro(int macro_id, std::string_view name)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // Profiles with a button playing this macro are marked.
    return transaction.IsActive() && Run(db_, "UPDATE t_macro_data SET name = ? WHERE macro_id = ?", name, macro_id)
        && MarkPlayers(macro_id, macro_id) && transaction.Commit();
}

bool SettingsStore::UpdateMacro(const MacroData& data)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    return transaction.IsActive()
        && Run(db_,
               "UPDATE t_macro_data SET name = ?, play_type = ?, play_times = ?, delay_type = ?,"
               "delay_time = ? WHERE macro_id = ?",
               data.name, data.play_type, data.play_times, data.delay_type, data.delay_time, data.macro_id)
        && MarkPlayers(data.macro_id, data.macro_id) && transaction.Commit();
}

bool SettingsStore::DeleteMacro(int macro_id)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    // The macros after it move up a place in the mouse's memory.
    return transaction.IsActive() && Run(db_, "DELETE FROM t_macro_data WHERE macro_id = ?", macro_id)
        && Run(db_, "DELETE FROM t_macrorecord WHERE macro_id = ?", macro_id)
        && MarkPlayers(macro_id, INT_MAX) && transaction.Commit();
}

bool SettingsStore::GetMacro(int macro_id, MacroData& data)
{
    std::lock_guard guard(lock_);
    SQLiteStatement row;
    if (PrepareAndBind(db_, row, QX_SELECT_MACROS "WHERE macro_id = ?", macro_id) != kSQLiteOk
        || row.Advance() != kSQLiteRow)
        return false;
    ReadMacroRow(row, data);
    return true;
}

int SettingsStore::ListMacros(std::vector<MacroData>& list)
{
    std::lock_guard guard(lock_);
    list.clear();
    SQLiteStatement row;
    const bool read = db_.Prepare(row, QX_SELECT_MACROS "ORDER BY macro_id") == kSQLiteOk
        && ReadRows(row, [&] { ReadMacroRow(row, list.emplace_back()); });
    return ListResult(read, list);
}

int SettingsStore::InsertMacroRecord(const MacroRecord& record)
{
    // Takes no lock and marks nothing. Callers hold the lock and mark.
    return Insert(db_, kInsertMacroRecord, record.macro_id, record.type, record.record_index,
                  record.desc, record.value, record.delay_time);
}

int SettingsStore::AddMacroRecord(const MacroRecord& record)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    const int key = transaction.IsActive() ? InsertMacroRecord(record) : 0;
    // Step, mark and commit succeed together, or 0 comes back.
    return key != 0 && MarkPlayers(record.macro_id, record.macro_id) && transaction.Commit() ? key : 0;
}

int SettingsStore::AddMacroRecords(const std::vector<MacroRecord>& records)
{
    std::lock_guard guard(lock_);
    // One bracket: a long macro reaches the file in one write. A step that
    // fails is skipped; the others are still written.
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    if (!transaction.IsActive())
        return 0;
    int stored = 0;
    int marked = 0;
    for (const MacroRecord& record : records) {
        if (InsertMacroRecord(record) == 0)
            continue;
        ++stored;
        // marked remembers the macro last marked, so a run of steps of one macro marks once. For
        // example, steps of macros 2, 2, 3, 2 mark three times. A failing mark abandons every
        // step.
        if (record.macro_id != marked && !MarkPlayers(record.macro_id, record.macro_id))
            return 0;
        marked = record.macro_id;
    }
    // The count of steps stored. An empty list commits nothing new and returns 0.
    return transaction.Commit() ? stored : 0;
}

int SettingsStore::ListMacroRecords(int macro_id, std::vector<MacroRecord>& list)
{
    std::lock_guard guard(lock_);
    list.clear();
    SQLiteStatement row;
    const bool read = PrepareAndBind(db_, row,
                                     "SELECT record_id, macro_id, type, record_index, desc, value, delay_time "
                                     "FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC, record_id ASC",
                                     macro_id)
            == kSQLiteOk
        && ReadRows(row, [&] {
               MacroRecord& record = list.emplace_back();
               record.record_id = row.ColumnInt(0);
               record.macro_id = row.ColumnInt(1);
               record.type = row.ColumnInt(2);
               record.record_index = row.ColumnInt(3);
               record.desc = ReadText(row.ColumnText(4));
               record.value = row.ColumnInt(5);
               record.delay_time = row.ColumnInt(6);
           });
    return ListResult(read, list);
}

bool SettingsStore::DeleteMacroRecords(int macro_id)
{
    std::lock_guard guard(lock_);
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    return transaction.IsActive() && Run(db_, "DELETE FROM t_macrorecord WHERE macro_id = ?", macro_id)
        && MarkPlayers(macro_id, macro_id) && transaction.Commit();
}

bool SettingsStore::ReplaceMacroRecords(int macro_id, const std::vector<MacroRecord>& records)
{
    std::lock_guard guard(lock_);
    // Keeps index++ below INT_MAX.
    if (records.size() > INT_MAX)
        return false;
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    if (!transaction.IsActive() || !Run(db_, "DELETE FROM t_macrorecord WHERE macro_id = ?", macro_id))
        return false;
    int index = 0;
    for (const MacroRecord& record : records) {
        // Steps are renumbered 0, 1, 2... in list order. The records' own macro_id and
        // record_index are not used.
        if (Insert(db_, kInsertMacroRecord, macro_id, record.type, index++, record.desc,
                   record.value, record.delay_time)
            == 0)
            return false;
    }
    return MarkPlayers(macro_id, macro_id) && transaction.Commit();
}

bool SettingsStore::Marking() const
{
    // Marks are written only while no FromMouse transaction is open.
    assert(lock_.HeldHere());
    return from_mouse_ == 0;
}

bool SettingsStore::Mark(int profile, int parts)
{
    // kMarkProfile ORs the new parts into the existing ones and gives the profile the next edit
    // number. So a mark made while a send is running changes edit, and MarkSent then leaves it.
    return !Marking() || Run(db_, kMarkProfile, profile, parts);
}

bool SettingsStore::MarkPlayers(int first_macro, int last_macro)
{
    // Marks every profile with a button playing a macro between first_macro and last_macro,
    // inclusive.
    return !Marking() || Run(db_, kMarkPlayers, static_cast<int>(kUnappliedMacros), first_macro, last_macro);
}

int SettingsStore::UnappliedParts(int profile)
{
    std::lock_guard guard(lock_);
    // -1 when no file is open, 0 when the file has no marks table or no row for the profile.
    if (!opened_)
        return -1;
    if (!has_marks_)
        return 0;
    SQLiteStatement row;
    if (PrepareAndBind(db_, row, "SELECT parts FROM t_unapplied WHERE profile = ?", profile) != kSQLiteOk)
        return -1;
    return FirstNumber(row);
}

bool SettingsStore::HasUnappliedChanges(int profile)
{
    return UnappliedParts(profile) != 0;
}

int SettingsStore::ListUnapplied(std::vector<UnappliedMark>& marks)
{
    std::lock_guard guard(lock_);
    marks.clear();
    // A file without the marks table lists nothing and counts as read.
    if (opened_ && !has_marks_)
        return 0;
    SQLiteStatement row;
    // A closed store fails the read, so the result is -1 with an empty list.
    const bool read = opened_
        && db_.Prepare(row, "SELECT profile, parts, edit FROM t_unapplied WHERE parts != 0 ORDER BY profile")
            == kSQLiteOk
        && ReadRows(row, [&] { marks.push_back({row.ColumnInt(0), row.ColumnInt(1), row.ColumnInt(2)}); });
    return ListResult(read, marks);
}

int SettingsStore::UnappliedProfiles(std::vector<int>& profiles)
{
    profiles.clear();
    std::vector<UnappliedMark> marks;
    // -1 only when the list could not be read. Profiles come in ascending order.
    if (ListUnapplied(marks) < 0)
        return -1;
    for (const UnappliedMark& mark : marks)
        profiles.push_back(mark.profile);
    return static_cast<int>(profiles.size());
}

bool SettingsStore::MarkApplied(int profile)
{
    std::lock_guard guard(lock_);
    // The whole mark is removed, every part and edit, with no check of what was sent.
    return opened_ && (!has_marks_ || Run(db_, "DELETE FROM t_unapplied WHERE profile = ?", profile));
}

bool SettingsStore::MarkSent(const std::vector<UnappliedMark>& seen, int profile, int parts)
{
    std::lock_guard guard(lock_);
    const auto mark = std::find_if(seen.begin(), seen.end(), [profile](const UnappliedMark& m) { return m.profile == profile; });
    // A profile that was not marked when the send began, or none of whose marked parts were sent,
    // changes nothing.
    if (mark == seen.end() || (mark->parts & parts) == 0)
        return true;
    SQLiteAutoTransaction transaction(&db_, SQLiteAutoTransaction::Mode::Immediate);
    return transaction.IsActive()
        && Run(db_, "UPDATE t_unapplied SET parts = parts & ~? WHERE profile = ? AND edit = ?", parts, profile,
               mark->edit)
        && Run(db_, "DELETE FROM t_unapplied WHERE parts = 0") && transaction.Commit();
}
