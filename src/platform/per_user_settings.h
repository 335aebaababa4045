// Per-user program settings, the counterpart of a per-user registry key: a few
// named text values in the file $XDG_CONFIG_HOME/QX-V9/settings, one name=value a line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

enum class SettingsAccess {
    Open,     // the file exists and can be read and written
    Missing,  // neither the file nor (perhaps) its folder exists yet
    Failed,   // it exists but cannot be used (no permission, not a file, ...)
};

std::filesystem::path SettingsFilePath();

SettingsAccess OpenSettings();

// Creates the folder and an empty settings file when they are missing; true
// when the file is usable afterwards. An existing file is left as it is.
bool CreateSettings();

// The text of value `name` (names compare without regard to ASCII case). No
// value when the file or the value is missing, or the value is unreasonably
// long; a damaged file simply has no values.
std::optional<std::string> ReadSetting(std::string_view name);

// Sets value `name`, only when the file already exists (Open). The file is
// replaced in one step; other values are kept. False on any failure.
bool WriteSetting(std::string_view name, std::string_view value);
