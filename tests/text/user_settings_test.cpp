/*
 * Checks the per-user settings (language code, device type), the autostart entry, and how the
 * startup and interface languages are chosen from stored settings and locale variables.
 * UserSettings gives each test a temporary home and unsets the four locale variables, so the
 * machine's own settings and locale cannot leak in. UserLanguages adds a resource folder whose
 * language files each test picks with Ship. Language choices depend on which files are present, so
 * tests call Ship before asking for a language.
 */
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
        // An ASSERT in a helper ends only the helper, not the calling test, so a failed setup is
        // still reported at this line.
        ASSERT_TRUE(CreateSettings());
        ASSERT_TRUE(WriteSetting(name, value));
    }

    TempHome home_;
    // These are the variables the interface-language tests read. With all four unset, only what a
    // test sets counts.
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
    // Parsing skips leading blanks, takes a sign, and stops at the first non-digit. Text with no
    // digits reads as 0, and a number too large is capped at 2147483647.
    const Case cases[] = {
        {"1033", 1033}, {"  3082", 3082}, {"+2070", 2070}, {"-5", -5},
        {"3082abc", 3082}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("LCID", c.stored);
        // The same text is stored under both names, so both readers are held to one rule.
        Store("DeviceType", c.stored);
        EXPECT_EQ(ReadLanguageCode(), c.code);
        EXPECT_EQ(ReadDeviceType(), c.code);
    }
}

TEST_F(UserSettings, UnusableSettingsReadAsNoLanguage)
{
    // A folder where the settings file belongs makes the settings unreadable. The language code
    // reports this with kUnreadableLanguage, while the device type reads as plain 0.
    fs::create_directories(SettingsFilePath());
    EXPECT_EQ(ReadLanguageCode(), kUnreadableLanguage);
    EXPECT_EQ(ReadDeviceType(), 0);

    // Missing, and it cannot be created either.
    fs::remove_all(SettingsFilePath().parent_path());
    // A file where the settings folder should be means the settings cannot be created either.
    std::ofstream(SettingsFilePath().parent_path()) << "not a folder";
    EXPECT_EQ(ReadLanguageCode(), kUnreadableLanguage);
}

TEST_F(UserSettings, WritesNeedTheSettingsToExist)
{
    WriteLanguageCode(1033);
    WriteDeviceType(101);
    // Writes made before the settings exist are dropped and create no folder.
    EXPECT_FALSE(fs::exists(home_.config()));
    EXPECT_EQ(ReadDeviceType(), 0);
    EXPECT_FALSE(fs::exists(home_.config())) << "the device type read creates nothing";

    // Unlike the device-type read, the first language read creates the settings, so the writes
    // after it are kept.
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
    // The last Exec= line is the one that counts. It must name qx-v9 in the executable's folder,
    // not this test binary, and be followed by " -hide".
    EXPECT_EQ(exec, DesktopExecValue(ExecutableFolder() / "qx-v9") + " -hide");

    SetAutostart(false);
    EXPECT_FALSE(IsAutostartOn());
}

// A user as above, with a resource folder of the test's own that has the
// language files of `codes` (English always has its built-in texts).
class UserLanguages : public UserSettings {
protected:
    void Ship(std::initializer_list<int> codes)
    {
        // The folder is emptied first, so each Ship replaces the earlier set rather than adding to
        // it. Each file names a language, so the program offers it.
        fs::remove_all(resources_.path() / "language");
        for (int code : codes)
            WriteBytes(resources_ / ("language/" + std::to_string(code) + ".lan"), "[LAN]\n1650=x\n");
    }

    TempFolder resources_;
    // resources_ is declared first, so its folder exists before the variable points at it.
    ScopedEnv resource_folder_{"QXV9_RESOURCE_DIR", resources_.path().c_str()};
};

constexpr std::initializer_list<int> kAllLanguages = {1033, 3082, 2070, 1046, 1031, 1036, 1040, 1045,
                                                      1049, 1058, 1055, 2052, 1028, 1041, 1042};

