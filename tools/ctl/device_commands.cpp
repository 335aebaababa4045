// qxv9ctl commands about finding the mouse: list, info, monitor-devices, udev-rules.
#include "ctl.h"

#include "device/device_change.h"
#include "device/report_transport.h"
#include "device/udev_rules.h"
#include "platform/device_notifications.h"
#include "platform/text.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>

namespace {

// Set by the signal handler and polled by the monitor-devices loop at least every 200 ms. It is
// atomic because it is written from a handler and read in the loop.
std::atomic<bool> g_interrupted{false};

// Only sets the flag; the loop notices it on its next check.
extern "C" void OnInterrupt(int)
{
    g_interrupted = true;
}

// Any path not starting with "/dev/" counts as a virtual mouse; rfind at position 0 is a prefix
// test.
bool IsVirtual(const std::string& path)
{
    return path.rfind("/dev/", 0) != 0;
}

void PrintLinkState(CtlContext& context, const DeviceTableSnapshot& table)
{
    std::fprintf(context.out, "link state: %d (%s)\n", static_cast<int>(table.link_state),
                 LinkStateName(table.link_state));
}

// '*' marks the current device. "no commands, " appears when the interface has no open handle.
void PrintDevice(CtlContext& context, const HidDeviceInfo& device, bool current)
{
    std::fprintf(context.out, "%c %-17s %04x:%04x  usage %04x:%04x  %-8s %s%s  %s\n", current ? '*' : ' ',
                 DevModeName(device.dev_mode), device.vid, device.pid, device.usage_page, device.usage,
                 device.online ? "online" : "offline", device.has_handle ? "" : "no commands, ",
                 IsVirtual(device.path) ? "virtual" : "hidraw", device.path.c_str());
}

// Each collection becomes " page:usage" in hex. snprintf truncates rather than overrunning the
// 16-byte buffer.
std::string Collections(const DeviceIdentity& identity)
{
    std::string text;
    for (const HidUsage& usage : identity.collections) {
        char item[16];
        std::snprintf(item, sizeof item, " %04x:%04x", usage.page, usage.usage);
        text += item;
    }
    return text;
}

}  // namespace

// None and any value outside the enum fall out of the switch to the shared "no reachable mouse".
const char* LinkStateName(LinkState state)
{
    switch (state) {
    case LinkState::Cable:
        return "cable";
    case LinkState::Receiver:
        return "receiver";
    case LinkState::Bluetooth:
        return "Bluetooth, not configurable";
    case LinkState::Receiver3:
        return "receiver, second kind";
    case LinkState::None:
        break;
    }
    return "no reachable mouse";
}

// Shorter names than LinkStateName, sized for the list column; anything unmatched is "unknown".
const char* DevModeName(LinkState dev_mode)
{
    switch (dev_mode) {
    case LinkState::Cable:
        return "cable";
    case LinkState::Receiver:
        return "receiver";
    case LinkState::Bluetooth:
        return "bluetooth";
    case LinkState::Receiver3:
        return "receiver (kind 3)";
    case LinkState::None:
        break;
    }
    return "unknown";
}

// The descriptor is checked first, because without config.xml nothing could be recognised and an
// empty list would mislead.
int RunList(CtlContext& context, const std::vector<std::string>& arguments)
{
    if (!arguments.empty()) {
        std::fputs("usage: qxv9ctl list\n", context.err);
        return kExitUsage;
    }
    if (!context.DescriptorUsable())
        return kExitFailure;
    context.Scan();
    const DeviceTableSnapshot table = context.manager.Snapshot();
    for (size_t i = 0; i < table.devices.size(); ++i)
        PrintDevice(context, table.devices[i], static_cast<int>(i) == table.current);
    for (const HidInterfaceInfo& info : table.inaccessible) {
        std::fprintf(context.out, "! %04x:%04x  usage %04x:%04x  %s present but not accessible\n", info.vid,
                     info.pid, info.usage_page, info.usage, info.path.c_str());
    }
    if (!table.inaccessible.empty())
        std::fprintf(context.out, "  to open it, %s\n", UdevAccessHint().c_str());
    // "no mouse" is printed only when nothing was listed and the runtime folder does not already
    // explain why.
    if (table.devices.empty() && table.inaccessible.empty() && !TellRuntimeFolderProblem(context))
        std::fputs("no QX-V9 mouse found\n", context.out);
    PrintLinkState(context, table);
    // Fails when no usable device was found, even if inaccessible interfaces were listed.
    return table.devices.empty() ? kExitFailure : kExitOk;
}

