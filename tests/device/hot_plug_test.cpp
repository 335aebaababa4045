// Hot-plug: what an arrival or removal means, the identity read from a
// hidraw node, and events reaching the callback from the virtual mouse folder.
#include "device/device_change.h"
#include "device/socket_hid_backend.h"
#include "device/virtual_mouse_server.h"
#include "platform/device_notifications.h"
#include "support/mouse_rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

// Generic Desktop page with the Mouse usage, as the mouse descriptor below declares; the other two
// pair the rig's wired and receiver usage pages with their usages.
constexpr HidUsage kMouseCollection{0x0001, 0x0002};
constexpr HidUsage kWiredCollection{kWiredUsagePage, kWiredUsage};
constexpr HidUsage kReceiverCollection{kReceiverUsagePage, kReceiverUsage};

// Builds a change as the notifier reports it; a bus of 0 leaves the identity unknown, so
// Change(kind, path) stands for a node whose ids could not be read.
DeviceChange Change(DeviceChangeKind kind, const std::string& path, uint16_t bus = 0, uint16_t vid = 0,
                    uint16_t pid = 0, std::vector<HidUsage> collections = {})
{
    DeviceChange change;
    change.kind = kind;
    change.path = path;
    change.identity.known = bus != 0;
    change.identity.bus = bus;
    change.identity.vid = vid;
    change.identity.pid = pid;
    change.identity.collections = std::move(collections);
    return change;
}

// Shapes a table entry from a configured mode: ids narrowed to 16 bits, its link state, the served
// type and the given path, which removal cases are matched against.
HidDeviceInfo TableEntry(const DeviceModeEntry& mode, const std::string& path)
{
    HidDeviceInfo info;
    info.vid = static_cast<uint16_t>(mode.vid);
    info.pid = static_cast<uint16_t>(mode.pid);
    info.dev_mode = mode.dev_mode;
    info.dev_type = kServedDeviceType;
    info.path = path;
    return info;
}

// DeviceChangeTask takes the change, the filters, a table snapshot and whether a mouse is
// connected. The cases show an arrival asks for a rescan when a configured identity is not yet in
// the table, when a wired collection appears while not connected, or for Bluetooth by bus or path
// marks; a removal asks only while connected, for a path in the table, a path with the cable's
// interface mark, or a Bluetooth path.
TEST(DeviceChangeTask, DecidesByIdentityPathAndMarks)
{
    const auto filters = FilterList(TestModes());
    const DeviceModeEntry& cable = ModeOf(filters, LinkState::Cable);
    const DeviceModeEntry& receiver = ModeOf(filters, LinkState::Receiver);
    const DeviceModeEntry& bluetooth = ModeOf(filters, LinkState::Bluetooth);
    const DeviceModeEntry& receiver3 = ModeOf(filters, LinkState::Receiver3);
    // Narrows the int ids of a configured mode to the 16-bit fields of an identity.
    const auto u16 = [](int v) { return static_cast<uint16_t>(v); };
    using K = DeviceChangeKind;

    // Three tables: empty, only the cable, and every configured mode at its own hidraw node.
    DeviceTableSnapshot empty;
    DeviceTableSnapshot with_cable;
    with_cable.devices = {TableEntry(cable, "/dev/hidraw4")};
    DeviceTableSnapshot with_all;
    with_all.devices = {TableEntry(cable, "/dev/hidraw4"), TableEntry(receiver, "/dev/hidraw6"),
                        TableEntry(bluetooth, "/dev/hidraw8"), TableEntry(receiver3, "/dev/hidraw9")};
    // Arrives with no readable identity, so only the marks in its path can make it count as
    // Bluetooth.
    const std::string windows_bt = "\\\\?\\HID#{00001812-0000-1000-8000-00805f9b34fb}_DEV_VID&02"
                                   "3554_PID&F5A3&COL02#8&2&0001#KBD";

    struct Case {
        const char* name;
        DeviceChange change;
        const DeviceTableSnapshot* table;
        bool connected;
        int task;
    };
    const Case cases[] = {
        {"cable arrives", Change(K::Arrival, "/dev/hidraw4", kHidBusUsb, u16(cable.vid), u16(cable.pid),
                                 {kMouseCollection, kWiredCollection}), &empty, false, kTaskDeviceArrived},
        {"receiver arrives", Change(K::Arrival, "/dev/hidraw6", kHidBusUsb, u16(receiver.vid), u16(receiver.pid),
                                    {kMouseCollection, kReceiverCollection}), &empty, false, kTaskDeviceArrived},
        {"another identity still missing", Change(K::Arrival, "/dev/hidraw5", kHidBusUsb, u16(cable.vid),
                                                  u16(cable.pid), {kWiredCollection}), &with_cable, true,
         kTaskDeviceArrived},
        {"every identity already in the table", Change(K::Arrival, "/dev/hidraw5", kHidBusUsb, u16(cable.vid),
                                                       u16(cable.pid), {kWiredCollection}), &with_all, true,
         kTaskNone},
        {"unrelated device with a wired collection while the first is missing",
         Change(K::Arrival, "/dev/hidraw7", kHidBusUsb, 0x1234, 0x5678, {kWiredCollection}), &empty, false,
         kTaskDeviceArrived},
        {"plain mouse", Change(K::Arrival, "/dev/hidraw7", kHidBusUsb, 0x1234, 0x5678, {kMouseCollection}), &empty,
         false, kTaskNone},
        {"identity unreadable", Change(K::Arrival, "/dev/hidraw7"), &empty, false, kTaskNone},
        {"Bluetooth mouse by bus and ids", Change(K::Arrival, "/dev/hidraw8", kHidBusBluetooth, u16(bluetooth.vid),
                                                  u16(bluetooth.pid), {kMouseCollection}), &with_all, true,
         kTaskDeviceArrived},
        {"Bluetooth mouse by its path marks", Change(K::Arrival, windows_bt), &with_all, true, kTaskDeviceArrived},
        {"removal while not connected", Change(K::Removal, "/dev/hidraw4"), &with_cable, false, kTaskNone},
        {"removal of a node in the table", Change(K::Removal, "/dev/hidraw4"), &with_cable, true,
         kTaskDeviceRemoved},
        {"removal of another node", Change(K::Removal, "/dev/hidraw2"), &with_cable, true, kTaskNone},
        {"removal of a path with the cable's interface mark",
         Change(K::Removal, "\\\\?\\hid#vid_3554&pid_f5a1&mi_01#7&1"), &with_cable, true, kTaskDeviceRemoved},
        {"removal of a Bluetooth path", Change(K::Removal, windows_bt), &with_cable, true, kTaskDeviceRemoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DeviceChangeTask(c.change, filters, *c.table, c.connected), c.task);
    }
}

