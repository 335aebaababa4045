// Helpers for the main window tests: one QApplication for the program, a
// window on a real store and an in-process virtual mouse, a clock that keeps
// the worker's long waits short, and a hand that answers message boxes.
#pragma once

// Before any Qt header: the virtual mouse has a member named like Qt's
// "slots" keyword.
#include "protocol/protocol_test_support.h"

#include "app/device_main_dlg.h"
#include "platform/clock.h"
#include "platform/text_output.h"
#include "ui/ormui.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace window_test {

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

// Runs what is queued for the UI thread.
void ProcessEvents();
// Runs the event loop until `done` holds or `ms` milliseconds pass.
bool WaitFor(const std::function<bool()>& done, int ms = 5000);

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

    // The control as a user would find it.
    ORMUI::MControl* Control(int id) const { return window->GetControl(id); }
    bool Click(int id) const { return Control(id)->Click(); }

    QuickClock clock;
    NullTextOutput output;
    store_test::TempFolder folder;
    SettingsStore store;
    protocol_test::TestDevice device;
    std::filesystem::path config_file;
    std::unique_ptr<DeviceMainDlg> window;
};

// What a message box showed, and how it was answered.
struct SeenBox {
    std::string title;
    std::string message;
    int style = -1;
    bool buttons[2] = {false, false};  // 33, 34 exist
};

// Answers the next message box that opens: clicks `button` (33 or 34), or
// presses Escape when it is 0. Keeps watching until Take() or destruction.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(int button);
    ~BoxAnswerer() override;
    bool Seen() const { return seen_; }
    const SeenBox& Box() const { return box_; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int button_;
    int timer_;
    bool seen_ = false;
    SeenBox box_;
};

}  // namespace window_test
