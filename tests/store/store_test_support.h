// Helpers for the settings store tests: texts that must survive the store,
// and a fixture with a store opened on a fresh database.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "store/settings_store.h"
#include "support/sqlite_probe.h"
#include "support/temp_folder.h"

namespace qxtest {

namespace fs = std::filesystem;

// The database of device "QXV9" in `folder`, made as a first start makes it,
// changed by `edit` and closed again; its file.
inline fs::path MakeClosedDatabase(const fs::path& folder, const std::function<void(SettingsStore&)>& edit = {})
{
    SettingsStore store;
    EXPECT_TRUE(store.OpenForDevice(folder, "QXV9"));
    std::vector<ProfileData> profiles;
    EXPECT_EQ(store.LoadProfiles(profiles), 1);
    if (edit)
        edit(store);
    return SettingsStore::DatabaseFile(folder, "QXV9");
}

struct TextCase {
    std::string name;
    std::string text;
};

// Texts a user or an imported file may bring: every one must come back as it
// went in.
inline std::vector<TextCase> AwkwardTexts()
{
    std::string large;
    while (large.size() < (1u << 20))
        large += "ü€😀 long text ";
    return {
        {"empty", ""},
        {"emoji", "😀👍🏽🇪🇸 family 👨‍👩‍👧"},
        {"right to left", "שלום مرحبا mixed"},
        {"quotes and percent", "it's \"%s\" 100% %d '; DROP TABLE t_configdata; --"},
        {"zero byte inside", std::string("before\0after", 12)},
        {"combining and wide", "e\xCC\x81 日本語 한국어"},
        {"control characters", "line\nnext\ttab\r\n"},
        {"one megabyte", large},
    };
}

// Runs `checks` in a death-test child that has given up root first (root
// writes through any permission bits); the child exits 0 when every check
// held and names each one that did not on its standard error.
template <typename Checks>
[[noreturn]] void RunUnprivileged(Checks checks)
{
    if (geteuid() == 0) {
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) {
            std::fprintf(stderr, "cannot give up root\n");
            std::exit(2);
        }
    }
    int failures = 0;
    checks([&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "check failed: %s\n", what);
            ++failures;
        }
    });
    std::exit(failures == 0 ? 0 : 1);
}

// A store opened on a fresh database in a temp folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.OpenForDevice(folder.path(), "QXV9")); }

    fs::path File() const { return SettingsStore::DatabaseFile(folder.path(), "QXV9"); }

    TempFolder folder;
    SettingsStore store;
};

}  // namespace qxtest
