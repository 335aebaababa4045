// Mouse settings on a private Xvfb server: the core pointer acceleration for
// real, and libinput's device properties on the server's XTEST pointer, which
// stands in for a libinput mouse once the test gives it those properties.
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop_mouse_backends.h"
#include "platform/mouse_settings_cases.h"
#include "platform/per_user_settings.h"
#include "support/temp_folder.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include "support/private_xvfb.h"

using namespace qxtest;

namespace {

// Deleter that lets a unique_ptr close its XCB connection with xcb_disconnect.
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
// Deleter for XCB replies, which the caller must release with free.
struct Free {
    void operator()(void* memory) const { std::free(memory); }
};

// The test's own client of the server: sets and reads what the desktop holds.
class XClient {
public:
    // On failure xcb_connect returns a connection object in an error state rather than null, so
    // the failure shows up only through ok().
    explicit XClient(const std::string& display) : x_(xcb_connect(display.c_str(), nullptr))
    {
        // The client announces XInput 2.0 before any other XI2 request, as the extension requires;
        // the reply itself is only freed.
        std::unique_ptr<xcb_input_xi_query_version_reply_t, Free> version(
            xcb_input_xi_query_version_reply(x_.get(), xcb_input_xi_query_version(x_.get(), 2, 0), nullptr));
        std::unique_ptr<xcb_input_xi_query_device_reply_t, Free> devices(xcb_input_xi_query_device_reply(
            x_.get(), xcb_input_xi_query_device(x_.get(), XCB_INPUT_DEVICE_ALL), nullptr));
        // With no device list, pointer_ stays 0 and ok() reports false.
        if (!devices)
            return;
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            // Each slave pointer overwrites pointer_, so the tests set and read properties on the
            // last one the server lists.
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER)
                pointer_ = it.data->deviceid;
        }
    }

    // Both must hold: a live connection and a pointer found by the constructor.
    bool ok() const { return !xcb_connection_has_error(x_.get()) && pointer_ != 0; }

    void SetAcceleration(int16_t numerator, int16_t denominator)
    {
        // The arguments after the fraction mean: threshold 0, acceleration changed, threshold left
        // unchanged.
        xcb_change_pointer_control(x_.get(), numerator, denominator, 0, 1, 0);
        // The round trip makes the server apply the change before the backend reads it over its
        // own connection.
        Sync();
    }

    std::pair<int, int> Acceleration()
    {
        std::unique_ptr<xcb_get_pointer_control_reply_t, Free> reply(
            xcb_get_pointer_control_reply(x_.get(), xcb_get_pointer_control(x_.get()), nullptr));
        // A failed request reads as 0/0, which matches no expected acceleration in these tests, so
        // it fails the comparison instead of crashing.
        return reply ? std::pair<int, int>(reply->acceleration_numerator, reply->acceleration_denominator)
                     : std::pair<int, int>(0, 0);
    }

    // Gives the pointer a property as the libinput driver would.
    void SetBytes(const char* name, std::vector<uint8_t> items, const char* type = "INTEGER")
    {
        // count is taken before padding, so the property keeps its real length: {1, 0, 0} goes out
        // as 3 items from a 4-byte buffer, and {7} as 1 item from 4 bytes. items is taken by
        // value, so the padding never reaches the caller.
        const auto count = static_cast<uint32_t>(items.size());
        items.resize((count + 3) / 4 * 4);  // XCB reads whole 32-bit words
        xcb_input_xi_change_property(x_.get(), pointer_, XCB_PROP_MODE_REPLACE, 8, Atom(name), Atom(type), count,
                                     items.data());
        Sync();
    }
    void SetFloat(const char* name, float value)
    {
        // The float travels as its raw 32-bit pattern in a format-32 property of type FLOAT, one
        // item long.
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        xcb_input_xi_change_property(x_.get(), pointer_, XCB_PROP_MODE_REPLACE, 32, Atom(name), Atom("FLOAT"), 1,
                                     &bits);
        Sync();
    }

    std::vector<uint32_t> Items(const char* name)
    {
        // Reads any type from offset 0, up to 16 32-bit units (64 bytes), without deleting the
        // property.
        std::unique_ptr<xcb_input_xi_get_property_reply_t, Free> reply(xcb_input_xi_get_property_reply(
            x_.get(), xcb_input_xi_get_property(x_.get(), pointer_, 0, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 16),
            nullptr));
        std::vector<uint32_t> items;
        // No reply gives an empty list, which no expectation in these tests equals.
        if (!reply)
            return items;
        const auto* data = static_cast<const uint8_t*>(xcb_input_xi_get_property_items(reply.get()));
        // Items lie format/8 bytes apart: an 8-bit item at index 2 comes from byte 2, and a 32-bit
        // item at index 1 from byte 4.
        for (uint32_t i = 0; i < reply->num_items; ++i) {
            uint32_t item = 0;
            std::memcpy(&item, data + i * (reply->format / 8), reply->format / 8);
            items.push_back(item);
        }
        return items;
    }
    float Float(const char* name)
    {
        const auto items = Items(name);
        // -99 stands for a missing or multi-item property. No test expects it, so such a property
        // fails the float comparison.
        return items.size() == 1 ? std::bit_cast<float>(items[0]) : -99.0f;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        // only_if_exists is 0, so an unknown name is interned as a new atom instead of coming back
        // as none.
        std::unique_ptr<xcb_intern_atom_reply_t, Free> reply(xcb_intern_atom_reply(
            x_.get(), xcb_intern_atom(x_.get(), 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    void Sync()
    {
        // GetInputFocus has a reply, and once that reply arrives the server has handled every
        // request sent before it.
        std::free(xcb_get_input_focus_reply(x_.get(), xcb_get_input_focus(x_.get()), nullptr));
    }

    std::unique_ptr<xcb_connection_t, Disconnect> x_;
    // Device id of the pointer whose properties are set and read; 0 until the constructor finds
    // one.
    uint16_t pointer_ = 0;
};

// Property names that the libinput Xorg driver gives its devices.
constexpr const char* kSpeed = "libinput Accel Speed";
constexpr const char* kProfile = "libinput Accel Profile Enabled";
constexpr const char* kAvailable = "libinput Accel Profiles Available";

class X11Mouse : public ::testing::Test {
protected:
    // DISPLAY is set before OpenX11MouseSettings, which depends on it (see NoServerNoBackend); the
    // test's own client connects by the explicit name.
    void SetUp() override
    {
        if (!server_.display())
            GTEST_SKIP() << "Xvfb did not start";
        display_ = std::make_unique<ScopedEnv>("DISPLAY", server_.name().c_str());
        client_ = std::make_unique<XClient>(server_.name());
        ASSERT_TRUE(client_->ok());
        settings_ = OpenX11MouseSettings();
        ASSERT_TRUE(settings_);
    }

    // The XTEST pointer as a libinput mouse at its defaults.
    void MakeLibinputMouse(std::vector<uint8_t> available = {1, 1, 0})
    {
        // Speed 0 with the first profile enabled. The available list decides which profiles the
        // backend may switch to: the default {1, 1, 0} allows the first two of three, flat
        // included.
        client_->SetFloat(kSpeed, 0.0f);
        client_->SetBytes(kProfile, {1, 0, 0});
        client_->SetBytes(kAvailable, std::move(available));
    }

    // home_ is declared first, so it outlives every other member, and the backend's per-user
    // settings file lands in the temporary home.
    TempHome home_;
    qxtest::PrivateXvfb server_;
    std::unique_ptr<ScopedEnv> display_;
    std::unique_ptr<XClient> client_;
    // Members are destroyed in reverse order, so the backend and the client close before server_
    // goes.
    std::unique_ptr<DesktopMouseSettings> settings_;
};

TEST_F(X11Mouse, AFreshServerReadsAsTheDefaults)
{
    EXPECT_EQ(settings_->Backend(), MouseSettingsBackend::X11);
    // A fresh server holds 2/1, which must read as speed 10.
    EXPECT_EQ(client_->Acceleration(), std::make_pair(2, 1));
    EXPECT_EQ(settings_->PointerSpeed(), 10);
    EXPECT_TRUE(settings_->PointerPrecision());
    EXPECT_EQ(settings_->WheelLines(), 3);
    EXPECT_EQ(settings_->DoubleClickTime(), 550);
    // Only the speed is desktop-wide here; precision needs a libinput mouse, and wheel lines and
    // double-click time are not.
    EXPECT_TRUE(settings_->IsDesktopWide(MouseSetting::PointerSpeed));
    EXPECT_FALSE(settings_->IsDesktopWide(MouseSetting::PointerPrecision)) << "no libinput mouse";
    EXPECT_FALSE(settings_->IsDesktopWide(MouseSetting::WheelLines));
    EXPECT_FALSE(settings_->IsDesktopWide(MouseSetting::DoubleClickTime));
}

TEST_F(X11Mouse, EveryWriteReadsBackWithoutLibinput)
{
    ExpectEveryWriteReadsBack(*settings_);
    // The last precision row writes 1 and the last double-click row writes 5000, clamped to 900,
    // so those are the values left in the file.
    EXPECT_EQ(ReadSetting("PointerPrecision"), "1");
    EXPECT_EQ(ReadSetting("DoubleClickTime"), "900");
    EXPECT_FALSE(ReadSetting("PointerSpeed")) << "the speed lives in the server";
}

TEST_F(X11Mouse, EveryWriteReadsBackOnALibinputMouse)
{
    MakeLibinputMouse();
    ExpectEveryWriteReadsBack(*settings_);
    EXPECT_FALSE(ReadSetting("PointerPrecision")) << "precision lives in the mouse";
}

TEST_F(X11Mouse, SpeedIsTheCoreAcceleration)
{
    struct Case {
        int speed;
        std::pair<int, int> acceleration;
    };
    // Each write puts the speed in the numerator over a fixed denominator of 5, so 13 becomes
    // 13/5.
    const Case cases[] = {{1, {1, 5}}, {10, {10, 5}}, {13, {13, 5}}, {20, {20, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        ASSERT_TRUE(settings_->SetPointerSpeed(c.speed));
        EXPECT_EQ(client_->Acceleration(), c.acceleration);
    }
    struct Elsewhere {
        int16_t numerator;
        int16_t denominator;
        int speed;
    };
    // These are values another program could set. They fit speed = 5 × numerator / denominator,
    // rounded and capped to 1..20: 7/10 gives 3.5, read as 4; 1/4 gives 1.25, read as 1; 10/1
    // gives 50, read as 20.
    const Elsewhere others[] = {{2, 1, 10}, {3, 1, 15}, {1, 1, 5}, {10, 1, 20}, {1, 4, 1}, {7, 10, 4}};
    for (const Elsewhere& c : others) {
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
        client_->SetAcceleration(c.numerator, c.denominator);
        EXPECT_EQ(settings_->PointerSpeed(), c.speed);
    }
}

TEST_F(X11Mouse, LibinputMiceGetSpeedAndProfile)
{
    MakeLibinputMouse();
    // Precision becomes desktop-wide once a libinput mouse is present.
    EXPECT_TRUE(settings_->IsDesktopWide(MouseSetting::PointerPrecision));
    // Speed 15 lands in both places: 0.5 in the mouse's float and 15/5 in the core acceleration.
    ASSERT_TRUE(settings_->SetPointerSpeed(15));
    EXPECT_FLOAT_EQ(client_->Float(kSpeed), 0.5f);
    EXPECT_EQ(client_->Acceleration(), std::make_pair(15, 5));
    ASSERT_TRUE(settings_->SetPointerPrecision(false));
    // Precision off enables only the second of three profiles; precision on enables only the
    // first.
    EXPECT_EQ(client_->Items(kProfile), (std::vector<uint32_t>{0, 1, 0}));
    ASSERT_TRUE(settings_->SetPointerPrecision(true));
    EXPECT_EQ(client_->Items(kProfile), (std::vector<uint32_t>{1, 0, 0}));

    // The mouse's own speed wins over the core acceleration when reading.
    client_->SetFloat(kSpeed, -1.0f);
    // A stored -1.0 reads as the slowest speed, 1.
    EXPECT_EQ(settings_->PointerSpeed(), 1);
    client_->SetBytes(kProfile, {0, 1});  // an older driver without the custom profile
    // On this two-item list the first profile is not enabled, so precision reads as off.
    EXPECT_FALSE(settings_->PointerPrecision());
}

TEST_F(X11Mouse, AProfileTheMouseLacksIsRefusedAndTheTruthReadsBack)
{
    // Only the first profile is available, so switching to the second must be refused.
    MakeLibinputMouse({1, 0, 0});
    EXPECT_FALSE(settings_->SetPointerPrecision(false));
    EXPECT_TRUE(settings_->PointerPrecision());
    EXPECT_EQ(client_->Items(kProfile), (std::vector<uint32_t>{1, 0, 0}));
    EXPECT_FALSE(ReadSetting("PointerPrecision")) << "not quietly kept in the file instead";
}

TEST_F(X11Mouse, PropertiesOfAnUnexpectedShapeAreLeftAlone)
{
    // A speed that is no float, and a profile list too short to hold "flat".
    client_->SetBytes(kSpeed, {7});
    client_->SetBytes(kProfile, {1});
    // The speed property fails the shape check, so SetPointerSpeed reports false and leaves it at
    // {7}; the core acceleration still takes 12, as 12/5.
    EXPECT_FALSE(settings_->SetPointerSpeed(12));
    EXPECT_EQ(client_->Items(kSpeed), (std::vector<uint32_t>{7}));
    EXPECT_EQ(settings_->PointerSpeed(), 12) << "the core acceleration took it";
    EXPECT_FALSE(settings_->SetPointerPrecision(false));
    EXPECT_EQ(client_->Items(kProfile), (std::vector<uint32_t>{1}));
    // The single enabled item stands for the first profile, so precision reads as on.
    EXPECT_TRUE(settings_->PointerPrecision());
}

TEST_F(X11Mouse, TouchpadsAreNoMice)
{
    MakeLibinputMouse();
    // A device with a tapping property counts as a touchpad: its speed and profile stay at 0.0 and
    // {1, 0, 0}, while both setters still report success.
    client_->SetBytes("libinput Tapping Enabled", {1});
    EXPECT_FALSE(settings_->IsDesktopWide(MouseSetting::PointerPrecision));
    ASSERT_TRUE(settings_->SetPointerSpeed(20));
    ASSERT_TRUE(settings_->SetPointerPrecision(false));
    EXPECT_FLOAT_EQ(client_->Float(kSpeed), 0.0f);
    EXPECT_EQ(client_->Items(kProfile), (std::vector<uint32_t>{1, 0, 0}));
}

TEST(X11MouseSettings, NoServerNoBackend)
{
    // Both an unreachable display and an unset DISPLAY must give no backend.
    ScopedEnv display("DISPLAY", ":59999");
    EXPECT_FALSE(OpenX11MouseSettings());
    ScopedEnv none("DISPLAY", nullptr);
    EXPECT_FALSE(OpenX11MouseSettings());
}

}  // namespace
