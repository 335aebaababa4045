// Typing through the desktop portal's remote desktop (GNOME, KDE Plasma),
// over D-Bus with GIO, which the program already opens for GNOME's mouse
// settings: no second D-Bus library. The portal asks the user before it lets
// a program type; its restore token, kept in the per-user settings, makes
// that a question of the first time only. Each character goes as its keysym:
// the compositor finds a key for it.
#include "platform/text_output_typists.h"

#include "platform/gio_dbus_linux.h"
#include "platform/per_user_settings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kService = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRemoteDesktop = "org.freedesktop.portal.RemoteDesktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
constexpr const char* kSession = "org.freedesktop.portal.Session";
constexpr const char* kTokenSetting = "RemoteDesktopRestoreToken";
constexpr guint32 kKeyboardDevice = 1;
constexpr guint32 kPersistUntilRevoked = 2;
constexpr guint32 kResponseSuccess = 0;
constexpr int kCallTimeoutMs = 2000;
// The user's answer to the portal's question.
constexpr guint kAnswerTimeoutMs = 60000;
constexpr size_t kMaxTokenBytes = 256;

// The request object of a call: /org/freedesktop/portal/desktop/request/SENDER/TOKEN
// with SENDER the caller's unique name, ':' left out and '.' as '_'.
std::string RequestPath(const char* unique_name, const std::string& token)
{
    std::string sender = unique_name && *unique_name == ':' ? unique_name + 1 : "";
    std::replace(sender.begin(), sender.end(), '.', '_');
    return std::string(kPath) + "/request/" + sender + "/" + token;
}

GVariant* NoOptions()
{
    return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
}

class PortalTypist : public Typist {
public:
    explicit PortalTypist(GioConnection connection)
        : connection_(std::move(connection)), context_(g_main_context_new())
    {
    }

    ~PortalTypist() override
    {
        if (!session_.empty())
            Call(session_.c_str(), kSession, "Close", nullptr, nullptr);
        if (subscription_)
            Gio()->g_dbus_connection_signal_unsubscribe(connection_.get(), subscription_);
        connection_.reset();
        g_main_context_unref(context_);
    }

    PortalTypist(const PortalTypist&) = delete;
    PortalTypist& operator=(const PortalTypist&) = delete;

    // The portal is there and can give a keyboard.
    bool Offered()
    {
        const GioVariant reply = Call(kPath, "org.freedesktop.DBus.Properties", "Get",
                                      g_variant_new("(ss)", kRemoteDesktop, "AvailableDeviceTypes"), "(v)");
        if (!reply)
            return false;
        GVariant* boxed = nullptr;
        g_variant_get(reply.get(), "(v)", &boxed);
        const GioVariant types(boxed);
        return g_variant_is_of_type(types.get(), G_VARIANT_TYPE_UINT32)
               && (g_variant_get_uint32(types.get()) & kKeyboardDevice);
    }

    TypingMethod Method() const override { return TypingMethod::RemoteDesktopPortal; }

    void Begin(std::u32string_view) override
    {
        if (session_.empty() && !refused_)
            refused_ = !StartSession();
    }

    void Type(char32_t c) override
    {
        Begin({});
        if (session_.empty())
            return;
        const gint32 keysym = static_cast<gint32>(KeysymOf(c));
        for (guint32 state : {1u, 0u}) {
            const GioVariant sent = Call(kPath, kRemoteDesktop, "NotifyKeyboardKeysym",
                                         g_variant_new("(o@a{sv}iu)", session_.c_str(), NoOptions(), keysym, state), "()");
            // A session the user or the desktop ended is started again with the next text.
            if (!sent) {
                session_.clear();
                return;
            }
        }
    }

private:
    struct Response {
        std::string path;
        guint32 code = 0;
        GioVariant results;
    };

    GioVariant Call(const char* path, const char* interface, const char* method, GVariant* arguments,
                    const char* reply_type)
    {
        GError* error = nullptr;
        GVariant* reply = Gio()->g_dbus_connection_call_sync(
            connection_.get(), kService, path, interface, method, arguments,
            reply_type ? G_VARIANT_TYPE(reply_type) : nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
            &error);
        g_clear_error(&error);
        return GioVariant(reply);
    }

