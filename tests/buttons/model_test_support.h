// Shared by the button and macro model tests: a private settings database in a
// temporary folder, and language files of the tests' own in a temporary
// resource folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/lan_text.h"
#include "store/settings_store.h"

namespace model_test {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "qx-model-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The language files the texts are read from while it lives.
class TestLanguages {
public:
    TestLanguages()
    {
        if (const char* old = std::getenv("QXV9_RESOURCE_DIR"))
            old_ = old;
        fs::create_directories(folder_.path() / "language");
        setenv("QXV9_RESOURCE_DIR", folder_.path().c_str(), 1);
        old_language_ = CurrentLanguage();
    }
    ~TestLanguages()
    {
        if (old_.empty())
            unsetenv("QXV9_RESOURCE_DIR");
        else
            setenv("QXV9_RESOURCE_DIR", old_.c_str(), 1);
        SetCurrentLanguage(old_language_);
    }
    TestLanguages(const TestLanguages&) = delete;
    TestLanguages& operator=(const TestLanguages&) = delete;

    // Writes language `code` with section LAN holding `texts` (UTF-8).
    void Write(int code, const std::map<int, std::string>& texts)
    {
        std::ofstream file(folder_.path() / "language" / (std::to_string(code) + ".lan"));
        file << "[LAN]\n";
        for (const auto& [key, text] : texts)
            file << key << "=" << text << "\n";
    }

private:
    TempFolder folder_;
    std::string old_;
    int old_language_ = 1033;
};

// A store of its own on a fresh database with the five default profiles.
class TestStore {
    TempFolder folder_;  // outlives the connection

public:
    TestStore()
    {
        EXPECT_TRUE(store.OpenForDevice(folder_.path(), "QX-V9 test"));
        std::vector<ProfileData> profiles;
        EXPECT_GT(store.LoadProfiles(profiles), 0);
    }

    SettingsStore store;
};

}  // namespace model_test
