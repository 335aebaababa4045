// Shared by the button and macro model tests: language files of the tests'
// own in a temporary resource folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/lan_text.h"
#include "support/temp_folder.h"

namespace qxtest {

// The language files the texts are read from while it lives.
class TestLanguages {
public:
    TestLanguages()
    {
        if (const char* old = std::getenv("QXV9_RESOURCE_DIR"))
            old_ = old;
        std::filesystem::create_directories(folder_.path() / "language");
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

}  // namespace qxtest
