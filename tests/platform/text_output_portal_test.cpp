// Typing through the desktop portal's remote desktop, against a portal played
// by this test on a private D-Bus daemon: the session calls as the portal
// documents them (each answered through a request object's Response signal),
// the keysyms it is sent, the restore token stored and offered the next time,
// and a user who says no. Which way the desktop offers is chosen at run time.
#include <gio/gio.h>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/per_user_settings.h"
#include "platform/text_output.h"
#include "support/bus_service.h"
#include "support/private_bus.h"
#include "support/temp_folder.h"

using namespace qxtest;

namespace {

// Introspection for the fake portal. The desktop object serves the RemoteDesktop methods and
// properties. Each session object serves only Close.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.portal.RemoteDesktop">
    <method name="CreateSession">
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="SelectDevices">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="Start">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
    <method name="NotifyKeyboardKeysym">
      <arg type="o" name="session_handle" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="i" name="keysym" direction="in"/>
      <arg type="u" name="state" direction="in"/>
    </method>
    <property name="AvailableDeviceTypes" type="u" access="read"/>
    <property name="version" type="u" access="read"/>
  </interface>
  <interface name="org.freedesktop.portal.Session">
    <method name="Close"/>
  </interface>
</node>)";

// Object path that the RemoteDesktop methods are called on. Request and session paths are built
// below it.
constexpr const char* kDesktop = "/org/freedesktop/portal/desktop";

// One NotifyKeyboardKeysym as received. In the expectations below, state 1 is a press and 0 a
// release. The defaulted == lets whole vectors be compared.
struct Keysym {
    int32_t keysym;
    uint32_t state;
    bool operator==(const Keysym&) const = default;
};

// The portal's remote desktop as far as a keyboard goes, served from a thread
// of its own. The user's answer is played by `allow`.
class FakePortal {
public:
    // Every method call goes to Call, on the service's thread. Property reads answer version with
    // 2 and AvailableDeviceTypes with 3. serving_ keeps what Serve returned, and the tests assert
    // it before going on.
    FakePortal(const std::string& bus, bool allow)
        : allow_(allow),
          service_(
              bus, kIntrospection,
              [this](const char* path, const std::string& method, GVariant* parameters,
                     GDBusMethodInvocation* invocation) { Call(path, method, parameters, invocation); },
              [](const char*, const std::string& name) {
                  // A keyboard and a pointer; version 2 has restore tokens.
                  return g_variant_new_uint32(name == "version" ? 2 : 3);
              })
    {
        service_.Register(kDesktop, 0);
        serving_ = service_.Serve("org.freedesktop.portal.Desktop");
    }

    bool Serving() const { return serving_; }