int RunInfo(CtlContext& context, const std::vector<std::string>& arguments)
{
    if (!arguments.empty()) {
        std::fputs("usage: qxv9ctl info\n", context.err);
        return kExitUsage;
    }
    if (!context.DescriptorUsable())
        return kExitFailure;
    context.Scan();
    const DeviceTableSnapshot table = context.manager.Snapshot();
    PrintLinkState(context, table);
    // A negative current index means no device to ask for versions.
    if (table.current < 0) {
        std::fputs("current device: none\n", context.out);
        return kExitFailure;
    }
    const HidDeviceInfo& device = table.devices[table.current];
    std::fprintf(context.out, "current device: %s %04x:%04x %s\n", DevModeName(device.dev_mode), device.vid,
                 device.pid, device.path.c_str());
    std::string text;
    // The read result is not checked; whatever text is left is printed.
    ReadVersionText(context.manager, VersionKind::Mouse, text);
    std::fprintf(context.out, "mouse version: %s\n", text.c_str());
    // A receiver version exists only on receiver links, and each receiver kind has its own
    // VersionKind.
    if (table.link_state == LinkState::Receiver || table.link_state == LinkState::Receiver3) {
        ReadVersionText(context.manager, table.link_state == LinkState::Receiver3 ? VersionKind::Receiver3 : VersionKind::Receiver, text);
        std::fprintf(context.out, "receiver version: %s\n", text.c_str());
    }
    return kExitOk;
}

int RunMonitorDevices(CtlContext& context, const std::vector<std::string>& arguments)
{
    int exit_after = 0;
    // Accepts either no arguments or exactly "--exit-after N" with N above 0.
    if (!(arguments.empty()
          || (arguments.size() == 2 && arguments[0] == "--exit-after" && ParseCount(arguments[1], exit_after)
              && exit_after > 0))) {
        std::fputs("usage: qxv9ctl monitor-devices [--exit-after N]\n", context.err);
        return kExitUsage;
    }
    if (!context.DescriptorUsable())
        return kExitFailure;
    // A scan before watching prints the starting link state.
    context.Scan();
    PrintLinkState(context, context.manager.Snapshot());

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<DeviceChange> changes;
    // The callback may run outside this loop, so the queue is guarded by the mutex. Each change is
    // queued and the loop is woken.
    DeviceNotifications notifications([&](const DeviceChange& change) {
        std::lock_guard lock(mutex);
        changes.push_back(change);
        arrived.notify_one();
    });
    if (!notifications.WatchingUdev())
        std::fputs("(udev is not available: only virtual mice are watched)\n", context.out);
    TellRuntimeFolderProblem(context);
    std::fputs("watching; Ctrl+C to stop\n", context.out);
    std::fflush(context.out);

    // The flag is cleared before the handlers are installed, so an earlier interrupt does not end
    // this watch at once.
    g_interrupted = false;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    int seen = 0;
    while (!g_interrupted && (exit_after == 0 || seen < exit_after)) {
        DeviceChange change;
        {
            std::unique_lock lock(mutex);
            // Waits at most 200 ms so the interrupt flag is rechecked even when nothing arrives;
            // continue goes back to that check.
            if (!arrived.wait_for(lock, std::chrono::milliseconds(200), [&] { return !changes.empty(); }))
                continue;
            // One change is taken under the lock, then handled outside it, so a long rescan does
            // not block the callback.
            change = std::move(changes.front());
            changes.pop_front();
        }
        // Every change counts toward --exit-after, ignored ones included.
        ++seen;
        // An arrival whose identity is unknown is read first, so DeviceChangeTask can judge it.
        if (change.kind == DeviceChangeKind::Arrival && !change.identity.known)
            ReadArrivalIdentity(context.manager.Backend(), change);
        const DeviceTableSnapshot table = context.manager.Snapshot();
        const int task = DeviceChangeTask(change, context.filter_list, table, !table.devices.empty());
        std::fprintf(context.out, "%s %s", change.kind == DeviceChangeKind::Arrival ? "arrival" : "removal",
                     change.path.c_str());
        if (change.identity.known)
            std::fprintf(context.out, "  %04x:%04x%s", change.identity.vid, change.identity.pid,
                         Collections(change.identity).c_str());
        std::fprintf(context.out, "  -> %s\n", task == kTaskNone ? "ignored" : "rescan");
        // Only changes that matter trigger a rescan and print the new link state.
        if (task != kTaskNone) {
            context.Scan();
            PrintLinkState(context, context.manager.Snapshot());
        }
        std::fflush(context.out);
    }
    // Ends normally, whether stopped by a signal or by reaching the count.
    return kExitOk;
}

int RunUdevRules(CtlContext& context, const std::vector<std::string>& arguments)
{
    if (!arguments.empty()) {
        std::fputs("usage: qxv9ctl udev-rules\n", context.err);
        return kExitUsage;
    }
    if (!context.DescriptorUsable())
        return kExitFailure;
    // Without identities in config.xml there would be no rules to print.
    if (context.filter_list.empty()) {
        std::fputs("qxv9ctl: config.xml names no mouse\n", context.err);
        return kExitFailure;
    }
    std::fputs(UdevRules(context.filter_list).c_str(), context.out);
    return kExitOk;
}
