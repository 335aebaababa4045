// A mouse that stops answering for a while and then goes on: the worker gives
// up on its interface, shows it offline, opens it again by itself and works
// on, without an unplug. Once in process (the virtual mouse stalled) and once
// with the qxv9-virtual-mouse program stopped and continued by signals, on
// the cable and behind the receiver.
#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "device/socket_hid_backend.h"
#include "platform/user_folders.h"
#include "support/child_process.h"
#include "worker_test_support.h"

namespace fs = std::filesystem;

namespace {

using worker_test::RecordingObserver;
using worker_test::RecordingOutput;
using worker_test::RunIdle;
using worker_test::WorkerRig;

struct StallCase {
    const char* name;
    VirtualKind kind;
    LinkState link;
    bool idle_notices;  // the idle receiver check meets the stall; a cable is never asked while idle
};

const StallCase kStallCases[] = {
    {"cable", VirtualKind::Cable, LinkState::Cable, false},
    {"receiver", VirtualKind::Receiver, LinkState::Receiver, true},
};

bool ShownOffline(const DeviceLook& look)
{
    return look.connected && !look.pages_enabled && look.link_state == LinkState::None;
}

TEST(LinkRecovery, AStalledMouseIsShownOfflineAndComesBackByItself)
{
    for (const StallCase& c : kStallCases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        WorkerRig rig(clock, c.kind);
        ASSERT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
        auto last_look = [&] { return rig.observer.Looks().back(); };
        rig.device.Backend().SetStalled(rig.device.path, true);

        RunIdle(rig, clock, 6000, [&] { return ShownOffline(last_look()); });
        EXPECT_EQ(ShownOffline(last_look()), c.idle_notices);
        // A task meets the stall: it fails, it does not hang, and the window
        // hears that the mouse does not answer.
        EXPECT_EQ(rig.Run(kTaskApply).result, TaskResult::Failed);
        RunIdle(rig, clock, 3000, [&] { return ShownOffline(last_look()); });
        EXPECT_TRUE(ShownOffline(last_look()));
        EXPECT_TRUE(rig.worker.IsConnected()) << "offline, not unplugged";
        EXPECT_EQ(rig.Run(kTaskApply).result, TaskResult::Failed);

        // Going on again: back within one retry, with nothing unplugged.
        rig.device.Backend().SetStalled(rig.device.path, false);
        const uint32_t continued = clock.NowMs();
        RunIdle(rig, clock, 10000, [&] { return last_look().pages_enabled; });
        EXPECT_TRUE(last_look().pages_enabled);
        EXPECT_EQ(last_look().link_state, c.link);
        EXPECT_LE(rig.observer.LookTimes().back() - continued, kLinkRetryMs);
        EXPECT_EQ(rig.Run(kTaskApply).result, TaskResult::Succeeded);
    }
}

TEST(LinkRecovery, ATaskTriesTheLinkAgainAtOnce)
{
    ManualClock clock;
    WorkerRig rig(clock);
    ASSERT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
    rig.device.Backend().SetStalled(rig.device.path, true);
    EXPECT_EQ(rig.Run(kTaskApply).result, TaskResult::Failed);
    rig.device.Backend().SetStalled(rig.device.path, false);
    // No idle retry in between: the apply itself opens the interface again.
    EXPECT_EQ(rig.Run(kTaskApply).result, TaskResult::Succeeded);
    EXPECT_TRUE(rig.observer.Looks().back().pages_enabled);
}

// The qxv9-virtual-mouse program in a runtime folder of its own, and a
// worker on the socket backend of that folder, stepped by the test.
class StoppedProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = ExecutableFolder() / "qxv9-virtual-mouse";
        if (!fs::exists(program))
            GTEST_SKIP() << "build qxv9-virtual-mouse to run this test";
        ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
    }

    fs::path program;
    qxtest::TempFolder runtime;
};

TEST_F(StoppedProgram, StoppedAndContinuedTheLinkComesBack)
{
    for (const StallCase& c : kStallCases) {
        SCOPED_TRACE(c.name);
        qxtest::ChildProcess mouse;
        const std::string kind = c.kind == VirtualKind::Cable ? "cable" : "receiver";
        ASSERT_TRUE(mouse.Start(program.string(), {"--kind", kind, "--name", "stall"},
                                {{"XDG_RUNTIME_DIR", runtime.path().string()}}));
        ASSERT_TRUE(mouse.ReadLine(10000).has_value()) << "the mouse is published";

        qxtest::TestStore t;
        HidDeviceManager manager(std::make_unique<SocketHidBackend>(runtime.path() / "qx-v9" / "devices"),
                                 SystemClock());
        RecordingObserver observer(SystemClock());
        RecordingOutput output;
        DeviceWorker worker(SystemClock(), manager, t.store, qxtest::TestModes(), observer, output);
        worker.ScanDevices();
        auto run = [&](int code) {
            worker.QueueTask(code);
            worker.Step();
            return observer.LastFinished().result;
        };
        ASSERT_EQ(run(kTaskInitialRead), TaskResult::Succeeded);

        mouse.Signal(SIGSTOP);
        EXPECT_EQ(run(kTaskApply), TaskResult::Failed);
        worker.Step();
        EXPECT_TRUE(ShownOffline(observer.Looks().back()));

        mouse.Signal(SIGCONT);
        EXPECT_EQ(run(kTaskApply), TaskResult::Succeeded);
        EXPECT_TRUE(observer.Looks().back().pages_enabled);
        EXPECT_EQ(observer.Looks().back().link_state, c.link);
        mouse.Signal(SIGTERM);
        EXPECT_EQ(mouse.Wait(10000), 0);
    }
}

}  // namespace
