// The virtual mouse over its socket: the framing, the socket backend through
// the same transport as a real mouse, stale sockets, and the
// qxv9-virtual-mouse program plugged in and pulled out.
#include "device/socket_hid_backend.h"
#include "device/virtual_link.h"
#include "device/virtual_mouse_server.h"
#include "platform/device_notifications.h"
#include "platform/user_folders.h"
#include "support/child_process.h"
#include "support/mouse_rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace qxtest;

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A socket file with no process behind it, as a killed mouse leaves.
void MakeStaleSocket(const fs::path& file)
{
    // bind creates the socket file; closing without unlinking leaves the file behind with nothing
    // listening.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", file.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// A mouse served on its own thread for the length of a test.
struct ServedMouse {
    // Members are built in this order: server takes the mouse made just before it, and the thread
    // starts in the body once both exist.
    std::shared_ptr<VirtualMouse> mouse;
    VirtualMouseServer server;
    std::thread thread;

    ServedMouse(VirtualKind kind, const fs::path& socket) : mouse(MouseOfKind(kind)), server(mouse, socket)
    {
        thread = std::thread([this] { server.Run(); });
    }
    ~ServedMouse()
    {
        // Stop ends Run, and the join comes before the members are destroyed, so the server
        // outlives its thread.
        server.Stop();
        thread.join();
    }
};

struct SocketRig {
    explicit SocketRig(const fs::path& folder)
        : manager(std::make_unique<SocketHidBackend>(folder), SystemClock())
    {
        // The current device type is set to kServedDeviceType before any scan runs.
        manager.SetCurrentDeviceType(kServedDeviceType);
    }
    void Scan() { manager.Rescan(filters); }

    HidDeviceManager manager;
    // filters is declared after manager and is only read by Scan, after both are built.
    std::vector<DeviceModeEntry> filters = FilterList(TestModes());
};

TEST(VirtualLink, InterfacesSurviveTheFraming)
{
    auto interfaces = MouseOfKind(VirtualKind::Bluetooth)->Interfaces("x");
    std::vector<HidInterfaceInfo> decoded;
    // Decoding gives every interface the path passed in, here the socket, not the one that was
    // encoded.
    ASSERT_TRUE(DecodeInterfaces(EncodeInterfaces(interfaces), "/run/a.sock", decoded));
    ASSERT_EQ(decoded.size(), interfaces.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i].path, "/run/a.sock");
        EXPECT_EQ(decoded[i].vid, interfaces[i].vid);
        EXPECT_EQ(decoded[i].usage_page, interfaces[i].usage_page);
        EXPECT_EQ(decoded[i].usage, interfaces[i].usage);
        EXPECT_EQ(decoded[i].bus, HidBus::Bluetooth);
        EXPECT_EQ(decoded[i].product, interfaces[i].product);
    }
    // Every cut of the bytes is refused, never read past.
    const std::vector<uint8_t> bytes = EncodeInterfaces(interfaces);
    for (size_t n = 1; n < bytes.size(); ++n) {
        std::vector<HidInterfaceInfo> partial;
        // Every proper prefix must fail and leave the output empty.
        EXPECT_FALSE(DecodeInterfaces(std::span<const uint8_t>(bytes).first(n), "p", partial)) << n;
        EXPECT_TRUE(partial.empty());
    }
    std::vector<HidInterfaceInfo> none;
    // A one-byte input of 200 is refused as a count over the limit.
    EXPECT_FALSE(DecodeInterfaces(std::vector<uint8_t>{200}, "p", none)) << "count beyond the limit";
}