// ReadArrivalIdentity fills a virtual path's identity from the backend: USB bus, the configured
// receiver ids and the receiver's two collections, which then lead to an arrival task; a path
// where no mouse was plugged gives false.
TEST(DeviceChangeTask, VirtualArrivalIdentityComesFromTheBackend)
{
    VirtualRig rig;
    const std::string path = rig.Plug(rig.Mouse(VirtualKind::Receiver), "r");
    DeviceChange change = Change(DeviceChangeKind::Arrival, path);
    ASSERT_TRUE(ReadArrivalIdentity(*rig.backend, change));
    EXPECT_EQ(change.identity.vid, ModeOf(rig.filters, LinkState::Receiver).vid);
    EXPECT_EQ(change.identity.bus, kHidBusUsb);
    EXPECT_EQ(change.identity.collections, (std::vector<HidUsage>{kMouseCollection, kReceiverCollection}));
    EXPECT_EQ(DeviceChangeTask(change, rig.filters, rig.manager->Snapshot(), false), kTaskDeviceArrived);

    DeviceChange gone = Change(DeviceChangeKind::Arrival, "virtual:nobody");
    EXPECT_FALSE(ReadArrivalIdentity(*rig.backend, gone));
}

// ParseHidId takes exactly three colon-separated hexadecimal fields, bus, vid and pid, in either
// case. Leading zeros are allowed but the value must fit 16 bits, so 00003554 passes and 00013554
// fails; a 0x prefix, an empty field, a missing or fourth field, or nine digits all fail.
TEST(HidIdentity, ParsesTheKernelHidId)
{
    struct Case {
        const char* text;
        bool ok;
        uint16_t bus, vid, pid;
    };
    const Case cases[] = {
        {"0005:00003554:0000F5A3", true, 5, 0x3554, 0xF5A3},
        {"0003:3554:f5a1", true, 3, 0x3554, 0xF5A1},
        {"", false, 0, 0, 0},
        {"0005:00003554", false, 0, 0, 0},
        {"0005:00003554:0000F5A3:1", false, 0, 0, 0},
        {"0005::F5A3", false, 0, 0, 0},
        {"0005:3554:", false, 0, 0, 0},
        {"0005:0x3554:F5A3", false, 0, 0, 0},
        {"0005:000013554:F5A3", false, 0, 0, 0},
        {"0005:00013554:F5A3", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DeviceIdentity identity;
        EXPECT_EQ(ParseHidId(c.text, identity), c.ok);
        // known follows the result, so a failed parse leaves the identity marked unknown.
        EXPECT_EQ(identity.known, c.ok);
        if (c.ok) {
            EXPECT_EQ(identity.bus, c.bus);
            EXPECT_EQ(identity.vid, c.vid);
            EXPECT_EQ(identity.pid, c.pid);
        }
    }
}

// TopLevelCollections walks report descriptor items and lists page and usage for each collection
// opened at nesting depth zero; nested collections, long items and stray end-collection items add
// nothing, and a cut item ends the walk keeping what was found.
TEST(HidIdentity, TopLevelCollectionsOfAReportDescriptor)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> descriptor;
        std::vector<HidUsage> collections;
    };
    const std::vector<uint8_t> mouse = {
        0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,  // Generic Desktop, Mouse, Application
        0x09, 0x01, 0xA1, 0x00,              //   Pointer, Physical (nested: not top level)
        0x05, 0x09, 0x19, 0x01, 0x29, 0x05, 0x15, 0x00, 0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02,
        0xC0, 0xC0};
    const std::vector<uint8_t> vendor = {
        0x06, 0x01, 0xFF, 0x09, 0x10, 0xA1, 0x01,  // Usage Page 0xFF01, Usage 0x10, Application
        0x09, 0x10, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08, 0x96, 0x40, 0x00, 0x81, 0x02, 0xC0};
    std::vector<uint8_t> both = mouse;
    both.insert(both.end(), vendor.begin(), vendor.end());
    // In the push and pop case the page 0x0001 pushed before the switch to 0xFF01 is restored by
    // the pop, so the collection reports {0x0001, 0x0006}; a long item whose size runs past the
    // end gives no collections.
    const Case cases[] = {
        {"mouse", mouse, {kMouseCollection}},
        {"vendor collection", vendor, {kWiredCollection}},
        {"two top-level collections", both, {kMouseCollection, kWiredCollection}},
        {"four-byte usage carries its page", {0x0B, 0x01, 0x00, 0x0A, 0xFF, 0xA1, 0x01, 0xC0}, {kReceiverCollection}},
        {"push and pop of the page",
         {0x05, 0x01, 0xA4, 0x06, 0x01, 0xFF, 0xB4, 0x09, 0x06, 0xA1, 0x01, 0xC0},
         {{0x0001, 0x0006}}},
        {"long item skipped", {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0},
         {kMouseCollection}},
        {"cut in the middle of an item", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x06, 0x01}, {kMouseCollection}},
        {"long item past the end", {0xFE, 0x40, 0x10}, {}},
        {"empty", {}, {}},
        {"stray end collections", {0xC0, 0xC0, 0x06, 0x01, 0xFF, 0x09, 0x10, 0xA1, 0x01, 0xC0}, {kWiredCollection}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TopLevelCollections(c.descriptor), c.collections);
    }
}

