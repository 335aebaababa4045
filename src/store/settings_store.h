// The settings store: the one process-wide SQLite connection of the program and
// every operation on the per-device database. Every operation takes the
// store's recursive lock, so the window and the worker may call it at once;
// several operations that must be one take a Transaction. Operations never
// throw: failures are false, 0 or an empty result.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "store/profile_config.h"
#include "store/records.h"
#include "store/sqlite_db.h"

// Why the database cannot be used as it should, for the user's message.
enum class DatabaseProblem {
    None,
    FolderBlocked,  // a file stands where one of its folders should be
    IsFolder,       // a folder stands where the file should be
    NoAccess,       // the file or its folder may not be read or created
    Busy,           // another program holds the file locked
    Unreadable,     // it cannot be opened for another reason
    ReadOnly,       // it is open, but changes cannot be written to it
    NotOurs,        // the file is not this program's database (or is damaged)
    DiskFull,       // the disk it is on has no room for it
};

// How OpenForDevice treats a file that is missing or not this database.
enum class OpenMode {
    Create,    // a missing file is made; one that is not this database is
               // moved aside and a fresh one made
    Existing,  // nothing is made: a file that is not this database is moved
               // aside and the open fails as NotOurs
    LookOnly,  // for reading only: nothing is made, changed or moved; a file
               // that is not this database fails as NotOurs
};

// The parts of a profile whose stored values the mouse has not received.
enum UnappliedPart : int {
    kUnappliedButtons = 1,   // its button assignments
    kUnappliedSettings = 2,  // its configuration and lighting
    kUnappliedMacros = 4,    // a macro one of its buttons plays
};

// One profile's mark: its parts, and the edit that set it last (a number
// that grows with every mark), so that a send clears only what it sent.
struct UnappliedMark {
    int profile = 0;
    int parts = 0;
    int edit = 0;
};

class SettingsStore {
    // The store's recursive lock, knowing which thread holds it.
    class Mutex {
    public:
        void lock();
        void unlock();
        bool HeldHere() const { return owner_.load() == std::this_thread::get_id(); }

    private:
        std::recursive_mutex mutex_;
        std::atomic<std::thread::id> owner_{};
        int depth_ = 0;  // changed only by the holder
    };

public:
    static SettingsStore& Instance();

    // Several operations as one: the store's lock for its whole life, and
    // BEGIN ... END around them, rolled back unless committed. Operations
    // inside join it; a transaction inside another joins the outer one,
    // which decides. A read transaction sees one moment of the file.
    class Transaction {
    public:
        // FromMouse: a write transaction storing what the mouse holds; its
        // writes mark nothing as unapplied.
        enum class Kind { Read, Write, FromMouse };
        explicit Transaction(SettingsStore& store, Kind kind = Kind::Write);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

        // False when it could not begin (no database, or busy).
        bool IsOpen() const { return bracket_.IsActive(); }
        // It could not begin because another program holds the file locked.
        bool IsBusy() const { return bracket_.IsBusy(); }
        // True when everything since the start reached the file (or, when
        // joined, when the outer transaction is still open).
        [[nodiscard]] bool Commit();

    private:
        std::lock_guard<Mutex> lock_;
        SQLiteAutoTransaction bracket_;
        SettingsStore& store_;
        bool from_mouse_ = false;
    };

