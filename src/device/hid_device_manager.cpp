/*
 * This file keeps the table of supported HID interfaces and chooses the one that commands go to.
 * Rescan loads vid/pid filters, forgets the cached handle, closes the old table, enumerates the
 * backend and only then sets opened. Enumerate matches each interface against a copy of the
 * filters and adds one handle-less entry per Bluetooth node. It opens only the wired and receiver
 * command collections, and asks receivers whether the mouse is online. scan_mutex_ lets one scan
 * run at a time, and mutex_ guards the table, whose readers get copies or shared handles.
 */
#include "device/hid_device_manager.h"

#include "device/report_transport.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace {

bool IsWiredCollection(const HidInterfaceInfo& info)
{
    return info.usage_page == kWiredUsagePage && info.usage == kWiredUsage;
}

bool IsReceiverCollection(const HidInterfaceInfo& info)
{
    return info.usage_page == kReceiverUsagePage && info.usage == kReceiverUsage;
}

// Gives the index of the first entry with both this type and this mode, or -1 when there is none.
int FirstOfMode(const std::vector<HidDeviceInfo>& devices, int device_type, LinkState dev_mode)
{
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].dev_type == device_type && devices[i].dev_mode == dev_mode)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

std::vector<DeviceModeEntry> FilterList(const std::vector<DeviceModeEntry>& modes, int device_type)
{
    std::vector<DeviceModeEntry> list;
    std::copy_if(modes.begin(), modes.end(), std::back_inserter(list),
                 [device_type](const DeviceModeEntry& mode) { return mode.device_type == device_type; });
    return list;
}

int FindDevice(const std::vector<HidDeviceInfo>& devices, int vid, int pid, LinkState dev_mode)
{
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].vid == vid && devices[i].pid == pid && devices[i].dev_mode == dev_mode)
            return static_cast<int>(i);
    }
    return -1;
}

// Example: with entries [Receiver online, Bluetooth], there is no cable entry, so the Bluetooth
// entry at index 1 wins even though the receiver is online.
int ChooseDevice(const std::vector<HidDeviceInfo>& devices, int device_type)
{
    for (const LinkState mode : {LinkState::Cable, LinkState::Bluetooth})
        if (const int i = FirstOfMode(devices, device_type, mode); i >= 0)
            return i;
    // Only the first receiver of each kind is looked at, online or not.
    for (const LinkState mode : {LinkState::Receiver, LinkState::Receiver3})
        if (const int i = FirstOfMode(devices, device_type, mode); i >= 0 && devices[i].online)
            return i;
    return -1;
}

// The path is uppercased, so the marks match in any letter case. Both marks must appear.
bool HasBluetoothMarks(const std::string& path)
{
    std::string upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper.find(kHidServiceMark) != std::string::npos
        && upper.find(kKeyboardCollectionMark) != std::string::npos;
}

HidDeviceManager& HidDeviceManager::Instance()
{
    // This is built on the first call, with the default SystemClock, and lives until the process
    // exits.
    static HidDeviceManager manager(MakeSystemHidBackend());
    return manager;
}

HidDeviceManager::HidDeviceManager(std::unique_ptr<HidBackend> backend, Clock& clock)
    : backend_(std::move(backend)), clock_(clock)
{
}

void HidDeviceManager::ClearFilters()
{
    std::lock_guard lock(mutex_);
    filters_.clear();
}

void HidDeviceManager::AddFilter(int vid, int pid, const std::string& name, int dev_type, LinkState dev_mode)
{
    std::lock_guard lock(mutex_);
    filters_.push_back({vid, pid, name, dev_type, dev_mode});
}

const DeviceFilter* HidDeviceManager::FilterOf(int vid, int pid) const
{
    for (const DeviceFilter& filter : filters_) {
        if (filter.vid == vid && filter.pid == pid)
            return &filter;
    }
    return nullptr;
}

bool HidDeviceManager::IsSupported(int vid, int pid) const
{
    std::lock_guard lock(mutex_);
    return FilterOf(vid, pid) != nullptr;
}

int HidDeviceManager::DevTypeOf(int vid, int pid) const
{
    std::lock_guard lock(mutex_);
    const DeviceFilter* filter = FilterOf(vid, pid);
    return filter ? filter->dev_type : 0;
}

LinkState HidDeviceManager::DevModeOf(int vid, int pid) const
{
    std::lock_guard lock(mutex_);
    const DeviceFilter* filter = FilterOf(vid, pid);
    return filter ? filter->dev_mode : LinkState::None;
}

