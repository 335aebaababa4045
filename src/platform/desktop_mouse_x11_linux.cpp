// Mouse settings on an X11 session without GNOME's settings: the core pointer
// acceleration, and libinput's per-device properties where the libinput
// driver offers them. Talks XCB, whose errors come back per request instead of
// through Xlib's process-wide error handlers (which end the program).
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/desktop_mouse_backends.h"

namespace {

// The core acceleration is speed / 5: the page's 10 is X's default of 2
// (xset m 2/1), each step 0.2, from 0.2 at 1 to 4 at 20. The threshold is
// left as the user or the desktop set it.
constexpr uint16_t kAccelDenominator = 5;

constexpr std::string_view kAccelSpeed = "libinput Accel Speed";
constexpr std::string_view kProfileEnabled = "libinput Accel Profile Enabled";
constexpr std::string_view kProfilesAvailable = "libinput Accel Profiles Available";
// Touchpads have their own settings: a device with tapping is one.
constexpr std::string_view kTapping = "libinput Tapping Enabled";
// Slots of the profile properties: adaptive, flat (and custom on newer drivers).
constexpr size_t kAdaptive = 0;
constexpr size_t kFlat = 1;
// No libinput property is longer than a few items.
constexpr uint32_t kMaxPropertyWords = 16;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
struct Free {
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

// One device property's value: its type, format (8, 16 or 32) and items.
struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    std::vector<uint32_t> items;
};

class X11MouseSettings final : public DesktopMouseSettings {
public:
    explicit X11MouseSettings(xcb_connection_t* connection) : x_(connection)
    {
        const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(x_.get(), &xcb_input_id);
        if (!xinput || !xinput->present)
            return;
        // The server answers XI2 requests only after the client named its version.
        Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(x_.get(), xcb_input_xi_query_version(x_.get(), 2, 0), nullptr));
        hasXInput2_ = version && version->major_version >= 2;
    }

    MouseSettingsBackend Backend() const override { return MouseSettingsBackend::X11; }

    bool IsDesktopWide(MouseSetting setting) const override
    {
        switch (setting) {
        case MouseSetting::PointerSpeed: return true;
        case MouseSetting::PointerPrecision: return !Mice(kProfileEnabled).empty();
        default: return false;
        }
    }

    int PointerSpeed() const override
    {
        for (const uint16_t mouse : Mice(kAccelSpeed)) {
            if (const auto unit = ReadFloat(mouse, kAccelSpeed))
                return PointerSpeedFromUnit(*unit);
        }
        Reply<xcb_get_pointer_control_reply_t> control(
            xcb_get_pointer_control_reply(x_.get(), xcb_get_pointer_control(x_.get()), nullptr));
        if (!control || control->acceleration_denominator == 0)
            return kDefaultPointerSpeed;
        const double acceleration = double(control->acceleration_numerator) / control->acceleration_denominator;
        return std::clamp(static_cast<int>(std::lround(acceleration * kAccelDenominator)), kMinPointerSpeed,
                          kMaxPointerSpeed);
    }

    bool PointerPrecision() const override
    {
        for (const uint16_t mouse : Mice(kProfileEnabled)) {
            const auto profile = ReadProperty(mouse, kProfileEnabled);
            if (profile && profile->format == 8 && profile->items.size() > kFlat)
                return profile->items[kFlat] == 0;
        }
        return StoredMouseValue(MouseSetting::PointerPrecision) != 0;
    }

    int WheelLines() const override { return StoredMouseValue(MouseSetting::WheelLines); }
    int DoubleClickTime() const override { return StoredMouseValue(MouseSetting::DoubleClickTime); }

protected:
    bool WritePointerSpeed(int speed) override
    {
        // The core acceleration moves mice of other drivers; libinput's
        // ignores it and has its own speed per device.
        bool ok = Check(xcb_change_pointer_control_checked(x_.get(), static_cast<int16_t>(speed),
                                                           kAccelDenominator, 0, 1, 0));
        const float unit = static_cast<float>(PointerSpeedToUnit(speed));
        for (const uint16_t mouse : Mice(kAccelSpeed)) {
            const auto old = ReadProperty(mouse, kAccelSpeed);
            const bool isFloat = old && old->type == Atom("FLOAT") && old->format == 32 && old->items.size() == 1;
            ok = isFloat && WriteProperty(mouse, kAccelSpeed, {old->type, 32, {std::bit_cast<uint32_t>(unit)}}) && ok;
        }
        return ok;
    }

    bool WritePointerPrecision(bool on) override
    {
        const std::vector<uint16_t> mice = Mice(kProfileEnabled);
        if (mice.empty())
            return StoreMouseValue(MouseSetting::PointerPrecision, on);
        bool ok = true;
        for (const uint16_t mouse : mice)
            ok = WriteProfile(mouse, on ? kAdaptive : kFlat) && ok;
        return ok;
    }

    bool WriteWheelLines(int lines) override { return StoreMouseValue(MouseSetting::WheelLines, lines); }
    bool WriteDoubleClickTime(int ms) override { return StoreMouseValue(MouseSetting::DoubleClickTime, ms); }

private:
    bool Check(xcb_void_cookie_t cookie) const
    {
        Reply<xcb_generic_error_t> error(xcb_request_check(x_.get(), cookie));
        return !error && !xcb_connection_has_error(x_.get());
    }

