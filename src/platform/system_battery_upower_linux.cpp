// UPower's view of the batteries of input devices, asked over D-Bus with GIO.
#include "platform/system_battery.h"

#include "platform/gio_dbus_linux.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr const char* kService = "org.freedesktop.UPower";
constexpr const char* kManagerPath = "/org/freedesktop/UPower";
constexpr const char* kDeviceInterface = "org.freedesktop.UPower.Device";
// Each D-Bus call waits at most this long for its reply.
constexpr int kCallTimeoutMs = 1000;
constexpr gsize kMaxDevices = 256;
// Any other State value, or a missing State, reads as not charging.
constexpr guint32 kStateCharging = 1;

// A call that never starts the service: a system without UPower answers at once.
GioVariant Call(GDBusConnection* connection, const char* path, const char* interface, const char* method,
                GVariant* arguments, const char* reply_type)
{
    GError* error = nullptr;
    // Passing the expected reply type makes GIO refuse a reply of another shape. Any failure
    // yields a null reply and the error is dropped, so callers only test the result.
    GVariant* reply = Gio()->g_dbus_connection_call_sync(connection, kService, path, interface, method, arguments,
                                                  G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  kCallTimeoutMs, nullptr, &error);
    g_clear_error(&error);
    return GioVariant(reply);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return text;
}

// UPower names a Bluetooth device by its address: "hid-aa:bb:..-battery" or
// "/org/bluez/hci0/dev_AA_BB_.." as the native path, the address as serial.
bool NamesAddress(GVariant* properties, const std::string& address)
{
    // Accepts either form, aa:bb:cc as given or aa_bb_cc as in a BlueZ object path. Both sides are
    // lowercase, because the caller lowers the address and each property is lowered here.
    std::string underscored = address;
    std::replace(underscored.begin(), underscored.end(), ':', '_');
    for (const char* key : {"NativePath", "Serial"}) {
        const char* text = nullptr;
        if (!g_variant_lookup(properties, key, "&s", &text) || !text)
            continue;
        const std::string name = Lower(text);
        if (name.find(address) != std::string::npos || name.find(underscored) != std::string::npos)
            return true;
    }
    return false;
}

std::optional<SystemBattery> BatteryOf(GVariant* properties)
{
    gboolean present = TRUE;
    // IsPresent defaults to true, so a device that does not report it still counts; only an
    // explicit false gives nothing.
    if (g_variant_lookup(properties, "IsPresent", "b", &present) && !present)
        return std::nullopt;
    double percentage = 0;
    if (!g_variant_lookup(properties, "Percentage", "d", &percentage) || !std::isfinite(percentage))
        return std::nullopt;
    guint32 state = 0;
    g_variant_lookup(properties, "State", "u", &state);
    SystemBattery battery;
    // The percentage is clamped to 0..100 and then rounded: 99.6 gives 100, and -3 gives 0.
    battery.level = static_cast<int>(std::lround(std::clamp(percentage, 0.0, 100.0)));
    battery.charging = state == kStateCharging;
    return battery;
}

}  // namespace

std::optional<SystemBattery> ReadUPowerBattery(const std::string& address, const std::string& bus_address)
{
    // With no address, or when Gio() gives nothing, the function returns before any bus connection
    // is made.
    if (address.empty() || !Gio())
        return std::nullopt;
    const GioConnection connection = ConnectToBus(G_BUS_TYPE_SYSTEM, bus_address);
    if (!connection)
        return std::nullopt;
    const GioVariant devices =
        Call(connection.get(), kManagerPath, kService, "EnumerateDevices", nullptr, "(ao)");
    if (!devices)
        return std::nullopt;
    const std::string wanted = Lower(address);
    const GioVariant paths(g_variant_get_child_value(devices.get(), 0));
    // At most kMaxDevices object paths are read, and each one costs a GetAll call.
    const gsize count = std::min(g_variant_n_children(paths.get()), kMaxDevices);
    for (gsize i = 0; i < count; ++i) {
        const char* path = nullptr;
        g_variant_get_child(paths.get(), i, "&o", &path);
        const GioVariant reply = Call(connection.get(), path, "org.freedesktop.DBus.Properties", "GetAll",
                                   g_variant_new("(s)", kDeviceInterface), "(a{sv})");
        if (!reply)
            continue;
        const GioVariant properties(g_variant_get_child_value(reply.get(), 0));
        // The first device that names the address decides the result, even when BatteryOf finds no
        // usable percentage there. A device whose properties cannot be read is skipped.
        if (NamesAddress(properties.get(), wanted))
            return BatteryOf(properties.get());
    }
    return std::nullopt;
}
