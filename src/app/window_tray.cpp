/*
 * Connects the window to its tray icon: it reads the controller and store into a TrayState for
 * each refresh, and turns menu choices into calls on WindowTrayCalls. All work stops once the
 * controller has stopped, since a deferred choice or refresh can arrive during shutdown. It also
 * tells the user once that the window was kept in the tray.
 */
#include "app/window_tray.h"

#include "app/desktop_notices.h"
#include "controller/device_controller.h"
#include "platform/text.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

#include <QSystemTrayIcon>

#include <algorithm>

WindowTray::WindowTray(const DeviceController& controller, WindowTrayCalls calls, bool on_desktop)
    : controller_(controller), calls_(std::move(calls))
{
    TrayCalls tray_calls;
    // The TrayIcon is owned by this object, so capturing this stays valid for every call it makes.
    tray_calls.toggle_window = [this] { calls_.toggle_window(); };
    tray_calls.choose = [this](TrayAction action, int value) { OnChoice(action, value); };
    icon_ = std::make_unique<TrayIcon>(std::move(tray_calls), on_desktop);
}

TrayState WindowTray::CurrentState() const
{
    TrayState state;
    state.look = controller_.Look();
    state.battery_level = controller_.BatteryLevel();
    state.battery_state = controller_.BatteryState();
    state.profile = controller_.CurrentProfile();
    SettingsStore& store = controller_.Store();
    std::vector<ProfileData> profiles;
    store.LoadProfiles(profiles);
    for (const ProfileData& profile : profiles)
        state.profiles.push_back({profile.profile, LanText(ParseDecimal(profile.name))});
    ConfigValues values;
    if (store.ReadConfig(state.profile, values)) {
        // dpi_count is held to 1..kDpiStages, e.g. 0 shows one stage and 9 shows kDpiStages; when
        // the config cannot be read the stage list stays empty and its submenu is disabled.
        const int count = std::clamp(values.dpi_count, 1, kDpiStages);
        state.stage_dpi.assign(values.dpi.begin(), values.dpi.begin() + count);
        state.stage_index = values.dpi_index;
    }
    return state;
}

void WindowTray::Refresh()
{
    if (!controller_.Stopped())
        icon_->Show(CurrentState());
}

void WindowTray::Remove()
{
    icon_->Remove();
}

bool WindowTray::Available() const
{
    // A supplied availability check takes precedence over Qt's own tray detection.
    if (calls_.available)
        return calls_.available();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void WindowTray::TellKeptInTray(DesktopNotices& notices)
{
    // The notice is given once per WindowTray, however often the window is hidden.
    if (told_kept_)
        return;
    told_kept_ = true;
    const std::string title = LanText(kTextTrayKeptTitle);
    const std::string text = LanText(kTextTrayKept);
    // Falls back to the tray's own balloon when the desktop notice service does not take the
    // message.
    if (!notices.Notify(title, text))
        icon_->ShowMessage(title, text);
}

void WindowTray::OnChoice(TrayAction action, int value)
{
    if (controller_.Stopped())
        return;
    switch (action) {
    case TrayAction::ShowWindow:
        calls_.bring_to_front();
        break;
    case TrayAction::Profile:
        calls_.choose_profile(value);
        break;
    case TrayAction::Stage:
        calls_.choose_stage(value);
        break;
    case TrayAction::Quit:
        calls_.quit();
        break;
    }
}
