// Test helper: a desktop that holds the four mouse values in memory, for the
// settings page's tests and the shared clamping rules. It records every write
// and can refuse a value, or accept it and keep another, as desktops do.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/desktop_mouse_settings.h"

class FakeDesktopMouse final : public DesktopMouseSettings {
public:
    std::map<MouseSetting, int> held = {
        {MouseSetting::PointerSpeed, kDefaultPointerSpeed},
        {MouseSetting::PointerPrecision, kDefaultPointerPrecision},
        {MouseSetting::WheelLines, kDefaultWheelLines},
        {MouseSetting::DoubleClickTime, kDefaultDoubleClickTime},
    };
    std::vector<std::pair<MouseSetting, int>> writes;
    std::set<MouseSetting> refused;            // writes fail and change nothing
    std::map<MouseSetting, int> keptInstead;   // writes succeed but this is held
    MouseSettingsBackend backend = MouseSettingsBackend::File;
    std::set<MouseSetting> desktopWide;

    MouseSettingsBackend Backend() const override { return backend; }
    bool IsDesktopWide(MouseSetting setting) const override { return desktopWide.contains(setting); }
    int PointerSpeed() const override { return held.at(MouseSetting::PointerSpeed); }
    bool PointerPrecision() const override { return held.at(MouseSetting::PointerPrecision) != 0; }
    int WheelLines() const override { return held.at(MouseSetting::WheelLines); }
    int DoubleClickTime() const override { return held.at(MouseSetting::DoubleClickTime); }

protected:
    bool WritePointerSpeed(int speed) override { return Write(MouseSetting::PointerSpeed, speed); }
    bool WritePointerPrecision(bool on) override { return Write(MouseSetting::PointerPrecision, on); }
    bool WriteWheelLines(int lines) override { return Write(MouseSetting::WheelLines, lines); }
    bool WriteDoubleClickTime(int ms) override { return Write(MouseSetting::DoubleClickTime, ms); }

private:
    bool Write(MouseSetting setting, int value)
    {
        writes.emplace_back(setting, value);
        if (refused.contains(setting))
            return false;
        const auto instead = keptInstead.find(setting);
        held[setting] = instead != keptInstead.end() ? instead->second : value;
        return true;
    }
};
