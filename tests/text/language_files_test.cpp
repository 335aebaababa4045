// The language files shipped with the program, every one found in the
// resource folder, against the English file and the keys the code uses.
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "text/lan_text.h"
#include "text/languages.h"
#include "text/text_keys.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"
#include "platform/text.h"

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

// The English file is the reference for every check. Its keys are what each file must hold, and
// its folder is where the other files are looked for.
constexpr int kEnglish = 1033;

// The printf conversions of a text, in order: what the caller will pass. A
// '%' that starts none ("50 %", "%s%") is the percent sign itself.
std::string Conversions(std::string_view text)
{
    std::string out;
    // Each '%' is looked at once. After a conversion is taken, the search goes on from its last
    // character.
    for (size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 1)) {
        size_t end = at + 1;
        // Digits (a width) and 'l' (the long modifier) are skipped to reach the conversion letter:
        // "%ls" ends at 's'.
        while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == 'l'))
            ++end;
        if (end < text.size() && std::string_view("sdiucx%").find(text[end]) != std::string_view::npos) {
            out += text.substr(at, end + 1 - at);
            out += ' ';
            // Moving past a "%%" keeps its second '%' from being read as the start of another
            // conversion. With "100%%" the result is "%% ", not "%% %".
            at = end;
        }
    }
    return out;
}

// The control characters (C0, DEL and C1) a text holds, as code points.
std::vector<char32_t> ControlCharacters(const std::string& text)
{
    std::vector<char32_t> found;
    // Every C0, DEL and C1 character lies in the first UTF-16 plane. Checking units is therefore
    // enough, because surrogate units are never in those ranges.
    for (const char16_t unit : Utf8ToUtf16(text)) {
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
            found.push_back(unit);
    }
    return found;
}

// Every language file in the resource folder, whether or not it names its
// language: a file the settings page would leave out is still checked.
std::vector<int> LanguageFilesPresent()
{
    std::vector<int> codes;
    std::error_code ec;
    // The folder comes from LanguageFilePath, so the test searches where the program looks. A
    // missing folder gives no codes and fails at 494.
    for (const auto& entry : fs::directory_iterator(LanguageFilePath(kEnglish).parent_path(), ec)) {
        if (entry.path().extension() == ".lan")
            codes.push_back(ParseDecimal(entry.path().stem().string()));
    }
    EXPECT_FALSE(ec) << ec.message();
    // Sorted so it can be compared with the sorted codes of ShippedLanguages in
    // EachNamesItsOwnLanguageOnce.
    std::sort(codes.begin(), codes.end());
    return codes;
}

class LanguageFiles : public ::testing::Test {
protected:
    // QXV9_RESOURCE_DIR is unset for the test so that the environment cannot point the checks at
    // another folder. The language is saved because one test switches it.
    LanguageFiles() : resources_("QXV9_RESOURCE_DIR", nullptr), language_(CurrentLanguage()) {}
    ~LanguageFiles() override { SetCurrentLanguage(language_); }

    ScopedEnv resources_;
    int language_;
};

TEST(TextKeys, AreUnique)
{
    std::set<int> seen;
    for (int key : kTextKeys)
        EXPECT_TRUE(seen.insert(key).second) << "key " << key << " listed twice";
}

// A run of texts the code counts through is in the list whole, and no listed
// text follows right after it: a count cut short would leave that one out.
TEST(TextKeys, HoldEachRangeWhole)
{
    const std::set<int> listed(kTextKeys.begin(), kTextKeys.end());
    struct Range {
        int first;
        int count;
    };
    for (const Range range : {Range{kTextLightModeFirst, kTextLightModeCount},
                              Range{kTextEventMenuFirst, kTextEventMenuCount},
                              Range{kTextEmojiMeaningFirst, kTextEmojiMeaningCount}}) {
        SCOPED_TRACE(range.first);
        // Every key of the run must be listed, and the key just past its end must not be.
        for (int i = 0; i < range.count; ++i)
            EXPECT_TRUE(listed.contains(range.first + i)) << i;
        EXPECT_FALSE(listed.contains(range.first + range.count));
    }
}

TEST(Conversions, AreTheArgumentsAndNotThePercentSign)
{
    // The final '%' has nothing after it, and the one after the no-break space is followed by a
    // comma, so neither is an argument.
    EXPECT_EQ(Conversions("Battery: %s%"), "%s ");
    EXPECT_EQ(Conversions("Akku: %s\u00a0%, wird geladen"), "%s ");
    EXPECT_EQ(Conversions("%s: %s DPI"), "%s %s ");
    // "%ls" keeps its modifier, and "%%" is kept as its own entry.
    EXPECT_EQ(Conversions("%d of %ls, 100%%"), "%d %ls %% ");
    EXPECT_EQ(Conversions("50 % off"), "");
}

TEST_F(LanguageFiles, AreTheShippedOnesWithEnglishAmongThem)
{
    const std::vector<int> present = LanguageFilesPresent();
    // A count above zero stands for "present".
    for (int code : {1033, 3082, 2070, 1031, 1036, 1040, 1049, 1058})
        EXPECT_TRUE(std::count(present.begin(), present.end(), code)) << code << ".lan is missing";
    for (int code : present)
        EXPECT_EQ(LanguageFilePath(code).filename(), std::to_string(code) + ".lan") << "a file named by no number";
}

