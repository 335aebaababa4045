// Helpers for the protocol and worker tests: a real settings store in a
// private folder, and a virtual mouse plugged in below the real device
// manager and transport.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/hid_device_manager.h"
#include "device/report_transport.h"
#include "device/virtual_hid_backend.h"
#include "device/virtual_mouse.h"
#include "store/settings_store.h"
#include "store/store_test_support.h"

namespace protocol_test {

using Bytes = std::vector<uint8_t>;

// A store opened on its own file, with the five default profiles.
class TestStore {
public:
    TestStore()
    {
        EXPECT_TRUE(store.OpenForDevice(folder.path(), "QX-V9"));
        std::vector<ProfileData> profiles;
        EXPECT_EQ(store.LoadProfiles(profiles), 1);
    }

    store_test::TempFolder folder;
    SettingsStore store;
};

// The identities of the mouse as data/config.xml gives them.
inline std::vector<DeviceModeEntry> TestModes()
{
    auto mode = [](int dev_mode, int pid) {
        DeviceModeEntry entry;
        entry.name = "QX-V9";
        entry.device_type = kServedDeviceType;
        entry.device_attr = "QX-V9";
        entry.dev_mode = dev_mode;
        entry.vid = 0x3554;
        entry.pid = pid;
        return entry;
    };
    return {mode(0, 0xF5A1), mode(1, 0xF5A2), mode(2, 0xF5A3), mode(3, 0xF5A4)};
}

// One virtual mouse on an in-process backend, found by a real scan.
class TestDevice {
public:
    explicit TestDevice(Clock& clock, VirtualKind kind = VirtualKind::Cable)
    {
        auto backend = std::make_unique<VirtualHidBackend>(clock);
        backend_ = backend.get();
        manager = std::make_unique<HidDeviceManager>(std::move(backend), clock);
        uint16_t vid = 0;
        uint16_t pid = 0;
        IdentityForKind(TestModes(), kind, vid, pid);
        mouse = std::make_shared<VirtualMouse>(kind, vid, pid);
        Plug();
        Scan();
    }

    // Plugs the mouse in again (its memory kept), or pulls it out.
    void Plug() { path = backend_->Plug(mouse, "mouse"); }
    void Unplug() { backend_->Unplug(path); }

    void Scan()
    {
        manager->SetCurrentDeviceType(kServedDeviceType);
        manager->Rescan(FilterList(TestModes()));
    }

    VirtualHidBackend& Backend() { return *backend_; }

    // The command reports written to the mouse, in order, without checksum checks.
    std::vector<Bytes> Commands() const
    {
        std::vector<Bytes> commands;
        for (const VirtualRequest& request : backend_->Requests(path)) {
            if (request.kind == VirtualRequest::Kind::Write && request.bytes.size() == 65 && request.bytes[1] == kRequestMark)
                commands.push_back(request.bytes);
        }
        return commands;
    }
    size_t CommandCount() const { return Commands().size(); }

    VirtualMouseMemory Memory()
    {
        VirtualMouseMemory copy;
        mouse->WithMemory([&copy](VirtualMouseMemory& memory) { copy = memory; });
        return copy;
    }

    std::unique_ptr<HidDeviceManager> manager;
    std::shared_ptr<VirtualMouse> mouse;
    std::string path;

private:
    VirtualHidBackend* backend_ = nullptr;
};

}  // namespace protocol_test
