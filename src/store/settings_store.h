// The settings store: the one process-wide SQLite connection of the program and
// every operation on the per-device database. Every operation takes the
// store's recursive lock, so the window and the worker may call it at once.
// Operations never throw: failures are false, 0 or an empty result.
#pragma once

#include <filesystem>
#include <mutex>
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
    // "<documents>/QX-V9 MouseDbFiles/" : the folder handed to OpenForDevice.
    static std::filesystem::path ModelFolder(const std::filesystem::path& documents);
    bool EnsureFolder(const std::filesystem::path& path);
    bool OpenForDevice(const std::filesystem::path& folder, std::string_view device_name);
    void ReopenAndClear(const std::filesystem::path& folder, std::string_view device_name);
    bool CreateDatabase();
    void ClearAll();
    void Close();
    bool IsOpened() const;
    std::filesystem::path DatabasePath() const;
    int DeviceType() const;
    void SetDeviceType(int type);

    // Configuration values and profiles.
    bool SetConfigValue(int profile, std::string_view key, std::string_view value);
    bool GetConfigValue(int profile, std::string_view key, std::string& value);
    // The stored value as a number (0 when missing or not a number).
    int GetConfigInt(int profile, std::string_view key);
    // link_state: the connection kind (0 cable) deciding the default report rate.
    void ResetConfigToDefaults(int profile, int link_state);
    int AddProfile(const ProfileData& profile);
    int ListProfiles(std::vector<ProfileData>& profiles);
    bool SetActiveProfile(int profile);
    int GetActiveProfile();
    // Creates the five default profiles on an empty database and makes sure
    // one profile is active; returns the active profile (0 when none).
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
    // Implementation detail of the store helper.
    struct Private;
    Private* d_ = nullptr;
};
