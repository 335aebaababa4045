#include "text/lan_text.h"

#include <fstream>
#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "platform/text.h"
#include "text/text_keys.h"

#include <optional>
#include <vector>

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

// A resource folder of the test's own, with language files written by the test.
class LanTextFiles : public ::testing::Test {
protected:
    LanTextFiles() : resources_("QXV9_RESOURCE_DIR", home_.path().c_str()), language_(CurrentLanguage())
    {
        fs::create_directories(home_.path() / "language");
        SetCurrentLanguage(1033);
    }
    ~LanTextFiles() override { SetCurrentLanguage(language_); }

    void Write(int code, const std::string& bytes)
    {
        std::ofstream(home_.path() / "language" / (std::to_string(code) + ".lan"), std::ios::binary)
            << bytes;
    }

    TempHome home_;
    ScopedEnv resources_;
    int language_;
};

TEST_F(LanTextFiles, FollowsTheCurrentLanguageFile)
{
    EXPECT_EQ(LanguageFilePath(3082), home_.path() / "language" / "3082.lan");
    Write(1033, "[LAN]\n71=Home\n");
    Write(3082, "[LAN]\n71=Inicio\n");
    EXPECT_EQ(LanText(71), "Home");
    SetCurrentLanguage(3082);
    EXPECT_EQ(LanText(71), "Inicio");
    EXPECT_EQ(LanText("lan", 71), "Inicio");
    // A changed file shows at once.
    Write(3082, "[LAN]\n71=Principal\n");
    EXPECT_EQ(LanText(71), "Principal");
    // Looked up as the system looks up profile files: the first of a
    // repeated key, in the first section of the name only.
    Write(3082, "[lan]\n71=Primero\n71=Segundo\n[OTHER]\n7771=x\n[LAN]\n7772=Tarde\n");
    EXPECT_EQ(LanText(71), "Primero");
    EXPECT_EQ(LanText(7772), "");
    EXPECT_EQ(LanText("other", 7771), "x");
}

// A missing or damaged file never blanks the window: each text the file
// lacks comes from the English file, then from the English texts built into
// the program (a copy of the English file made at build time).
TEST_F(LanTextFiles, WhatTheFileLacksComesFromEnglish)
{
    struct Case {
        const char* name;
        std::optional<std::string> spanish;  // nothing: no file
        std::optional<std::string> english;
        std::string home;                    // text 71 with Spanish chosen
        size_t unusable;                     // files said to be unusable
    };
    // A file with every text, 71 being `home`; without `dropped` when given.
    auto whole = [](const std::string& home, int dropped = 0) {
        std::string text = "[LAN]\n71=" + home + "\n";
        for (int id : kTextKeys) {
            if (id != 71 && id != dropped)
                text += std::to_string(id) + "=t\n";
        }
        return text;
    };
    const Case kCases[] = {
        {"both files good", whole("Inicio"), whole("Home page"), "Inicio", 0},
        {"the key missing: a truncated file", "[LAN]\n72=Teclas\n", whole("Home page"), "Home page", 1},
        {"another key missing", whole("Inicio", 72), whole("Home page"), "Inicio", 1},
        {"no Spanish file", std::nullopt, whole("Home page"), "Home page", 1},
        {"Spanish file without the section", "[OTHER]\n71=Inicio\n", whole("Home page"), "Home page", 1},
        {"Spanish file of binary bytes", std::string("\x00\xFF\x13garbage", 11), whole("Home page"),
         "Home page", 1},
        {"an English file cut short", whole("Inicio"), "[LAN]\n71=Home page\n", "Inicio", 1},
        {"neither file", std::nullopt, std::nullopt, "Home", 2},
        {"both damaged", "[LAN", "71=Home page", "Home", 2},
    };
    const fs::path folder = home_.path() / "language";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove(folder / "3082.lan");
        fs::remove(folder / "1033.lan");
        if (c.spanish)
            Write(3082, *c.spanish);
        if (c.english)
            Write(1033, *c.english);
        SetCurrentLanguage(3082);
        EXPECT_EQ(LanText(71), c.home);
        EXPECT_EQ(UnusableLanguageFiles().size(), c.unusable);
        // A text no language has stays empty.
        EXPECT_EQ(LanText(7771), "");
        EXPECT_EQ(LanText("OTHER", 72), "");
    }
    // Every text of the window is there without any file.
    SetCurrentLanguage(1033);
    EXPECT_EQ(UnusableLanguageFiles(), std::vector<fs::path>{folder / "1033.lan"});
    for (const int id : kTextKeys) {
        SCOPED_TRACE(id);
        EXPECT_NE(LanText(id), "");
    }
}

TEST(FormatText, FillsEachMarkInTurn)
{
    EXPECT_EQ(FormatText("file %s: %s.", {"/a b", "locked"}), "file /a b: locked.");
    EXPECT_EQ(FormatText("%s and %s", {"one"}), "one and %s");
    EXPECT_EQ(FormatText("no mark", {"x"}), "no mark");
    EXPECT_EQ(FormatText("%s", {"%s"}), "%s");
}

TEST_F(LanTextFiles, CutsTextsAt259Utf16Units)
{
    struct Case {
        const char* name;
        std::string value;
        std::string expected;
    };
    const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "é";
    const Case cases[] = {
        {"exactly 259", std::string(259, 'a'), std::string(259, 'a')},
        {"300 ASCII", std::string(300, 'a'), std::string(259, 'a')},
        {"300 accented", accents, accents.substr(0, 259 * 2)},
        {"pair across the limit", std::string(258, 'a') + emoji, std::string(258, 'a')},
        {"pair inside the limit", std::string(257, 'a') + emoji + "b", std::string(257, 'a') + emoji},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(1033, "[LAN]\n5=" + c.value + "\n");
        const std::string text = LanText(5);
        EXPECT_EQ(text, c.expected);
        EXPECT_LE(Utf16Length(text), 259u);
    }
}

TEST_F(LanTextFiles, ReadsEveryEncodingOfLanguageFiles)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string utf16 = "\xFF\xFE";
    for (char16_t u : std::u16string(u"[LAN]\r\n657=Língua\r\n"))
        utf16 += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    const Case cases[] = {
        {"UTF-8", "[LAN]\n657=Língua\n"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[LAN]\n657=Língua\n"},
        {"UTF-16LE with BOM", utf16},
        {"Windows-1252", "[LAN]\n657=L\xEDngua\n"},
        {"quoted", "[LAN]\n657=\"Língua\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(1033, c.bytes);
        EXPECT_EQ(LanText(657), "Língua");
    }
}

}  // namespace
