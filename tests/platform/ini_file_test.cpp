/*
 * Checks IniFile against profile-file rules: sections and keys match without regard to ASCII case,
 * blanks are trimmed, one matching pair of quotes is stripped, the first key and the first section
 * of a name win, and comment lines are skipped. Value, Entries and Keys must agree on the same
 * text. DecodeIniText turns UTF-8, UTF-16 with either byte order mark, and Windows-1252 bytes into
 * UTF-8. Load must read such files from disk, and must give an empty result for missing, folder or
 * oversized paths.
 */
#include "platform/ini_file.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/temp_folder.h"

using namespace qxtest;

namespace {

struct LookupCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    // nullopt means the key is absent; an empty string means it is present with an empty value, as
    // in "5=" or a bare "5".
    std::optional<std::string> expected;
};

const LookupCase kLookups[] = {
    {"plain", "[LAN]\n5=Close\n", "LAN", "5", "Close"},
    {"section case", "[lan]\n5=Close\n", "LAN", "5", "Close"},
    {"key case", "[S]\nLcid=1\n", "S", "LCID", "1"},
    {"blanks around all", "  [ LAN ]  \n  5 \t=  Close it \t\n", "LAN", "5", "Close it"},
    {"double quotes", "[LAN]\n5=\"  Close \"\n", "LAN", "5", "  Close "},
    {"single quotes", "[LAN]\n5='Close'\n", "LAN", "5", "Close"},
    {"unmatched quote kept", "[LAN]\n5=\"Close\n", "LAN", "5", "\"Close"},
    {"mixed quotes kept", "[LAN]\n5=\"Close'\n", "LAN", "5", "\"Close'"},
    {"lone quote kept", "[LAN]\n5=\"\n", "LAN", "5", "\""},
    {"inner quotes kept", "[LAN]\n5=say \"hi\"\n", "LAN", "5", "say \"hi\""},
    {"equals in value", "[LAN]\n5=a=b\n", "LAN", "5", "a=b"},
    {"empty value", "[LAN]\n5=\n", "LAN", "5", ""},
    {"key without equals", "[LAN]\n5\n", "LAN", "5", ""},
    {"CRLF lines", "[LAN]\r\n5=Close\r\n6=Min\r\n", "LAN", "6", "Min"},
    {"CR lines", "[LAN]\r5=Close\r6=Min\r", "LAN", "6", "Min"},
    {"no final newline", "[LAN]\n5=Close", "LAN", "5", "Close"},
    {"first key wins", "[LAN]\n5=one\n5=two\n", "LAN", "5", "one"},
    {"first section only", "[LAN]\n5=one\n[LAN]\n6=two\n", "LAN", "6", std::nullopt},
    {"comment line", "[LAN]\n;5=old\n5=new\n", "LAN", "5", "new"},
    {"other section", "[A]\n5=x\n[LAN]\n6=y\n", "LAN", "5", std::nullopt},
    {"before any section", "5=x\n[LAN]\n", "LAN", "5", std::nullopt},
    {"missing key", "[LAN]\n5=Close\n", "LAN", "50", std::nullopt},
    {"missing section", "[LANG]\n5=Close\n", "LAN", "5", std::nullopt},
    {"broken header ignored", "[LAN]\n[OTHER\n5=Close\n", "LAN", "5", "Close"},
    {"header with comment", "[LAN] ; texts\n5=Close\n", "LAN", "5", "Close"},
    {"empty text", "", "LAN", "5", std::nullopt},
};

TEST(IniFile, LooksUpLikeProfileFiles)
{
    for (const auto& c : kLookups) {
        SCOPED_TRACE(c.name);
        const IniFile file(c.text);
        EXPECT_EQ(file.Value(c.section, c.key), c.expected);
        // Its entries, searched the same way, give the same answer.
        const auto entries = file.Entries(c.section);
        const auto first = std::find_if(entries.begin(), entries.end(),
                                        [&](const auto& entry) { return EqualsIgnoreAsciiCase(entry.first, c.key); });
        EXPECT_EQ(first == entries.end() ? std::nullopt : std::optional(first->second), c.expected);
    }
}