TEST_F(UserLanguages, LocaleNamesAskForTheirRegionThenTheirLanguage)
{
    struct Case {
        const char* locale;
        int all;      // with every language there
        int without;  // without 1046, 1028, 3082 and 1031
    };
    const Case cases[] = {
        {"en_US.UTF-8", 1033, 1033}, {"en_US", 1033, 1033}, {"en", 1033, 1033}, {"en-us", 1033, 1033},
        {"en_GB.UTF-8", 1033, 1033},
        {"C", 1033, 1033}, {"C.UTF-8", 1033, 1033}, {"POSIX", 1033, 1033},
        {"es_ES.UTF-8", 3082, 0}, {"es_ES@euro", 3082, 0}, {"es_MX.UTF-8", 3082, 0}, {"es", 3082, 0},
        {"pt_PT.UTF-8", 2070, 2070}, {"pt", 2070, 2070}, {"pt_BR.UTF-8", 1046, 2070}, {"pt-BR", 1046, 2070},
        {"de_DE.UTF-8", 1031, 0}, {"de_AT", 1031, 0}, {"DE_ch.utf8", 1031, 0},
        {"fr_FR.UTF-8", 1036, 1036}, {"fr_CA", 1036, 1036}, {"it_IT", 1040, 1040}, {"pl_PL", 1045, 1045},
        {"ru_RU.UTF-8", 1049, 1049}, {"uk_UA.UTF-8", 1058, 1058}, {"tr_TR.UTF-8", 1055, 1055},
        {"zh_CN.UTF-8", 2052, 2052}, {"zh_SG", 2052, 2052}, {"zh", 2052, 2052}, {"zh_TW.UTF-8", 1028, 2052},
        {"zh_HK.Big5-HKSCS", 1028, 2052}, {"ja_JP.UTF-8", 1041, 1041}, {"ko_KR.EUC-KR", 1042, 1042},
        {"nl_NL.UTF-8", 0, 0}, {"xx_YY", 0, 0}, {"", 0, 0}, {"garbage", 0, 0}, {"_", 0, 0}, {".@", 0, 0},
    };
    Ship(kAllLanguages);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LanguageFromLocale(c.locale), c.all);
    }
    // Without 1046, 1028, 3082 and 1031, "pt_BR" falls back to 2070 and "zh_TW" to 2052. Spanish
    // and German find nothing and read 0, not English.
    Ship({1033, 2070, 1036, 1040, 1045, 1049, 1058, 1055, 2052, 1041, 1042});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LanguageFromLocale(c.locale), c.without);
    }
}

TEST_F(UserLanguages, FirstStartTakesTheDesktopsLanguageOrEnglish)
{
    struct Case {
        const char* lang;
        int code;
    };
    const Case cases[] = {
        {"de_DE.UTF-8", 1031}, {"pt_BR.UTF-8", 1046}, {"pt_PT.UTF-8", 2070}, {"zh_TW.UTF-8", 1028},
        {"zh_CN.UTF-8", 2052}, {"C", 1033}, {"en_US", 1033}, {"xx_YY", 1033},
    };
    Ship(kAllLanguages);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        // Clearing the config makes each case a first start. The LANG set inside the loop is
        // restored at the end of each pass.
        fs::remove_all(home_.config());
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(ChooseStartupLanguage(), c.code);
        EXPECT_EQ(ReadSetting("LCID"), std::to_string(c.code)) << "not stored";
    }
}

