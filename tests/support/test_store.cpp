/*
 * Opens a store for the device name in the private folder and loads its profiles once. File()
 * rebuilds that database's path from the folder and the same name.
 */
#include "support/test_store.h"

#include <gtest/gtest.h>

namespace qxtest {

TestStore::TestStore(const std::string& device_name) : device_name_(device_name)
{
    EXPECT_TRUE(store.OpenForDevice(folder.path(), device_name));
    std::vector<ProfileData> profiles;
    EXPECT_EQ(store.LoadProfiles(profiles), 1);
}

std::filesystem::path TestStore::File() const
{
    return SettingsStore::DatabaseFile(folder.path(), device_name_);
}

}  // namespace qxtest
