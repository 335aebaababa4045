// A test bench for the device link: a device manager on in-process virtual
// mice with a ManualClock, and the identities of config.xml.
#pragma once

#include "device/device_descriptor.h"
#include "device/hid_device_manager.h"
#include "device/report_transport.h"
#include "device/virtual_hid_backend.h"
#include "device/virtual_mouse.h"
#include "platform/clock.h"
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Sets up a test bench for the device link: a HidDeviceManager that owns a VirtualHidBackend, with
// one clock driving both, and mode filters loaded from the resource config.xml. A test builds mice
// whose identities come from those filters and plugs each into the backend under a name, which
// returns a path. It then calls Scan so the manager rescans with the same filters, and reads back
// the write requests that path received. Command builds the report a caller would send.
inline std::vector<DeviceModeEntry> ConfigFilterList()
{
    return FilterList(LoadDeviceDescriptor(ResourceFolder() / "config.xml").modes);
}

// Searches by dev_mode. On a miss the test is marked failed but goes on, and gets a reference to a
// static default entry, so callers need no null check.
inline const DeviceModeEntry& ModeOf(const std::vector<DeviceModeEntry>& filters, int dev_mode)
{
    for (const DeviceModeEntry& mode : filters) {
        if (mode.dev_mode == dev_mode)
            return mode;
    }
    ADD_FAILURE() << "config.xml has no identity of dev_mode " << dev_mode;
    static const DeviceModeEntry none;
    return none;
}

struct VirtualRig {
    ManualClock clock;
    VirtualHidBackend* backend = nullptr;  // owned by the manager
    std::unique_ptr<HidDeviceManager> manager;
    std::vector<DeviceModeEntry> filters = ConfigFilterList();

    explicit VirtualRig(Clock* with_clock = nullptr)
    {
        // When an external clock is given, the backend and the manager both use it instead of the
        // member clock.
        Clock& used = with_clock ? *with_clock : clock;
        auto owned = std::make_unique<VirtualHidBackend>(used);
        // Takes the raw pointer before the move hands ownership to the manager; the pointer is
        // usable only while manager lives.
        backend = owned.get();
        manager = std::make_unique<HidDeviceManager>(std::move(owned), used);
        manager->SetCurrentDeviceType(kServedDeviceType);
    }

    std::shared_ptr<VirtualMouse> Mouse(VirtualKind kind) const
    {
        uint16_t vid = 0;
        uint16_t pid = 0;
        // If the lookup fails the test is marked failed, and the mouse is still built with vid and
        // pid 0.
        EXPECT_TRUE(IdentityForKind(filters, kind, vid, pid));
        return std::make_shared<VirtualMouse>(kind, vid, pid);
    }

    std::string Plug(const std::shared_ptr<VirtualMouse>& mouse, const std::string& name)
    {
        return backend->Plug(mouse, name);
    }

    void Scan() { manager->Rescan(filters); }

    // Writes the mouse saw, in order.
    std::vector<VirtualRequest> Writes(const std::string& path) const
    {
        std::vector<VirtualRequest> writes;
        // Requests holds every kind of traffic for the path; only writes are kept, in the order
        // they came.
        for (const VirtualRequest& request : backend->Requests(path)) {
            if (request.kind == VirtualRequest::Kind::Write)
                writes.push_back(request);
        }
        return writes;
    }
};

// A command report as a caller builds it: code, qualifier, data bytes from 5 on.
inline WiredReport Command(uint8_t code, uint8_t qualifier = 0xA5, std::vector<uint8_t> data = {})
{
    WiredReport report{};
    report[1] = kRequestMark;
    report[2] = code;
    report[3] = qualifier;
    // Bytes 0 and 4 stay zero. Data that does not fit after byte 5 is cut at the report's end.
    for (size_t i = 0; i < data.size() && 5 + i < report.size(); ++i)
        report[5 + i] = data[i];
    return report;
}
