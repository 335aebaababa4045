// Hot-plug of HID interfaces: hidraw nodes announced by udev, and virtual mice
// that publish themselves as sockets in the runtime folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Bus numbers as the kernel writes them in HID_ID.
constexpr uint16_t kHidBusUsb = 0x0003;
constexpr uint16_t kHidBusBluetooth = 0x0005;

// One top-level collection of a report descriptor.
struct HidUsage {
    uint16_t page = 0;
    uint16_t usage = 0;
    bool operator==(const HidUsage&) const = default;
};

// Who an interface is, as far as the event could tell.
struct DeviceIdentity {
    bool known = false;  // false: the node was gone before it could be read
    uint16_t bus = 0;
    uint16_t vid = 0;
    uint16_t pid = 0;
    std::vector<HidUsage> collections;
};

enum class DeviceChangeKind { Arrival, Removal };
enum class DeviceSource { Hidraw, VirtualMouse };

struct DeviceChange {
    DeviceChangeKind kind = DeviceChangeKind::Arrival;
    DeviceSource source = DeviceSource::Hidraw;
    std::string path;  // the node (/dev/hidrawN) or the virtual mouse's socket file
    DeviceIdentity identity;
};

// The folder where virtual mice publish their sockets: <runtime folder>/qx-v9/devices;
// empty when the runtime folder cannot be used.
std::filesystem::path VirtualDeviceFolder();

// Watches both sources on a background thread and calls `callback` there for
// each arrival and removal. Virtual mice already published when watching
// starts raise no arrival, but their later removal (or death) is reported.
class DeviceNotifications {
public:
    using Callback = std::function<void(const DeviceChange&)>;

    explicit DeviceNotifications(Callback callback, std::filesystem::path virtual_folder = VirtualDeviceFolder());
    ~DeviceNotifications();  // stops the thread; never waits on a device
    DeviceNotifications(const DeviceNotifications&) = delete;
    DeviceNotifications& operator=(const DeviceNotifications&) = delete;

    bool WatchingUdev() const;
    bool WatchingVirtualFolder() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// "0005:00003554:0000F5A3" (HID_ID of a hid device) into bus, vid and pid.
bool ParseHidId(std::string_view text, DeviceIdentity& identity);

// The usage page and usage of each top-level collection of a report
// descriptor, in order. Malformed or truncated descriptors give what was read.
std::vector<HidUsage> TopLevelCollections(std::span<const uint8_t> descriptor);
