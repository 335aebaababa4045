// The mouse held for one command sequence (apply, read, reset, restore), so
// that the window's worker and qxv9ctl never interleave their reports. Both
// take it here, the same way.
#pragma once

#include "platform/device_lock.h"

#include <chrono>
#include <stop_token>

class HidDeviceManager;

struct MouseLock {
    // No interface to talk to: the commands fail at once, there is nothing to hold.
    bool no_mouse = false;
    DeviceLock lock;

    // The sequence may run: the mouse is held, or there is none to hold.
    bool Usable() const { return no_mouse || lock.Held(); }
    // Another program's sequence kept the mouse for the whole wait.
    bool Busy() const { return !no_mouse && lock.state() == DeviceLock::State::Busy; }
};

// The lock of the interface `manager` talks to now, waiting at most `wait`
// for another holder; the wait ends early when `stop` is asked.
MouseLock LockCurrentMouse(const HidDeviceManager& manager, std::chrono::milliseconds wait,
                           std::stop_token stop = {});
