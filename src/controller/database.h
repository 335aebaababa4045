// The settings database of the served mouse: opening it, and what the user
// is told when it cannot be used. The window and qxv9ctl both go through
// here, so a damaged or blocked file is handled and named the same way.
#pragma once

#include "store/settings_store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The text of why the database cannot be used, the reason that follows the
// file in the messages that name it.
int DatabaseReasonText(DatabaseProblem problem);

struct DatabaseOpening {
    bool opened = false;
    // A damaged file that was moved aside and replaced by a fresh one.
    std::optional<std::filesystem::path> moved_aside;
};

// Closes what `store` holds and opens `folder`/db/`name`'s file, making or
// moving aside only what `mode` allows.
DatabaseOpening OpenDatabase(SettingsStore& store, const std::filesystem::path& folder, std::string_view name,
                             OpenMode mode = OpenMode::Create);

// What is wrong with the database, naming its file (or `folder` when it has
// none), in the current language; empty when nothing is.
std::string DatabaseMessage(const SettingsStore& store, const std::filesystem::path& folder);
