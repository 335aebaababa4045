/*
 * Checks WriteFileAtomically inside a private temporary home from TempHome. It covers contents
 * with embedded NUL bytes, an explicit mode, and kKeepPermissions, which keeps an existing file's
 * mode and gives a new file 0644. It also covers writing through a symbolic link and the refusal
 * of anything but a regular file, with the optional error pointer receiving an errno value.
 * Several tests count the folder's entries afterwards, so any temporary file left behind by a
 * replace fails them.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <utility>

#include "support/temp_folder.h"

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file)
{
    // Binary mode returns every byte unchanged, including NULs. A file that cannot be opened gives
    // an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(AtomicFile, CreatesAndReplacesWithTheGivenPermissions)
{
    TempHome home;
    const fs::path file = home.path() / "entry";
    // The explicit length 3 matters: built from the literal alone, the string would stop at the
    // NUL and hold only "a".
    ASSERT_TRUE(WriteFileAtomically(file, std::string("a\0b", 3)));
    EXPECT_EQ(Read(file), std::string("a\0b", 3));
    // Replacing an existing file with 0600 must change its mode as well as its contents.
    ASSERT_TRUE(WriteFileAtomically(file, "new", 0600));
    EXPECT_EQ(Read(file), "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Exactly one entry remains, so the temporary file used for the replace is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

TEST(AtomicFile, KeepsThePermissionsAndWritesThroughALink)
{
    TempHome home;
    const fs::path target = home.path() / "target.xml";
    ASSERT_TRUE(WriteFileAtomically(target, "old", 0640));
    const fs::path link = home.path() / "link.xml";
    fs::create_symlink(target, link);
    // Written through the link, the target gets the new text while the link stays a link.
    // kKeepPermissions carries over the target's 0640.
    ASSERT_TRUE(WriteFileAtomically(link, "new", kKeepPermissions));
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(Read(target), "new");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    ASSERT_TRUE(WriteFileAtomically(home.path() / "fresh.xml", "x", kKeepPermissions));
    ASSERT_EQ(::stat((home.path() / "fresh.xml").c_str(), &info), 0);
    // A file that did not exist before gets 0644 under kKeepPermissions.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(AtomicFile, FailureLeavesTheOldStateAndNoTemporaryFile)
{
    TempHome home;
    int error = 0;
    // A missing parent folder is reported as ENOENT through the out parameter, and it is not
    // created.
    EXPECT_FALSE(WriteFileAtomically(home.path() / "missing" / "file", "x", 0644, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(fs::exists(home.path() / "missing"));

    const fs::path folder = home.path() / "taken";
    fs::create_directories(folder / "inside");
    // A non-empty folder at the path must not be replaced; its contents stay.
    EXPECT_FALSE(WriteFileAtomically(folder, "x"));
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    // Only "taken" remains, so no failed write left a temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 1);
}

// Only a file is replaced: the rename would destroy a pipe or a device node.
TEST(AtomicFile, AnythingButAFileIsLeftStanding)
{
    TempHome home;
    const fs::path fifo = home.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = home.path() / "link";
    fs::create_symlink(fifo, link);
    const fs::path folder = home.path() / "folder";
    fs::create_directory(folder);
    // Each non-regular path is paired with its expected errno. The FIFO and a link to it give
    // EEXIST, and the folder gives EISDIR.
    const std::pair<fs::path, int> kCases[] = {{fifo, EEXIST}, {link, EEXIST}, {folder, EISDIR}};
    for (const auto& [path, number] : kCases) {
        SCOPED_TRACE(path.filename().string());
        int error = 0;
        EXPECT_FALSE(WriteFileAtomically(path, "x", 0644, &error));
        EXPECT_EQ(error, number);
    }
    // symlink_status looks at the FIFO itself without following any link. Both the FIFO and the
    // link must be unchanged.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator()), 3);
}

TEST(AtomicFile, WritesAFileOfTheLongestNameAFolderTakes)
{
    TempHome home;
    // The lengths reach 255 bytes, the usual per-name limit on Linux file systems. Each one must
    // still be written, however the temporary file beside it is named.
    for (const size_t length : {size_t{247}, size_t{248}, size_t{255}}) {
        SCOPED_TRACE(length);
        const fs::path file = home.path() / std::string(length, 'n');
        ASSERT_TRUE(WriteFileAtomically(file, "long"));
        EXPECT_EQ(Read(file), "long");
        fs::remove(file);
    }
    // Each file is removed after its check, so an empty folder shows that no temporary file
    // survived.
    EXPECT_TRUE(fs::is_empty(home.path()));
}

}  // namespace