void HidDeviceManager::SetCurrentDeviceType(int device_type)
{
    std::lock_guard lock(mutex_);
    device_type_ = device_type;
}

int HidDeviceManager::CurrentDeviceType() const
{
    std::lock_guard lock(mutex_);
    return device_type_;
}

// scan_mutex_ is held across the whole sequence so that no other scan interleaves. Enumerate locks
// it again, which works only because it is recursive. Filters are replaced first because Enumerate
// copies filters_. opened_ stays false from CloseAll until SetOpened, so ScannedDevice users see
// no device mid-scan.
void HidDeviceManager::Rescan(const std::vector<DeviceModeEntry>& filter_list, std::stop_token stop)
{
    std::lock_guard scan(scan_mutex_);
    ClearFilters();
    for (const DeviceModeEntry& mode : filter_list)
        AddFilter(mode.vid, mode.pid, {}, mode.device_type, mode.dev_mode);
    ClearCurrentDevice();
    CloseAll();
    Enumerate(stop);
    SetOpened();
}

void HidDeviceManager::CloseAll()
{
    // The table is swapped into a local so that the handles' references are dropped when this
    // function returns, after mutex_ is released.
    std::vector<HidDeviceEntry> closing;
    {
        std::lock_guard lock(mutex_);
        opened_ = false;
        current_.reset();
        closing.swap(devices_);
        inaccessible_.clear();
    }
    // Handles close here, outside the lock, unless an exchange still holds one.
}

// Filters are copied under the lock so that the lookups and the device I/O below run without
// mutex_. Readers keep seeing the old table until the swap at the end. A stop request keeps
// whatever was found before it.
void HidDeviceManager::Enumerate(std::stop_token stop)
{
    std::lock_guard scan(scan_mutex_);
    std::vector<DeviceFilter> filters;
    {
        std::lock_guard lock(mutex_);
        filters = filters_;
    }
    auto filter_of = [&filters](int vid, int pid) -> const DeviceFilter* {
        for (const DeviceFilter& filter : filters) {
            if (filter.vid == vid && filter.pid == pid)
                return &filter;
        }
        return nullptr;
    };

    std::vector<HidDeviceEntry> found;
    std::vector<HidInterfaceInfo> inaccessible;
    std::set<std::string> bluetooth_nodes;
    for (const HidInterfaceInfo& info : backend_->Enumerate()) {
        if (stop.stop_requested())
            break;
        const DeviceFilter* filter = filter_of(info.vid, info.pid);
        if (!filter)
            continue;
        // hidraw lists each collection of a Bluetooth node: one entry per node.
        const bool bluetooth = info.bus == HidBus::Bluetooth || HasBluetoothMarks(info.path);
        // insert reports true only for the first collection of a path, so a node gets one
        // Bluetooth entry without a handle whatever the filter's mode. The same collection may
        // still go on to be opened below as a command entry.
        if (bluetooth && bluetooth_nodes.insert(info.path).second) {
            HidDeviceEntry entry;
            entry.index = static_cast<int>(found.size());
            entry.vid = info.vid;
            entry.pid = info.pid;
            entry.path = info.path;
            entry.release = info.release;
            entry.dev_type = filter->dev_type;
            entry.dev_mode = LinkState::Bluetooth;
            entry.online = true;
            entry.usage_page = info.usage_page;
            entry.usage = info.usage;
            entry.bus = info.bus;
            found.push_back(std::move(entry));
        }
        const bool wired = IsWiredCollection(info);
        const bool receiver = IsReceiverCollection(info);
        // Only command collections are opened. A command collection that fails to open is listed
        // as inaccessible rather than entered in the table.
        if (!wired && !receiver)
            continue;
        std::unique_ptr<HidDevice> device = backend_->Open(info.path);
        if (!device) {
            inaccessible.push_back(info);
            continue;
        }
        HidDeviceEntry entry;
        entry.index = static_cast<int>(found.size());
        entry.vid = info.vid;
        entry.pid = info.pid;
        entry.path = info.path;
        entry.manufacturer = device->Manufacturer();
        entry.product = device->Product();
        entry.release = info.release;
        entry.dev_type = filter->dev_type;
        entry.dev_mode = filter->dev_mode;
        entry.online = true;
        entry.has_handle = true;
        entry.usage_page = info.usage_page;
        entry.usage = info.usage;
        entry.bus = info.bus;
        entry.handle = std::make_shared<HidHandle>(std::move(device), info.path);
        // A receiver whose filter mode is Cable is not queried, and it keeps online = true.
        if (receiver && entry.dev_mode != LinkState::Cable)
            QueryReceiver(entry, stop);
        found.push_back(std::move(entry));
    }

    std::lock_guard lock(mutex_);
    // A handle cached meanwhile belongs to the old table.
    current_.reset();
    devices_ = std::move(found);
    inaccessible_ = std::move(inaccessible);
}