    // Each accessor takes the mutex and returns a copy, since Call appends from the service's
    // thread while the test reads.
    std::vector<Keysym> Keysyms() const
    {
        std::lock_guard lock(mutex_);
        return keysyms_;
    }
    // The restore token each SelectDevices brought ("" for none).
    std::vector<std::string> OfferedTokens() const
    {
        std::lock_guard lock(mutex_);
        return offered_tokens_;
    }
    // How often the user was asked: a Start without a valid restore token.
    int Asked() const
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    int ClosedSessions() const
    {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    // State for one CreateSession. path is cleared on Close, so Find no longer matches it. types
    // and persist come from SelectDevices and stay 0 when those options are missing. restore_token
    // is what SelectDevices offered. started is set only by an accepted Start.
    struct Session {
        std::string path;
        uint32_t types = 0;
        uint32_t persist = 0;
        std::string restore_token;
        bool started = false;
    };

    // Gives the caller's unique bus name without its leading colon, with dots turned into
    // underscores, the form that goes into request and session paths: ":1.42" gives "1_42".
    static std::string Sender(GDBusMethodInvocation* invocation)
    {
        std::string sender = g_dbus_method_invocation_get_sender(invocation) + 1;
        for (char& c : sender)
            c = c == '.' ? '_' : c;
        return sender;
    }

    // Gives the string under key in an a{sv} dictionary, or "" when the key is missing or holds no
    // string. "&s" borrows the string from options, so it is copied into the result before options
    // is released.
    static std::string Option(GVariant* options, const char* key)
    {
        const char* value = nullptr;
        return g_variant_lookup(options, key, "&s", &value) && value ? value : "";
    }

    // Returns the request object, then answers through its Response signal.
    void Answer(GDBusMethodInvocation* invocation, GVariant* options, uint32_t code, GVariant* results)
    {
        // The request path is kDesktop/request/<sender>/<handle_token>, which a client can work
        // out before calling. The handle is returned first. The Response signal follows, addressed
        // to the caller's name alone and carrying code and results.
        const std::string request =
            std::string(kDesktop) + "/request/" + Sender(invocation) + "/" + Option(options, "handle_token");
        // Copied because returning a value on the invocation, on the next line, releases it.
        const std::string destination = g_dbus_method_invocation_get_sender(invocation);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", request.c_str()));
        g_dbus_connection_emit_signal(service_.Connection(), destination.c_str(), request.c_str(),
                                      "org.freedesktop.portal.Request", "Response",
                                      g_variant_new("(u@a{sv})", code, results), nullptr);
    }

    // Builds an a{sv} from key and value pairs; an empty list gives an empty dictionary.
    static GVariant* Results(std::initializer_list<std::pair<const char*, GVariant*>> entries)
    {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
        for (const auto& [key, value] : entries)
            g_variant_builder_add(&builder, "{sv}", key, value);
        return g_variant_builder_end(&builder);
    }

    // Linear search over every session made so far. A closed session has an empty path and never
    // matches an object path.
    Session* Find(const char* path)
    {
        for (Session& session : sessions_) {
            if (session.path == path)
                return &session;
        }
        return nullptr;
    }

    // Every method call arrives here and holds the mutex throughout. CreateSession needs no
    // session. Every other method must name a known one, or the caller gets NotFound.
    void Call(const char* object, const std::string& method, GVariant* parameters,
              GDBusMethodInvocation* invocation)
    {
        std::lock_guard lock(mutex_);
        if (method == "CreateSession") {
            GVariant* options = g_variant_get_child_value(parameters, 0);
            Session session;
            // The session path comes from the caller's session_handle_token. The session is stored
            // and its object registered before the answer goes out.
            session.path = std::string(kDesktop) + "/session/" + Sender(invocation) + "/"
                           + Option(options, "session_handle_token");
            sessions_.push_back(session);
            service_.Register(session.path, 1);
            Answer(invocation, options, 0, Results({{"session_handle", g_variant_new_string(session.path.c_str())}}));
            // g_variant_get_child_value gave a new reference, which is released once the answer is
            // built.
            g_variant_unref(options);
            return;
        }
        // A session's own method, or the session handle the call names.
        const char* path = object;
        // Close is called on the session object itself, so its own path names the session. The
        // other methods carry the session handle as their first argument.
        if (method != "Close")
            g_variant_get_child(parameters, 0, "&o", &path);
        Session* session = Find(path);
        if (!session) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotFound", path);
            return;
        }
        // Stores the device types and persist mode, and records the offered token ("" when none)
        // for OfferedTokens. A second SelectDevices overwrites them.
        if (method == "SelectDevices") {
            GVariant* options = g_variant_get_child_value(parameters, 1);
            g_variant_lookup(options, "types", "u", &session->types);
            g_variant_lookup(options, "persist_mode", "u", &session->persist);
            session->restore_token = Option(options, "restore_token");
            offered_tokens_.push_back(session->restore_token);
            Answer(invocation, options, 0, Results({}));
            g_variant_unref(options);
        } else if (method == "Start") {
            GVariant* options = g_variant_get_child_value(parameters, 2);
            // A start counts as known only when it brings the token issued last. An empty or older
            // token makes the user be asked again. asked_ counts each question, whether or not it
            // is allowed.
            const bool known = !session->restore_token.empty() && session->restore_token == issued_;
            asked_ += known ? 0 : 1;
            // A refusal answers with response 1 and leaves the session unstarted, so its keysyms
            // are refused below.
            if (!known && !allow_) {
                Answer(invocation, options, 1, Results({}));
            } else {
                session->started = true;
                // A token serves once; the next start gets the new one.
                issued_ = session->persist == 2 ? "token-" + std::to_string(++tokens_) : "";
                // Only the keyboard bit of the selected types is granted. With persist mode 2 the
                // new token is "token-N", N counting from 1. With any other mode issued_ becomes
                // "", so no stored token matches any more.
                Answer(invocation, options, 0,
                       Results({{"devices", g_variant_new_uint32(session->types & 1)},
                                {"restore_token", g_variant_new_string(issued_.c_str())}}));
            }
            g_variant_unref(options);
        } else if (method == "NotifyKeyboardKeysym" && session->started && (session->types & 1)) {
            // Keysyms count only on a started session that selected the keyboard. Calls on any
            // other session fall through to NotAllowed. Arguments 2 and 3 are the keysym and the
            // state.
            Keysym sent{};
            g_variant_get_child(parameters, 2, "i", &sent.keysym);
            g_variant_get_child(parameters, 3, "u", &sent.state);
            keysyms_.push_back(sent);
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else if (method == "Close") {
            // Closed sessions stay in sessions_ with an empty path, so a later call that names
            // them gets NotFound.
            ++closed_;
            session->path.clear();
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            // Any other call is refused, including keysyms sent before Start or without the
            // keyboard.
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.portal.Error.NotAllowed", "no");
        }
    }

    // The played user's answer to every Start that brings no known token.
    bool allow_;
    bool serving_ = false;

    mutable std::mutex mutex_;
    std::vector<Session> sessions_;
    std::vector<Keysym> keysyms_;
    std::vector<std::string> offered_tokens_;
    // The token handed out by the last accepted Start. It is "" before any start, and after a
    // start whose persist mode was not 2.
    std::string issued_;
    // Numbers the issued tokens so each one is new.
    int tokens_ = 0;
    int asked_ = 0;
    int closed_ = 0;
    BusService service_;  // last: stops before the rest goes
};

// Announces the text, then sends each UTF-16 unit, so a character outside the BMP arrives as two
// surrogate units, then closes the text.
void Type(TextOutput& output, std::u16string_view text)
{
    output.BeginText(text);
    for (char16_t unit : text)
        output.TypeUnit(unit);
    output.EndText();
}

// A Wayland session whose compositor offers no virtual keyboard (here: none
// answers at all), without XWayland, on the private bus.
class PortalSession : public ::testing::Test {
protected:
    // Skips rather than fails where no dbus-daemon can run.
    void SetUp() override
    {
        if (bus_.Address().empty())
            GTEST_SKIP() << "dbus-daemon could not start";
    }

