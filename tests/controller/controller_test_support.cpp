#include "controller/controller_test_support.h"

#include "platform/user_folders.h"
#include "protocol/notifications.h"
#include "worker/task_codes.h"

#include <gtest/gtest.h>

namespace controller_test {

ControllerRig::ControllerRig(std::optional<VirtualKind> kind) : device(clock, kind.value_or(VirtualKind::Cable))
{
    if (!kind)
        device.Unplug();
}

ControllerParts ControllerRig::Parts()
{
    ControllerParts parts;
    parts.store = &store;
    parts.manager = device.manager.get();
    parts.clock = &clock;
    parts.text_output = &output;
    parts.config_file = ResourceFolder() / "config.xml";
    parts.data_folder = data_folder;
    parts.watch_devices = false;
    parts.worker_thread = false;
    // The machine's own batteries are never read.
    parts.battery_sources = {folder.path() / "sys" / "class" / "power_supply",
                             folder.path() / "sys" / "class" / "hidraw", false, {}};
    // The worker is stepped here: its news is on this thread already.
    parts.post = [](std::function<void()> call) { call(); };
    return parts;
}

void ControllerRig::Start(const std::function<void()>& before_read)
{
    controller = std::make_unique<DeviceController>(Parts(), *this);
    controller->LoadDescriptor();
    controller->OpenDatabase();
    if (before_read)
        before_read();
    controller->Start();
    // The first read was queued by Start().
    for (int step = 0; step < 10 && Events<TaskDone>().empty(); ++step)
        controller->Step();
}

TaskDone ControllerRig::Finish(int id)
{
    for (int step = 0; step < 10; ++step) {
        for (const TaskDone& done : Events<TaskDone>()) {
            if (done.task_id == id)
                return done;
        }
        controller->Step();
    }
    ADD_FAILURE() << "task " << id << " did not finish";
    return {};
}

TaskDone ControllerRig::Run(int code)
{
    const int id = controller->QueueTask(code);
    EXPECT_GT(id, 0);
    return Finish(id);
}

void ControllerRig::Notify(uint8_t kind, uint8_t first, uint8_t second)
{
    device.Backend().PushInputReport(device.path, VirtualMouse::Notification(kind, first, second));
    clock.Advance(kNotificationThrottleMs);
    controller->Step();
}

void ControllerRig::Unplug()
{
    controller->OnDeviceChange(device.Unplug());
}

void ControllerRig::Plug()
{
    controller->OnDeviceChange(device.Plug());
}

}  // namespace controller_test
