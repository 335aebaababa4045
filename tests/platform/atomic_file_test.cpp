#include "platform/atomic_file.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "support/temp_folder.h"

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(AtomicFile, CreatesAndReplacesWithTheGivenPermissions)
{
    TempHome home;
    const fs::path file = home.path() / "entry";
    ASSERT_TRUE(WriteFileAtomically(file, std::string("a\0b", 3)));
    EXPECT_EQ(Read(file), std::string("a\0b", 3));
    ASSERT_TRUE(WriteFileAtomically(file, "new", 0600));
    EXPECT_EQ(Read(file), "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, FailureLeavesTheOldStateAndNoTemporaryFile)
{
    TempHome home;
    EXPECT_FALSE(WriteFileAtomically(home.path() / "missing" / "file", "x"));
    EXPECT_FALSE(fs::exists(home.path() / "missing"));

    const fs::path folder = home.path() / "taken";
    fs::create_directories(folder / "inside");
    EXPECT_FALSE(WriteFileAtomically(folder, "x"));
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

}  // namespace
