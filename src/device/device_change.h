// What a hot-plug event means for the program: nothing, a rescan after an
// arrival (task 2) or a rescan after a removal (task 3). The window's handler
// queues what this returns; it runs nothing itself.
#pragma once

#include "device/device_descriptor.h"
#include "device/hid_backend.h"
#include "device/hid_device_manager.h"
#include "platform/device_notifications.h"

#include <vector>

constexpr int kTaskNone = 0;
constexpr int kTaskDeviceArrived = 2;
constexpr int kTaskDeviceRemoved = 3;

// Arrival: for each filter-list entry in order, a Bluetooth interface of the
// entry (by its path marks and hid_interface, or by bus and ids), or a node
// that exposes a command collection while the entry's device is not in the
// table, gives task 2. Removal, only while connected: the Bluetooth test, a
// path carrying the entry's hid_interface while its device is in the table,
// or a node path that is in the table, gives task 3.
int DeviceChangeTask(const DeviceChange& change, const std::vector<DeviceModeEntry>& filter_list,
                     const DeviceTableSnapshot& table, bool connected);

// Fills an arrival's identity from the backend's enumeration of its path,
// for sources that cannot read it themselves (virtual mice). False when the
// path is not listed.
bool ReadArrivalIdentity(HidBackend& backend, DeviceChange& change);