TEST_F(LanguageFiles, AreUtf8WithoutByteOrderMark)
{
    for (int code : LanguageFilesPresent()) {
        SCOPED_TRACE(code);
        const std::string bytes = ReadBytes(LanguageFilePath(code));
        EXPECT_TRUE(IsValidUtf8(bytes));
        EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF"));
    }
}

TEST_F(LanguageFiles, HaveEveryKeyOfTheEnglishFileAndTheProgram)
{
    const std::vector<std::string> english = IniFile::Load(LanguageFilePath(kEnglish)).Keys("LAN");
    // Every key the program uses must also be in the English file, so English cannot have fewer
    // keys than the list.
    ASSERT_GE(english.size(), kTextKeys.size());
    for (int code : LanguageFilesPresent()) {
        // The language is switched so that LanText reads this file. Since the value is asserted to
        // be present first, equality shows that LanText reads the file the same way IniFile does.
        SetCurrentLanguage(code);
        const IniFile file = IniFile::Load(LanguageFilePath(code));
        for (const std::string& key : english) {
            SCOPED_TRACE(testing::Message() << "language " << code << ", key " << key);
            const auto value = file.Value("LAN", key);
            ASSERT_TRUE(value) << "missing";
            EXPECT_FALSE(TrimBlanks(*value).empty()) << "empty";
            // 259 UTF-16 units is where LanText cuts a text, so a longer translation would show
            // cut short.
            EXPECT_LE(Utf16Length(*value), 259u) << "would be cut";
            EXPECT_EQ(LanText(ParseDecimal(key)), *value);
        }
        for (int key : kTextKeys) {
            const auto value = file.Value("LAN", std::to_string(key));
            EXPECT_TRUE(value && !TrimBlanks(*value).empty()) << "language " << code << " lacks " << key;
        }
    }
}

TEST_F(LanguageFiles, HoldOnlyListedKeysOnce)
{
    const std::set<int> listed(kTextKeys.begin(), kTextKeys.end());
    for (int code : LanguageFilesPresent()) {
        SCOPED_TRACE(code);
        std::set<std::string> seen;
        for (const std::string& key : IniFile::Load(LanguageFilePath(code)).Keys("LAN")) {
            EXPECT_TRUE(seen.insert(key).second) << "key " << key << " twice";
            // The key must parse to a listed number and print back to the same text. "071" parses
            // to 71 but prints as "71", so it fails.
            EXPECT_TRUE(listed.contains(ParseDecimal(key)) && std::to_string(ParseDecimal(key)) == key)
                << "key " << key << " is not in the list the program uses";
        }
    }
}

TEST_F(LanguageFiles, TranslationsTakeTheSameFormatArguments)
{
    const IniFile english = IniFile::Load(LanguageFilePath(kEnglish));
    for (int code : LanguageFilesPresent()) {
        const IniFile other = IniFile::Load(LanguageFilePath(code));
        for (const std::string& key : english.Keys("LAN")) {
            SCOPED_TRACE(testing::Message() << "language " << code << ", key " << key);
            // A missing translation compares as having no conversions. Its absence is reported by
            // HaveEveryKeyOfTheEnglishFileAndTheProgram.
            const std::string text = other.Value("LAN", key).value_or("");
            EXPECT_EQ(Conversions(text), Conversions(english.Value("LAN", key).value_or(""))) << text;
        }
    }
    // The English text for a database moved aside must take exactly one string argument. Because
    // each translation is matched against English, this holds for every language.
    EXPECT_EQ(Conversions(english.Value("LAN", std::to_string(kTextDatabaseMovedAside)).value_or("")), "%s ");
}

TEST_F(LanguageFiles, HoldNoControlCharacters)
{
    for (int code : LanguageFilesPresent()) {
        const IniFile file = IniFile::Load(LanguageFilePath(code));
        for (const std::string& key : file.Keys("LAN")) {
            SCOPED_TRACE(testing::Message() << "language " << code << ", key " << key);
            const std::string text = file.Value("LAN", key).value_or("");
            EXPECT_TRUE(ControlCharacters(text).empty());
            // EF BF BD is the UTF-8 form of U+FFFD, which a wrong conversion leaves behind.
            EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "a replacement character";
        }
    }
}

TEST_F(LanguageFiles, EachNamesItsOwnLanguageOnce)
{
    const std::vector<LanguageEntry> shipped = ShippedLanguages();
    std::vector<int> codes;
    std::set<std::string> names;
    for (const LanguageEntry& language : shipped) {
        codes.push_back(language.code);
        EXPECT_TRUE(names.insert(language.name).second) << language.name << " twice";
    }
    std::sort(codes.begin(), codes.end());
    // ShippedLanguages offers only files that name their language, so equal code lists mean every
    // file present names itself.
    EXPECT_EQ(codes, LanguageFilesPresent());
    // Each shipped language must be called by its own name in its own script.
    for (const auto& [code, name] : {std::pair{1033, "English"}, {3082, "Español"}, {2070, "Português"},
                                     {1031, "Deutsch"}, {1036, "Français"}, {1040, "Italiano"},
                                     {1049, "Русский"}, {1058, "Українська"}})
        EXPECT_EQ(LanguageName(code), name);
}

}  // namespace
