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

// Why the runtime folder cannot be used.
enum class RuntimeFolderProblem {
    None,
    CannotMake,    // the fallback folder could not be made
    NotAFolder,    // something else (a file, a link) has its name
    NotOwned,      // it belongs to another user
    OpenToOthers,  // others may write into it
};

struct RuntimeFolderCheck {
    std::filesystem::path folder;  // the folder checked
    RuntimeFolderProblem problem = RuntimeFolderProblem::None;
    bool usable() const { return problem == RuntimeFolderProblem::None; }
};

// $XDG_RUNTIME_DIR, or <temp folder>/qx-v9-<uid> (made with mode 0700) when it is not
// set. Other users could plant sockets or hold locks in it, so it is usable
// only when it is a folder of this user that nobody else may write; the
// fallback is used only at mode 0700, and is put back to it when it is
// this user's and nobody else could write into it.
RuntimeFolderCheck CheckRuntimeFolder();
// The usable runtime folder; empty when it cannot be used.
std::filesystem::path RuntimeFolder();
// What is wrong, in English, for a message.
const char* RuntimeFolderProblemText(RuntimeFolderProblem problem);
