// Shared by the UI layer tests: a dialog that records everything the layer
// delivers to it.
#pragma once

#include "support/qt_app.h"
#include "ui/ormui.h"

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

struct Event {
    int id;
    int event;
    intptr_t p1;
    intptr_t p2;
    bool operator==(const Event&) const = default;
};

struct WindowMessage {
    unsigned msg;
    uintptr_t wparam;
    intptr_t lparam;
    std::thread::id thread;
};

class RecordingDialog : public ORMUI::MDialog {
public:
    std::vector<Event> events;
    std::vector<WindowMessage> messages;
    std::vector<int> timers;
    std::vector<ORMUI::MRect> sizes;
    std::vector<bool> activations;
    int initCalls = 0;
    // Runs inside InitUI, to build controls as a program would.
    std::function<void(RecordingDialog&)> build;

    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override
    {
        events.push_back({id, event, p1, p2});
        return 0;
    }
    intptr_t OnWindowMessage(unsigned msg, uintptr_t wparam, intptr_t lparam) override
    {
        messages.push_back({msg, wparam, lparam, std::this_thread::get_id()});
        return 0;
    }
    void InitUI() override
    {
        if (build)
            build(*this);
    }
    bool OnInitDialog() override
    {
        ++initCalls;
        return MDialog::OnInitDialog();
    }
    void OnTimer(int id) override { timers.push_back(id); }
    intptr_t OnNcActivate(bool active) override
    {
        activations.push_back(active);
        return 0;
    }
    void UISize(int l, int t, int r, int b) override { sizes.push_back({l, t, r, b}); }

    // A window at the main window's design size, shown (offscreen).
    bool CreateMain() { return Create(nullptr, "Test", ORMUI::kWsPopup | ORMUI::kWsVisible, 0,
                                      {0, 0, 1121, 780}); }
};

