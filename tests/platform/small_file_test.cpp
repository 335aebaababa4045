/*
 * Checks that ReadSmallFile hands back a regular file's whole contents when its size is at or
 * below the bound, and otherwise refuses it with the output emptied. Paths that are missing or are
 * not regular files are refused within a second, with the errno reported through the optional last
 * argument.
 */
#include "platform/small_file.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_folder.h"

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

TEST(SmallFile, ReadsAFileUpToItsBoundAndNoFurther)
{
    TempFolder folder;
    struct Case {
        const char* name;
        size_t size;
        size_t bound;
        SmallFileRead result;
    };
    // The cases sit on both sides of the bound: 10 bytes at bound 10 are read, 11 are refused. The
    // last case checks that all 300000 bytes come back.
    const Case kCases[] = {
        {"empty", 0, 10, SmallFileRead::Read},
        {"smaller", 9, 10, SmallFileRead::Read},
        {"exactly the bound", 10, 10, SmallFileRead::Read},
        {"one byte more", 11, 10, SmallFileRead::TooLarge},
        {"larger than one read", 300000, 300000, SmallFileRead::Read},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string contents(c.size, 'x');
        for (size_t i = 0; i < c.size; ++i)
            contents[i] = static_cast<char>(i * 7);
        WriteBytes(folder / "file", contents);
        // Seeded with "old" so that the expectation proves the output is replaced: by the contents
        // on Read, and by an empty string on any refusal.
        std::string bytes = "old";
        EXPECT_EQ(ReadSmallFile(folder / "file", c.bound, bytes), c.result);
        EXPECT_EQ(bytes, c.result == SmallFileRead::Read ? contents : "");
    }
}

TEST(SmallFile, RefusesWhatIsNoFileWithoutWaitingOrReading)
{
    TempFolder folder;
    const fs::path fifo = folder / "fifo";
    // Opening a FIFO for reading blocks until a writer appears, so the one-second bound below
    // shows that it is refused without such a wait.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path sparse = folder / "sparse";
    WriteBytes(sparse, "");
    // uintmax_t{100} << 30 is 100 GiB of holes, which uses no disk space. Only its size can yield
    // TooLarge against the 1 MiB bound within the second allowed.
    fs::resize_file(sparse, uintmax_t{100} << 30);
    struct Case {
        const char* name;
        fs::path path;
        SmallFileRead result;
        int error;
    };
    // A path under a regular file fails with ENOTDIR yet counts as Missing. The refusals of things
    // that exist report error 0.
    const Case kCases[] = {
        {"missing", folder / "missing", SmallFileRead::Missing, ENOENT},
        {"below a file", sparse / "inside", SmallFileRead::Missing, ENOTDIR},
        {"a folder", folder.path(), SmallFileRead::NotAFile, 0},
        {"a FIFO without a writer", fifo, SmallFileRead::NotAFile, 0},
        {"a device that never ends", "/dev/zero", SmallFileRead::NotAFile, 0},
        {"100 GB of nothing", sparse, SmallFileRead::TooLarge, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        int error = 0;
        const auto start = std::chrono::steady_clock::now();
        // 1 << 20 sets a 1 MiB bound, far above any case's real contents.
        EXPECT_EQ(ReadSmallFile(c.path, 1 << 20, bytes, &error), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(bytes.empty());
    }
}

}  // namespace
