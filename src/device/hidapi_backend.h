// The machine's HID interfaces through hidapi (hidraw on Linux).
#pragma once

#include "device/hid_backend.h"

class HidapiBackend : public HidBackend {
public:
    HidapiBackend();   // initialises hidapi; on failure nothing is ever found
    ~HidapiBackend() override;
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    bool Handles(const std::string& path) const override;

private:
    bool initialised_ = false;
};
