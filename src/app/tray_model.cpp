/*
 * Turns a TrayState into the tray's picture file name, tooltip text and menu model, with no Qt
 * types involved. Reachability and a known battery reading decide the picture; the usable look
 * decides whether the profile and stage appear in the tooltip and can be chosen in the menu.
 */
#include "app/tray_model.h"

#include "pages/home_page.h"
#include "pages/main_frame.h"
#include "protocol/device_commands.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

#include <algorithm>

namespace {

constexpr int kBatterySteps = 5;

bool Reachable(const TrayState& state)
{
    // A mouse counts as reachable only when connected and over a link other than None.
    return state.look.connected && state.look.link_state != LinkState::None;
}

bool BatteryKnown(const TrayState& state)
{
    // Any battery state other than discharging or charging is treated as unknown.
    return Reachable(state)
        && (state.battery_state == kChargeDischarging || state.battery_state == kChargeCharging);
}

std::string StageText(const TrayState& state, int index)
{
    // An index outside the stage list shows a DPI of 0 rather than failing.
    const int dpi = index >= 0 && index < int(state.stage_dpi.size()) ? state.stage_dpi[size_t(index)] : 0;
    return FormatText(LanText(kTextTrayStage), {std::to_string(index + 1), std::to_string(dpi)});
}

}  // namespace

std::string TrayIconFile(const TrayState& state)
{
    if (!Reachable(state))
        return "tray/tray_offline.png";
    if (!BatteryKnown(state))
        return "tray/tray_unknown.png";
    // Step 0 is kept for a battery that needs the cable soon.
    const int level = std::clamp(state.battery_level, 0, 100);
    // Levels map 0–10 to 0, 11–30 to 1, 31–50 to 2, 51–70 to 3 and 71–100 to 4; e.g. 50 gives 1 +
    // 39*4/80 = 2, and 91 gives 5, capped to 4.
    const int step = level <= 10 ? 0 : std::min(kBatterySteps - 1, 1 + (level - 11) * (kBatterySteps - 1) / 80);
    const char* kind = state.battery_state == kChargeCharging ? "charging" : "battery";
    return "tray/tray_" + std::string(kind) + "_" + std::to_string(step) + ".png";
}

std::string TrayTooltip(const TrayState& state)
{
    std::string text = "QX-V9\n" + DeviceStateText(state.look);
    // An unknown reading is passed on as kChargeUnknown whatever state was stored.
    text += "\n" + ORMUI::BatteryText(state.battery_level, BatteryKnown(state) ? state.battery_state : kChargeUnknown);
    // The profile and stage are the mouse's only where it takes commands:
    // over Bluetooth, or with no mouse, they are merely the database's.
    if (!IsUsableLook(state.look))
        return text;
    for (const TrayProfile& profile : state.profiles) {
        // When no stored profile matches the current one, the tooltip has no profile line.
        if (profile.profile == state.profile)
            text += "\n" + FormatText(LanText(kTextTrayProfile), {profile.name});
    }
    if (!state.stage_dpi.empty())
        text += "\n" + StageText(state, state.stage_index);
    return text;
}

TrayMenu BuildTrayMenu(const TrayState& state)
{
    const bool usable = IsUsableLook(state.look);
    TrayMenu menu;
    // Show and Quit are always enabled and never checked; profile and stage entries follow the
    // usable look.
    menu.show = {TrayAction::ShowWindow, 0, LanText(kTextTrayShowWindow), false, true};
    menu.profiles_title = LanText(kTextTrayProfileMenu);
    for (const TrayProfile& profile : state.profiles)
        menu.profiles.push_back(
            {TrayAction::Profile, profile.profile, profile.name, profile.profile == state.profile, usable});
    menu.stages_title = LanText(kTextTrayStageMenu);
    for (int k = 0; k < int(state.stage_dpi.size()); ++k)
        menu.stages.push_back({TrayAction::Stage, k, StageText(state, k), k == state.stage_index, usable});
    menu.quit = {TrayAction::Quit, 0, LanText(kTextTrayQuit), false, true};
    return menu;
}
