// Helpers for the main window tests: a window on a real store and an
// in-process virtual mouse, and a clock that keeps the worker's long waits short.
#pragma once

// Before any Qt header: the virtual mouse has a member named like Qt's
// "slots" keyword.
#include "support/mouse_rig.h"
#include "support/test_store.h"
#include "support/box_answerer.h"
#include "support/file_dialog_answers.h"
#include "support/fake_desktop_mouse.h"
#include "support/qt_app.h"

#include "app/device_main_dlg.h"
#include "platform/clock.h"
#include "platform/text_output.h"
#include "ui/ormui.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace qxtest {

// Time moves by the full amount asked for, but a pause takes at most 2 ms:
// the worker's 1000 ms settle and idle poll go by at once, yet its thread
// never spins.
class QuickClock : public Clock {
public:
    uint32_t NowMs() const override { return now_.load(); }
    void SleepMs(uint32_t ms) override;

private:
    std::atomic<uint32_t> now_{1000};
};

class NullTextOutput : public TextOutput {
public:
    void TypeUnit(char16_t) override {}
};

// A window on its own store and virtual mouse; the mouse is plugged in
// unless `kind` is empty.
struct WindowRig {
    explicit WindowRig(std::optional<VirtualKind> kind = VirtualKind::Cable,
                       std::filesystem::path config_file = {});
    ~WindowRig();

    // Creates the window (shown) and waits for its first device look; with a
    // usable mouse, also for the first read.
    bool Start();
    DeviceMainParts Parts();

    // The mouse goes away or comes back, as hot-plug tells the window.
    void Unplug();
    void Plug();

    // Shows the page of tab `index` as a user's click on its tab would.
    bool ShowTab(int index) const;

    // The control as a user would find it.
    ORMUI::MControl* Control(int id) const { return window->GetControl(id); }
    bool Click(int id) const { return Control(id)->Click(); }

    QuickClock clock;
    NullTextOutput output;
    // What the window's file dialogs answer.
    FileDialogAnswers dialogs;
    // The desktop's pointer settings the window changes: never the real ones.
    FakeDesktopMouse desktop;
    qxtest::TempFolder folder;
    // The machine's own batteries are never read: the system's folder is
    // one of the test's, empty until it adds entries, and UPower is not asked.
    SystemBatterySources battery_sources = {folder.path() / "sys" / "class" / "power_supply",
                                            folder.path() / "sys" / "class" / "hidraw", false, {}};
    // Where the window looks for db/; the rig's folder unless a test moves it.
    std::filesystem::path data_folder = folder.path();
    SettingsStore store;
    qxtest::TestDevice device;
    std::filesystem::path config_file;
    std::unique_ptr<DeviceMainDlg> window;
};

}  // namespace qxtest
