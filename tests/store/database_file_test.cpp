// The database file: where it lies, its schema, opening, emptying, and files
// that cannot be used as it (foreign, corrupt, protected, in the way).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "store/settings_store.h"
#include "store_test_support.h"
#include "support/store_probe.h"

namespace {

// QXV9_data_qvd.db.broken-YYYYMMDD-HHMMSS
bool IsBrokenName(const std::string& name)
{
    // The name must be the prefix plus 15 characters. Eight digits, a dash at prefix + 8, then six
    // digits, as in "...broken-" followed by "20240101-120000".
    const std::string prefix = "QXV9_data_qvd.db.broken-";
    if (name.size() != prefix.size() + 15 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const bool dash = i == prefix.size() + 8;
        // The dash must sit only at that one spot. Every other character after the prefix must be
        // a digit, and the cast keeps isdigit away from negative chars.
        if (dash ? name[i] != '-' : !std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

using namespace qxtest;

// The schema as other installations write it: SQLite keeps each statement
// without its IF NOT EXISTS, byte for byte, in sqlite_master.
const char* const kExpectedSchema[] = {
    "CREATE TABLE t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  profile INTEGER, key TEXT, value TEXT)",
    "CREATE TABLE t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  name TEXT, status INTEGER, app TEXT, type INTEGER)",
    "CREATE INDEX profileindex ON t_profile_data(profile)",
    "CREATE TABLE t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\tprofile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, \t\t\t\t\t\t\t\tmacro_type INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)",
    "CREATE INDEX keyindex ON t_key_macro_data(key_id)",
    "CREATE TABLE t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_desc TEXT, param TEXT, type INTEGER)",
    "CREATE INDEX otheridindex ON t_key_otherdata(macro_value)",
    "CREATE TABLE t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   name TEXT, play_type INTEGER, play_times INTEGER, delay_type INTEGER, delay_time INTEGER)",
    "CREATE INDEX macroidindex ON t_macro_data(macro_id)",
    "CREATE TABLE t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)",
    "CREATE INDEX macrorecordindex ON t_macrorecord(record_id)",
    "CREATE TABLE t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t\t\t  profile INTEGER, name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, \t\t\t\t\t\t\t\t\t\tdirection INTEGER, colorful INTEGER, colorindex INTEGER, \t\t\t\t\t\t\t\t\t\tcolor_value INTEGER, config_func INTEGER, reserved INTEGER, status INTEGER)",
    "CREATE INDEX lightindex ON t_light_data(light_id)",
    "CREATE TABLE t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
    "CREATE INDEX keylightindex ON t_key_light_data(keylight_id)",
    // The program's own table beside the format: the unapplied marks.
    "CREATE TABLE t_unapplied(profile INTEGER PRIMARY KEY, parts INTEGER, edit INTEGER)",
};

// The eight tables of the file format. t_unapplied and sqlite_sequence are left out, so emptiness
// checks run only over format tables.
const char* const kTables[] = {"t_configdata",   "t_profile_data", "t_key_macro_data",
                               "t_key_otherdata", "t_macro_data",   "t_macrorecord",
                               "t_light_data",   "t_key_light_data"};

std::vector<std::string> SchemaOf(const fs::path& file)
{
    std::vector<std::string> sql;
    // sqlite_sequence is made by SQLite for AUTOINCREMENT, not by the program's schema. Ordering
    // by rowid lists the rest in creation order, which the comparison depends on.
    for (const auto& row :
         Query(file, "SELECT sql FROM sqlite_master WHERE name <> 'sqlite_sequence' ORDER BY rowid"))
        sql.push_back(row[0]);
    return sql;
}

void ExpectCompleteSchema(const fs::path& file)
{
    // Comparing whole vectors requires the same statements, in the same order, with no extra
    // objects.
    const std::vector<std::string> expected(std::begin(kExpectedSchema), std::end(kExpectedSchema));
    EXPECT_EQ(SchemaOf(file), expected);
}

// Files of the db folder besides the database itself.
// Files beside `file` other than the log and log index an open database keeps.
std::vector<std::string> OtherFiles(const fs::path& file)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        const std::string path = entry.path().string();
        // The -wal and -shm files are skipped, so anything else left beside the database, such as
        // a moved-aside copy, is reported.
        if (path != file.string() && path != file.string() + "-wal" && path != file.string() + "-shm")
            names.push_back(entry.path().filename().string());
    }
    return names;
}

// A store with some of everything in it.
void Fill(SettingsStore& store)
{
    std::vector<ProfileData> profiles;
    // The first load creates the five default profiles and their config rows, which fills
    // t_profile_data and t_configdata.
    ASSERT_EQ(store.LoadProfiles(profiles), 1);
    // Profile 2's dpi_index 4 differs from its default 2, so later checks can tell stored data
    // from restored defaults.
    ASSERT_TRUE(store.SetConfigValue(2, "dpi_index", "4"));
    const int macro = store.AddMacro("fill");
    ASSERT_NE(macro, 0);
    // Adds a macro with two steps, so t_macro_data and t_macrorecord each hold rows.
    ASSERT_TRUE(store.ReplaceMacroRecords(macro, {MacroRecord{}, MacroRecord{}}));
    KeyMacroData key;
    key.profile = 1;
    key.key_code = 3;
    key.macro_value = 9;
    // Key 3 of profile 1 with macro_value 9 is read back by the read-only test below.
    ASSERT_NE(store.SaveKeyAssignment(key), 0);
    // The three tables without store methods used here get raw rows, so all eight format tables
    // hold something.
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute(
                  "INSERT INTO t_light_data(profile, mode) VALUES (1, 2);"
                  "INSERT INTO t_key_otherdata(macro_desc) VALUES ('x');"
                  "INSERT INTO t_key_light_data(profile) VALUES (1);"),
              kSQLiteOk);
}

TEST(DatabasePath, FolderAndFileNames)
{
    EXPECT_EQ(SettingsStore::ModelFolder("/home/u/Documents"),
              fs::path("/home/u/Documents/QX-V9 MouseDbFiles"));
    const fs::path folder = "/home/u/Documents/QX-V9 MouseDbFiles";
    // The file lies in the db subfolder, named by the device name followed by "_data_qvd.db".
    EXPECT_EQ(SettingsStore::DatabaseFile(folder, "QXV9"), folder / "db" / "QXV9_data_qvd.db");
    // No descriptor entry matched: an empty name at start-up, "Mouse" on restore.
    EXPECT_EQ(SettingsStore::DatabaseFile(folder, ""), folder / "db" / "_data_qvd.db");
    EXPECT_EQ(SettingsStore::DatabaseFile(folder, "Mouse"), folder / "db" / "Mouse_data_qvd.db");
    EXPECT_EQ(SettingsStore::DatabaseFile(folder, "Maus \xC3\xBC"), folder / "db" / "Maus \xC3\xBC_data_qvd.db");
    // A parent step, a backslash and an embedded NUL each give an empty path. The string_view with
    // length 5 keeps the NUL inside the name.
    for (std::string_view bad : {std::string_view("../up"), std::string_view("a\\b"),
                                 std::string_view("nul\0x", 5)})
        EXPECT_TRUE(SettingsStore::DatabaseFile(folder, bad).empty()) << bad;
    // An empty folder also gives an empty path rather than a relative one.
    EXPECT_TRUE(SettingsStore::DatabaseFile("", "QXV9").empty());
}

TEST(EnsureFolder, CreatesEveryMissingLevel)
{
    TempFolder temp;
    SettingsStore store;
    const fs::path deep = temp.path() / "a" / "b" / "c";
    EXPECT_TRUE(store.EnsureFolder(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    // A second call on a folder that already exists still succeeds.
    EXPECT_TRUE(store.EnsureFolder(deep));
    EXPECT_FALSE(store.EnsureFolder(""));
}

TEST(EnsureFolder, FailsWhenAFileStandsInTheWay)
{
    TempFolder temp;
    SettingsStore store;
    WriteBytes(temp.path() / "file", "keep me");
    EXPECT_FALSE(store.EnsureFolder(temp.path() / "file"));
    // A path below the file fails as well, and the file's contents stay as written.
    EXPECT_FALSE(store.EnsureFolder(temp.path() / "file" / "below"));
    EXPECT_EQ(ReadBytes(temp.path() / "file"), "keep me");
}

TEST(OpenForDevice, NewFileGetsTheExactSchema)
{
    TempFolder temp;
    SettingsStore store;
    // The db folder is made when missing.
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    EXPECT_TRUE(store.IsOpened());
    const fs::path file = temp.path() / "db" / "QXV9_data_qvd.db";
    EXPECT_EQ(store.DatabasePath(), file);
    ExpectCompleteSchema(file);
    // Ten tables: the nine in kExpectedSchema plus the sqlite_sequence that AUTOINCREMENT creates.
    // Seven indexes: one per named CREATE INDEX.
    EXPECT_EQ(QueryValue(file, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "10");
    EXPECT_EQ(QueryValue(file, "SELECT count(*) FROM sqlite_master WHERE type = 'index'"), "7");
    for (const char* table : kTables)
        EXPECT_EQ(Count(file, table), 0) << table;
    // A new file had nothing to move aside.
    EXPECT_FALSE(store.TakeMovedAsideFile());
}

TEST(OpenForDevice, ReopeningKeepsTheFileAsItIs)
{
    TempFolder temp;
    const fs::path file = SettingsStore::DatabaseFile(temp.path(), "QXV9");
    {
        // The store is destroyed at the end of this block, closing the file before it is read
        // directly.
        SettingsStore store;
        ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
        Fill(store);
    }
    const Rows before = Query(file, "SELECT * FROM sqlite_master");
    const Rows config = Query(file, "SELECT * FROM t_configdata");
    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    // The schema rows and config rows must be identical after reopening, so opening an existing
    // complete file neither rewrites nor reseeds it.
    EXPECT_EQ(Query(file, "SELECT * FROM sqlite_master"), before);
    EXPECT_EQ(Query(file, "SELECT * FROM t_configdata"), config);
    EXPECT_EQ(StoredValue(store, 2, ConfigKey::DpiIndex), 4);
}

TEST(OpenForDevice, SameFileKeepsTheConnectionAnotherFileReplacesIt)
{
    TempFolder temp;
    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    // A temporary table lives exactly as long as its connection.
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("CREATE TEMP TABLE marker(x)"), kSQLiteOk);
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    // The marker survives, so opening the same file again reused the connection.
    EXPECT_EQ(SettingsStoreProbe::Database(store).Execute("SELECT x FROM temp.marker"), kSQLiteOk);

    ASSERT_TRUE(store.OpenForDevice(temp.path(), "Mouse"));
    EXPECT_EQ(store.DatabasePath(), temp.path() / "db" / "Mouse_data_qvd.db");
    // The marker is gone, so the connection to the QXV9 file was replaced by a new one.
    EXPECT_NE(SettingsStoreProbe::Database(store).Execute("SELECT x FROM temp.marker"), kSQLiteOk);
}

TEST(OpenForDevice, RefusesNamesThatAreNotFileNames)
{
    TempFolder temp;
    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    EXPECT_FALSE(store.OpenForDevice(temp.path(), "../../escape"));
    // The refused open also leaves the earlier QXV9 file closed.
    EXPECT_FALSE(store.IsOpened());
    // No file was created either in the folder or above it.
    EXPECT_FALSE(fs::exists(temp.path() / "escape_data_qvd.db"));
    EXPECT_FALSE(fs::exists(temp.path().parent_path() / "escape_data_qvd.db"));
}

TEST(OpenForDevice, FailsWhenTheDbFolderCannotBeMade)
{
    TempFolder temp;
    WriteBytes(temp.path() / "db", "a file named db");
    SettingsStore store;
    EXPECT_FALSE(store.OpenForDevice(temp.path(), "QXV9"));
    EXPECT_FALSE(store.IsOpened());
    // The file named db is neither removed nor overwritten.
    EXPECT_EQ(ReadBytes(temp.path() / "db"), "a file named db");
}

TEST(OpenForDevice, FailsWhenAFolderStandsWhereTheFileShouldBe)
{
    TempFolder temp;
    const fs::path file = SettingsStore::DatabaseFile(temp.path(), "QXV9");
    // A non-empty folder stands at the database path.
    fs::create_directories(file / "inside");
    SettingsStore store;
    EXPECT_FALSE(store.OpenForDevice(temp.path(), "QXV9"));
    EXPECT_FALSE(store.IsOpened());
    // The folder is not moved aside like a broken file; the open fails, and the folder stays in
    // place.
    EXPECT_FALSE(store.TakeMovedAsideFile());
    EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST(OpenForDevice, MissingTablesAreAddedAndRowsKept)
{
    TempFolder temp;
    const fs::path file = SettingsStore::DatabaseFile(temp.path(), "QXV9");
    fs::create_directories(file.parent_path());
    // The one existing table is created with exactly the text of kExpectedSchema, so the final
    // schema comparison can match.
    Exec(file,
         "CREATE TABLE t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  "
         "profile INTEGER, key TEXT, value TEXT);"
         "INSERT INTO t_configdata(profile, key, value) VALUES (1, 'dpi_index', '3');");
    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    EXPECT_FALSE(store.TakeMovedAsideFile());
    // The other tables and indexes are added after it, and the existing row's value 3 is kept.
    ExpectCompleteSchema(file);
    EXPECT_EQ(StoredValue(store, 1, ConfigKey::DpiIndex), 3);
}

struct BrokenFile {
    const char* name;
    // Each maker gets the database path, so it can build a real file there first. It returns the
    // bytes to write.
    std::string (*make)(const fs::path& file);
};

std::string RandomBytes(const fs::path&)
{
    // The fixed seed gives the same 8192 bytes on every run.
    std::mt19937 random(12345);
    std::string bytes(8192, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::string TextFile(const fs::path&)
{
    return "profile=1\nthis is a note, not a database\n";
}

// A real database of the program, written out and then cut.
std::string FilledDatabase(const fs::path& file)
{
    {
        SettingsStore store;
        // DatabaseFile puts the file in folder/db, so its grandparent is the folder OpenForDevice
        // expects.
        EXPECT_TRUE(store.OpenForDevice(file.parent_path().parent_path(), "QXV9"));
        std::vector<ProfileData> profiles;
        store.LoadProfiles(profiles);
        // Two hundred macros with 500-character names spread the data over many pages. The cuts
        // and the page damage below therefore hit real data.
        for (int i = 0; i < 200; ++i)
            EXPECT_GT(store.AddMacro(std::string(500, static_cast<char>('a' + i % 26))), 0);
    }
    std::string bytes = ReadBytes(file);
    // The file is removed so the caller writes the returned bytes in its place.
    fs::remove(file);
    return bytes;
}

std::string TruncatedDatabase(const fs::path& file)
{
    const std::string bytes = FilledDatabase(file);
    return bytes.substr(0, bytes.size() / 2);
}

std::string HeaderOnly(const fs::path& file)
{
    // Only the first 100 bytes, the size of an SQLite file header.
    return FilledDatabase(file).substr(0, 100);
}

std::string DamagedPages(const fs::path& file)
{
    std::string bytes = FilledDatabase(file);
    // Overwrites the middle pages; page 1 with the schema stays intact.
    for (size_t i = 8192; i < bytes.size() - 4096; ++i)
        bytes[i] = static_cast<char>(i * 7);
    return bytes;
}

std::string SqliteFile(const fs::path& file, const char* sql)
{
    Exec(file, sql);
    std::string bytes = ReadBytes(file);
    fs::remove(file);
    return bytes;
}

std::string ForeignSchema(const fs::path& file)
{
    // The index on t_profile_data(profile) cannot be made.
    return SqliteFile(file, "CREATE TABLE t_profile_data(x TEXT); INSERT INTO t_profile_data VALUES ('theirs');");
}

std::string MissingColumn(const fs::path& file)
{
    // The table has the right name but no value column.
    return SqliteFile(file, "CREATE TABLE t_configdata(config_id INTEGER PRIMARY KEY, profile INTEGER, key TEXT);");
}

const BrokenFile kBrokenFiles[] = {
    {"random bytes", RandomBytes},       {"text file", TextFile},
    {"truncated database", TruncatedDatabase}, {"header only", HeaderOnly},
    {"damaged pages", DamagedPages},     {"foreign table", ForeignSchema},
    {"missing column", MissingColumn},
};

TEST(OpenForDevice, UnusableFileIsMovedAsideWithItsBytesAndReplaced)
{
    for (const BrokenFile& c : kBrokenFiles) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps earlier moved-aside files out of the checks.
        TempFolder temp;
        const fs::path file = SettingsStore::DatabaseFile(temp.path(), "QXV9");
        fs::create_directories(file.parent_path());
        const std::string original = c.make(file);
        WriteBytes(file, original);

        SettingsStore store;
        // The open succeeds by moving the unusable file aside and creating a new one.
        ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
        EXPECT_TRUE(store.IsOpened());
        const auto aside = store.TakeMovedAsideFile();
        ASSERT_TRUE(aside);
        // TakeMovedAsideFile reports the move only once; a second call is empty.
        EXPECT_FALSE(store.TakeMovedAsideFile());
        EXPECT_EQ(aside->parent_path(), file.parent_path());
        EXPECT_TRUE(IsBrokenName(aside->filename().string())) << *aside;
        // The moved file keeps every original byte in the same folder under a broken- name.
        EXPECT_TRUE(SameBytes(ReadBytes(*aside), original));

        ExpectCompleteSchema(file);
        std::vector<ProfileData> profiles;
        // The new file loads like a fresh one, with the five default profiles.
        EXPECT_EQ(store.LoadProfiles(profiles), 1);
        EXPECT_EQ(profiles.size(), 5u);
    }
}

TEST(OpenForDevice, EveryMoveGetsANameOfItsOwn)
{
    TempFolder temp;
    const fs::path file = SettingsStore::DatabaseFile(temp.path(), "QXV9");
    std::vector<fs::path> moved;
    for (int i = 0; i < 3; ++i) {
        // Each round puts an unusable file at the path again, so each open moves one aside.
        WriteBytes(file, "not a database " + std::to_string(i));
        SettingsStore store;
        ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
        const auto aside = store.TakeMovedAsideFile();
        ASSERT_TRUE(aside);
        moved.push_back(*aside);
        EXPECT_EQ(ReadBytes(*aside), "not a database " + std::to_string(i));
    }
    std::sort(moved.begin(), moved.end());
    // After sorting, unique finds no neighbours that are equal, so the three moves got three
    // different names.
    EXPECT_EQ(std::unique(moved.begin(), moved.end()), moved.end());
}

TEST(OpenForDevice, ClosedFilesOpenAgainAfterClose)
{
    TempFolder temp;
    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    store.Close();
    // A second Close on a closed store does nothing harmful.
    store.Close();
    EXPECT_FALSE(store.IsOpened());
    // While closed, AddMacro returns 0 like the other operations.
    EXPECT_EQ(store.AddMacro("after close"), 0);
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    EXPECT_NE(store.AddMacro("reopened"), 0);
}

TEST(CreateDatabase, NeedsAPathAndIsANoOpWhenOpen)
{
    TempFolder temp;
    SettingsStore store;
    // Without an open path there is nothing to create.
    EXPECT_FALSE(store.CreateDatabase());
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("CREATE TEMP TABLE marker(x)"), kSQLiteOk);
    EXPECT_TRUE(store.CreateDatabase());
    // The marker survives, so on an open store CreateDatabase kept the connection.
    EXPECT_EQ(SettingsStoreProbe::Database(store).Execute("SELECT x FROM temp.marker"), kSQLiteOk);
}

class ClearTest : public StoreTest {};

TEST_F(ClearTest, ClearAllEmptiesEveryTableAndRestartsKeys)
{
    Fill(store);
    ASSERT_TRUE(store.ClearAll());
    for (const char* table : kTables)
        EXPECT_EQ(Count(File(), table), 0) << table;
    // sqlite_sequence is emptied too, so AUTOINCREMENT starts again and the next profile and macro
    // both get id 1.
    EXPECT_EQ(Count(File(), "sqlite_sequence"), 0);
    ProfileData profile;
    profile.name = "800";
    EXPECT_EQ(store.AddProfile(profile), 1);
    EXPECT_EQ(store.AddMacro("m"), 1);
}

TEST_F(ClearTest, ReopenAndClearEmptiesTheOpenFile)
{
    Fill(store);
    ASSERT_TRUE(store.ReopenAndClear(folder.path(), "QXV9"));
    // ReopenAndClear reopens the same path, and every table ends empty.
    EXPECT_EQ(store.DatabasePath(), File());
    for (const char* table : kTables)
        EXPECT_EQ(Count(File(), table), 0) << table;
}

TEST_F(ClearTest, RestoreFactoryDefaultsLeavesTheFiveDefaultProfiles)
{
    Fill(store);
    ProfileData extra;
    extra.name = "extra";
    ASSERT_NE(store.AddProfile(extra), 0);
    // The extra profile and active profile 3 must both be undone by the restore.
    ASSERT_TRUE(store.SetActiveProfile(3));

    ASSERT_TRUE(store.RestoreFactoryDefaults(folder.path(), "QXV9"));
    // Five profiles named 800 to 831, with only profile 1 active; the extra profile is gone.
    EXPECT_EQ(Query(File(), "SELECT profile, name, status FROM t_profile_data ORDER BY profile"),
              (Rows{{"1", "800", "1"}, {"2", "801", "0"}, {"3", "811", "0"}, {"4", "821", "0"},
                    {"5", "831", "0"}}));
    EXPECT_EQ(Count(File(), "t_configdata"), 125);
    // Fill stored 4 for profile 2; the restore brings back the default 2.
    EXPECT_EQ(StoredValue(store, 2, ConfigKey::DpiIndex), 2);
    for (const char* table : {"t_key_macro_data", "t_macro_data", "t_macrorecord", "t_light_data",
                              "t_key_otherdata", "t_key_light_data"})
        EXPECT_EQ(Count(File(), table), 0) << table;
}

TEST(RestoreFactoryDefaults, OpensTheFileWhenNothingIsOpen)
{
    TempFolder temp;
    SettingsStore store;
    // With no file open, the restore opens the Mouse file and fills it.
    ASSERT_TRUE(store.RestoreFactoryDefaults(temp.path(), "Mouse"));
    std::vector<ProfileData> profiles;
    EXPECT_EQ(store.ListProfiles(profiles), 5);
    EXPECT_EQ(store.GetActiveProfile(), 1);
}

TEST(RestoreFactoryDefaults, AFailureKeepsWhatWasStored)
{
    TempFolder temp;
    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
    Fill(store);
    const fs::path file = store.DatabasePath();
    const Rows before = Query(file, "SELECT * FROM t_configdata");
    // Something inside the restore fails after the rows were deleted.
    ASSERT_EQ(SettingsStoreProbe::Database(store).Execute("CREATE TRIGGER no_profiles BEFORE INSERT ON t_profile_data "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              kSQLiteOk);
    EXPECT_FALSE(store.RestoreFactoryDefaults(temp.path(), "QXV9"));
    // All config rows and the one macro are back, so the restore's deletions were undone as a
    // whole.
    EXPECT_EQ(Query(file, "SELECT * FROM t_configdata"), before);
    EXPECT_EQ(Count(file, "t_macro_data"), 1);
    // The failure leaves no open transaction behind to hold later writes.
    EXPECT_FALSE(SettingsStoreProbe::Database(store).InTransaction());
}

TEST(StoreBeforeOpen, EveryOperationFailsQuietly)
{
    SettingsStore store;
    EXPECT_FALSE(store.IsOpened());
    EXPECT_TRUE(store.DatabasePath().empty());
    EXPECT_EQ(store.DeviceType(), 0);
    EXPECT_FALSE(store.ClearAll());

    std::string value = "stale";
    EXPECT_FALSE(store.SetConfigValue(1, "dpi_index", "3"));
    EXPECT_FALSE(store.GetConfigValue(1, "dpi_index", value));
    // A failed read also empties the output value.
    EXPECT_EQ(value, "");
    EXPECT_EQ(StoredValue(store, 1, ConfigKey::DpiIndex), 0);
    EXPECT_FALSE(store.ResetConfigToDefaults(1, LinkState::Cable));
    EXPECT_EQ(store.AddProfile(ProfileData{}), 0);
    // A list that could not be read is -1, never an empty table.
    std::vector<ProfileData> profiles(2);
    EXPECT_EQ(store.ListProfiles(profiles), -1);
    // On a failed list, the output vector is cleared and the call returns −1.
    EXPECT_TRUE(profiles.empty());
    EXPECT_FALSE(store.SetActiveProfile(1));
    EXPECT_EQ(store.GetActiveProfile(), -1);
    profiles.resize(3);
    // LoadProfiles reports failure as 0, and it clears its output too.
    EXPECT_EQ(store.LoadProfiles(profiles), 0);
    EXPECT_TRUE(profiles.empty());

    KeyMacroData key;
    key.profile = 1;
    key.macro_value = 5;
    EXPECT_EQ(store.SaveKeyAssignment(key), 0);
    EXPECT_FALSE(store.GetKeyAssignment(1, 0, key));
    EXPECT_FALSE(store.SetKeyDescription(1, 0, "x"));
    std::vector<KeyMacroData> keys(1);
    EXPECT_EQ(store.ListKeyAssignments(1, keys), -1);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(store.DeleteKeyAssignments(1));

    LightData light;
    EXPECT_FALSE(store.UpdateLight(1, 1, light));
    EXPECT_FALSE(store.SetActiveLightMode(1, 1));
    EXPECT_EQ(store.GetActiveLightMode(1), 0);
    EXPECT_FALSE(store.GetLight(1, 1, light));
    std::vector<LightData> lights(1);
    EXPECT_EQ(store.ListLights(1, lights), -1);
    EXPECT_TRUE(lights.empty());

    MacroData macro;
    EXPECT_EQ(store.AddMacro("m"), 0);
    EXPECT_EQ(store.InsertMacro(macro), 0);
    EXPECT_FALSE(store.RenameMacro(1, "n"));
    EXPECT_FALSE(store.UpdateMacro(macro));
    EXPECT_FALSE(store.DeleteMacro(1));
    EXPECT_FALSE(store.GetMacro(1, macro));
    std::vector<MacroData> macros(1);
    EXPECT_EQ(store.ListMacros(macros), -1);
    EXPECT_TRUE(macros.empty());
    EXPECT_EQ(store.AddMacroRecord(MacroRecord{}), 0);
    // AddMacroRecords returns nothing, so this call is checked only for not failing loudly.
    store.AddMacroRecords({MacroRecord{}, MacroRecord{}});
    std::vector<MacroRecord> records(1);
    EXPECT_EQ(store.ListMacroRecords(1, records), -1);
    EXPECT_TRUE(records.empty());
    EXPECT_FALSE(store.DeleteMacroRecords(1));
    EXPECT_FALSE(store.ReplaceMacroRecords(1, {MacroRecord{}}));
    EXPECT_FALSE(store.TakeMovedAsideFile());
}

// Protected files. Root writes through any permission bits, so under root
// the checks run in a child that has given up root first.
class ReadOnlyTest : public ::testing::Test {
protected:
    void Protect()
    {
        // 0444 blocks writes to the file. 0555 on the folder also blocks new files, such as a
        // journal or a moved-aside copy, from being created beside it.
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);
        ASSERT_EQ(chmod(file.parent_path().c_str(), 0555), 0);
    }

    TempFolder temp;
    // Built after temp because members are initialised in declaration order, and this path uses
    // temp's path.
    fs::path file = SettingsStore::DatabaseFile(temp.path(), "QXV9");
};

TEST_F(ReadOnlyTest, ProtectedFileIsReadAndNeverChanged)
{
    {
        SettingsStore store;
        ASSERT_TRUE(store.OpenForDevice(temp.path(), "QXV9"));
        Fill(store);
    }
    Protect();
    const std::string before = ReadBytes(file);
    const fs::path folder = temp.path();
    // The checks run in a child process that must exit with code 0. The lambda captures only
    // folder, a plain copy of the path.
    EXPECT_EXIT(RunUnprivileged([&](auto check) {
        SettingsStore store;
        check(store.OpenForDevice(folder, "QXV9"), "opens");
        // The open succeeds but records the ReadOnly problem, rather than treating the file as
        // unusable.
        check(store.Problem() == DatabaseProblem::ReadOnly, "said to be read-only");
        check(!store.TakeMovedAsideFile(), "nothing moved");
        std::vector<ProfileData> profiles;
        check(store.LoadProfiles(profiles) == 1 && profiles.size() == 5, "profiles read");
        check(StoredValue(store, 2, ConfigKey::DpiIndex) == 4, "value read");
        check(!store.SetConfigValue(2, "dpi_index", "1"), "value not written");
        check(store.AddMacro("no") == 0, "macro not added");
        check(!store.ReplaceMacroRecords(1, {MacroRecord{}}), "steps not replaced");
        KeyMacroData key;
        key.profile = 1;
        key.key_code = 3;
        check(store.SaveKeyAssignment(key) == 0, "key not saved");
        // The refused save left key 3's stored macro_value 9 unchanged.
        check(store.GetKeyAssignment(1, 3, key) && key.macro_value == 9, "key kept");
        check(!store.SetActiveProfile(2), "active not changed");
        check(!store.ClearAll(), "not cleared");
        check(!store.RestoreFactoryDefaults(folder, "QXV9"), "not restored");
        check(StoredValue(store, 2, ConfigKey::DpiIndex) == 4, "value kept");
        std::vector<MacroRecord> records;
        check(store.ListMacroRecords(1, records) == 2, "steps kept");
    }),
                ::testing::ExitedWithCode(0), "");
    // The file keeps every byte, and nothing new lies beside it.
    EXPECT_TRUE(SameBytes(ReadBytes(file), before));
    EXPECT_TRUE(OtherFiles(file).empty());
}

TEST_F(ReadOnlyTest, ProtectedIncompleteFileIsLeftAlone)
{
    fs::create_directories(file.parent_path());
    // A file with only one table would need tables added, which the read-only file does not allow.
    Exec(file, "CREATE TABLE t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, profile INTEGER, "
               "key TEXT, value TEXT);");
    Protect();
    const std::string before = ReadBytes(file);
    const fs::path folder = temp.path();
    EXPECT_EXIT(RunUnprivileged([&](auto check) {
        SettingsStore store;
        // The open fails without moving the file aside, since the folder takes no new files.
        check(!store.OpenForDevice(folder, "QXV9"), "open fails");
        check(!store.IsOpened(), "not opened");
        check(!store.TakeMovedAsideFile(), "nothing moved");
    }),
                ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(SameBytes(ReadBytes(file), before));
    EXPECT_TRUE(OtherFiles(file).empty());
}

}  // namespace
