// GNOME's mouse settings through GIO: org.gnome.desktop.peripherals.mouse keys
// speed, accel-profile and double-click. GNOME has no wheel-lines setting, so
// that value stays in the program's own file.
#include "platform/gio_linux.h"

#include <cstring>
#include <memory>

#include "platform/desktop_mouse_backends.h"

namespace {

constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kSpeed = "speed";
constexpr const char* kAccelProfile = "accel-profile";
constexpr const char* kDoubleClick = "double-click";
// Precision on is GNOME's own default profile (libinput's adaptive curve for a
// mouse); "adaptive" set elsewhere also counts as on, only "flat" is off.
constexpr const char* kProfileOn = "default";
constexpr const char* kProfileOff = "flat";

struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { Gio()->g_settings_schema_unref(schema); }
};
struct KeyUnref {
    void operator()(GSettingsSchemaKey* key) const { Gio()->g_settings_schema_key_unref(key); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { Gio()->g_object_unref(object); }
};
struct Free {
    void operator()(gpointer memory) const { g_free(memory); }
};

// True when the schema has `key` with values of GVariant type `type`; a
// mismatch would make GIO's typed getters fail with a critical warning.
bool HasKeyOfType(GSettingsSchema* schema, const char* key, const char* type)
{
    if (!Gio()->g_settings_schema_has_key(schema, key))
        return false;
    std::unique_ptr<GSettingsSchemaKey, KeyUnref> found(Gio()->g_settings_schema_get_key(schema, key));
    return g_variant_type_equal(Gio()->g_settings_schema_key_get_value_type(found.get()), G_VARIANT_TYPE(type));
}

class GSettingsMouseSettings final : public DesktopMouseSettings {
public:
    GSettingsMouseSettings(GSettings* settings, bool hasAccelProfile)
        : settings_(settings), hasAccelProfile_(hasAccelProfile)
    {
    }
    ~GSettingsMouseSettings() override
    {
        // Writes travel to the desktop's store in the background; hand them
        // over before the program may end.
        Gio()->g_settings_sync();
    }

    MouseSettingsBackend Backend() const override { return MouseSettingsBackend::GSettings; }

    bool IsDesktopWide(MouseSetting setting) const override
    {
        if (setting == MouseSetting::WheelLines)
            return false;
        return setting != MouseSetting::PointerPrecision || hasAccelProfile_;
    }

    int PointerSpeed() const override
    {
        return PointerSpeedFromUnit(Gio()->g_settings_get_double(settings_.get(), kSpeed));
    }

    bool PointerPrecision() const override
    {
        if (!hasAccelProfile_)
            return StoredMouseValue(MouseSetting::PointerPrecision) != 0;
        std::unique_ptr<gchar, Free> profile(Gio()->g_settings_get_string(settings_.get(), kAccelProfile));
        return std::strcmp(profile.get(), kProfileOff) != 0;
    }

    int WheelLines() const override { return StoredMouseValue(MouseSetting::WheelLines); }

    int DoubleClickTime() const override { return Gio()->g_settings_get_int(settings_.get(), kDoubleClick); }

protected:
    bool WritePointerSpeed(int speed) override
    {
        return Gio()->g_settings_set_double(settings_.get(), kSpeed, PointerSpeedToUnit(speed));
    }

    bool WritePointerPrecision(bool on) override
    {
        if (!hasAccelProfile_)
            return StoreMouseValue(MouseSetting::PointerPrecision, on);
        if (PointerPrecision() == on)
            return true;  // keeps an "adaptive" chosen elsewhere
        return Gio()->g_settings_set_string(settings_.get(), kAccelProfile, on ? kProfileOn : kProfileOff);
    }

    bool WriteWheelLines(int lines) override { return StoreMouseValue(MouseSetting::WheelLines, lines); }

    bool WriteDoubleClickTime(int ms) override { return Gio()->g_settings_set_int(settings_.get(), kDoubleClick, ms); }

private:
    std::unique_ptr<GSettings, ObjectUnref> settings_;
    bool hasAccelProfile_;
};

}  // namespace

std::unique_ptr<DesktopMouseSettings> OpenGSettingsMouseSettings(GSettingsBackend* store)
{
    // GIO ends the program when asked for a schema it does not have, so the
    // schema and every key are looked up first.
    const GioCalls* gio = Gio();
    if (!gio)
        return nullptr;
    GSettingsSchemaSource* source = gio->g_settings_schema_source_get_default();
    if (!source)
        return nullptr;
    std::unique_ptr<GSettingsSchema, SchemaUnref> schema(gio->g_settings_schema_source_lookup(source, kSchema, TRUE));
    if (!schema || !HasKeyOfType(schema.get(), kSpeed, "d") || !HasKeyOfType(schema.get(), kDoubleClick, "i"))
        return nullptr;
    const bool hasAccelProfile = HasKeyOfType(schema.get(), kAccelProfile, "s");
    GSettings* settings = gio->g_settings_new_full(schema.get(), store, nullptr);
    if (!settings)
        return nullptr;
    return std::make_unique<GSettingsMouseSettings>(settings, hasAccelProfile);
}