    // The atom of `name` if the server knows it; no device has a property
    // whose name was never interned.
    xcb_atom_t Atom(std::string_view name) const
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            x_.get(), xcb_intern_atom(x_.get(), 1, static_cast<uint16_t>(name.size()), name.data()), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The mice (slave pointers, no touchpads) that have `property`.
    std::vector<uint16_t> Mice(std::string_view property) const
    {
        std::vector<uint16_t> mice;
        const xcb_atom_t wanted = hasXInput2_ ? Atom(property) : xcb_atom_t(XCB_ATOM_NONE);
        if (wanted == XCB_ATOM_NONE)
            return mice;
        const xcb_atom_t tapping = Atom(kTapping);
        Reply<xcb_input_xi_query_device_reply_t> devices(xcb_input_xi_query_device_reply(
            x_.get(), xcb_input_xi_query_device(x_.get(), XCB_INPUT_DEVICE_ALL), nullptr));
        if (!devices)
            return mice;
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices.get()); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER)
                continue;
            const std::vector<xcb_atom_t> names = PropertyNames(it.data->deviceid);
            const auto has = [&](xcb_atom_t atom) {
                return atom != XCB_ATOM_NONE && std::find(names.begin(), names.end(), atom) != names.end();
            };
            if (has(wanted) && !has(tapping))
                mice.push_back(it.data->deviceid);
        }
        return mice;
    }

    std::vector<xcb_atom_t> PropertyNames(uint16_t device) const
    {
        Reply<xcb_input_xi_list_properties_reply_t> reply(xcb_input_xi_list_properties_reply(
            x_.get(), xcb_input_xi_list_properties(x_.get(), device), nullptr));
        if (!reply)
            return {};
        const xcb_atom_t* names = xcb_input_xi_list_properties_properties(reply.get());
        return {names, names + xcb_input_xi_list_properties_properties_length(reply.get())};
    }

    std::optional<Property> ReadProperty(uint16_t device, std::string_view name) const
    {
        const xcb_atom_t atom = Atom(name);
        if (atom == XCB_ATOM_NONE)
            return std::nullopt;
        Reply<xcb_input_xi_get_property_reply_t> reply(xcb_input_xi_get_property_reply(
            x_.get(),
            xcb_input_xi_get_property(x_.get(), device, 0, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxPropertyWords),
            nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE || reply->bytes_after != 0)
            return std::nullopt;
        const uint8_t format = reply->format;
        if (format != 8 && format != 16 && format != 32)
            return std::nullopt;
        // The items must lie inside what the server sent.
        const uint64_t bytes = uint64_t(reply->num_items) * (format / 8);
        if (bytes > uint64_t(reply->length) * 4)
            return std::nullopt;
        const auto* data = static_cast<const uint8_t*>(xcb_input_xi_get_property_items(reply.get()));
        Property property{reply->type, format, {}};
        for (uint32_t i = 0; i < reply->num_items; ++i) {
            uint32_t item = 0;
            if (format == 8) {
                item = data[i];
            } else if (format == 16) {
                uint16_t half = 0;
                std::memcpy(&half, data + 2 * i, 2);
                item = half;
            } else {
                std::memcpy(&item, data + 4 * i, 4);
            }
            property.items.push_back(item);
        }
        return property;
    }

    std::optional<float> ReadFloat(uint16_t device, std::string_view name) const
    {
        const auto property = ReadProperty(device, name);
        if (!property || property->type != Atom("FLOAT") || property->format != 32 || property->items.size() != 1)
            return std::nullopt;
        return std::bit_cast<float>(property->items[0]);
    }

    bool WriteProperty(uint16_t device, std::string_view name, const Property& value)
    {
        // XCB sends the items padded to whole 32-bit words and reads the padding too.
        std::vector<uint8_t> bytes((value.items.size() * (value.format / 8) + 3) / 4 * 4);
        for (size_t i = 0; i < value.items.size(); ++i) {
            if (value.format == 8) {
                bytes[i] = static_cast<uint8_t>(value.items[i]);
            } else if (value.format == 16) {
                const auto half = static_cast<uint16_t>(value.items[i]);
                std::memcpy(&bytes[2 * i], &half, 2);
            } else {
                std::memcpy(&bytes[4 * i], &value.items[i], 4);
            }
        }
        return Check(xcb_input_xi_change_property_checked(x_.get(), device, XCB_PROP_MODE_REPLACE, value.format,
                                                          Atom(name), value.type,
                                                          static_cast<uint32_t>(value.items.size()), bytes.data()));
    }

    // Enables the one profile in `slot`, when the device offers it.
    bool WriteProfile(uint16_t device, size_t slot)
    {
        auto profile = ReadProperty(device, kProfileEnabled);
        if (!profile || profile->format != 8 || profile->items.size() <= slot)
            return false;
        if (const auto available = ReadProperty(device, kProfilesAvailable)) {
            if (available->items.size() <= slot || available->items[slot] == 0)
                return false;
        }
        std::fill(profile->items.begin(), profile->items.end(), 0);
        profile->items[slot] = 1;
        return WriteProperty(device, kProfileEnabled, *profile);
    }

    std::unique_ptr<xcb_connection_t, Disconnect> x_;
    bool hasXInput2_ = false;
};

}  // namespace

std::unique_ptr<DesktopMouseSettings> OpenX11MouseSettings()
{
    std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, nullptr));
    // xcb_connect never gives null: a failure is a connection in error.
    if (xcb_connection_has_error(connection.get()))
        return nullptr;
    return std::make_unique<X11MouseSettings>(connection.release());
}
