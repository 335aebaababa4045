// A controller on a real store and an in-process virtual mouse, its worker
// stepped on the test's thread with a ManualClock, and every event it told
// kept in order.
#pragma once

#include "controller/device_controller.h"
#include "platform/text_output.h"
#include "support/mouse_rig.h"
#include "support/temp_folder.h"

#include <functional>
#include <optional>
#include <vector>

namespace controller_test {

class NoTyping : public TextOutput {
public:
    void TypeUnit(char16_t) override {}
};

struct ControllerRig : ControllerObserver {
    explicit ControllerRig(std::optional<VirtualKind> kind = VirtualKind::Cable);

    ControllerParts Parts();
    // The descriptor, the database and the worker, as the window starts them;
    // then the first read. `before_read` runs with the database open.
    void Start(const std::function<void()>& before_read = {});
    // Queues `code` and steps the worker until it finished; what it told.
    TaskDone Run(int code);
    // Steps the worker until task `id` finished.
    TaskDone Finish(int id);
    // A notification of the mouse, taken by the worker's idle step.
    void Notify(uint8_t kind, uint8_t first, uint8_t second);
    // The mouse goes away or comes back, as hot-plug tells the controller.
    void Unplug();
    void Plug();

    void OnControllerEvent(const ControllerEvent& event) override { events.push_back(event); }
    template <class T>
    std::vector<T> Events() const
    {
        std::vector<T> found;
        for (const ControllerEvent& event : events) {
            if (const T* one = std::get_if<T>(&event))
                found.push_back(*one);
        }
        return found;
    }

    ManualClock clock;
    NoTyping output;
    qxtest::TempFolder folder;
    std::filesystem::path data_folder = folder.path();
    SettingsStore store;
    qxtest::TestDevice device;
    std::vector<ControllerEvent> events;
    std::unique_ptr<DeviceController> controller;
};

}  // namespace controller_test
