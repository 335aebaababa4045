// Live key capture for a dialog, on the UI thread: the desktop's raw keys and
// buttons (RawInputReader), read whenever the event loop sees its connection
// readable, together with the key events of the dialog's own window. Where
// the desktop cannot be read (no X server, or the window is on Wayland, where
// XWayland shows X programs only what goes to X windows) the window's own
// keys still arrive while it has the focus. Never waits.
#pragma once

#include "buttons/raw_input_reader.h"

#include <functional>
#include <memory>

class QKeyEvent;
class QMouseEvent;
class QSocketNotifier;

class KeyCapture {
public:
    using Sink = std::function<void(const RawInputEvent&)>;

    // `typing_key_code`: the key the program's own typing presses (0: none);
    // its events are never captured. The sink must not destroy the capture.
    KeyCapture(Sink sink, unsigned typing_key_code);
    ~KeyCapture();
    KeyCapture(const KeyCapture&) = delete;
    KeyCapture& operator=(const KeyCapture&) = delete;

    // True while the desktop's input arrives; false: the window's keys only.
    bool ReadsDesktop() const { return reader_.IsReading(); }
    RawInputState State() const { return reader_.State(); }

    // A key press or release of the capturing window.
    void OnWindowKey(const QKeyEvent& event);
    // A mouse button pressed or released in the capturing window; taken only
    // while the desktop is not read, which reports the same click itself.
    void OnWindowButton(const QMouseEvent& event);

private:
    void ReadDesktop();

    Sink sink_;
    unsigned typing_key_code_;
    RawInputReader reader_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
