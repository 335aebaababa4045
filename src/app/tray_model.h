// What the tray icon shows: its picture, tooltip and menu, worked out from a
// plain record of the window's state, so that it can be checked without a
// desktop tray.
#pragma once

#include "worker/worker_observer.h"

#include <string>
#include <vector>

struct TrayProfile {
    int profile = 0;   // 1..5
    std::string name;  // in the current language
};

// The window's state as the tray shows it.
struct TrayState {
    DeviceLook look;
    int battery_level = 0;
    int battery_state = 2;  // a ChargeState; unknown until a reading
    int profile = 1;
    std::vector<TrayProfile> profiles;
    std::vector<int> stage_dpi;  // the current profile's stages in use
    int stage_index = 0;         // 0-based
};

enum class TrayAction { ShowWindow, Profile, Stage, Quit };

struct TrayEntry {
    TrayAction action = TrayAction::ShowWindow;
    int value = 0;  // the profile 1..5, or the 0-based stage
    std::string text;
    bool checked = false;
    bool enabled = true;

    bool operator==(const TrayEntry&) const = default;
};

struct TrayMenu {
    TrayEntry show;
    std::string profiles_title;
    std::vector<TrayEntry> profiles;
    std::string stages_title;
    std::vector<TrayEntry> stages;
    TrayEntry quit;

    bool operator==(const TrayMenu&) const = default;
};

// The picture in skin/: the battery in steps, with the charging mark,
// or grey while no mouse is reachable.
std::string TrayIconFile(const TrayState& state);
// The link and battery; the profile and stage only while the mouse takes commands.
std::string TrayTooltip(const TrayState& state);
// Profiles and stages can be chosen only while the mouse takes commands.
TrayMenu BuildTrayMenu(const TrayState& state);