    // The database folder and file.
    // "<documents>/QX-V9 MouseDbFiles": the folder handed to OpenForDevice.
    static std::filesystem::path ModelFolder(const std::filesystem::path& documents);
    // "<folder>/db/<device name>_data_qvd.db"; empty for a device name that
    // cannot be part of a file name (it holds a '/', '\\' or zero byte).
    static std::filesystem::path DatabaseFile(const std::filesystem::path& folder,
                                              std::string_view device_name);
    // False when the folder cannot be made, also when a file stands in its way.
    [[nodiscard]] bool EnsureFolder(const std::filesystem::path& path);
    // Opens (or creates) the device's database in write-ahead-log mode and
    // makes sure its schema is complete. Already open on the same file: true
    // at once. An existing file is used only when it holds this database's
    // tables: one that does not (an empty file, another program's database,
    // a damaged one) is renamed aside with its log (see TakeMovedAsideFile)
    // and a fresh one created; `mode` may forbid both. A protected file is
    // opened for reading only. The result is IsOpened(); Problem() says why
    // it failed.
    [[nodiscard]] bool OpenForDevice(const std::filesystem::path& folder, std::string_view device_name,
                                     OpenMode mode = OpenMode::Create);
    // OpenForDevice, then ClearAll; the emptied rows leave the log too.
    [[nodiscard]] bool ReopenAndClear(const std::filesystem::path& folder, std::string_view device_name);
    // Restoring factory settings: the database emptied and the five default
    // profiles recreated with profile 1 active, all in one transaction, so
    // the database is never left without profiles; every profile is marked
    // unapplied until the mouse has them. The emptied rows leave the log too.
    [[nodiscard]] bool RestoreFactoryDefaults(const std::filesystem::path& folder,
                                              std::string_view device_name);
    // Creates the file at DatabasePath() with its schema; true at once when a
    // connection is open.
    [[nodiscard]] bool CreateDatabase();
    // Deletes every row of every table and restarts the keys at 1.
    [[nodiscard]] bool ClearAll();
    void Close();
    // Open, with its schema.
    bool IsOpened() const;
    // Why the last open failed, or ReadOnly when the open file cannot be
    // changed; None otherwise.
    DatabaseProblem Problem() const;
    // How long each statement waits for another program's lock before it
    // fails as busy; from the next open on.
    void SetBusyTimeout(int ms);
    // True while another program holds the write lock of the open file;
    // asks without waiting.
    bool IsLockedByAnotherProgram();
    // The file the last open renamed aside because it could not be used,
    // once: the window tells the user where their old data went.
    std::optional<std::filesystem::path> TakeMovedAsideFile();
    std::filesystem::path DatabasePath() const;
    int DeviceType() const;
    void SetDeviceType(int type);

    // A profile's configuration as one record. Each call is one transaction;
    // texts read by the decimal rule, and those that are not whole numbers
    // ("abc", "7x") are marked unreadable; missing rows read as 0.
    [[nodiscard]] bool ReadConfig(int profile, ConfigValues& values);
    // Writes the values that differ from the stored ones (the version marker
    // and values marked unreadable never); a row that is missing is created.
    [[nodiscard]] bool WriteConfig(int profile, const ConfigValues& values);
    // Reads, lets `change` edit, writes what changed (a value it changes is
    // readable from then on): one transaction.
    [[nodiscard]] bool UpdateConfig(int profile, const std::function<void(ConfigValues&)>& change);
    // Every key but the version marker back to its default; the report rate
    // the one of `link`.
    [[nodiscard]] bool ResetConfigToDefaults(int profile, LinkState link);
    // A profile reset: the button assignments deleted and the configuration
    // back to its defaults, in one transaction.
    [[nodiscard]] bool ResetProfile(int profile, LinkState link);
    // The DPI stages back to their defaults: values, colours, count and the
    // active stage.
    [[nodiscard]] bool ResetDpiStages(int profile);

    // One configuration row by its stored name, as text. Setting a name
    // without a row changes nothing and succeeds; no row is ever added.
    [[nodiscard]] bool SetConfigValue(int profile, std::string_view key, std::string_view value);
    [[nodiscard]] bool GetConfigValue(int profile, std::string_view key, std::string& value);

    // Lists return the number of rows, or -1 with an empty list when the
    // database could not be read (closed, busy, damaged): a failed read is
    // never an empty table.

    // Profiles.
    [[nodiscard]] int AddProfile(const ProfileData& profile);
    int ListProfiles(std::vector<ProfileData>& profiles);
    [[nodiscard]] bool SetActiveProfile(int profile);
    // The active profile; 0 when none is, -1 when it could not be read.
    int GetActiveProfile();
    // Creates the five default profiles on a database found empty inside a
    // write transaction, and makes sure one profile is active; returns the
    // active profile (0 when none, also when the database could not be read).
    // Profiles are listed by key.
    int LoadProfiles(std::vector<ProfileData>& profiles);

    // Button assignments. SaveKeyAssignment returns the new row's key; 0 on
    // failure, and also for the default function, which has no row.
    int SaveKeyAssignment(const KeyMacroData& data);
    bool GetKeyAssignment(int profile, int key_code, KeyMacroData& data);
    [[nodiscard]] bool SetKeyDescription(int profile, int key_code, std::string_view text);
    int ListKeyAssignments(int profile, std::vector<KeyMacroData>& list);
    [[nodiscard]] bool DeleteKeyAssignments(int profile);

