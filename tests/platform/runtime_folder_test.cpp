// The runtime folder holds the single-instance lock, the mouse locks and the
// virtual mice's sockets: another user who could make or write it could plant
// a mouse or hold the locks. Without XDG_RUNTIME_DIR the folder under the temp
// folder is made private, and used only when it is this user's and closed to
// others.
#include "platform/device_lock.h"
#include "platform/device_notifications.h"
#include "platform/user_folders.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// The temp folder and the runtime variable of a test of its own.
class RuntimeFolderTest : public ::testing::Test {
protected:
    fs::path Fallback() const { return temp_.path() / ("qx-v9-" + std::to_string(::geteuid())); }

    TempFolder temp_;
    ScopedEnv tmpdir_{"TMPDIR", temp_.path().c_str()};
    ScopedEnv runtime_{"XDG_RUNTIME_DIR", nullptr};
};

mode_t ModeOf(const fs::path& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST_F(RuntimeFolderTest, WithoutTheVariableAPrivateFolderIsMade)
{
    const RuntimeFolderCheck check = CheckRuntimeFolder();
    EXPECT_EQ(check.folder, Fallback());
    EXPECT_TRUE(check.usable());
    EXPECT_EQ(RuntimeFolder(), Fallback());
    EXPECT_EQ(ModeOf(Fallback()), 0700u);
    // Made once, then found.
    EXPECT_EQ(RuntimeFolder(), Fallback());
    EXPECT_EQ(VirtualDeviceFolder(), Fallback() / "qx-v9" / "devices");
    EXPECT_EQ(DeviceLockFolder(), Fallback() / "qx-v9" / "locks");
}

TEST_F(RuntimeFolderTest, AFallbackSomeoneElseMadeIsNotUsed)
{
    struct Case {
        const char* name;
        void (*arrange)(const fs::path& folder);
        RuntimeFolderProblem problem;
    };
    const Case kCases[] = {
        {"another user's folder",
         [](const fs::path& folder) {
             fs::create_directory(folder);
             ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
             }
         },
         ::geteuid() == 0 ? RuntimeFolderProblem::NotOwned : RuntimeFolderProblem::None},
        {"open to everyone",
         [](const fs::path& folder) {
             fs::create_directory(folder);
             ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
         },
         RuntimeFolderProblem::OpenToOthers},
        {"open to the group",
         [](const fs::path& folder) {
             fs::create_directory(folder);
             ASSERT_EQ(::chmod(folder.c_str(), 0770), 0);
         },
         RuntimeFolderProblem::OpenToOthers},
        {"a link to a folder elsewhere",
         [](const fs::path& folder) {
             fs::create_directory(folder.string() + "-target");
             fs::create_directory_symlink(folder.string() + "-target", folder);
         },
         RuntimeFolderProblem::NotAFolder},
        {"a file", [](const fs::path& folder) { WriteBytes(folder, "planted"); }, RuntimeFolderProblem::NotAFolder},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::remove_all(Fallback(), ec);
        fs::remove_all(Fallback().string() + "-target", ec);
        c.arrange(Fallback());
        const RuntimeFolderCheck check = CheckRuntimeFolder();
        EXPECT_EQ(check.folder, Fallback());
        EXPECT_EQ(check.problem, c.problem);
        if (c.problem == RuntimeFolderProblem::None)
            continue;
        EXPECT_STRNE(RuntimeFolderProblemText(check.problem), "");
        // Nothing of the program goes there: no mice are looked for, no locks taken.
        EXPECT_TRUE(RuntimeFolder().empty());
        EXPECT_TRUE(VirtualDeviceFolder().empty());
        EXPECT_TRUE(DeviceLockFolder().empty());
    }
}

// A fallback of this user that others may read, but not write into, is
// closed again; it is used only at 0700.
TEST_F(RuntimeFolderTest, AFallbackOpenToReadingIsClosedAgain)
{
    for (const mode_t mode : {mode_t{0755}, mode_t{0750}, mode_t{0711}, mode_t{0700}}) {
        SCOPED_TRACE(mode);
        std::error_code ec;
        fs::remove_all(Fallback(), ec);
        fs::create_directory(Fallback());
        ASSERT_EQ(::chmod(Fallback().c_str(), mode), 0);
        EXPECT_EQ(RuntimeFolder(), Fallback());
        EXPECT_EQ(ModeOf(Fallback()), 0700u);
    }
}

TEST_F(RuntimeFolderTest, TheVariablesFolderIsCheckedToo)
{
    const fs::path own = temp_.path() / "run";
    fs::create_directory(own);
    ASSERT_EQ(::chmod(own.c_str(), 0700), 0);
    {
        ScopedEnv set("XDG_RUNTIME_DIR", own.c_str());
        EXPECT_EQ(RuntimeFolder(), own);
        ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
        EXPECT_EQ(CheckRuntimeFolder().problem, RuntimeFolderProblem::OpenToOthers);
        EXPECT_TRUE(RuntimeFolder().empty());
    }
    {
        ScopedEnv set("XDG_RUNTIME_DIR", (temp_.path() / "missing").c_str());
        EXPECT_EQ(CheckRuntimeFolder().problem, RuntimeFolderProblem::NotAFolder);
    }
    // Only the variable's own folder: no fallback is made beside it.
    EXPECT_FALSE(fs::exists(Fallback()));
}

}  // namespace
