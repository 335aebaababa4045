// The home page (page 51): the mouse's picture and, below it, either the
// no-device area with its hint or the status lines of the connected mouse
// (link, firmware versions and battery).
#pragma once

#include "pages/page.h"

#include <string>

class HomePage : public Page {
public:
    static constexpr int kPlace = 51;
    static constexpr int kMouse = 52;
    static constexpr int kNoDeviceArea = 53;
    static constexpr int kNoDeviceText = 54;
    static constexpr int kStatus = 56;

    int PlaceId() const override { return kPlace; }
    bool Build(ORMUI::MDialog& dlg, ORMUI::MControl& place) override;
    void Fill() override {}
    void ApplyTexts() override;
    bool Owns(int) const override { return false; }
    bool OnMessage(int, int, intptr_t, intptr_t) override { return false; }

    void OnLook(const DeviceLook& look) override;
    void OnVersions(const std::string& device, const std::string& receiver) override;
    void OnBattery(int level, int state) override;

private:
    void Show();

    ORMUI::MDialog* dlg_ = nullptr;
    DeviceLook look_;
    std::string device_version_;
    std::string receiver_version_;
    int battery_level_ = 0;
    int battery_state_ = 2;  // not known
};

// The device-state text of a look, as the header and the home page show it.
std::string DeviceStateText(const DeviceLook& look);
// A mouse that can be set up: connected, reachable and not on Bluetooth.
bool IsUsableLook(const DeviceLook& look);
