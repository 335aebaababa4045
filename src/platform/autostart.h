// Starting the program when the user logs in, the counterpart of a per-user
// Run value: the XDG autostart entry $XDG_CONFIG_HOME/autostart/QX-V9.desktop.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path AutostartEntryPath();

// Writes the entry so that the session starts `program` hidden in the tray
// (`-hide`), creating the autostart folder when needed. False when it cannot
// be written.
bool WriteAutostartEntry(const std::filesystem::path& program);

// Rewrites an existing entry that does not start `program` as
// WriteAutostartEntry would (the program moved, or an older entry lacks
// `-hide`). Nothing happens when there is no entry. True when the entry is
// now current or there is none.
bool RefreshAutostartEntry(const std::filesystem::path& program);

// Removes the entry; nothing happens when there is none. True when none is left.
bool RemoveAutostartEntry();

// True when a readable entry exists; its contents are not looked at.
bool AutostartEntryExists();

// `program` as the Exec value of a desktop entry: quoted and escaped when the
// path holds blanks or other reserved characters.
std::string DesktopExecValue(const std::filesystem::path& program);