TEST(SocketBackend, ExchangesWithAServedMouseThroughTheTransport)
{
    const fs::path folder = SocketTestFolder("socket");
    ServedMouse served(VirtualKind::Cable, folder / "cable.sock");
    // The server must have published its socket before the scan, or the scan would find nothing.
    ASSERT_TRUE(served.server.IsPublished());
    SocketRig rig(folder);
    rig.Scan();
    const DeviceTableSnapshot table = rig.manager.Snapshot();
    ASSERT_EQ(table.devices.size(), 1u);
    EXPECT_EQ(table.devices[0].path, (folder / "cable.sock").string());
    EXPECT_EQ(table.devices[0].product, "QX-V9 (cable)");
    EXPECT_EQ(table.link_state, LinkState::Cable);

    WiredReport report = Command(0x0E, 0xA5, {0x2E});
    ASSERT_TRUE(SendWiredCommand(rig.manager, report));
    EXPECT_EQ(report[0], kAnswerMark);
    EXPECT_EQ(report[1], 0x0E);
    std::string text;
    ASSERT_TRUE(ReadVersionText(rig.manager, VersionKind::Mouse, text));
    EXPECT_EQ(text, "1.0.3");

    served.server.PushInputReport(VirtualMouse::Notification(0x10, 2, 4));
    std::array<uint8_t, 21> poll{};
    // A 5000 ms bound, since the system clock runs: the report crosses the socket from the server
    // thread.
    ASSERT_EQ(ReadInputReport(rig.manager, poll, 5000), 21);
    EXPECT_EQ(poll[1], kNotificationMark);
    EXPECT_EQ(poll[9], 2);
}

TEST(SocketBackend, AWaitForInputEndsOnAReportOrAWakeAndReadsNothing)
{
    const fs::path folder = SocketTestFolder("wait");
    ServedMouse served(VirtualKind::Cable, folder / "cable.sock");
    SocketRig rig(folder);
    rig.Scan();
    Waker wake;
    // TimedOut after 50 ms with nothing queued and no wake.
    EXPECT_EQ(WaitForInput(rig.manager, wake.Fd(), 50), InputWait::TimedOut);

    served.server.PushInputReport(VirtualMouse::Notification(0x11, 5, 0));
    EXPECT_EQ(WaitForInput(rig.manager, wake.Fd(), 5000), InputWait::Report);
    // A wake wins over a report that waits at the same time; the report stays.
    wake.Wake();
    // WaitForInput reads nothing, so the report pushed earlier is still there after both waits.
    EXPECT_EQ(WaitForInput(rig.manager, wake.Fd(), 5000), InputWait::Woken);
    wake.Clear();
    std::array<uint8_t, 21> poll{};
    ASSERT_EQ(ReadInputReport(rig.manager, poll, 0), 21);
    EXPECT_EQ(poll[9], 5);
    // The poll consumed it, so the next wait times out again.
    EXPECT_EQ(WaitForInput(rig.manager, wake.Fd(), 50), InputWait::TimedOut);
}

TEST(SocketBackend, StaleSocketIsRemovedAndHiddenFilesIgnored)
{
    const fs::path folder = SocketTestFolder("stale");
    MakeStaleSocket(folder / "killed.sock");
    MakeStaleSocket(folder / ".binding.sock");
    ServedMouse served(VirtualKind::Receiver, folder / "receiver.sock");
    SocketHidBackend backend(folder);
    // Enumerate removes the dead socket, skips the dot-prefixed file, and lists the receiver's two
    // interfaces, the second with the receiver usage page.
    const auto interfaces = backend.Enumerate();
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(interfaces[1].usage_page, kReceiverUsagePage);
    EXPECT_FALSE(fs::exists(folder / "killed.sock"));
    EXPECT_TRUE(fs::exists(folder / ".binding.sock")) << "not ours to remove";
    // The removed path can no longer be opened.
    EXPECT_FALSE(backend.Open((folder / "killed.sock").string()));
}

TEST(SocketBackend, SecondMouseOfTheSameNameIsRefused)
{
    const fs::path folder = SocketTestFolder("twice");
    ServedMouse first(VirtualKind::Cable, folder / "m.sock");
    VirtualMouseServer second(MouseOfKind(VirtualKind::Cable), folder / "m.sock");
    // The second server does not take over a name in use and leaves the first one's file in place.
    EXPECT_FALSE(second.IsPublished());
    EXPECT_TRUE(fs::exists(folder / "m.sock"));
}

TEST(SocketBackend, MouseThatVanishesMidExchange)
{
    const fs::path folder = SocketTestFolder("vanish");
    auto served = std::make_unique<ServedMouse>(VirtualKind::Cable, folder / "cable.sock");
    served->mouse->SetFaults({.vanish_after = 1});
    SocketRig rig(folder);
    rig.Scan();
    ASSERT_EQ(rig.manager.GetLinkState(), LinkState::Cable);
    WiredReport report = Command(0x30);
    EXPECT_FALSE(SendWiredCommand(rig.manager, report));
    // Destroying the served mouse stops its server, which removes the socket file.
    served.reset();
    EXPECT_FALSE(fs::exists(folder / "cable.sock"));
    rig.Scan();
    EXPECT_TRUE(rig.manager.Snapshot().devices.empty());
}