    static void OnResponse(GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar*,
                           GVariant* parameters, gpointer self)
    {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
            return;
        Response response;
        response.path = path;
        GVariant* results = nullptr;
        g_variant_get(parameters, "(u@a{sv})", &response.code, &results);
        response.results.reset(results);
        static_cast<PortalTypist*>(self)->responses_.push_back(std::move(response));
    }

    // Calls a method of the portal that answers through a request object,
    // and waits for the answer's results; nothing when the call fails, the
    // user says no or does not answer in time.
    std::optional<GioVariant> Ask(const char* method, GVariant* arguments, const std::string& token)
    {
        if (!subscription_) {
            // Answers arrive in this typist's own context, run only while it waits.
            g_main_context_push_thread_default(context_);
            subscription_ = Gio()->g_dbus_connection_signal_subscribe(
                connection_.get(), nullptr, kRequest, "Response", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                &PortalTypist::OnResponse, this, nullptr);
            g_main_context_pop_thread_default(context_);
        }
        const std::string expected = RequestPath(Gio()->g_dbus_connection_get_unique_name(connection_.get()), token);
        const GioVariant handle = Call(kPath, kRemoteDesktop, method, arguments, "(o)");
        if (!handle)
            return std::nullopt;
        const char* returned = nullptr;
        g_variant_get(handle.get(), "(&o)", &returned);
        const std::string request = returned;

        bool timed_out = false;
        GSource* timer = g_timeout_source_new(kAnswerTimeoutMs);
        g_source_set_callback(timer, [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        }, &timed_out, nullptr);
        g_source_attach(timer, context_);
        std::optional<GioVariant> answer;
        while (!answer && !timed_out) {
            g_main_context_iteration(context_, TRUE);
            for (Response& response : responses_) {
                if (response.path != request && response.path != expected)
                    continue;
                answer.emplace(response.code == kResponseSuccess ? std::move(response.results) : nullptr);
                break;
            }
        }
        g_source_destroy(timer);
        g_source_unref(timer);
        responses_.clear();
        if (!answer || !*answer)
            return std::nullopt;
        return answer;
    }

    std::string NextToken() { return "qxv9_" + std::to_string(++requests_); }

    // CreateSession, SelectDevices (a keyboard, with the stored restore token)
    // and Start; the new restore token is stored for the next run.
    bool StartSession()
    {
        std::string token = NextToken();
        GVariantBuilder options;
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(token.c_str()));
        const auto created = Ask("CreateSession", g_variant_new("(a{sv})", &options), token);
        const char* session = nullptr;
        if (!created || !(g_variant_lookup(created->get(), "session_handle", "&s", &session)
                          || g_variant_lookup(created->get(), "session_handle", "&o", &session)))
            return false;
        const std::string handle = session;

        token = NextToken();
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(kKeyboardDevice));
        g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
        const std::optional<std::string> restore = ReadSetting(kTokenSetting);
        if (restore && !restore->empty())
            g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(restore->c_str()));
        if (!Ask("SelectDevices", g_variant_new("(oa{sv})", handle.c_str(), &options), token))
            return false;

        token = NextToken();
        g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
        const auto started = Ask("Start", g_variant_new("(osa{sv})", handle.c_str(), "", &options), token);
        guint32 devices = 0;
        if (!started || !g_variant_lookup(started->get(), "devices", "u", &devices) || !(devices & kKeyboardDevice))
            return false;
        const char* next = nullptr;
        if (g_variant_lookup(started->get(), "restore_token", "&s", &next) && next
            && std::string_view(next).size() <= kMaxTokenBytes && CreateSettings())
            WriteSetting(kTokenSetting, next);
        session_ = handle;
        return true;
    }

    GioConnection connection_;
    GMainContext* context_;
    guint subscription_ = 0;
    std::vector<Response> responses_;
    unsigned requests_ = 0;
    std::string session_;  // the started session's handle; empty without one
    bool refused_ = false;  // the user said no: not asked again in this run
};

}  // namespace

std::unique_ptr<Typist> OpenPortalTypist()
{
    GioConnection connection = ConnectToBus(G_BUS_TYPE_SESSION);
    if (!connection)
        return nullptr;
    auto typist = std::make_unique<PortalTypist>(std::move(connection));
    if (!typist->Offered())
        return nullptr;
    return typist;
}