TEST_F(UserLanguages, InterfaceLanguageFollowsGettextsOrder)
{
    Ship(kAllLanguages);
    // With no locale variable set there is no interface language (0). Then LANG is overridden by
    // LC_MESSAGES, which is overridden by LC_ALL.
    EXPECT_EQ(UserInterfaceLanguage(), 0);
    ScopedEnv lang("LANG", "pt_PT.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 2070);
    ScopedEnv messages("LC_MESSAGES", "es_ES.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 3082);
    ScopedEnv all("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 1033);
    {
        // LANGUAGE comes first, its first entry the program has winning;
        // "pt_BR" falls back to Portuguese only after the list's "de".
        ScopedEnv language("LANGUAGE", "eo:nl_NL:de_DE:pt_BR");
        EXPECT_EQ(UserInterfaceLanguage(), 1031);
        // Without German, pt_BR itself is present, so it wins over plain Portuguese.
        Ship({1046, 2070});
        EXPECT_EQ(UserInterfaceLanguage(), 1046);
        Ship({2070});
        EXPECT_EQ(UserInterfaceLanguage(), 2070);
        // A list of languages the program lacks: untranslated, as gettext.
        ScopedEnv unknown("LANGUAGE", "eo:nl");
        EXPECT_EQ(UserInterfaceLanguage(), 0);
        // All the files are shipped again before the scope ends, so the checks below have every
        // language.
        Ship(kAllLanguages);
    }
    // An empty LANGUAGE is ignored, so LC_ALL's en_US gives 1033.
    ScopedEnv emptyLanguage("LANGUAGE", "");
    EXPECT_EQ(UserInterfaceLanguage(), 1033);
    // In the C locale LANGUAGE is not read.
    ScopedEnv language("LANGUAGE", "de");
    ScopedEnv c("LC_ALL", "C.UTF-8");
    EXPECT_EQ(UserInterfaceLanguage(), 1033);
    ScopedEnv empty_all("LC_ALL", "");
    // With LC_ALL empty, LC_MESSAGES es_ES is the locale. That is not C, so LANGUAGE is read, and
    // "de" wins.
    EXPECT_EQ(UserInterfaceLanguage(), 1031) << "an empty LC_ALL counts as unset";
}

TEST_F(UserLanguages, AStoredChoiceStaysWhileItsLanguageIsThere)
{
    struct Case {
        const char* name;
        const char* stored;  // null: nothing stored yet
        const char* locale;
        int code;
    };
    // A stored code counts only when it is above zero and has a file. Otherwise the locale
    // decides, with English as the last resort, and the result is stored.
    const Case cases[] = {
        {"first start, Spanish user", nullptr, "es_ES.UTF-8", 3082},
        {"first start, Mexican user", nullptr, "es_MX.UTF-8", 3082},
        {"first start, Dutch user", nullptr, "nl_NL.UTF-8", 1033},
        {"stored English wins", "1033", "es_ES.UTF-8", 1033},
        {"stored Spanish wins", "3082", "en_US.UTF-8", 3082},
        {"stored Russian wins", "1049", "de_DE.UTF-8", 1049},
        {"stored Chinese wins", "2052", "pt_BR.UTF-8", 2052},
        {"stored language without its file", "1043", "de_DE.UTF-8", 1031},
        {"stored zero", "0", "es_ES.UTF-8", 3082},
        {"stored negative", "-1", "ja_JP.UTF-8", 1041},
        {"stored no number", "abc", "en_US.UTF-8", 1033},
    };
    Ship(kAllLanguages);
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

TEST_F(UserLanguages, StartupLanguageLeavesAnUnchangedFileAlone)
{
    Ship(kAllLanguages);
    Store("LCID", "3082");
    Store("DeviceType", "7");
    const fs::file_time_type old_time = fs::last_write_time(SettingsFilePath()) - std::chrono::hours(1);
    // The file's time is set back an hour, so that a rewrite would show even within the clock's
    // resolution.
    fs::last_write_time(SettingsFilePath(), old_time);
    ScopedEnv lang("LANG", "en_US.UTF-8");
    EXPECT_EQ(ChooseStartupLanguage(), 3082);
    // A stored language whose file is present is kept without rewriting the file, and the other
    // settings stay untouched.
    EXPECT_EQ(fs::last_write_time(SettingsFilePath()), old_time);
    EXPECT_EQ(ReadSetting("DeviceType"), "7");
}

// Settings that cannot be read no longer pass for a language: the desktop's
// language is used, and nothing is stored.
TEST_F(UserLanguages, StartupLanguageWithUnusableSettingsFollowsTheDesktop)
{
    Ship(kAllLanguages);
    fs::create_directories(SettingsFilePath());
    for (const auto& [locale, code] : {std::pair{"en_US.UTF-8", 1033}, {"zh_CN.UTF-8", 2052}, {"de_DE", 1031}}) {
        ScopedEnv lang("LANG", locale);
        EXPECT_EQ(ChooseStartupLanguage(), code);
        // The folder in the file's place is left as it is, so nothing was stored.
        EXPECT_TRUE(fs::is_directory(SettingsFilePath()));
    }
}

}  // namespace