// qxv9-virtual-mouse, started and stopped like a user would.
class VirtualMouseProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = ExecutableFolder() / "qxv9-virtual-mouse";
        if (!fs::exists(program))
            GTEST_SKIP() << "build qxv9-virtual-mouse to run this test";
        std::error_code ec;
        // A clean folder, so files left by an earlier run are not taken for arrivals.
        fs::remove_all(VirtualDeviceFolder(), ec);
    }

    // The exit status after `signal`.
    static int Stop(ChildProcess& mouse, int signal)
    {
        mouse.Signal(signal);
        // The exit status within 10 s, or -1 if the program has not ended by then.
        return mouse.Wait(10000).value_or(-1);
    }

    // Changes arrive on the notifier's thread and are appended under mutex; WaitFor holds the lock
    // while it waits up to 10 s.
    struct Events {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<DeviceChange> changes;

        bool WaitFor(DeviceChangeKind kind, const std::string& path)
        {
            std::unique_lock lock(mutex);
            return cv.wait_for(lock, std::chrono::seconds(10), [&] {
                // Matches any change recorded so far, including one that came before WaitFor was
                // called.
                return std::any_of(changes.begin(), changes.end(),
                                   [&](const DeviceChange& c) { return c.kind == kind && c.path == path; });
            });
        }
    };

    fs::path program;
};

TEST_F(VirtualMouseProgram, StartingIsAnArrivalStoppingOrKillingARemoval)
{
    Events events;
    DeviceNotifications notifications(
        [&](const DeviceChange& change) {
            std::lock_guard lock(events.mutex);
            events.changes.push_back(change);
            events.cv.notify_all();
        },
        VirtualDeviceFolder());
    const std::string socket = (VirtualDeviceFolder() / "spawned.sock").string();

    ChildProcess receiver;
    ASSERT_TRUE(receiver.Start(program.string(), {"--kind", "receiver", "--name", "spawned"}));
    // The arrival of the socket file is awaited before scanning, so the scan finds the spawned
    // receiver.
    ASSERT_TRUE(events.WaitFor(DeviceChangeKind::Arrival, socket));
    SocketRig rig(VirtualDeviceFolder());
    rig.Scan();
    EXPECT_EQ(rig.manager.GetLinkState(), LinkState::Receiver);
    std::string text;
    ReadVersionText(rig.manager, VersionKind::Receiver, text);
    EXPECT_EQ(text, "2.1.0");

    // SIGTERM lets the program end normally with status 0 and remove its socket.
    EXPECT_EQ(Stop(receiver, SIGTERM), 0);
    EXPECT_TRUE(events.WaitFor(DeviceChangeKind::Removal, socket));
    EXPECT_FALSE(fs::exists(socket)) << "removed on exit";

    events.changes.clear();
    ChildProcess cable;
    ASSERT_TRUE(cable.Start(program.string(), {"--kind", "cable", "--name", "spawned"}));
    ASSERT_TRUE(events.WaitFor(DeviceChangeKind::Arrival, socket));
    // The status for a kill is 128 plus the signal number, and the killed program leaves its
    // socket file.
    EXPECT_EQ(Stop(cable, SIGKILL), 128 + SIGKILL);
    // The removal is still reported, though the file stays.
    EXPECT_TRUE(events.WaitFor(DeviceChangeKind::Removal, socket));
    EXPECT_TRUE(fs::exists(socket)) << "a killed process leaves its file";
    rig.Scan();
    // The scan removes the stale file left by the kill and lists no device.
    EXPECT_TRUE(rig.manager.Snapshot().devices.empty());
    EXPECT_FALSE(fs::exists(socket)) << "the scan removed the stale file";
}

TEST_F(VirtualMouseProgram, BadOptionsAreAUsageError)
{
    // Each option is given alone: --kind and --latency without their values, and an unknown
    // option; each must end with status 2.
    for (const char* bad : {"--kind", "--latency", "--frobnicate"}) {
        SCOPED_TRACE(bad);
        ChildProcess mouse;
        ASSERT_TRUE(mouse.Start(program.string(), {bad}));
        EXPECT_EQ(mouse.Wait(10000), 2);
    }
}

}  // namespace
