// The virtual mouse the benchmarks talk to: a cable mouse of config.xml
// whose every report takes `latency_ms`, in process behind the real device
// manager, as the program's own tests meet it.
#pragma once

#include "device/device_descriptor.h"
#include "device/hid_device_manager.h"
#include "device/virtual_hid_backend.h"
#include "device/virtual_mouse.h"
#include "platform/clock.h"
#include "platform/user_folders.h"

#include <memory>
#include <string>
#include <vector>

inline std::vector<DeviceModeEntry> BenchModes()
{
    return FilterList(LoadDeviceDescriptor(ResourceFolder() / "config.xml").modes);
}

inline std::shared_ptr<VirtualMouse> CableMouse(uint32_t latency_ms)
{
    uint16_t vid = 0;
    uint16_t pid = 0;
    IdentityForKind(BenchModes(), VirtualKind::Cable, vid, pid);
    auto mouse = std::make_shared<VirtualMouse>(VirtualKind::Cable, vid, pid);
    VirtualFaults faults;
    faults.latency_ms = latency_ms;
    mouse->SetFaults(faults);
    return mouse;
}

struct BenchMouse {
    explicit BenchMouse(uint32_t latency_ms)
    {
        auto owned = std::make_unique<VirtualHidBackend>(SystemClock());
        backend = owned.get();
        path = backend->Plug(CableMouse(latency_ms), "bench");
        manager = std::make_unique<HidDeviceManager>(std::move(owned), SystemClock());
        manager->SetCurrentDeviceType(kServedDeviceType);
        manager->Rescan(BenchModes());
    }

    // Reports written to the mouse so far; each one is answered.
    size_t Written() const { return backend->Requests(path).size(); }

    VirtualHidBackend* backend = nullptr;  // owned by the manager
    std::string path;
    std::unique_ptr<HidDeviceManager> manager;
};
