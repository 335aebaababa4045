// The main window's place in the tray: the icon showing what the controller
// knows (look, battery, profiles, stages), its menu's choices handed to the
// window, and the notice of a window closed into it, given once.
#pragma once

#include "app/tray_icon.h"

#include <functional>
#include <memory>

class DesktopNotices;
class DeviceController;

// What the tray's menu asks of the window.
struct WindowTrayCalls {
    std::function<void()> bring_to_front;
    std::function<void()> toggle_window;
    std::function<void()> quit;
    // As the profile list and the apply button would.
    std::function<void(int profile)> choose_profile;
    // As the mouse's own DPI button would: stored and sent alone. 0-based.
    std::function<void(int stage_index)> choose_stage;
    // Whether the desktop has a tray right now; Qt's answer when null.
    std::function<bool()> available;
};

class WindowTray {
public:
    // With `on_desktop` a real icon goes in the tray; without, only its model and menu.
    WindowTray(const DeviceController& controller, WindowTrayCalls calls, bool on_desktop);

    // Shows the controller's state now.
    void Refresh();
    // Out of the tray for good, at the program's end.
    void Remove();
    bool Available() const;
    // The window was closed into the tray: the user is told once where it went.
    void TellKeptInTray(DesktopNotices& notices);
    TrayIcon* Icon() const { return icon_.get(); }

private:
    TrayState CurrentState() const;
    void OnChoice(TrayAction action, int value);

    const DeviceController& controller_;
    WindowTrayCalls calls_;
    std::unique_ptr<TrayIcon> icon_;
    bool told_kept_ = false;
};
