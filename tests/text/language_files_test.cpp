// The language files shipped with the program against the keys the code uses.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <vector>

#include "text/lan_text.h"
#include "text/text_keys.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"
#include "platform/text.h"

using namespace qxtest;

namespace {

// Every language file the program ships, whoever added it: the codes of the
// *.lan files beside the English one.
std::vector<int> Languages()
{
    std::vector<int> codes;
    for (const auto& entry : std::filesystem::directory_iterator(LanguageFilePath(1033).parent_path())) {
        if (entry.path().extension() == ".lan")
            codes.push_back(ParseDecimal(entry.path().stem().string()));
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The printf conversions of a text, in order: what the caller will pass.
std::string Conversions(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '%')
            out += text[++i];
    }
    return out;
}

class LanguageFiles : public ::testing::Test {
protected:
    LanguageFiles() : resources_("QXV9_RESOURCE_DIR", nullptr), language_(CurrentLanguage()) {}
    ~LanguageFiles() override { SetCurrentLanguage(language_); }

    ScopedEnv resources_;
    int language_;
};

TEST(LanguageFilesFound, AreAtLeastTheThreeShipped)
{
    const std::vector<int> codes = Languages();
    for (int code : {1033, 3082, 2070})
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
}

TEST(TextKeys, AreUnique)
{
    std::set<int> seen;
    for (int key : kTextKeys)
        EXPECT_TRUE(seen.insert(key).second) << "key " << key << " listed twice";
}

TEST_F(LanguageFiles, AreUtf8WithoutByteOrderMark)
{
    for (int code : Languages()) {
        SCOPED_TRACE(code);
        std::ifstream in(LanguageFilePath(code), std::ios::binary);
        ASSERT_TRUE(in) << LanguageFilePath(code);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_TRUE(IsValidUtf8(bytes.str()));
        EXPECT_FALSE(bytes.str().starts_with("\xEF\xBB\xBF"));
    }
}

TEST_F(LanguageFiles, HaveEveryKeyTheProgramUses)
{
    for (int code : Languages()) {
        SetCurrentLanguage(code);
        const IniFile file = IniFile::Load(LanguageFilePath(code));
        for (int key : kTextKeys) {
            SCOPED_TRACE(testing::Message() << "language " << code << ", key " << key);
            const auto value = file.Value("LAN", std::to_string(key));
            ASSERT_TRUE(value);
            EXPECT_FALSE(value->empty());
            EXPECT_LE(Utf16Length(*value), 259u) << "would be cut";
            EXPECT_EQ(LanText(key), *value);
        }
    }
}

TEST_F(LanguageFiles, HoldOnlyListedKeysOnce)
{
    const std::set<int> listed(kTextKeys.begin(), kTextKeys.end());
    for (int code : Languages()) {
        SCOPED_TRACE(code);
        std::set<std::string> seen;
        for (const std::string& key : IniFile::Load(LanguageFilePath(code)).Keys("LAN")) {
            EXPECT_TRUE(seen.insert(key).second) << "key " << key << " twice";
            EXPECT_TRUE(listed.contains(ParseDecimal(key)) && std::to_string(ParseDecimal(key)) == key)
                << "key " << key << " is not in the list the program uses";
        }
    }
}

TEST_F(LanguageFiles, TranslationsTakeTheSameFormatArguments)
{
    const IniFile english = IniFile::Load(LanguageFilePath(1033));
    for (int code : Languages()) {
        if (code == 1033)
            continue;
        const IniFile other = IniFile::Load(LanguageFilePath(code));
        for (int key : kTextKeys) {
            SCOPED_TRACE(testing::Message() << "language " << code << ", key " << key);
            const std::string id = std::to_string(key);
            EXPECT_EQ(Conversions(other.Value("LAN", id).value_or("")),
                      Conversions(english.Value("LAN", id).value_or("")));
        }
    }
    EXPECT_EQ(Conversions(english.Value("LAN", std::to_string(kTextDatabaseMovedAside)).value_or("")), "s");
}

}  // namespace
