// The GIO calls the program makes, with GIO opened at the first of them:
// loading GIO and the libraries it brings costs every start a few
// milliseconds, and only GNOME's mouse settings, the battery service of
// Bluetooth mice and typing through the desktop portal need it. GLib itself
// comes with Qt and is linked as usual.
#pragma once

#include <gio/gio.h>

#define QX_GIO_CALLS(X)                       \
    X(g_object_unref)                         \
    X(g_settings_schema_source_get_default)   \
    X(g_settings_schema_source_lookup)        \
    X(g_settings_schema_unref)                \
    X(g_settings_schema_has_key)              \
    X(g_settings_schema_get_key)              \
    X(g_settings_schema_key_get_value_type)   \
    X(g_settings_schema_key_unref)            \
    X(g_settings_new_full)                    \
    X(g_settings_sync)                        \
    X(g_settings_get_double)                  \
    X(g_settings_get_string)                  \
    X(g_settings_get_int)                     \
    X(g_settings_set_double)                  \
    X(g_settings_set_string)                  \
    X(g_settings_set_int)                     \
    X(g_dbus_address_get_for_bus_sync)        \
    X(g_dbus_connection_new_for_address_sync) \
    X(g_dbus_connection_call_sync)            \
    X(g_dbus_connection_close_sync)           \
    X(g_dbus_connection_get_unique_name)      \
    X(g_dbus_connection_signal_subscribe)     \
    X(g_dbus_connection_signal_unsubscribe)

// Each call under its GIO name.
struct GioCalls {
#define QX_GIO_FIELD(name) decltype(&::name) name;
    QX_GIO_CALLS(QX_GIO_FIELD)
#undef QX_GIO_FIELD
};

// The calls; null when GIO cannot be opened or lacks one of them. GIO is
// never unloaded (its types stay registered with GLib), so the calls hold for
// the rest of the run.
const GioCalls* Gio();
