/*
 * Builds the main window for tests out of fake parts. WindowRig owns a store, a virtual device on
 * a QuickClock and stub services, and Parts hands the window pointers to them, so the rig must
 * outlive the window. Start creates the window and waits until it settles. Plug and Unplug pass
 * device changes straight to the window.
 */
#include "app/window_test_support.h"

#include "platform/user_folders.h"
#include "pages/main_frame.h"
#include "pages/message_box.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace qxtest {

void QuickClock::SleepMs(uint32_t ms)
{
    // Sleeps at most 2 ms of real time but moves the clock the full amount. SleepMs(500) sleeps 2
    // ms and adds 500.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(ms, 2)));
    now_ += ms;
}

// ---- WindowRig ----------------------------------------------------------------------

WindowRig::WindowRig(std::optional<VirtualKind> kind, std::filesystem::path config)
    : device(clock, kind.value_or(VirtualKind::Cable)),
      config_file(config.empty() ? ResourceFolder() / "config.xml" : std::move(config))
{
    if (!kind)
        device.Unplug();
}

WindowRig::~WindowRig()
{
    // The window is destroyed first, before the members its parts point at.
    window.reset();
}

DeviceMainParts WindowRig::Parts()
{
    DeviceMainParts parts;
    parts.store = &store;
    parts.manager = device.manager.get();
    parts.clock = &clock;
    parts.text_output = &output;
    parts.desktop_mouse = &desktop;
    parts.config_file = config_file;
    parts.data_folder = data_folder;
    // Device changes reach the window only through Plug and Unplug.
    parts.watch_devices = false;
    parts.battery_sources = battery_sources;
    parts.file_dialogs = &dialogs;
    parts.notices = notices;
    parts.started_hidden = started_hidden;
    parts.tray_available = tray_available;
    return parts;
}

bool WindowRig::Start()
{
    window = std::make_unique<DeviceMainDlg>(Parts());
    if (!window->CreateMain(true))
        return false;
    return WaitFor([&] {
        return window->LookShown() && (window->InitialReadShown() || !window->Look().pages_enabled);
    });
}

bool WindowRig::ShowTab(int index) const
{
    return window->GetControl<ORMUI::MTabCtrl>(ORMUI::kFrameTabs)->ClickItem(index);
}

void WindowRig::Unplug()
{
    window->OnDeviceChange(device.Unplug());
}

void WindowRig::Plug()
{
    window->OnDeviceChange(device.Plug());
}

}  // namespace qxtest