    // Lighting rows.
    [[nodiscard]] bool UpdateLight(int profile, int mode, const LightData& data);
    [[nodiscard]] bool SetActiveLightMode(int profile, int mode);
    int GetActiveLightMode(int profile);
    bool GetLight(int profile, int mode, LightData& data);
    int ListLights(int profile, std::vector<LightData>& list);

    // Macros and their steps.
    [[nodiscard]] int AddMacro(std::string_view name);
    [[nodiscard]] int InsertMacro(const MacroData& data);
    [[nodiscard]] bool RenameMacro(int macro_id, std::string_view name);
    [[nodiscard]] bool UpdateMacro(const MacroData& data);
    [[nodiscard]] bool DeleteMacro(int macro_id);
    bool GetMacro(int macro_id, MacroData& data);
    int ListMacros(std::vector<MacroData>& list);
    [[nodiscard]] int AddMacroRecord(const MacroRecord& record);
    // Steps that fail are skipped; the number stored, 0 when none reached the file.
    int AddMacroRecords(const std::vector<MacroRecord>& records);
    int ListMacroRecords(int macro_id, std::vector<MacroRecord>& list);
    [[nodiscard]] bool DeleteMacroRecords(int macro_id);
    // Replaces a macro's steps in one transaction, numbering record_index 0, 1, ...
    [[nodiscard]] bool ReplaceMacroRecords(int macro_id, const std::vector<MacroRecord>& records);

    // Changes the mouse has not received, kept in the database so that every
    // program sees them. Every write that changes what a profile sends marks
    // it: its buttons, settings or lighting, a macro one of its buttons
    // plays (and, for a deleted macro, every later one, as their positions
    // move). Writes inside a FromMouse transaction mark nothing, nor does
    // the making of the default profiles of a new database.

    // The profile's unapplied parts (UnappliedPart bits); 0 when none, -1
    // when they could not be read.
    int UnappliedParts(int profile);
    // True also when the marks could not be read: nothing may then
    // overwrite the profile.
    bool HasUnappliedChanges(int profile);
    // The marked profiles by key; -1 with an empty list when unreadable.
    int UnappliedProfiles(std::vector<int>& profiles);
    int ListUnapplied(std::vector<UnappliedMark>& marks);
    // The user chose the mouse's values, or the mouse got all of them: the
    // profile's mark goes.
    [[nodiscard]] bool MarkApplied(int profile);
    // After a send: takes `parts` off the profile's mark, when it is still
    // the one `seen` (read before the send) holds; a later edit keeps it.
    [[nodiscard]] bool MarkSent(const std::vector<UnappliedMark>& seen, int profile, int parts);

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Tests and tools may own a private store; the program uses Instance().
    SettingsStore();
    ~SettingsStore();

private:
    friend struct SettingsStoreProbe;  // the tests' look at the connection

    // Unusable files are left as they are (protected, locked, unreadable);
    // broken ones are not this database and are moved aside.
    enum class FileState { Usable, Unusable, Broken };
    bool OpenPath(OpenMode mode);
    FileState OpenExisting(OpenMode mode);
    bool OpenConnection(int flags);
    void UseWriteAheadLog();
    bool OpenForReadingOnly();
    int CheckSchema(bool existing);
    bool MakeSchemaFile();
    int CheckColumns();
    bool Mark(int profile, int parts);
    bool MarkPlayers(int first_macro, int last_macro);
    bool Marking() const;
    bool FindKeyRow(int profile, int fn_layer, int key_code, KeyMacroData& data);
    bool MoveAside();
    void EmptyLog();
    bool InsertDefaultConfig(int profile);
    bool CreateDefaultProfiles();
    bool DeleteAllRows();
    int InsertMacroRecord(const MacroRecord& record);
    bool WriteConfigRows(int profile, const ConfigValues& values);

    SQLiteDB db_;
    mutable Mutex lock_;
    std::filesystem::path path_;
    int device_type_ = 0;
    int busy_timeout_ms_ = kSQLiteBusyTimeoutMs;
    bool opened_ = false;
    bool read_only_ = false;
    bool has_marks_ = false;  // the file has the table of unapplied marks
    int from_mouse_ = 0;      // FromMouse transactions open on this connection
    DatabaseProblem problem_ = DatabaseProblem::None;
    std::optional<std::filesystem::path> moved_aside_;
};