TEST(IniFile, ListsKeysOfFirstSectionInOrder)
{
    const IniFile file("[A]\nx=1\n[LAN]\n 5 = a\n;c=1\n7\n6=b\n[B]\ny=2\n[LAN]\n9=z\n");
    // Keys trims " 5 " to "5", lists "7" though it has no '=', skips ";c=1", ignores the second
    // [LAN] and matches "lan" without regard to case.
    EXPECT_EQ(file.Keys("lan"), (std::vector<std::string>{"5", "7", "6"}));
    EXPECT_TRUE(file.Keys("none").empty());
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

TEST(IniFile, DecodesEveryEncodingOfLanguageFiles)
{
    // The UTF-16 cases are built with explicit lengths because they hold zero bytes. An odd
    // trailing byte cannot form a unit and is dropped, so "x" followed by a lone "y" decodes to
    // "x". Bytes with no mark that are not valid UTF-8, as in "Espa\xF1ol", are read as
    // Windows-1252.
    const DecodeCase cases[] = {
        {"UTF-8", "[LAN]\n1=Español", "[LAN]\n1=Español"},
        {"UTF-8 with BOM", "\xEF\xBB\xBF[LAN]", "[LAN]"},
        {"UTF-16LE with BOM", std::string("\xFF\xFE[\0L\0\xF1\0=\0\xAC\x20", 12), "[Lñ=€"},
        {"UTF-16BE with BOM", std::string("\xFE\xFF\0[\0\xF1", 6), "[ñ"},
        {"UTF-16 odd last byte", std::string("\xFF\xFEx\0y", 5), "x"},
        {"Windows-1252", "Espa\xF1ol \x80 \x93x\x94", "Español € “x”"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeIniText(c.bytes), c.expected);
    }
}

class IniFileOnDisk : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& bytes)
    {
        const auto file = home_.path() / "test.lan";
        // Binary mode, so the bytes reach the file unchanged, zeros and CRLF included.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    TempHome home_;
};

TEST_F(IniFileOnDisk, ReadsUtf16FileWithByteOrderMark)
{
    std::u16string text = u"\uFEFF[LAN]\r\n351=Macro ñ\r\n";
    std::string bytes;
    // Each 16-bit unit is written low byte first, so the mark U+FEFF becomes FF FE and the file is
    // UTF-16LE.
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    EXPECT_EQ(IniFile::Load(Write(bytes)).Value("LAN", "351"), "Macro ñ");
}

TEST_F(IniFileOnDisk, UnusableFilesReadAsEmpty)
{
    EXPECT_FALSE(IniFile::Load(home_.path() / "missing.lan").Value("LAN", "5"));
    // A folder in place of a file also reads as empty.
    EXPECT_FALSE(IniFile::Load(home_.path()).Value("LAN", "5"));

    std::string huge = "[LAN]\n5=x\n";
    // One byte over kMaxFileSize and the whole file is refused, even with the entry at its start;
    // at exactly kMaxFileSize it still loads.
    huge.resize(IniFile::kMaxFileSize + 1, ' ');
    EXPECT_FALSE(IniFile::Load(Write(huge)).Value("LAN", "5"));

    std::string largest = "[LAN]\n5=x\n";
    largest.resize(IniFile::kMaxFileSize, ' ');
    EXPECT_EQ(IniFile::Load(Write(largest)).Value("LAN", "5"), "x");
}

// Garbage before a good section neither crashes the reader nor hides the section.
TEST_F(IniFileOnDisk, SurvivesRandomBytes)
{
    // A fixed seed and a linear congruential step give the same bytes on every run, and each byte
    // comes from the state shifted right by 16.
    uint32_t state = 12345;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        std::string bytes(4096, '\0');
        for (char& b : bytes) {
            state = state * 1103515245 + 12345;
            b = static_cast<char>(state >> 16);
        }
        // The leading newline ends whatever line the garbage left open, so the header starts on a
        // line of its own.
        const std::string tail = "\n[QXTEST]\nkey=found\n";
        if (round % 2 == 0) {
            bytes += tail;
        } else {
            // Odd rounds begin with the UTF-16LE mark. Because 4096 is even, the tail starts on a
            // unit boundary; it is appended as units whose high byte is zero.
            bytes.replace(0, 2, "\xFF\xFE");
            for (char c : tail)
                bytes += std::string{c, '\0'};
        }
        EXPECT_EQ(IniFile::Load(Write(bytes)).Value("QXTEST", "key"), "found");
    }
}

}  // namespace
