// D-Bus through GIO for the platform's clients of desktop services: a
// connection of their own and owned replies.
#pragma once

#include "platform/gio_linux.h"

#include <memory>
#include <string>

struct GioConnectionClose {
    void operator()(GDBusConnection* connection) const;
};
struct GioVariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct GioFree {
    void operator()(gpointer data) const { g_free(data); }
};
using GioConnection = std::unique_ptr<GDBusConnection, GioConnectionClose>;
using GioVariant = std::unique_ptr<GVariant, GioVariantUnref>;

// A connection of our own to the bus at `bus_address`, or to the `bus` of the
// session when the address is empty: the shared connection ends the process
// when the bus goes away. Null when GIO or the bus is missing.
GioConnection ConnectToBus(GBusType bus, const std::string& bus_address = {});
