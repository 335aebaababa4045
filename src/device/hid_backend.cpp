/*
 * Several HID backends are joined into one here. Enumerate appends each backend's list in backend
 * order. Open and Handles ask the backends in order and use the first one whose Handles accepts
 * the path. MakeSystemHidBackend puts hidapi first and the socket backend for
 * VirtualDeviceFolder() second.
 */
#include "device/hid_backend.h"

#include "device/hidapi_backend.h"
#include "device/socket_hid_backend.h"
#include "platform/device_notifications.h"

CompositeHidBackend::CompositeHidBackend(std::vector<std::unique_ptr<HidBackend>> backends)
    : backends_(std::move(backends))
{
}

std::vector<HidInterfaceInfo> CompositeHidBackend::Enumerate()
{
    std::vector<HidInterfaceInfo> all;
    for (const auto& backend : backends_) {
        auto some = backend->Enumerate();
        all.insert(all.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    return all;
}

std::unique_ptr<HidDevice> CompositeHidBackend::Open(const std::string& path)
{
    for (const auto& backend : backends_) {
        // Only the first backend that claims the path opens it, so a failed open is not retried on
        // later backends. A path that no backend claims gives null.
        if (backend->Handles(path))
            return backend->Open(path);
    }
    return nullptr;
}

bool CompositeHidBackend::Handles(const std::string& path) const
{
    for (const auto& backend : backends_) {
        if (backend->Handles(path))
            return true;
    }
    return false;
}

std::unique_ptr<HidBackend> MakeSystemHidBackend()
{
    std::vector<std::unique_ptr<HidBackend>> backends;
    backends.push_back(std::make_unique<HidapiBackend>());
    backends.push_back(std::make_unique<SocketHidBackend>(VirtualDeviceFolder()));
    return std::make_unique<CompositeHidBackend>(std::move(backends));
}