    // Declared before bus_env_, whose initializer reads bus_.Address(); members are built in
    // declaration order.
    PrivateBus bus_;
    TempHome home_;
    ScopedEnv bus_env_{"DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str()};
    // A socket name no compositor listens on, with DISPLAY unset, leaves the portal as the only
    // way to type.
    ScopedEnv wayland_{"WAYLAND_DISPLAY", "qx-v9-no-compositor"};
    ScopedEnv display_{"DISPLAY", nullptr};
};

// Two runs against one fake portal. The first run is asked and stores the issued token. The second
// brings the token back and is not asked.
TEST_F(PortalSession, TheUserIsAskedOnceAndTheTokenServesTheNextRun)
{
    FakePortal portal(bus_.Address(), true);
    ASSERT_TRUE(portal.Serving());
    {
        DesktopTextOutput output;
        // TypingKeyCode stays 0 because this way of typing uses no X server key.
        ASSERT_EQ(output.Method(), TypingMethod::RemoteDesktopPortal) << TypingMethodText(output.Method());
        EXPECT_TRUE(output.CanType());
        EXPECT_EQ(output.TypingKeyCode(), 0u);
        Type(output, u"[微笑]");
        // A second text in the same run uses the same session.
        Type(output, u"\U0001F600");
    }
    // Each character is a press (1), then a release (0), of one keysym. The brackets are 0x5B and
    // 0x5D. The others are 0x01000000 plus the code point: 微 U+5FAE gives 0x1005FAE, and the
    // emoji, two UTF-16 units, gives the one keysym 0x101F600.
    const std::vector<Keysym> typed = {
        {0x5B, 1}, {0x5B, 0}, {0x1005FAE, 1}, {0x1005FAE, 0}, {0x1007B11, 1},
        {0x1007B11, 0}, {0x5D, 1}, {0x5D, 0}, {0x101F600, 1}, {0x101F600, 0},
    };
    EXPECT_EQ(portal.Keysyms(), typed);
    EXPECT_EQ(portal.Asked(), 1);
    // Destroying the first output closed its only session. A single SelectDevices, offering no
    // token, served both texts.
    EXPECT_EQ(portal.ClosedSessions(), 1);
    EXPECT_EQ(portal.OfferedTokens(), std::vector<std::string>{""});
    // The token from the accepted Start is kept in the user's settings under this key.
    EXPECT_EQ(ReadSetting("RemoteDesktopRestoreToken"), "token-1");

    // The next run brings the stored token: no question, and the new token kept.
    {
        DesktopTextOutput output;
        Type(output, u"a");
    }
    EXPECT_EQ(portal.Asked(), 1);
    // The second run offers token-1, which matches the last issued token. So Asked stays 1, and
    // the accepted Start issues token-2, which replaces the stored one.
    EXPECT_EQ(portal.OfferedTokens(), (std::vector<std::string>{"", "token-1"}));
    EXPECT_EQ(ReadSetting("RemoteDesktopRestoreToken"), "token-2");
    ASSERT_EQ(portal.Keysyms().size(), typed.size() + 2);
    // 'a' is ASCII, so its keysym is the character itself; the last entry is its release.
    EXPECT_EQ(portal.Keysyms().back(), (Keysym{'a', 0}));
}

TEST_F(PortalSession, AUserWhoSaysNoIsNotAskedAgainInThatRun)
{
    // This fake refuses every start that brings no known token.
    FakePortal portal(bus_.Address(), false);
    ASSERT_TRUE(portal.Serving());
    DesktopTextOutput output;
    ASSERT_EQ(output.Method(), TypingMethod::RemoteDesktopPortal);
    Type(output, u"[微笑]");
    Type(output, u"[撇嘴]");
    // After the refusal, the second text makes no new request: one question, and nothing typed.
    EXPECT_EQ(portal.Asked(), 1);
    EXPECT_TRUE(portal.Keysyms().empty());
    // A refused start leaves no token in the settings.
    EXPECT_EQ(ReadSetting("RemoteDesktopRestoreToken"), std::nullopt);
}

TEST_F(PortalSession, WithoutAPortalNothingTypesAndTheOutputSaysSo)
{
    // No FakePortal runs on the private bus, so nothing answers for the portal.
    DesktopTextOutput output;
    EXPECT_EQ(output.Method(), TypingMethod::None);
    EXPECT_FALSE(output.CanType());
    EXPECT_STREQ(TypingMethodText(output.Method()), "none: this desktop does not let programs type");
    // Typing with no method available must do nothing and must not fail.
    Type(output, u"[微笑]");
}

}  // namespace
