/*
 * Turns a hot-plug change into the rescan task to queue by matching its path and identity against
 * the filter list and the current device table, checking entries in order so the first match
 * decides. ReadArrivalIdentity fills an arrival's identity beforehand for sources that only give a
 * path.
 */
#include "device/device_change.h"

#include "platform/text.h"

#include <algorithm>

namespace {

// Interface paths of other systems spell their marks in either case.
bool Contains(std::string_view path, std::string_view part)
{
    // An empty part never matches, so an entry without hid_interface cannot match by path.
    return !part.empty() && FindIgnoreAsciiCase(path, part) != std::string_view::npos;
}

bool IsBluetoothOf(const DeviceChange& change, const std::string& name, const DeviceModeEntry& entry)
{
    // All three marks must appear in the path; otherwise the bus and ids of a known identity
    // decide.
    if (Contains(name, kHidServiceMark) && Contains(name, entry.hid_interface) && Contains(name, kKeyboardCollectionMark))
        return true;
    const DeviceIdentity& id = change.identity;
    return id.known && id.bus == kHidBusBluetooth && id.vid == entry.vid && id.pid == entry.pid;
}

bool ExposesCommandCollection(const DeviceIdentity& identity)
{
    return std::any_of(identity.collections.begin(), identity.collections.end(), [](const HidUsage& c) {
        return (c.page == kWiredUsagePage && c.usage == kWiredUsage)
            || (c.page == kReceiverUsagePage && c.usage == kReceiverUsage);
    });
}

}  // namespace

int DeviceChangeTask(const DeviceChange& change, const std::vector<DeviceModeEntry>& filter_list,
                     const DeviceTableSnapshot& table, bool connected)
{
    const std::string& name = change.path;
    if (change.kind == DeviceChangeKind::Arrival) {
        for (const DeviceModeEntry& entry : filter_list) {
            if (IsBluetoothOf(change, name, entry))
                return kTaskDeviceArrived;
            // A command node counts only while that entry's device is absent from the table, so a
            // further node of a device already listed starts no rescan.
            if (ExposesCommandCollection(change.identity)
                && FindDevice(table.devices, entry.vid, entry.pid, entry.dev_mode) < 0)
                return kTaskDeviceArrived;
        }
        return kTaskNone;
    }
    // Without a connected mouse, a removal has nothing to rescan.
    if (!connected)
        return kTaskNone;
    for (const DeviceModeEntry& entry : filter_list) {
        if (IsBluetoothOf(change, name, entry))
            return kTaskDeviceRemoved;
        if (Contains(name, entry.hid_interface)
            && FindDevice(table.devices, entry.vid, entry.pid, entry.dev_mode) >= 0)
            return kTaskDeviceRemoved;
    }
    // Node paths carry no marks: a node of the table going away is ours.
    const bool known = std::any_of(table.devices.begin(), table.devices.end(),
                                   [&change](const HidDeviceInfo& device) { return device.path == change.path; });
    return known ? kTaskDeviceRemoved : kTaskNone;
}

bool ReadArrivalIdentity(HidBackend& backend, DeviceChange& change)
{
    bool found = false;
    // Cleared first so collections from an earlier read are not kept; each matching interface adds
    // its usage pair, while the bus and ids come from the last one.
    change.identity.collections.clear();
    for (const HidInterfaceInfo& info : backend.Enumerate()) {
        if (info.path != change.path)
            continue;
        DeviceIdentity& id = change.identity;
        id.known = true;
        // Any bus other than Bluetooth or USB is stored as 0.
        id.bus = info.bus == HidBus::Bluetooth ? kHidBusBluetooth : info.bus == HidBus::Usb ? kHidBusUsb : 0;
        id.vid = info.vid;
        id.pid = info.pid;
        id.collections.push_back({info.usage_page, info.usage});
        found = true;
    }
    return found;
}
