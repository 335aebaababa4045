// The device table read from one thread while another rescans and a third
// sends commands: snapshots stay whole and no handle is freed under a user.
#include "support/mouse_rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace qxtest;

namespace {

TEST(ManagerThreads, SnapshotsAndCommandsDuringRescans)
{
    // The rig runs on the system clock here, so the waits inside scans and exchanges take real
    // time while the three threads interleave.
    VirtualRig rig(&SystemClock());
    rig.Plug(rig.Mouse(VirtualKind::Cable), "c");
    rig.Plug(rig.Mouse(VirtualKind::Bluetooth), "bt");
    rig.Scan();
    // A finished scan with a cable and a Bluetooth mouse plugged lists both devices, reports the
    // cable link and sets current on the cable's vid, which is what every whole snapshot must
    // show.
    const DeviceModeEntry& cable = ModeOf(rig.filters, LinkState::Cable);

    std::atomic<bool> done{false};
    std::atomic<int> bad_snapshots{0};
    std::atomic<int> wrong_answers{0};
    std::thread reader([&] {
        while (!done) {
            const DeviceTableSnapshot table = rig.manager->Snapshot();
            // Between a scan's close and its end the table is empty; otherwise it is whole.
            if (!table.devices.empty()
                && (table.devices.size() != 2 || table.link_state != LinkState::Cable || table.current < 0
                    || table.devices[table.current].vid != cable.vid))
                ++bad_snapshots;
            std::vector<HidDeviceInfo> found;
            rig.manager->DevicesOfCurrentType(found);
            rig.manager->GetLinkState();
        }
    });
    std::thread worker([&] {
        while (!done) {
            WiredReport report = Command(0x30);
            // A send may fail while a scan has the device closed; only a send that succeeds must
            // hold the answer mark and the code 0x30 it asked for.
            if (SendWiredCommand(*rig.manager, report) && (report[0] != kAnswerMark || report[1] != 0x30))
                ++wrong_answers;
        }
    });
    for (int i = 0; i < 200; ++i)
        rig.Scan();
    // Set only after all 200 scans; both threads are joined before the counters are read, so no
    // increment is lost.
    done = true;
    reader.join();
    worker.join();
    EXPECT_EQ(bad_snapshots, 0);
    EXPECT_EQ(wrong_answers, 0);

    WiredReport report = Command(0x30);
    EXPECT_TRUE(SendWiredCommand(*rig.manager, report));
}

TEST(ManagerThreads, HotPlugWhileExchanging)
{
    VirtualRig rig(&SystemClock());
    const std::string receiver = rig.Plug(rig.Mouse(VirtualKind::Receiver), "r");
    rig.Scan();
    std::atomic<bool> done{false};
    // Each loop plugs a cable, queues a notification on the receiver and pulls the cable again, so
    // a scan may or may not see the cable.
    std::thread plugger([&] {
        while (!done) {
            const std::string cable = rig.Plug(rig.Mouse(VirtualKind::Cable), "c");
            rig.backend->PushInputReport(receiver, VirtualMouse::Notification(0xD0, 50, 0));
            rig.backend->Unplug(cable);
        }
    });
    for (int i = 0; i < 30; ++i) {
        rig.Scan();
        WiredReport report = Command(0x30);
        // Results go unchecked: the loop only has to end without a hang while devices come and go.
        SendWiredCommand(*rig.manager, report);
        std::array<uint8_t, 21> poll{};
        ReadInputReport(*rig.manager, poll, 0);
    }
    done = true;
    plugger.join();
    // Every plugger loop ends with the cable unplugged, so this last scan finds only the receiver.
    rig.Scan();
    EXPECT_EQ(rig.manager->GetLinkState(), LinkState::Receiver);
    WiredReport report = Command(0x30);
    EXPECT_TRUE(SendWiredCommand(*rig.manager, report));
}

}  // namespace
