// Replacing a small file in one step, so that a crash or a full disk leaves
// either the old contents or the new ones, never a mix.
#pragma once

#include <filesystem>
#include <string_view>

// Writes `contents` to a temporary file beside `file`, flushes it to disk and
// renames it over `file`. The folder must exist. False (and `file` untouched)
// on any failure; the temporary file is removed then.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view contents,
                         unsigned permissions = 0644);
