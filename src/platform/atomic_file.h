// Replacing a small file in one step, so that a crash or a full disk leaves
// either the old contents or the new ones, never a mix.
#pragma once

#include <filesystem>
#include <string_view>

// The permissions of the file being replaced (0644 for a new one).
inline constexpr unsigned kKeepPermissions = ~0u;

// Writes `contents` to a temporary file beside `file`, flushes it to disk and
// renames it over `file`; a symbolic link is written through to its target.
// The folder must exist. False (and `file` untouched) on any failure; the
// temporary file is removed then, and `error` gets the system's error number
// (EISDIR for a folder, EEXIST for anything else there that is no file).
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         unsigned permissions = 0644, int* error = nullptr);

// How GiveNewFileItsName ended.
enum class NewFileName { Given, Taken, Failed };
// Gives the finished file `made` the name `file` unless a file of that name
// exists already (Taken), without a moment in which `file` exists but is
// incomplete; `made` is gone afterwards either way.
NewFileName GiveNewFileItsName(const std::filesystem::path& made, const std::filesystem::path& file);
