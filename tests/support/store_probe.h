// The tests' look into a settings store: its connection (to plant faults
// with triggers, or to see whether a transaction is left open), and one
// stored value of a profile by its key.
#pragma once

#include "store/settings_store.h"

#include <gtest/gtest.h>

struct SettingsStoreProbe {
    static SQLiteDB& Database(SettingsStore& store) { return store.db_; }
};

namespace qxtest {

// The stored name of `key`, for the store's calls that take names.
inline const char* KeyName(ConfigKey key)
{
    return KeyInfo(key).name;
}

// The stored number of `key` for `profile`; 0 when it cannot be read.
inline int StoredValue(SettingsStore& store, int profile, ConfigKey key)
{
    ConfigValues values;
    return store.ReadConfig(profile, values) ? values.Get(key) : 0;
}

// The whole stored configuration of `profile`; fails the test when it cannot be read.
inline ConfigValues StoredConfig(SettingsStore& store, int profile)
{
    ConfigValues values;
    EXPECT_TRUE(store.ReadConfig(profile, values)) << "profile " << profile;
    return values;
}

}  // namespace qxtest
