// The lock that keeps two programs' command sequences on one mouse apart:
// held across processes, waited for only so long, let go when its holder
// ends however it ends.
#include "platform/device_lock.h"
#include "support/forked_child.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stop_token>
#include <thread>

using namespace qxtest;
using namespace std::chrono_literals;

namespace {

// Upper bound, in milliseconds, on each wait between the two processes, so a stuck child fails the
// test instead of hanging it.
constexpr int kPatienceMs = 20000;
constexpr const char* kMouse = "/dev/hidraw3";

class DeviceLockTest : public ::testing::Test {
protected:
    // A second program that holds the mouse's lock until told to let go
    // (or killed).
    void HoldInAnotherProgram()
    {
        // The child takes the lock without waiting. It exits 0 only if it still holds the lock
        // after release_ arrives, or after kPatienceMs if release_ never comes.
        holder_.emplace([this] {
            const DeviceLock lock = DeviceLock::Take(folder_.path(), kMouse, 0ms);
            taken_.Send();
            release_.Wait(kPatienceMs);
            return lock.Held() ? 0 : 1;
        });
        // The tests go on only once the lock is held in the other process.
        ASSERT_TRUE(taken_.Wait(kPatienceMs));
    }

    TempFolder folder_;
    ProcessSignal taken_;
    ProcessSignal release_;
    std::optional<ForkedChild> holder_;
};

TEST_F(DeviceLockTest, AnotherProgramsSequenceIsWaitedForThenFollowed)
{
    HoldInAnotherProgram();
    const auto start = std::chrono::steady_clock::now();
    const DeviceLock refused = DeviceLock::Take(folder_.path(), kMouse, 200ms);
    EXPECT_EQ(refused.state(), DeviceLock::State::Busy);
    // Busy must come after the full 200 ms wait, not at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);

    // The other ends its sequence while this one waits: this one goes next.
    std::thread letting_go([this] {
        std::this_thread::sleep_for(100ms);
        release_.Send();
    });
    // This wait, of up to 10 s, ends when the holder lets go after about 100 ms.
    const DeviceLock taken = DeviceLock::Take(folder_.path(), kMouse, 10s);
    letting_go.join();
    EXPECT_TRUE(taken.Held());
    // Exit code 0 shows the child kept the lock until it was told to release it.
    EXPECT_EQ(holder_->Wait(kPatienceMs), 0);
}

TEST_F(DeviceLockTest, AKilledHolderLetsGo)
{
    HoldInAnotherProgram();
    ::kill(holder_->Pid(), SIGKILL);
    // SIGKILL gives the holder no chance to release, yet the lock must still come free.
    EXPECT_TRUE(DeviceLock::Take(folder_.path(), kMouse, 10s).Held());
}

TEST_F(DeviceLockTest, OtherMiceAreNotHeld)
{
    HoldInAnotherProgram();
    // Different paths get separate locks while kMouse stays held.
    EXPECT_TRUE(DeviceLock::Take(folder_.path(), "/dev/hidraw4", 0ms).Held());
    EXPECT_TRUE(DeviceLock::Take(folder_.path(), "/run/user/0/qx-v9/devices/cable.sock", 0ms).Held());
    // Lets the child exit instead of waiting out kPatienceMs.
    release_.Send();
}

TEST_F(DeviceLockTest, InOneProgramTooTheSecondWaitsForTheFirst)
{
    {
        const DeviceLock first = DeviceLock::Take(folder_.path(), kMouse, 0ms);
        ASSERT_TRUE(first.Held());
        // Within one process, a second Take of the same path is Busy too.
        EXPECT_EQ(DeviceLock::Take(folder_.path(), kMouse, 50ms).state(), DeviceLock::State::Busy);
        DeviceLock moved = DeviceLock::Take(folder_.path(), "/dev/hidraw9", 0ms);
        // The move-assignment releases moved's lock on hidraw9 and takes over the one on hidraw8,
        // as the next two checks show.
        moved = DeviceLock::Take(folder_.path(), "/dev/hidraw8", 0ms);
        EXPECT_TRUE(moved.Held());
        EXPECT_TRUE(DeviceLock::Take(folder_.path(), "/dev/hidraw9", 0ms).Held());
    }
    // Leaving the block destroyed first, which freed kMouse.
    EXPECT_TRUE(DeviceLock::Take(folder_.path(), kMouse, 0ms).Held());
}

TEST_F(DeviceLockTest, StoppingEndsTheWait)
{
    HoldInAnotherProgram();
    std::stop_source stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(100ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    // A stop requested after about 100 ms must end the 60 s wait as Busy well before 10 s.
    EXPECT_EQ(DeviceLock::Take(folder_.path(), kMouse, 60s, stop.get_token()).state(), DeviceLock::State::Busy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    stopper.join();
    release_.Send();
}

TEST_F(DeviceLockTest, WithoutAFolderNothingIsLocked)
{
    // An empty folder, and a folder path that runs through a regular file, both give Failed rather
    // than Busy.
    EXPECT_EQ(DeviceLock::Take({}, kMouse, 0ms).state(), DeviceLock::State::Failed);
    WriteBytes(folder_.path() / "file", "x");
    EXPECT_EQ(DeviceLock::Take(folder_.path() / "file" / "locks", kMouse, 0ms).state(), DeviceLock::State::Failed);
}

}  // namespace
