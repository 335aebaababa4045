// The languages offered, found from the language files present, and the
// codes a locale name asks for.
#include "text/languages.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

using namespace qxtest;

// Found by gtest next to the record, so that a failure shows the entries.
void PrintTo(const LanguageEntry& e, std::ostream* out)
{
    *out << e.code << " " << e.name;
}

namespace fs = std::filesystem;

namespace {

class Languages : public ::testing::Test {
protected:
    void Write(const std::string& name, const std::string& bytes) { WriteBytes(folder_ / ("language/" + name), bytes); }

    TempFolder folder_;
    ScopedEnv resources_{"QXV9_RESOURCE_DIR", folder_.path().c_str()};
};

TEST_F(Languages, EveryFilePresentThatNamesItsLanguageIsOfferedByThatName)
{
    EXPECT_TRUE(ShippedLanguages().empty()) << "no language folder";
    Write("1033.lan", "[LAN]\n5=Close\n1650=English\n");
    Write("3082.lan", "[LAN]\n1650=Español\n");
    Write("2070.lan", "[LAN]\n1650=Português\n");
    Write("1046.lan", "[LAN]\n1650=Português (Brasil)\n");
    Write("1031.lan", "\xEF\xBB\xBF[LAN]\r\n1650 = Deutsch\r\n");
    Write("1049.lan", "[LAN]\n1650=Русский\n");
    Write("2052.lan", "[LAN]\n1650=简体中文\n");
    Write("1041.lan", "[LAN]\n1650=日本語\n");
    Write("1042.lan", "[LAN]\n1650=한국어\n");
    // Not offered: no name, an empty name, a name in another section, names
    // that are no language code, a folder, a link to nothing.
    Write("1040.lan", "[LAN]\n5=Chiudi\n");
    Write("1036.lan", "[LAN]\n1650=\n");
    Write("1045.lan", "[OTHER]\n1650=Polski\n");
    Write("notes.lan", "[LAN]\n1650=Notes\n");
    Write("01058.lan", "[LAN]\n1650=Українська\n");
    Write("1055.txt", "[LAN]\n1650=Türkçe\n");
    Write("1055.lan.orig", "[LAN]\n1650=Türkçe\n");
    fs::create_directories(folder_ / "language/1028.lan");
    fs::create_symlink(folder_ / "nowhere.lan", folder_ / "language/1043.lan");

    const std::vector<LanguageEntry> expected = {
        {1031, "Deutsch"}, {1033, "English"}, {3082, "Español"}, {2070, "Português"},
        {1046, "Português (Brasil)"}, {1049, "Русский"}, {1041, "日本語"}, {2052, "简体中文"}, {1042, "한국어"},
    };
    EXPECT_EQ(ShippedLanguages(), expected);

    // A new file is offered at once.
    Write("1058.lan", "[LAN]\n1650=Українська\n");
    const std::vector<LanguageEntry> now = ShippedLanguages();
    ASSERT_EQ(now.size(), expected.size() + 1);
    EXPECT_EQ(now[6], (LanguageEntry{1058, "Українська"}));
}

TEST_F(Languages, HasOnlyTheLanguagesWithAFileAndAlwaysEnglish)
{
    EXPECT_TRUE(HasLanguage(1033));
    EXPECT_FALSE(HasLanguage(1031));
    Write("1031.lan", "[LAN]\n1650=Deutsch\n");
    EXPECT_TRUE(HasLanguage(1031));
    fs::create_directories(folder_ / "language/1036.lan");
    EXPECT_FALSE(HasLanguage(1036));
    for (int code : {0, -1, -1031})
        EXPECT_FALSE(HasLanguage(code)) << code;
}

TEST(LocaleLanguages, AskForTheRegionFirstThenTheLanguage)
{
    struct Case {
        const char* locale;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"pt_BR.UTF-8", {1046, 2070}}, {"pt_PT.UTF-8", {2070}}, {"pt", {2070}},
        {"zh_TW.UTF-8", {1028, 2052}}, {"zh_HK", {1028, 2052}}, {"zh_CN.GB18030", {2052}}, {"zh_SG", {2052}},
        {"de_DE.UTF-8", {1031}}, {"sr_RS@latin", {}}, {"C", {1033}}, {"en_US", {1033}}, {"xx_YY", {}}, {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LocaleLanguages(c.locale), c.codes);
    }
}

}  // namespace

namespace {

// Chinese, Japanese and Korean share characters but not their letter forms.
TEST(FontLanguage, NamesTheLetterFormsOfTheCjkLanguagesOnly)
{
    const std::pair<int, std::string_view> cases[] = {
        {2052, "zh-cn"}, {1028, "zh-tw"}, {1041, "ja"}, {1042, "ko"}, {1033, ""}, {1049, ""}, {1046, ""}, {0, ""},
    };
    for (const auto& [code, language] : cases)
        EXPECT_EQ(FontLanguage(code), language) << code;
}

}  // namespace
