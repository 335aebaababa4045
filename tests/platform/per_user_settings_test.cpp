/*
 * Exercises the per-user settings file under a temporary home. The tests cover where the file
 * lives, that reads and writes never create it while CreateSettings does, and how a write replaces
 * one key in place and keeps the rest. They also cover how hand-edited, damaged, oversized or
 * misplaced files are handled. Contents and Put read and write the file's raw bytes, so the tests
 * can check the exact text the writer leaves.
 */
#include "platform/per_user_settings.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "support/temp_folder.h"

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

class PerUserSettings : public ::testing::Test {
protected:
    static std::string Contents()
    {
        // A missing file leaves the stream failed, and the result is then empty.
        std::ifstream in(SettingsFilePath(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    static void Put(const std::string& bytes)
    {
        // Parent folders are made first, so a hand-written file can exist without CreateSettings.
        fs::create_directories(SettingsFilePath().parent_path());
        std::ofstream(SettingsFilePath(), std::ios::binary) << bytes;
    }

    TempHome home_;
};

TEST_F(PerUserSettings, LivesInTheConfigFolder)
{
    EXPECT_EQ(SettingsFilePath(), home_.config() / "QX-V9" / "settings");
}

TEST_F(PerUserSettings, NothingIsCreatedByReadsOrWritesAlone)
{
    EXPECT_EQ(OpenSettings(), SettingsAccess::Missing);
    EXPECT_FALSE(ReadSetting("LCID"));
    EXPECT_FALSE(WriteSetting("LCID", "1033"));
    // Failed reads and writes leave no trace; not even the config folder appears.
    EXPECT_FALSE(fs::exists(home_.config()));
}

TEST_F(PerUserSettings, CreateMakesAnEmptyFileAndKeepsAnExistingOne)
{
    ASSERT_TRUE(CreateSettings());
    EXPECT_EQ(OpenSettings(), SettingsAccess::Open);
    EXPECT_EQ(Contents(), "");
    ASSERT_TRUE(WriteSetting("LCID", "3082"));
    ASSERT_TRUE(CreateSettings());
    EXPECT_EQ(ReadSetting("LCID"), "3082");
}

TEST_F(PerUserSettings, WritesReplaceOneValueAndKeepTheOthers)
{
    ASSERT_TRUE(CreateSettings());
    ASSERT_TRUE(WriteSetting("LCID", "1033"));
    ASSERT_TRUE(WriteSetting("DeviceType", "101"));
    ASSERT_TRUE(WriteSetting("LCID", "2070"));
    // The replaced key keeps its place, ahead of the later DeviceType.
    EXPECT_EQ(Contents(), "LCID=2070\nDeviceType=101\n");
    EXPECT_EQ(ReadSetting("lcid"), "2070");
    EXPECT_EQ(ReadSetting("DeviceType"), "101");
    EXPECT_FALSE(ReadSetting("Other"));
}

TEST_F(PerUserSettings, ReadsHandEditedFiles)
{
    Put("# comment\r\n  LCID = 3082\r\nDeviceType=\r\nLCID=1033\n");
    // Keys are trimmed and the first LCID wins. The rewrite below drops the later LCID=1033, turns
    // CRLF into LF and keeps the comment.
    EXPECT_EQ(ReadSetting("LCID"), " 3082");  // the number rule skips the blank
    EXPECT_EQ(ReadSetting("DeviceType"), "");
    ASSERT_TRUE(WriteSetting("LCID", "2070"));
    EXPECT_EQ(Contents(), "# comment\nLCID=2070\nDeviceType=\n");
}

TEST_F(PerUserSettings, WriteReplacesTheFileInOneStep)
{
    ASSERT_TRUE(CreateSettings());
    ASSERT_TRUE(WriteSetting("LCID", "1033"));
    struct stat before {}, after {};
    ASSERT_EQ(::stat(SettingsFilePath().c_str(), &before), 0);
    // What an interrupted earlier write leaves behind must not matter.
    std::ofstream(SettingsFilePath().parent_path() / ".settings.Ab12Cd") << "LCID=9";
    // The stray temporary file is left as it is, and the write still succeeds.
    ASSERT_TRUE(WriteSetting("LCID", "3082"));
    ASSERT_EQ(::stat(SettingsFilePath().c_str(), &after), 0);
    // A new inode means the file was written anew and moved into place, not edited.
    EXPECT_NE(before.st_ino, after.st_ino) << "rewritten in place";
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadSetting("LCID"), "3082");
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(SettingsFilePath().parent_path()))
        ++files;
    // The two entries are the settings file and the stray file planted above.
    EXPECT_EQ(files, 2u) << "a temporary file was left behind";
}

TEST_F(PerUserSettings, DamagedFileHasNoValuesAndIsCleanedByTheNextWrite)
{
    std::string garbage(3000, '\0');
    uint32_t state = 7;
    for (char& b : garbage) {
        state = state * 1103515245 + 12345;
        b = static_cast<char>(state >> 16);
        // Each '=' is replaced, so no line of the garbage can hold a value.
        if (b == '=')
            b = 'x';
    }
    Put(garbage);
    EXPECT_EQ(OpenSettings(), SettingsAccess::Open);
    EXPECT_FALSE(ReadSetting("LCID"));
    ASSERT_TRUE(WriteSetting("LCID", "1033"));
    EXPECT_EQ(Contents(), "LCID=1033\n");
}

TEST_F(PerUserSettings, OversizedFileOrValueIsNotRead)
{
    // A 256-character value is refused and a 255-character one is read, so 255 is the largest
    // value.
    Put("LCID=" + std::string(256, '1') + "\nDeviceType=" + std::string(255, '1') + "\n");
    EXPECT_FALSE(ReadSetting("LCID"));
    EXPECT_EQ(ReadSetting("DeviceType"), std::string(255, '1'));

    // The whole file is refused once it passes 64 KiB, even with LCID on its first line.
    Put("LCID=1033\n" + std::string(64 * 1024, '#'));
    EXPECT_FALSE(ReadSetting("LCID"));
}

TEST_F(PerUserSettings, RefusesValuesThatWouldBreakTheFile)
{
    ASSERT_TRUE(CreateSettings());
    // A newline in a value, '=' in a key, an empty key and an overlong value are each refused, and
    // the file stays empty.
    EXPECT_FALSE(WriteSetting("LCID", "1\nDeviceType=5"));
    EXPECT_FALSE(WriteSetting("A=B", "1"));
    EXPECT_FALSE(WriteSetting("", "1"));
    EXPECT_FALSE(WriteSetting("LCID", std::string(256, '1')));
    EXPECT_EQ(Contents(), "");
}

TEST_F(PerUserSettings, UnusablePlacesAreReportedNotCreated)
{
    // The folder's name taken by a file: the settings cannot exist or be created.
    fs::create_directories(home_.config());
    std::ofstream(home_.config() / "QX-V9") << "x";
    // With a file where the folder should be, the settings count as missing and cannot be created.
    EXPECT_EQ(OpenSettings(), SettingsAccess::Missing);
    EXPECT_FALSE(CreateSettings());

    // The file's name taken by a folder: it exists but cannot be used.
    fs::remove(home_.config() / "QX-V9");
    fs::create_directories(SettingsFilePath());
    // With a folder where the file should be, the settings exist but fail, and reads and writes
    // fail with them.
    EXPECT_EQ(OpenSettings(), SettingsAccess::Failed);
    EXPECT_FALSE(CreateSettings());
    EXPECT_FALSE(ReadSetting("LCID"));
    EXPECT_FALSE(WriteSetting("LCID", "1"));
}

}  // namespace
