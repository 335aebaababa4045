// In-process virtual mice below a real device manager and the real transport:
// a rig for any number of mice, and one mouse plugged in and found by a scan.
#pragma once

#include "device/device_descriptor.h"
#include "device/hid_device_manager.h"
#include "device/report_transport.h"
#include "device/virtual_hid_backend.h"
#include "device/virtual_mouse.h"
#include "platform/clock.h"
#include "platform/device_notifications.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qxtest {

using Bytes = std::vector<uint8_t>;

// The identities of the mouse in config.xml of the resource folder.
std::vector<DeviceModeEntry> TestModes();
// The identity of `dev_mode` among `modes`; fails the test when there is none.
const DeviceModeEntry& ModeOf(const std::vector<DeviceModeEntry>& modes, LinkState dev_mode);

// A mouse of `kind` with the identity config.xml gives it.
std::shared_ptr<VirtualMouse> MouseOfKind(VirtualKind kind);
// An empty folder of its own beside the virtual mice's folder, for sockets
// of a test's mice that no other test sees.
std::filesystem::path SocketTestFolder(const char* name);

// A device manager on an in-process backend, with a ManualClock unless the
// test brings its own clock.
struct VirtualRig {
    explicit VirtualRig(Clock* with_clock = nullptr);

    // A mouse of `kind` with the identity the modes give it.
    std::shared_ptr<VirtualMouse> Mouse(VirtualKind kind) const;
    std::string Plug(const std::shared_ptr<VirtualMouse>& mouse, const std::string& name);
    void Scan();
    // Writes the mouse at `path` saw, in order.
    std::vector<VirtualRequest> Writes(const std::string& path) const;

    ManualClock clock;
    VirtualHidBackend* backend = nullptr;  // owned by the manager
    std::unique_ptr<HidDeviceManager> manager;
    std::vector<DeviceModeEntry> filters = FilterList(TestModes());
};

// One virtual mouse of `kind`, plugged in and found by a real scan.
class TestDevice : public VirtualRig {
public:
    explicit TestDevice(Clock& clock, VirtualKind kind = VirtualKind::Cable);

    // Plugs the mouse in again (its memory kept), or pulls it out; the
    // change as the hot-plug watch would tell it.
    DeviceChange Plug();
    DeviceChange Unplug();

    VirtualHidBackend& Backend() { return *backend; }
    // The command reports written to the mouse, in order.
    std::vector<Bytes> Commands() const;
    size_t CommandCount() const { return Commands().size(); }
    VirtualMouseMemory Memory();
    // The code the mouse holds for position 0..8 of `profile`'s (1..5) button
    // table; zeros outside. (Tests with Qt cannot name the slots themselves.)
    std::array<uint8_t, 4> ButtonSlot(int profile, int position);

    std::shared_ptr<VirtualMouse> mouse;
    std::string path;
};

// A command report as a caller builds it: code, qualifier, data bytes from 5 on.
WiredReport Command(uint8_t code, uint8_t qualifier = 0xA5, std::vector<uint8_t> data = {});

}  // namespace qxtest
