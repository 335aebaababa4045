// The table of the mouse's HID interfaces found on the machine: which are
// there, how the mouse is connected, and which interface commands go to.
// One process-wide instance; tests build their own on a virtual backend.
#pragma once

#include "device/device_descriptor.h"
#include "device/hid_backend.h"
#include "device/hid_handle.h"
#include "platform/clock.h"
#include "store/records.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

// The only device type this program serves.
constexpr int kServedDeviceType = 101;

// Collections that carry the command reports.
constexpr uint16_t kWiredUsagePage = 0xFF01;
constexpr uint16_t kWiredUsage = 0x10;
constexpr uint16_t kReceiverUsagePage = 0xFF0A;
constexpr uint16_t kReceiverUsage = 0x01;

// Marks of a Bluetooth HID interface path on systems whose paths carry them.
constexpr const char* kHidServiceMark = "00001812-0000-1000-8000-00805F9B34FB";
constexpr const char* kKeyboardCollectionMark = "KBD";

struct DeviceFilter {
    int vid = 0;
    int pid = 0;
    std::string name;
    int dev_type = 0;
    LinkState dev_mode = LinkState::Cable;
};

// One found interface, as plain data that any thread may copy.
struct HidDeviceInfo {
    int index = 0;
    uint16_t vid = 0;
    uint16_t pid = 0;
    std::string path;
    std::string manufacturer;
    std::string product;
    int release = 0;
    int dev_type = 0;
    LinkState dev_mode = LinkState::Cable;
    bool online = false;
    bool has_handle = false;  // false for a Bluetooth entry: no commands
    uint16_t usage_page = 0;
    uint16_t usage = 0;
    HidBus bus = HidBus::Unknown;
};

struct HidDeviceEntry : HidDeviceInfo {
    std::shared_ptr<HidHandle> handle;
};

// What the user-interface thread reads: a copy taken under the manager's lock.
struct DeviceTableSnapshot {
    bool opened = false;
    int device_type = 0;
    LinkState link_state = LinkState::None;
    std::vector<HidDeviceInfo> devices;
    int current = -1;  // index in `devices` of the interface commands go to, or -1
    // Interfaces of a supported mouse that exist but could not be opened
    // (on Linux: no access to the hidraw node).
    std::vector<HidInterfaceInfo> inaccessible;
};

// The filter list: the mode-table entries of the served device type.
std::vector<DeviceModeEntry> FilterList(const std::vector<DeviceModeEntry>& modes,
                                        int device_type = kServedDeviceType);

// First device with these three values, or -1.
int FindDevice(const std::vector<HidDeviceInfo>& devices, int vid, int pid, LinkState dev_mode);

// Which entry commands go to: the first cable entry; else the first Bluetooth
// entry; else the first kind-1 receiver if its mouse is online; else the first
// kind-3 receiver if online. Only entries of `device_type` count. -1: none.
int ChooseDevice(const std::vector<HidDeviceInfo>& devices, int device_type);

// Whether a path names a Bluetooth HID keyboard collection by its marks.
bool HasBluetoothMarks(const std::string& path);

class HidDeviceManager {
public:
    // The process-wide manager on the machine's HID interfaces and the virtual mice.
    static HidDeviceManager& Instance();

    explicit HidDeviceManager(std::unique_ptr<HidBackend> backend, Clock& clock = SystemClock());
    HidDeviceManager(const HidDeviceManager&) = delete;
    HidDeviceManager& operator=(const HidDeviceManager&) = delete;

    HidBackend& Backend() { return *backend_; }
    Clock& GetClock() { return clock_; }

    void ClearFilters();
    void AddFilter(int vid, int pid, const std::string& name, int dev_type, LinkState dev_mode);
    bool IsSupported(int vid, int pid) const;
    int DevTypeOf(int vid, int pid) const;  // 0 when unsupported
    LinkState DevModeOf(int vid, int pid) const;  // None when unsupported

    void SetCurrentDeviceType(int device_type);
    int CurrentDeviceType() const;

    // The device part of a scan: filters from `filter_list`, the current
    // device forgotten, every entry closed, a new enumeration, opened set.
    void Rescan(const std::vector<DeviceModeEntry>& filter_list, std::stop_token stop = {});

    // Drops every entry (their devices close with their last user).
    void CloseAll();
    // Fills the table from the backend; the caller then calls SetOpened.
    void Enumerate(std::stop_token stop = {});
    void SetOpened();
    bool IsOpened() const;

    // Copies of the entries of the current device type (all when it is 0); false when the table is empty.
    bool DevicesOfCurrentType(std::vector<HidDeviceInfo>& out) const;
    LinkState GetLinkState() const;
    // The interface commands go to, cached until the next scan; null when there is none.
    std::shared_ptr<HidHandle> CurrentDevice();
    void ClearCurrentDevice();
    int FindDevice(int vid, int pid, LinkState dev_mode) const;

    DeviceTableSnapshot Snapshot() const;

private:
    const DeviceFilter* FilterOf(int vid, int pid) const;
    std::vector<HidDeviceInfo> InfosLocked() const;
    void QueryReceiver(HidDeviceEntry& entry, std::stop_token stop);

    std::unique_ptr<HidBackend> backend_;
    Clock& clock_;
    std::recursive_mutex scan_mutex_;  // one scan at a time
    mutable std::mutex mutex_;         // the fields below
    bool opened_ = false;
    std::vector<HidDeviceEntry> devices_;
    std::vector<DeviceFilter> filters_;
    std::vector<HidInterfaceInfo> inaccessible_;
    int device_type_ = 0;
    std::shared_ptr<HidHandle> current_;
};
