/*
 * Builds test mice on an in-process HID backend beneath a real HidDeviceManager, giving each mouse
 * the vid and pid its kind maps to among the filtered identities of the resource folder's
 * config.xml. VirtualRig owns the manager, which owns the backend; the rig keeps a raw pointer to
 * that backend to plug mice in and to read back the requests written to them. TestDevice plugs one
 * mouse in under a per-process name and scans, so the manager finds it the way it would find real
 * hardware. Its Plug and Unplug return the DeviceChange a hot-plug watch would deliver.
 */
#include "support/mouse_rig.h"

#include "device/device_change.h"
#include "platform/device_notifications.h"
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace qxtest {

std::vector<DeviceModeEntry> TestModes()
{
    std::vector<DeviceModeEntry> modes = LoadDeviceDescriptor(ResourceFolder() / "config.xml").modes;
    // The expectation marks the test failed but lets it go on with the empty list.
    EXPECT_FALSE(modes.empty()) << "config.xml of the resource folder holds no mouse";
    return modes;
}

const DeviceModeEntry& ModeOf(const std::vector<DeviceModeEntry>& modes, LinkState dev_mode)
{
    for (const DeviceModeEntry& mode : modes) {
        if (mode.dev_mode == dev_mode)
            return mode;
    }
    // The test is marked failed but continues, reading a default-constructed entry; it is static
    // so the returned reference stays valid after the call.
    ADD_FAILURE() << "no identity of dev_mode " << static_cast<int>(dev_mode);
    static const DeviceModeEntry none;
    return none;
}

std::shared_ptr<VirtualMouse> MouseOfKind(VirtualKind kind)
{
    uint16_t vid = 0;
    uint16_t pid = 0;
    // On a failed lookup, vid and pid stay 0 and a mouse is still built.
    EXPECT_TRUE(IdentityForKind(FilterList(TestModes()), kind, vid, pid));
    return std::make_shared<VirtualMouse>(kind, vid, pid);
}

std::filesystem::path SocketTestFolder(const char* name)
{
    // The folder is test/<name> beside the virtual device folder. remove_all with an error code
    // tolerates a folder that is not there, so each call starts empty; create_directories throws
    // if it cannot create it.
    const std::filesystem::path folder = VirtualDeviceFolder().parent_path() / "test" / name;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    return folder;
}

VirtualRig::VirtualRig(Clock* with_clock)
{
    // Without a clock of the test's own, the rig's ManualClock member is used; it is a member, so
    // it is constructed before this body runs.
    Clock& used = with_clock ? *with_clock : clock;
    auto owned = std::make_unique<VirtualHidBackend>(used);
    // The raw pointer is taken before the move, because the manager then owns the backend and
    // keeps it alive.
    backend = owned.get();
    manager = std::make_unique<HidDeviceManager>(std::move(owned), used);
    manager->SetCurrentDeviceType(kServedDeviceType);
}

std::shared_ptr<VirtualMouse> VirtualRig::Mouse(VirtualKind kind) const
{
    uint16_t vid = 0;
    uint16_t pid = 0;
    EXPECT_TRUE(IdentityForKind(filters, kind, vid, pid));
    return std::make_shared<VirtualMouse>(kind, vid, pid);
}

std::string VirtualRig::Plug(const std::shared_ptr<VirtualMouse>& mouse, const std::string& name)
{
    return backend->Plug(mouse, name);
}

void VirtualRig::Scan()
{
    // The type is set again before every rescan, so the scan is for the served type even if a test
    // changed it.
    manager->SetCurrentDeviceType(kServedDeviceType);
    manager->Rescan(filters);
}

std::vector<VirtualRequest> VirtualRig::Writes(const std::string& path) const
{
    std::vector<VirtualRequest> writes;
    for (const VirtualRequest& request : backend->Requests(path)) {
        if (request.kind == VirtualRequest::Kind::Write)
            writes.push_back(request);
    }
    return writes;
}

// The base is built first, so filters is filled before Mouse looks the kind up in it.
TestDevice::TestDevice(Clock& clock, VirtualKind kind) : VirtualRig(&clock), mouse(Mouse(kind))
{
    Plug();
    Scan();
}

DeviceChange TestDevice::Plug()
{
    // Named for this process: the mouse's lock file lies in the suite's
    // runtime folder, which the suite's tests running at once share.
    path = VirtualRig::Plug(mouse, "mouse-" + std::to_string(::getpid()));
    DeviceChange change;
    change.kind = DeviceChangeKind::Arrival;
    change.source = DeviceSource::VirtualMouse;
    change.path = path;
    ReadArrivalIdentity(*backend, change);
    return change;
}

DeviceChange TestDevice::Unplug()
{
    // Path is kept, and a later Plug overwrites it with the new one; a removal carries only the
    // path, no identity.
    backend->Unplug(path);
    DeviceChange change;
    change.kind = DeviceChangeKind::Removal;
    change.source = DeviceSource::VirtualMouse;
    change.path = path;
    return change;
}

std::vector<Bytes> TestDevice::Commands() const
{
    std::vector<Bytes> commands;
    for (const VirtualRequest& request : Writes(path)) {
        // Only 65-byte writes with kRequestMark at byte 1 count, the layout Command() builds;
        // other writes to the same path are left out.
        if (request.bytes.size() == 65 && request.bytes[1] == kRequestMark)
            commands.push_back(request.bytes);
    }
    return commands;
}

VirtualMouseMemory TestDevice::Memory()
{
    VirtualMouseMemory copy;
    // The memory is only reachable inside the callback, so it is copied out there.
    mouse->WithMemory([&copy](VirtualMouseMemory& memory) { copy = memory; });
    return copy;
}

std::array<uint8_t, 4> TestDevice::ButtonSlot(int profile, int position)
{
    std::array<uint8_t, 4> code{};
    // Slots are four bytes each, so the valid positions are 0 to kVirtualSlotsSize/4 - 1; for
    // example, profile 2 position 3 reads bytes 12..15 of profiles[1].slots.
    if (profile < 1 || profile > kVirtualProfiles || position < 0 || position >= int(kVirtualSlotsSize / 4))
        return code;
    const VirtualMouseMemory memory = Memory();
    const auto& held = memory.profiles[size_t(profile - 1)].slots;
    std::copy_n(held.begin() + position * 4, 4, code.begin());
    return code;
}

WiredReport Command(uint8_t code, uint8_t qualifier, std::vector<uint8_t> data)
{
    // Zero-initialised, so byte 0, byte 4 and any bytes past the data stay 0; data longer than the
    // report is cut off at its end.
    WiredReport report{};
    report[1] = kRequestMark;
    report[2] = code;
    report[3] = qualifier;
    for (size_t i = 0; i < data.size() && 5 + i < report.size(); ++i)
        report[5 + i] = data[i];
    return report;
}

}  // namespace qxtest
