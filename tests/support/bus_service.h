// A desktop service played by a test on a private D-Bus daemon: objects
// described by an introspection document, their calls and property reads
// answered from a thread of the service's own, its well-known name owned.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace qxtest {

class BusService {
public:
    // A method call to the object at `path`; it must answer `invocation`.
    using Call = std::function<void(const char* path, const std::string& method, GVariant* parameters,
                                    GDBusMethodInvocation* invocation)>;
    // A property of the object at `path`; null for none.
    using Property = std::function<GVariant*(const char* path, const std::string& name)>;

    BusService(const std::string& bus, const char* introspection, Call call, Property property = {});
    // Stops serving before anything the handlers use goes: make it the last
    // member of its owner.
    ~BusService();
    BusService(const BusService&) = delete;
    BusService& operator=(const BusService&) = delete;

    // Serves interface `index` of the document at `path`; the handlers may
    // register objects too.
    void Register(const std::string& path, int index);
    // Owns `name` and starts answering; false when the name cannot be had.
    bool Serve(const std::string& name);
    bool Serving() const { return thread_.joinable(); }

    GDBusConnection* Connection() const { return connection_; }

private:
    static void OnCall(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* method,
                       GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
    static GVariant* OnProperty(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name,
                                GError**, gpointer self);

    Call call_;
    Property property_;
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusNodeInfo* node_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    std::vector<guint> registrations_;
    std::thread thread_;
};

}  // namespace qxtest
