/*
 * Builds private D-Bus connections through the lazily loaded GIO calls; closing one closes it
 * synchronously before dropping the reference.
 */
#include "platform/gio_dbus_linux.h"

void GioConnectionClose::operator()(GDBusConnection* connection) const
{
    Gio()->g_dbus_connection_close_sync(connection, nullptr, nullptr);
    Gio()->g_object_unref(connection);
}

GioConnection ConnectToBus(GBusType bus, const std::string& bus_address)
{
    if (!Gio())
        return nullptr;
    GError* error = nullptr;
    std::unique_ptr<gchar, GioFree> found;
    const char* address = bus_address.c_str();
    // With no address given, GIO looks up the address of `bus`, and a failed lookup returns null.
    if (bus_address.empty()) {
        found.reset(Gio()->g_dbus_address_get_for_bus_sync(bus, nullptr, &error));
        g_clear_error(&error);
        if (!found)
            return nullptr;
        address = found.get();
    }
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                            | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    // Errors are discarded, and a failed connect yields a null GioConnection.
    GDBusConnection* connection = Gio()->g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &error);
    g_clear_error(&error);
    return GioConnection(connection);
}
