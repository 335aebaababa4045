// Virtual mice running as their own processes (qxv9-virtual-mouse), reached
// through their sockets in the virtual device folder.
#pragma once

#include "device/hid_backend.h"

#include <filesystem>

class SocketHidBackend : public HidBackend {
public:
    explicit SocketHidBackend(std::filesystem::path folder);

    // Every live mouse in the folder; the file of a mouse whose process died is removed.
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    bool Handles(const std::string& path) const override;

private:
    std::filesystem::path folder_;
};