// Two attempts are made, with a 100 ms pause before the second; a stop during it leaves online as
// it was. Only an answer whose byte 2 is kReceiverStatusAnswer counts, and bit 0x08 of byte 4 sets
// online. Example: payload[4] = 0x0C gives online, and 0x04 gives offline.
void HidDeviceManager::QueryReceiver(HidDeviceEntry& entry, std::stop_token stop)
{
    // A receiver that does not answer counts as online.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) {
            if (stop.stop_requested())
                return;
            clock_.SleepMs(100);
        }
        ReceiverReport payload = ReceiverStatusQuery();
        if (ExchangeReceiverReport(*entry.handle, payload, clock_, stop) && payload[2] == kReceiverStatusAnswer) {
            entry.online = (payload[4] & 0x08) != 0;
            return;
        }
    }
}

void HidDeviceManager::SetOpened()
{
    std::lock_guard lock(mutex_);
    opened_ = true;
}

bool HidDeviceManager::IsOpened() const
{
    std::lock_guard lock(mutex_);
    return opened_;
}

// This slices each entry down to HidDeviceInfo, dropping its handle. The caller must already hold
// mutex_.
std::vector<HidDeviceInfo> HidDeviceManager::InfosLocked() const
{
    return {devices_.begin(), devices_.end()};
}

// This returns true whenever the table is non-empty, even if no entry has the current type and
// `out` stays empty.
bool HidDeviceManager::DevicesOfCurrentType(std::vector<HidDeviceInfo>& out) const
{
    std::lock_guard lock(mutex_);
    out.clear();
    if (devices_.empty())
        return false;
    for (const HidDeviceEntry& entry : devices_) {
        if (device_type_ == 0 || entry.dev_type == device_type_)
            out.push_back(entry);
    }
    return true;
}

LinkState HidDeviceManager::GetLinkState() const
{
    std::lock_guard lock(mutex_);
    const int i = ChooseDevice(InfosLocked(), device_type_);
    return i < 0 ? LinkState::None : devices_[i].dev_mode;
}

// The cache lasts until ClearCurrentDevice, CloseAll or Enumerate resets it. When the chosen entry
// is Bluetooth, the handle is null, nothing is cached, and the choice runs again on the next call.
std::shared_ptr<HidHandle> HidDeviceManager::CurrentDevice()
{
    std::lock_guard lock(mutex_);
    if (current_)
        return current_;
    const int i = ChooseDevice(InfosLocked(), device_type_);
    if (i >= 0)
        current_ = devices_[i].handle;  // none for a Bluetooth entry
    return current_;
}

void HidDeviceManager::ClearCurrentDevice()
{
    std::lock_guard lock(mutex_);
    current_.reset();
}

// The leading :: calls the free FindDevice on a copy of the table taken under the lock.
int HidDeviceManager::FindDevice(int vid, int pid, LinkState dev_mode) const
{
    std::lock_guard lock(mutex_);
    return ::FindDevice(InfosLocked(), vid, pid, dev_mode);
}

// Every field is read under one lock, so the fields agree with each other. For a chosen Bluetooth
// entry, link_state says Bluetooth while current is -1, because it has no handle.
DeviceTableSnapshot HidDeviceManager::Snapshot() const
{
    std::lock_guard lock(mutex_);
    DeviceTableSnapshot snapshot;
    snapshot.opened = opened_;
    snapshot.device_type = device_type_;
    snapshot.devices = InfosLocked();
    const int chosen = ChooseDevice(snapshot.devices, device_type_);
    snapshot.link_state = chosen < 0 ? LinkState::None : snapshot.devices[chosen].dev_mode;
    snapshot.current = chosen >= 0 && snapshot.devices[chosen].has_handle ? chosen : -1;
    snapshot.inaccessible = inaccessible_;
    return snapshot;
}
