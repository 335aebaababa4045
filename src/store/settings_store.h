// The settings store: the one process-wide SQLite connection of the program and
// every operation on the per-device database. Every operation takes the
// store's recursive lock, so the window and the worker may call it at once.
// Operations never throw: failures are false, 0 or an empty result.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"
#include "store/sqlite_db.h"

// The configuration keys of a profile, in the order they are created.
struct ConfigKeyDefault {
    const char* key;
    const char* value;
};
extern const ConfigKeyDefault kConfigDefaults[25];

class SettingsStore {
public:
    static SettingsStore& Instance();

    // The database folder and file.
    // "<documents>/QX-V9 MouseDbFiles": the folder handed to OpenForDevice.
    static std::filesystem::path ModelFolder(const std::filesystem::path& documents);
    // "<folder>/db/<device name>_data_qvd.db"; empty for a device name that
    // cannot be part of a file name (it holds a '/', '\\' or zero byte).
    static std::filesystem::path DatabaseFile(const std::filesystem::path& folder,
                                              std::string_view device_name);
    // False when the folder cannot be made, also when a file stands in its way.
    bool EnsureFolder(const std::filesystem::path& path);
    // Opens (or creates) the device's database and makes sure its schema is
    // complete. Already open on the same file: true at once. A file that
    // cannot be this database is renamed aside (see TakeMovedAsideFile) and a
    // fresh one created. The result is IsOpened().
    bool OpenForDevice(const std::filesystem::path& folder, std::string_view device_name);
    // OpenForDevice, then ClearAll.
    bool ReopenAndClear(const std::filesystem::path& folder, std::string_view device_name);
    // Restoring factory settings: the database emptied and the five default
    // profiles recreated with profile 1 active, all in one transaction, so
    // the database is never left without profiles.
    bool RestoreFactoryDefaults(const std::filesystem::path& folder,
                                std::string_view device_name);
    // Creates the file at DatabasePath() with its schema; true at once when a
    // connection is open.
    bool CreateDatabase();
    // Deletes every row of every table and restarts the keys at 1.
    bool ClearAll();
    void Close();
    // Open, with its schema.
    bool IsOpened() const;
    // The file the last open renamed aside because it could not be used,
    // once: the window tells the user where their old data went.
    std::optional<std::filesystem::path> TakeMovedAsideFile();
    std::filesystem::path DatabasePath() const;
    int DeviceType() const;
    void SetDeviceType(int type);

    // Configuration values and profiles.
    bool SetConfigValue(int profile, std::string_view key, std::string_view value);
    bool GetConfigValue(int profile, std::string_view key, std::string& value);
    // The stored value as a number (0 when missing or not a number).
    int GetConfigInt(int profile, std::string_view key);
    // link_state: the connection kind (0 cable) deciding the default report rate.
    bool ResetConfigToDefaults(int profile, int link_state);
    int AddProfile(const ProfileData& profile);
    int ListProfiles(std::vector<ProfileData>& profiles);
    bool SetActiveProfile(int profile);
    int GetActiveProfile();
    // Creates the five default profiles on an empty database and makes sure
    // one profile is active; returns the active profile (0 when none).
    // Profiles are listed by key.
    int LoadProfiles(std::vector<ProfileData>& profiles);

    // Button assignments.
    int SaveKeyAssignment(const KeyMacroData& data);
    bool GetKeyAssignment(int profile, int key_code, KeyMacroData& data);
    bool SetKeyDescription(int profile, int key_code, std::string_view text);
    int ListKeyAssignments(int profile, std::vector<KeyMacroData>& list);
    bool DeleteKeyAssignments(int profile);

    // Lighting rows.
    bool UpdateLight(int profile, int mode, const LightData& data);
    bool SetActiveLightMode(int profile, int mode);
    int GetActiveLightMode(int profile);
    bool GetLight(int profile, int mode, LightData& data);
    int ListLights(int profile, std::vector<LightData>& list);

    // Macros and their steps.
    int AddMacro(std::string_view name);
    int InsertMacro(const MacroData& data);
    bool RenameMacro(int macro_id, std::string_view name);
    bool UpdateMacro(const MacroData& data);
    bool DeleteMacro(int macro_id);
    bool GetMacro(int macro_id, MacroData& data);
    int ListMacros(std::vector<MacroData>& list);
    int AddMacroRecord(const MacroRecord& record);
    void AddMacroRecords(const std::vector<MacroRecord>& records);
    int ListMacroRecords(int macro_id, std::vector<MacroRecord>& list);
    bool DeleteMacroRecords(int macro_id);
    // Replaces a macro's steps in one transaction, numbering record_index 0, 1, ...
    bool ReplaceMacroRecords(int macro_id, const std::vector<MacroRecord>& records);

    // The lock, for a caller that must make several operations one.
    std::recursive_mutex& Lock();
    SQLiteDB& Database();

    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Tests and tools may own a private store; the program uses Instance().
    SettingsStore();
    ~SettingsStore();

private:
    // Unusable files are left as they are (protected, locked, unreadable);
    // broken ones are not this database and are moved aside.
    enum class FileState { Usable, Unusable, Broken };
    bool OpenPath();
    FileState OpenExisting();
    int CheckSchema();
    bool MoveAside();
    bool InsertDefaultConfig(int profile);
    bool CreateDefaultProfiles();
    bool DeleteAllRows();
    int InsertMacroRecord(const MacroRecord& record);

    SQLiteDB db_;
    mutable std::recursive_mutex lock_;
    std::filesystem::path path_;
    int device_type_ = 0;
    bool opened_ = false;
    std::optional<std::filesystem::path> moved_aside_;
};
