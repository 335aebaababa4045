// A settings store of its own for a test: a fresh database in a private
// folder, with the five default profiles.
#pragma once

#include "store/settings_store.h"
#include "support/temp_folder.h"

namespace qxtest {

class TestStore {
public:
    // `device_name` names the file: <folder>/db/<device_name>_data_qvd.db.
    explicit TestStore(const std::string& device_name = "QX-V9");

    std::filesystem::path File() const;

    TempFolder folder;  // outlives the connection
    SettingsStore store;

private:
    std::string device_name_;
};

}  // namespace qxtest
