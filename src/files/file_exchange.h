// Profiles and macros between the settings store and their files. An export
// reads the store at one moment and writes one file whole; an import reads
// and checks the whole file first and then stores it in one transaction, so
// a file that cannot be taken changes nothing. The window, the macro page
// and qxv9ctl all go through these.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "xmlfiles/exchange_file.h"
#include "xmlfiles/macro_file.h"
#include "xmlfiles/profile_file.h"

class SettingsStore;

// The name the profile list shows for `profile`; empty when it is not stored.
std::string ProfileDisplayName(SettingsStore& store, int profile);

// Writes `profile`'s button assignments, lighting, DPI stages and
// performance settings to `file`.
FileOutcome ExportProfileFile(SettingsStore& store, int profile, const std::filesystem::path& file);
// Takes the file into `profile`: its button assignments become the file's
// when it has a keyitems element (none when that is empty), and the
// lighting rows and configuration values the file gives are stored. The
// profile keeps its name. A file whose button plays a macro the database
// does not hold is refused (BadContent), as the button would play another.
FileOutcome ImportProfileFile(SettingsStore& store, int profile, const std::filesystem::path& file);
// The storing half of ImportProfileFile, for a file already read.
FileOutcome StoreProfileFile(SettingsStore& store, int profile, const ProfileFile& file);

// Writes macro `macro_id` (its stored name, play settings and events) to `file`.
FileOutcome ExportMacroFile(SettingsStore& store, int macro_id, const std::filesystem::path& file);
// Adds the file's macro as a new macro, `macro_id` its key: the name as the
// file gives it, with " (2)" and on when a macro has it already (an empty one
// becomes the name a new macro gets). Refused when the store holds the most
// macros.
FileOutcome ImportMacroFile(SettingsStore& store, const std::filesystem::path& file, int& macro_id);
// The storing half of ImportMacroFile, for a file already read.
FileOutcome StoreMacroFile(SettingsStore& store, const MacroFile& file, int& macro_id);
