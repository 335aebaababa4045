/*
 * Takes the shared device lock on the path of the manager's current interface, waiting at most
 * `wait`. When the snapshot has no current device, it returns at once with no_mouse set.
 */
#include "protocol/mouse_lock.h"

#include "device/hid_device_manager.h"

MouseLock LockCurrentMouse(const HidDeviceManager& manager, std::chrono::milliseconds wait, std::stop_token stop)
{
    const DeviceTableSnapshot table = manager.Snapshot();
    MouseLock mouse;
    if (table.current < 0) {
        mouse.no_mouse = true;
        return mouse;
    }
    mouse.lock = DeviceLock::Take(DeviceLockFolder(), table.devices[static_cast<size_t>(table.current)].path, wait,
                                  std::move(stop));
    return mouse;
}
