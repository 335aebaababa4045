// Where the program's files live: the user's Documents folder (the database),
// the resource folder (config.xml, language files, skin), the per-user
// configuration folder and the runtime folder (sockets, lock files).
#pragma once

#include <filesystem>

// The folder of the running executable.
std::filesystem::path ExecutableFolder();

// config.xml, language/ and skin/: next to the executable in the build tree,
// share/qx-v9/ beside bin/ when installed. QXV9_RESOURCE_DIR overrides both.
std::filesystem::path ResourceFolder();

// The user's documents folder by the XDG user-dirs rules
// ($XDG_CONFIG_HOME/user-dirs.dirs), falling back to $HOME/Documents.
std::filesystem::path DocumentsFolder();

// $XDG_CONFIG_HOME, or $HOME/.config.
std::filesystem::path ConfigFolder();

// $XDG_RUNTIME_DIR, or a private folder under /tmp when it is not set.
std::filesystem::path RuntimeFolder();
