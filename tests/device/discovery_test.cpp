// Discovery over in-process virtual mice: which entries a scan builds, the
// link state, and the interface that commands go to.
#include "support/mouse_rig.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace qxtest;

namespace {

// One virtual mouse to plug: its kind and the name that ends its path. vid and pid stay -1 to use
// the rig's mouse for that kind; any other value builds a mouse with those ids.
struct Plugged {
    VirtualKind kind;
    const char* name;
    int vid = -1;  // other ids than config.xml's
    int pid = -1;
};

// One expected table entry, with dev_mode given as the number of its LinkState.
struct Expected {
    int dev_mode;
    bool online;
    bool has_handle;
    const char* name;
};

// Mice plugged in order, the table entries expected in that same order, the resulting link state
// and the interface commands should go to.
struct DiscoveryCase {
    const char* title;
    std::vector<Plugged> mice;
    std::vector<Expected> entries;
    LinkState state;
    const char* chosen;  // name of the interface commands go to, or ""
};

// Gives the path the virtual backend reports for a mouse plugged under name, e.g. "c" becomes
// "virtual:c"; table paths and the current handle's path are compared with it.
std::string PathOf(const std::string& name)
{
    return "virtual:" + std::string(name);
}

// Pins the scan rules: a receiver whose mouse is asleep is listed offline and sets no link, a
// Bluetooth entry has no handle and so is never chosen for commands though it sets the link state,
// a cable outranks a receiver, an asleep receiver does not block a later online one, and ids
// outside the configuration give no entry.
TEST(Discovery, EntriesLinkStateAndChosenInterface)
{
    const DiscoveryCase cases[] = {
        {"nothing plugged", {}, {}, LinkState::None, ""},
        {"cable", {{VirtualKind::Cable, "c"}}, {{0, true, true, "c"}}, LinkState::Cable, "c"},
        {"receiver, mouse on", {{VirtualKind::Receiver, "r"}}, {{1, true, true, "r"}}, LinkState::Receiver, "r"},
        {"receiver, mouse asleep", {{VirtualKind::ReceiverOffline, "r"}}, {{1, false, true, "r"}}, LinkState::None, ""},
        {"receiver kind 3", {{VirtualKind::Receiver3, "r3"}}, {{3, true, true, "r3"}}, LinkState::Receiver3, "r3"},
        {"Bluetooth", {{VirtualKind::Bluetooth, "bt"}}, {{2, true, false, "bt"}}, LinkState::Bluetooth, ""},
        {"receiver and cable: the cable wins",
         {{VirtualKind::Receiver, "r"}, {VirtualKind::Cable, "c"}},
         {{1, true, true, "r"}, {0, true, true, "c"}},
         LinkState::Cable,
         "c"},
        {"unsupported ids with a command collection", {{VirtualKind::Cable, "other", 0x1234, 0x5678}}, {},
         LinkState::None, ""},
        {"two kind-1 receivers, the first asleep",
         {{VirtualKind::ReceiverOffline, "r1"}, {VirtualKind::Receiver, "r2"}},
         {{1, false, true, "r1"}, {1, true, true, "r2"}},
         LinkState::None,
         ""},
        {"asleep receiver and kind 3", {{VirtualKind::ReceiverOffline, "r1"}, {VirtualKind::Receiver3, "r3"}},
         {{1, false, true, "r1"}, {3, true, true, "r3"}}, LinkState::Receiver3, "r3"},
    };
    for (const DiscoveryCase& c : cases) {
        SCOPED_TRACE(c.title);
        VirtualRig rig;
        for (const Plugged& p : c.mice) {
            // rig.Mouse gives the kind's mouse with configured ids; a non-negative vid replaces it
            // with a mouse of the same kind but other ids.
            auto mouse = rig.Mouse(p.kind);
            if (p.vid >= 0)
                mouse = std::make_shared<VirtualMouse>(p.kind, p.vid, p.pid);
            rig.Plug(mouse, p.name);
        }
        rig.Scan();

        const DeviceTableSnapshot table = rig.manager->Snapshot();
        // The table counts as opened even when nothing is plugged.
        EXPECT_TRUE(table.opened);
        ASSERT_EQ(table.devices.size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            SCOPED_TRACE(i);
            const HidDeviceInfo& d = table.devices[i];
            // Entries keep plugging order, and each entry's index equals its position in the
            // table.
            EXPECT_EQ(d.index, static_cast<int>(i));
            const LinkState dev_mode = static_cast<LinkState>(c.entries[i].dev_mode);
            EXPECT_EQ(d.dev_mode, dev_mode);
            EXPECT_EQ(d.dev_type, kServedDeviceType);
            EXPECT_EQ(d.online, c.entries[i].online);
            EXPECT_EQ(d.has_handle, c.entries[i].has_handle);
            EXPECT_EQ(d.path, PathOf(c.entries[i].name));
            // The expected ids come from the configured mode of the same link state in
            // rig.filters, not from the test case.
            const DeviceModeEntry& mode = ModeOf(rig.filters, dev_mode);
            EXPECT_EQ(d.vid, mode.vid);
            EXPECT_EQ(d.pid, mode.pid);
        }
        EXPECT_EQ(table.link_state, c.state);
        EXPECT_EQ(rig.manager->GetLinkState(), c.state);

        const std::shared_ptr<HidHandle> current = rig.manager->CurrentDevice();
        // An empty chosen name means no interface is current, and the table's current index must
        // then be -1.
        if (*c.chosen) {
            ASSERT_TRUE(current);
            EXPECT_EQ(current->Path(), PathOf(c.chosen));
            ASSERT_GE(table.current, 0);
            EXPECT_EQ(table.devices[table.current].path, PathOf(c.chosen));
        } else {
            EXPECT_FALSE(current);
            EXPECT_EQ(table.current, -1);
        }
    }
}

TEST(Discovery, CommandsGoToTheCableWhenAReceiverIsThereToo)
{
    VirtualRig rig;
    const std::string receiver = rig.Plug(rig.Mouse(VirtualKind::Receiver), "r");
    const std::string cable = rig.Plug(rig.Mouse(VirtualKind::Cable), "c");
    rig.Scan();
    // The scan already wrote one status query to the receiver; counting it first lets the test
    // show that the command adds one write to the cable and none to the receiver.
    const size_t receiver_writes = rig.Writes(receiver).size();  // the status query
    WiredReport report = Command(0x30);
    ASSERT_TRUE(SendWiredCommand(*rig.manager, report));
    EXPECT_EQ(rig.Writes(cable).size(), 1u);
    EXPECT_EQ(rig.Writes(receiver).size(), receiver_writes);
}

// With rig.filters cleared before Scan no ids are known, so the cable gets no entry;
// DevicesOfCurrentType then returns false and the link is None, while the manager still reports
// itself opened.
TEST(Discovery, NoConfigurationFindsNothing)
{
    VirtualRig rig;
    rig.Plug(rig.Mouse(VirtualKind::Cable), "c");
    rig.filters.clear();
    rig.Scan();
    std::vector<HidDeviceInfo> found;
    EXPECT_FALSE(rig.manager->DevicesOfCurrentType(found));
    EXPECT_EQ(rig.manager->GetLinkState(), LinkState::None);
    EXPECT_TRUE(rig.manager->IsOpened());
}

TEST(Discovery, ReceiverStatusQuery)
{
    // The receiver's kind and faults, whether its entry must come out online, and how many status
    // queries the scan must send.
    struct Case {
        const char* name;
        VirtualKind kind;
        VirtualFaults faults;
        bool online;
        size_t writes;
    };
    // A status answer whose mark byte is not 0x8C makes the scan send the query once more; a
    // missing answer, or a wrong mark twice, leaves the receiver online, so only a well-marked
    // answer from an asleep mouse marks it offline.
    const Case cases[] = {
        {"mouse on", VirtualKind::Receiver, {}, true, 1},
        {"mouse off", VirtualKind::ReceiverOffline, {}, false, 1},
        {"no answer counts as online", VirtualKind::ReceiverOffline, {.no_answer = true}, true, 2},
        {"status byte not 0x8C: sent once more", VirtualKind::ReceiverOffline, {.wrong_mark = 1}, false, 2},
        {"twice not 0x8C: stays online", VirtualKind::ReceiverOffline, {.wrong_mark = 2}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualRig rig;
        auto mouse = rig.Mouse(c.kind);
        mouse->SetFaults(c.faults);
        const std::string path = rig.Plug(mouse, "r");
        rig.Scan();
        const auto table = rig.manager->Snapshot();
        ASSERT_EQ(table.devices.size(), 1u);
        EXPECT_EQ(table.devices[0].online, c.online);
        const auto writes = rig.Writes(path);
        ASSERT_EQ(writes.size(), c.writes);
        // Each query is a 65-byte buffer: a zero byte, then 01 00 81 01, and bytes 1 to 64 must
        // sum to 0xA1 modulo 256.
        for (const auto& w : writes) {
            ASSERT_EQ(w.bytes.size(), 65u);
            EXPECT_EQ(w.bytes[0], 0x00);
            const std::vector<uint8_t> query(w.bytes.begin() + 1, w.bytes.begin() + 5);
            EXPECT_EQ(query, (std::vector<uint8_t>{0x01, 0x00, 0x81, 0x01}));
            EXPECT_EQ(std::accumulate(w.bytes.begin() + 1, w.bytes.end(), 0u) % 256, 0xA1u);
        }
    }
}

// An interface the backend refuses to open is kept out of devices and listed in inaccessible with
// its path and usage page; once it can be opened again, the next scan empties that list and the
// cable sets the link.
TEST(Discovery, InterfaceThatCannotBeOpenedIsListedAsInaccessible)
{
    VirtualRig rig;
    const std::string path = rig.Plug(rig.Mouse(VirtualKind::Cable), "c");
    rig.backend->SetAccessible(path, false);
    rig.Scan();
    const auto table = rig.manager->Snapshot();
    EXPECT_TRUE(table.devices.empty());
    ASSERT_EQ(table.inaccessible.size(), 1u);
    EXPECT_EQ(table.inaccessible[0].path, path);
    EXPECT_EQ(table.inaccessible[0].usage_page, kWiredUsagePage);

    rig.backend->SetAccessible(path, true);
    rig.Scan();
    EXPECT_TRUE(rig.manager->Snapshot().inaccessible.empty());
    EXPECT_EQ(rig.manager->GetLinkState(), LinkState::Cable);
}

TEST(Discovery, UnpluggedMouseIsGoneAfterTheNextScan)
{
    VirtualRig rig;
    const std::string path = rig.Plug(rig.Mouse(VirtualKind::Cable), "c");
    rig.Scan();
    ASSERT_EQ(rig.manager->GetLinkState(), LinkState::Cable);
    // Held across the unplug so a handle outlives the table entry that gave it.
    const std::shared_ptr<HidHandle> held = rig.manager->CurrentDevice();
    rig.backend->Unplug(path);
    rig.Scan();
    EXPECT_EQ(rig.manager->GetLinkState(), LinkState::None);
    EXPECT_FALSE(rig.manager->CurrentDevice());
    // A handle someone still holds stays valid; it just fails.
    std::array<uint8_t, 65> in{};
    EXPECT_EQ(held->Device().Read(in, 0), -1);
}

// FindDevice returns the table index of the entry with those ids and that link state, or -1; the
// receiver, plugged first, is index 0, and matching ids with the wrong link state still give -1.
TEST(DeviceTable, FindDeviceAndDevicesOfCurrentType)
{
    VirtualRig rig;
    rig.Plug(rig.Mouse(VirtualKind::Receiver), "r");
    rig.Plug(rig.Mouse(VirtualKind::Cable), "c");
    // Before any scan the table is empty, so every lookup gives -1.
    EXPECT_EQ(rig.manager->FindDevice(0, 0, LinkState::Cable), -1) << "empty table";
    rig.Scan();
    const DeviceModeEntry& cable = ModeOf(rig.filters, LinkState::Cable);
    const DeviceModeEntry& receiver = ModeOf(rig.filters, LinkState::Receiver);
    EXPECT_EQ(rig.manager->FindDevice(receiver.vid, receiver.pid, LinkState::Receiver), 0);
    EXPECT_EQ(rig.manager->FindDevice(cable.vid, cable.pid, LinkState::Cable), 1);
    EXPECT_EQ(rig.manager->FindDevice(cable.vid, cable.pid, LinkState::Receiver), -1);

    std::vector<HidDeviceInfo> found;
    EXPECT_TRUE(rig.manager->DevicesOfCurrentType(found));
    EXPECT_EQ(found.size(), 2u);
    // No entry has type 102, so the found list is emptied yet the call returns true, and the link
    // state drops to None; setting type 0 lists both entries again.
    rig.manager->SetCurrentDeviceType(102);
    EXPECT_TRUE(rig.manager->DevicesOfCurrentType(found));
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(rig.manager->GetLinkState(), LinkState::None) << "only entries of the current type count";
    rig.manager->SetCurrentDeviceType(0);
    EXPECT_TRUE(rig.manager->DevicesOfCurrentType(found));
    EXPECT_EQ(found.size(), 2u);

    // After CloseAll the manager is not opened, DevicesOfCurrentType returns false, and lookups
    // give -1 even for ids found before.
    rig.manager->CloseAll();
    EXPECT_FALSE(rig.manager->IsOpened());
    EXPECT_FALSE(rig.manager->DevicesOfCurrentType(found));
    EXPECT_EQ(rig.manager->FindDevice(cable.vid, cable.pid, LinkState::Cable), -1);
}

// Two filters share one vid and pid; every lookup answers from the one added first, type 101 and
// Receiver, and a pair with no filter gives type 0 and LinkState::None.
TEST(DeviceTable, FiltersAnswerForTheFirstMatchingPair)
{
    VirtualRig rig;
    rig.manager->AddFilter(0x3554, 0x1111, "", 101, LinkState::Receiver);
    rig.manager->AddFilter(0x3554, 0x1111, "", 102, LinkState::Receiver3);
    EXPECT_TRUE(rig.manager->IsSupported(0x3554, 0x1111));
    EXPECT_EQ(rig.manager->DevTypeOf(0x3554, 0x1111), 101);
    EXPECT_EQ(rig.manager->DevModeOf(0x3554, 0x1111), LinkState::Receiver);
    EXPECT_FALSE(rig.manager->IsSupported(0x3554, 0x2222));
    EXPECT_EQ(rig.manager->DevTypeOf(0x3554, 0x2222), 0);
    EXPECT_EQ(rig.manager->DevModeOf(0x3554, 0x2222), LinkState::None);
    rig.manager->ClearFilters();
    EXPECT_FALSE(rig.manager->IsSupported(0x3554, 0x1111));
}

// Of four entries only indexes 0 and 2, both type 101, are kept, still in their original order;
// type 7 and type 0 are dropped.
TEST(DeviceTable, FilterListKeepsTheServedTypeInFileOrder)
{
    std::vector<DeviceModeEntry> modes(4);
    modes[0].device_type = 101;
    modes[0].dev_mode = LinkState::Receiver;
    modes[1].device_type = 7;
    modes[2].device_type = 101;
    modes[2].dev_mode = LinkState::Cable;
    modes[3].device_type = 0;
    const auto list = FilterList(modes);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].dev_mode, LinkState::Receiver);
    EXPECT_EQ(list[1].dev_mode, LinkState::Cable);
}

// A path counts as Bluetooth only when it has both the prefix of the first three paths and the
// COL02 collection, matched without regard to case; the COL01 path and the plain interface or
// hidraw paths are rejected.
TEST(BluetoothMarks, PathsThatCarryBothMarks)
{
    struct Case {
        const char* path;
        bool bluetooth;
    };
    const Case cases[] = {
        {"\\\\?\\HID#{00001812-0000-1000-8000-00805f9b34fb}_DEV_VID&023554_PID&F5A3&COL02#9&1&0001#{4d1e55b2}\\KBD",
         true},
        {"\\\\?\\hid#{00001812-0000-1000-8000-00805f9b34fb}_dev_vid&023554&col02#kbd", true},
        {"\\\\?\\HID#{00001812-0000-1000-8000-00805F9B34FB}_DEV_VID&023554_PID&F5A3&COL01#9&1&0000", false},
        {"\\\\?\\HID#VID_3554&PID_F5A1&MI_01#KBD", false},
        {"/dev/hidraw3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(HasBluetoothMarks(c.path), c.bluetooth);
    }
}

}  // namespace