// Collects what the notifier reports, for a bounded wait on the test thread.
class Events {
public:
    // The callback may run on the notifier's thread, so it appends under the mutex and wakes
    // WaitFor; it captures this, so Events must outlive any notifier given it.
    DeviceNotifications::Callback Callback()
    {
        return [this](const DeviceChange& change) {
            std::lock_guard lock(mutex_);
            changes_.push_back(change);
            cv_.notify_all();
        };
    }
    // Waits up to ten seconds for a change of that kind and path, checking the queue before
    // sleeping, and removes the first match so each event is used once; other changes stay queued
    // for Pending.
    bool WaitFor(DeviceChangeKind kind, const std::string& path)
    {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(10), [&] {
            for (auto it = changes_.begin(); it != changes_.end(); ++it) {
                if (it->kind == kind && it->path == path) {
                    changes_.erase(it);
                    return true;
                }
            }
            return false;
        });
    }
    // Counts changes not yet taken by WaitFor, letting a test show nothing arrived twice or
    // unasked.
    size_t Pending()
    {
        std::lock_guard lock(mutex_);
        return changes_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<DeviceChange> changes_;
};

// The watcher runs on the folder before the server publishes its socket, and both the arrival and
// the removal carry the socket's own path.
TEST(DeviceNotifications, VirtualMouseStartAndStopReachTheCallback)
{
    const fs::path folder = SocketTestFolder("notify");
    Events events;
    DeviceNotifications notifications(events.Callback(), folder);
    ASSERT_TRUE(notifications.WatchingVirtualFolder());

    const fs::path socket = folder / "cable.sock";
    auto server = std::make_unique<VirtualMouseServer>(MouseOfKind(VirtualKind::Cable), socket);
    ASSERT_TRUE(server->IsPublished());
    // Run blocks until Stop, so it runs on its own thread and is joined before the socket's
    // removal is checked.
    std::thread serving([&] { server->Run(); });
    EXPECT_TRUE(events.WaitFor(DeviceChangeKind::Arrival, socket.string()));

    server->Stop();
    serving.join();
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_TRUE(events.WaitFor(DeviceChangeKind::Removal, socket.string()));
    // The server is destroyed before Pending is read, so anything its destruction reported would
    // also be counted.
    server.reset();
    EXPECT_EQ(events.Pending(), 0u) << "one arrival and one removal, nothing twice";
}

// The socket is published before the notifier starts, so no arrival is reported for it, yet its
// stop is still reported as a removal and nothing else is left queued.
TEST(DeviceNotifications, MouseAlreadyThereReportsOnlyItsRemoval)
{
    const fs::path folder = SocketTestFolder("existing");
    const fs::path socket = folder / "receiver.sock";
    VirtualMouseServer server(MouseOfKind(VirtualKind::Receiver), socket);
    std::thread serving([&] { server.Run(); });

    Events events;
    {
        DeviceNotifications notifications(events.Callback(), folder);
        // The mouse vanishing by a fault closes its connections like a killed process.
        server.Stop();
        serving.join();
        EXPECT_TRUE(events.WaitFor(DeviceChangeKind::Removal, socket.string()));
    }
    EXPECT_EQ(events.Pending(), 0u);
}

}  // namespace
