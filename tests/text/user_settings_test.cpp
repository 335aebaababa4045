#include "text/user_settings.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

#include "platform/autostart.h"
#include "platform/per_user_settings.h"
#include "support/temp_folder.h"
#include "platform/user_folders.h"

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

// A fresh user with no settings and no locale variables.
class UserSettings : public ::testing::Test {
protected:
    static void Store(const char* name, const char* value)
    {
        ASSERT_TRUE(CreateSettings());
        ASSERT_TRUE(WriteSetting(name, value));
    }

    TempHome home_;
    ScopedEnv language_{"LANGUAGE", nullptr};
    ScopedEnv all_{"LC_ALL", nullptr};
    ScopedEnv messages_{"LC_MESSAGES", nullptr};
    ScopedEnv lang_{"LANG", nullptr};
};

TEST_F(UserSettings, FirstLanguageReadCreatesTheSettings)
{
    EXPECT_EQ(ReadLanguageCode(), 0);
    EXPECT_EQ(OpenSettings(), SettingsAccess::Open);
    EXPECT_EQ(ReadLanguageCode(), 0);
}

TEST_F(UserSettings, StoredNumbersFollowTheDecimalRule)
{
    struct Case {
        const char* stored;
        int code;
    };
    const Case cases[] = {
        {"1033", 1033}, {"  3082", 3082}, {"+2070", 2070}, {"-5", -5},
        {"3082abc", 3082}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("LCID", c.stored);
        Store("DeviceType", c.stored);
        EXPECT_EQ(ReadLanguageCode(), c.code);
        EXPECT_EQ(ReadDeviceType(), c.code);
    }
}

TEST_F(UserSettings, UnusableSettingsReadAs2052)
{
    fs::create_directories(SettingsFilePath());
    EXPECT_EQ(ReadLanguageCode(), 2052);
    EXPECT_EQ(ReadDeviceType(), 0);

    // Missing, and it cannot be created either.
    fs::remove_all(SettingsFilePath().parent_path());
    std::ofstream(SettingsFilePath().parent_path()) << "not a folder";
    EXPECT_EQ(ReadLanguageCode(), 2052);
}

TEST_F(UserSettings, WritesNeedTheSettingsToExist)
{
    WriteLanguageCode(1033);
    WriteDeviceType(101);
    EXPECT_FALSE(fs::exists(home_.config()));
    EXPECT_EQ(ReadDeviceType(), 0);
    EXPECT_FALSE(fs::exists(home_.config())) << "the device type read creates nothing";

    ASSERT_EQ(ReadLanguageCode(), 0);
    WriteLanguageCode(3082);
    WriteDeviceType(101);
    EXPECT_EQ(ReadLanguageCode(), 3082);
    EXPECT_EQ(ReadDeviceType(), 101);
}

TEST_F(UserSettings, AutostartNamesTheProgramWhateverThisExecutableIsCalled)
{
    EXPECT_FALSE(IsAutostartOn());
    SetAutostart(false);
    EXPECT_FALSE(fs::exists(home_.config())) << "switching off created something";

    SetAutostart(true);
    EXPECT_TRUE(IsAutostartOn());
    std::ifstream entry(AutostartEntryPath());
    std::string line;
    std::optional<std::string> exec;
    while (std::getline(entry, line)) {
        if (line.starts_with("Exec="))
            exec = line.substr(5);
    }
    EXPECT_EQ(exec, DesktopExecValue(ExecutableFolder() / "qx-v9") + " -hide");

    SetAutostart(false);
    EXPECT_FALSE(IsAutostartOn());
}

TEST(LanguageFromLocale, MapsLocaleNames)
{
    struct Case {
        const char* locale;
        int code;
    };
    const Case cases[] = {
        {"en_US.UTF-8", 1033}, {"en_US", 1033}, {"en", 1033}, {"en-us", 1033},
        {"C", 1033}, {"C.UTF-8", 1033}, {"POSIX", 1033},
        {"es_ES.UTF-8", 3082}, {"es_ES@euro", 3082}, {"es", 3082},
        {"pt_PT.UTF-8", 2070}, {"pt", 2070},
        {"es_MX.UTF-8", 0}, {"pt_BR.UTF-8", 0}, {"en_GB.UTF-8", 0}, {"de_DE.UTF-8", 0},
        {"zh_CN.UTF-8", 0}, {"", 0}, {"garbage", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LanguageFromLocale(c.locale), c.code);
    }
}

TEST_F(UserSettings, InterfaceLanguageTakesTheFirstVariableSet)
{
    EXPECT_EQ(UserInterfaceLanguage(), 0);
    ScopedEnv lang("LANG", "pt_PT.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 2070);
    ScopedEnv messages("LC_MESSAGES", "es_ES.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 3082);
    ScopedEnv all("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 1033);
    ScopedEnv language("LANGUAGE", "es:en");
    EXPECT_EQ(UserInterfaceLanguage(), 3082);
    ScopedEnv emptyLanguage("LANGUAGE", "");
    EXPECT_EQ(UserInterfaceLanguage(), 1033);
}

TEST_F(UserSettings, StartupLanguageRule)
{
    struct Case {
        const char* name;
        const char* stored;  // null: nothing stored yet
        const char* locale;
        int code;
    };
    const Case cases[] = {
        {"first start, Spanish user", nullptr, "es_ES.UTF-8", 3082},
        {"first start, US user", nullptr, "en_US.UTF-8", 1033},
        {"first start, German user", nullptr, "de_DE.UTF-8", 2070},
        {"first start, Mexican user", nullptr, "es_MX.UTF-8", 2070},
        {"stored English wins", "1033", "es_ES.UTF-8", 1033},
        {"stored Spanish wins", "3082", "en_US.UTF-8", 3082},
        {"stored other code", "1049", "en_US.UTF-8", 2070},
        {"stored zero", "0", "es_ES.UTF-8", 3082},
        {"stored no number", "abc", "en_US.UTF-8", 1033},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home_.config());
        if (c.stored)
            Store("LCID", c.stored);
        ScopedEnv lang("LANG", c.locale);
        EXPECT_EQ(ChooseStartupLanguage(), c.code);
        EXPECT_EQ(ReadSetting("LCID"), std::to_string(c.code)) << "not stored";
    }
}

TEST_F(UserSettings, StartupLanguageLeavesAnUnchangedFileAlone)
{
    Store("LCID", "3082");
    Store("DeviceType", "7");
    const fs::file_time_type old_time = fs::last_write_time(SettingsFilePath()) - std::chrono::hours(1);
    fs::last_write_time(SettingsFilePath(), old_time);
    ScopedEnv lang("LANG", "en_US.UTF-8");
    EXPECT_EQ(ChooseStartupLanguage(), 3082);
    EXPECT_EQ(fs::last_write_time(SettingsFilePath()), old_time);
    EXPECT_EQ(ReadSetting("DeviceType"), "7");
}

TEST_F(UserSettings, StartupLanguageWithUnusableSettingsIsPortuguese)
{
    fs::create_directories(SettingsFilePath());
    ScopedEnv lang("LANG", "en_US.UTF-8");
    EXPECT_EQ(ChooseStartupLanguage(), 2070);
}

}  // namespace
