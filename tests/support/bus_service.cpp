/*
 * Serves D-Bus objects from a private GLib main context. The constructor connects to the given bus
 * address and parses the introspection XML. Register exports interfaces, and Serve claims the
 * well-known name before starting the thread that runs the loop. Calls and property reads reach
 * the stored handlers through the static OnCall and OnProperty functions, which get the service
 * pointer passed at registration. The destructor stops the thread first and only then unregisters
 * objects and frees the GLib objects.
 */
#include "support/bus_service.h"

namespace qxtest {

BusService::BusService(const std::string& bus, const char* introspection, Call call, Property property)
    : call_(std::move(call)), property_(std::move(property))
{
    // A private context, so registered objects are dispatched only by the loop that Serve runs on
    // its thread.
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    node_ = g_dbus_node_info_new_for_xml(introspection, nullptr);
    const auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                            | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    // Null on failure; Register then does nothing and Serve returns false.
    connection_ = g_dbus_connection_new_for_address_sync(bus.c_str(), flags, nullptr, nullptr, nullptr);
}

BusService::~BusService()
{
    if (thread_.joinable()) {
        // The quit is queued on the service's context, so it runs on the loop thread; join waits
        // for the loop to return.
        g_main_context_invoke(context_, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        }, loop_);
        thread_.join();
    }
    // Objects are unregistered before the connection is closed and released.
    if (connection_) {
        for (guint id : registrations_)
            g_dbus_connection_unregister_object(connection_, id);
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    if (node_)
        g_dbus_node_info_unref(node_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void BusService::Register(const std::string& path, int index)
{
    if (!connection_ || !node_)
        return;
    static const GDBusInterfaceVTable vtable = {&BusService::OnCall, &BusService::OnProperty, nullptr, {}};
    // Calls are answered in the context that is the thread's default when registering.
    const bool outside = !thread_.joinable() || std::this_thread::get_id() != thread_.get_id();
    if (outside)
        g_main_context_push_thread_default(context_);
    registrations_.push_back(g_dbus_connection_register_object(connection_, path.c_str(), node_->interfaces[index],
                                                               &vtable, this, nullptr, nullptr));
    if (outside)
        g_main_context_pop_thread_default(context_);
}

bool BusService::Serve(const std::string& name)
{
    if (!connection_ || !node_)
        return false;
    GVariant* owned = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        nullptr);
    if (!owned)
        return false;
    guint32 reply = 0;
    g_variant_get(owned, "(u)", &reply);
    g_variant_unref(owned);
    // Any reply other than 1 leaves the service without a thread, and Serving stays false.
    if (reply != 1)
        return false;
    // Runs until the destructor queues a quit on the same context.
    thread_ = std::thread([this] {
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
    return true;
}

void BusService::OnCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self)
{
    static_cast<BusService*>(self)->call_(path, method, parameters, invocation);
}

GVariant* BusService::OnProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name,
                                 GError**, gpointer self)
{
    auto* service = static_cast<BusService*>(self);
    // Without a property handler, every read returns null.
    return service->property_ ? service->property_(path, name) : nullptr;
}

}  // namespace qxtest
