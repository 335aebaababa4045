// Test helper: the writes every mouse settings backend must carry out the same
// way, with the values they must read back afterwards, clamps included.
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "platform/desktop_mouse_settings.h"

// One row per write: the setting, the value handed over, and what must read back.
struct MouseWriteCase {
    const char* name;
    MouseSetting setting;
    int written;   // the value handed to the setter
    int readBack;  // what the desktop must hold afterwards
};

inline const MouseWriteCase kMouseWriteCases[] = {
    {"slowest speed", MouseSetting::PointerSpeed, 1, 1},
    {"speed below the default", MouseSetting::PointerSpeed, 7, 7},
    {"default speed", MouseSetting::PointerSpeed, 10, 10},
    {"speed above the default", MouseSetting::PointerSpeed, 13, 13},
    {"fastest speed", MouseSetting::PointerSpeed, 20, 20},
    {"speed 0 clamped", MouseSetting::PointerSpeed, 0, 1},
    {"speed 21 clamped", MouseSetting::PointerSpeed, 21, 20},
    {"speed -5 clamped", MouseSetting::PointerSpeed, -5, 1},
    {"precision off", MouseSetting::PointerPrecision, 0, 0},
    {"precision on", MouseSetting::PointerPrecision, 1, 1},
    {"one wheel line", MouseSetting::WheelLines, 1, 1},
    {"twenty wheel lines", MouseSetting::WheelLines, 20, 20},
    {"no wheel lines", MouseSetting::WheelLines, 0, 0},
    {"one screen per notch", MouseSetting::WheelLines, kWheelScrollsPage, kWheelScrollsPage},
    {"wheel 25 clamped", MouseSetting::WheelLines, 25, 20},
    {"wheel -3 clamped", MouseSetting::WheelLines, -3, 0},
    {"slowest double-click", MouseSetting::DoubleClickTime, 900, 900},
    {"fastest double-click", MouseSetting::DoubleClickTime, 200, 200},
    {"double-click off the slider", MouseSetting::DoubleClickTime, 500, 500},
    {"double-click 100 clamped", MouseSetting::DoubleClickTime, 100, 200},
    {"double-click 5000 clamped", MouseSetting::DoubleClickTime, 5000, 900},
};

inline bool SetMouseValue(DesktopMouseSettings& settings, MouseSetting setting, int value)
{
    switch (setting) {
    case MouseSetting::PointerSpeed: return settings.SetPointerSpeed(value);
    // Any nonzero value turns precision on.
    case MouseSetting::PointerPrecision: return settings.SetPointerPrecision(value != 0);
    case MouseSetting::WheelLines: return settings.SetWheelLines(value);
    case MouseSetting::DoubleClickTime: return settings.SetDoubleClickTime(value);
    }
    // Reached only for a value outside the enumerators; false then fails the caller's expectation.
    return false;
}

inline int MouseValue(const DesktopMouseSettings& settings, MouseSetting setting)
{
    switch (setting) {
    case MouseSetting::PointerSpeed: return settings.PointerSpeed();
    // The bool reads back as 0 or 1, matching the precision rows.
    case MouseSetting::PointerPrecision: return settings.PointerPrecision();
    case MouseSetting::WheelLines: return settings.WheelLines();
    case MouseSetting::DoubleClickTime: return settings.DoubleClickTime();
    }
    // -1000 matches no readBack value, so a value outside the enumerators fails the comparison.
    return -1000;
}

// Runs every case in order through `settings`; each must succeed and read back.
inline void ExpectEveryWriteReadsBack(DesktopMouseSettings& settings)
{
    for (const MouseWriteCase& c : kMouseWriteCases) {
        SCOPED_TRACE(c.name);
        // EXPECT rather than ASSERT, so a failing row is reported and the remaining rows still
        // run.
        EXPECT_TRUE(SetMouseValue(settings, c.setting, c.written));
        EXPECT_EQ(MouseValue(settings, c.setting), c.readBack);
    }
}
