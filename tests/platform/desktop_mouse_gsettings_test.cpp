// GNOME's mouse settings for real through GIO, against its in-memory store
// with the installed schema, and a key-file store with locked keys for the
// writes a desktop refuses. The user's real settings are never touched.
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <fstream>
#include <gtest/gtest.h>
#include <memory>

#include "platform/desktop_mouse_backends.h"
#include "platform/memory_gsettings.h"
#include "platform/mouse_settings_cases.h"
#include "platform/per_user_settings.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

using namespace qxtest;

namespace {

// The GNOME schema holding the mouse keys. Each fixture skips when it is missing, since GIO would
// end the program on a schema it lacks.
constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";

// Deleter so that unique_ptr releases GObjects with g_object_unref.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using SettingsPtr = std::unique_ptr<GSettings, ObjectUnref>;

// Looks the schema up in the default source, including its parent sources (TRUE), and drops the
// reference the lookup returned. A missing default source counts as not installed.
bool SchemaInstalled()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
    if (schema)
        g_settings_schema_unref(schema);
    return schema != nullptr;
}

// g_settings_get_string returns a newly allocated string, which is freed once it is copied.
std::string ProfileOf(GSettings* settings)
{
    gchar* profile = g_settings_get_string(settings, "accel-profile");
    std::string text = profile;
    g_free(profile);
    return text;
}

// The memory store lives as long as the test program: every test starts from
// GNOME's defaults again.
class GSettingsMouse : public ::testing::Test {
protected:
    // The in-memory store outlives each test, so the three keys these tests change are reset
    // first. The skip comes before any g_settings_new, which would otherwise end the program.
    void SetUp() override
    {
        if (!SchemaInstalled())
            GTEST_SKIP() << kSchema << " is not installed";
        // A GSettings object opened directly on the schema plays the part of another GNOME
        // program.
        gnome_.reset(g_settings_new(kSchema));
        for (const char* key : {"speed", "accel-profile", "double-click"})
            g_settings_reset(gnome_.get(), key);
        // Opened after the reset, so the backend sees GNOME's defaults.
        settings_ = OpenGSettingsMouseSettings();
        ASSERT_TRUE(settings_);
    }

    TempHome home_;
    SettingsPtr gnome_;  // the same keys as any other GNOME program sees them
    std::unique_ptr<DesktopMouseSettings> settings_;
};

TEST_F(GSettingsMouse, ReadsGnomesDefaults)
{
    EXPECT_EQ(settings_->Backend(), MouseSettingsBackend::GSettings);
    // GNOME's default speed of 0.0 reads as step 10 of 1 to 20, and its default accel-profile
    // counts as precision on.
    EXPECT_EQ(settings_->PointerSpeed(), 10);
    EXPECT_TRUE(settings_->PointerPrecision());
    EXPECT_EQ(settings_->WheelLines(), 3);
    EXPECT_EQ(settings_->DoubleClickTime(), 400) << "GNOME's own default, reported as it is";
    EXPECT_TRUE(settings_->IsDesktopWide(MouseSetting::PointerSpeed));
    EXPECT_TRUE(settings_->IsDesktopWide(MouseSetting::PointerPrecision));
    EXPECT_TRUE(settings_->IsDesktopWide(MouseSetting::DoubleClickTime));
    // Wheel lines have no GNOME key here; they live in the program's own settings file, so they
    // are not desktop-wide.
    EXPECT_FALSE(settings_->IsDesktopWide(MouseSetting::WheelLines));
}

TEST_F(GSettingsMouse, EveryWriteReadsBack)
{
    ExpectEveryWriteReadsBack(*settings_);
}

TEST_F(GSettingsMouse, WritesGnomesKeys)
{
    struct Case {
        int speed;
        double unit;
    };
    // Steps map linearly: 1 to 10 covers -1 to 0 in ninths, and 10 to 20 covers 0 to 1 in tenths.
    // For example, 4 lies six steps below 10, giving -6/9, and 15 gives 0.5.
    const Case speeds[] = {{1, -1.0}, {4, -6.0 / 9}, {10, 0.0}, {11, 0.1}, {15, 0.5}, {20, 1.0}};
    for (const Case& c : speeds) {
        SCOPED_TRACE(c.speed);
        ASSERT_TRUE(settings_->SetPointerSpeed(c.speed));
        EXPECT_DOUBLE_EQ(g_settings_get_double(gnome_.get(), "speed"), c.unit);
    }
    ASSERT_TRUE(settings_->SetPointerPrecision(false));
    // Precision off writes the "flat" profile, and precision on writes "default".
    EXPECT_EQ(ProfileOf(gnome_.get()), "flat");
    ASSERT_TRUE(settings_->SetPointerPrecision(true));
    EXPECT_EQ(ProfileOf(gnome_.get()), "default");
    ASSERT_TRUE(settings_->SetDoubleClickTime(690));
    // The double-click time goes to GNOME's key unchanged, in milliseconds.
    EXPECT_EQ(g_settings_get_int(gnome_.get(), "double-click"), 690);
}

TEST_F(GSettingsMouse, ReadsWhatOtherProgramsSet)
{
    struct Case {
        const char* name;
        double speed;
        const char* profile;
        int doubleClick;
        int expectedSpeed;
        bool expectedPrecision;
    };
    // A unit between steps reads as the nearest step. 0.33 gives 10 + 3.3 = 13.3, which reads as
    // 13. -0.5 gives 10 - 4.5 = 5.5, which reads as 6. Any profile but "flat", such as "adaptive",
    // reads as precision on.
    const Case cases[] = {
        {"slowest", -1.0, "flat", 200, 1, false},
        {"between steps", 0.33, "adaptive", 500, 13, true},
        {"half slower", -0.5, "default", 1000, 6, true},
        {"fastest", 1.0, "flat", 50, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written straight to GNOME's keys, as another program would; the backend must see them on
        // its next read.
        g_settings_set_double(gnome_.get(), "speed", c.speed);
        g_settings_set_string(gnome_.get(), "accel-profile", c.profile);
        g_settings_set_int(gnome_.get(), "double-click", c.doubleClick);
        EXPECT_EQ(settings_->PointerSpeed(), c.expectedSpeed);
        EXPECT_EQ(settings_->PointerPrecision(), c.expectedPrecision);
        EXPECT_EQ(settings_->DoubleClickTime(), c.doubleClick) << "reported as found, not clamped";
    }
}

TEST_F(GSettingsMouse, PrecisionOnKeepsAnAdaptiveProfileChosenElsewhere)
{
    // "adaptive" already counts as precision on, so turning precision on must leave it in place
    // rather than write "default".
    g_settings_set_string(gnome_.get(), "accel-profile", "adaptive");
    ASSERT_TRUE(settings_->SetPointerPrecision(true));
    EXPECT_EQ(ProfileOf(gnome_.get()), "adaptive");
}

TEST_F(GSettingsMouse, WheelLinesStayInTheProgramsFile)
{
    // kWheelScrollsPage is stored as -1 under WheelScrollLines in the program's settings file, not
    // in GSettings.
    ASSERT_TRUE(settings_->SetWheelLines(kWheelScrollsPage));
    EXPECT_EQ(ReadSetting("WheelScrollLines"), "-1");
    // The file is written directly here, so 0 must read back as 0 and not as the default.
    ASSERT_TRUE(CreateSettings());
    ASSERT_TRUE(WriteSetting("WheelScrollLines", "0"));
    EXPECT_EQ(settings_->WheelLines(), 0) << "wheel lines 0 set elsewhere";
}

TEST_F(GSettingsMouse, RestoringDefaultsWritesOnlyWhatDiffers)
{
    // GNOME's defaults: speed and precision already match, double-click does not.
    RestoredMouseDefaults done = RestoreDesktopMouseDefaults(*settings_);
    EXPECT_FALSE(done.pointerSpeed);
    EXPECT_FALSE(done.pointerPrecision);
    EXPECT_FALSE(done.wheelLines);
    EXPECT_TRUE(done.doubleClickTime);
    EXPECT_FALSE(done.failed);
    // The program's default of 550 differs from GNOME's 400, so double-click is the only key
    // restore writes.
    EXPECT_EQ(g_settings_get_int(gnome_.get(), "double-click"), 550);
    // A value GNOME holds at its default stays unset, so GNOME's own default still applies.
    GVariant* speed = g_settings_get_user_value(gnome_.get(), "speed");
    // g_settings_get_user_value gives null when the key holds no user value; anything else would
    // mean the default had been written explicitly.
    EXPECT_EQ(speed, nullptr);
    if (speed)
        g_variant_unref(speed);

    // Both keys move away from the defaults, so the next restore must write speed and precision
    // but not double-click, which is already 550.
    g_settings_set_double(gnome_.get(), "speed", 0.8);
    g_settings_set_string(gnome_.get(), "accel-profile", "flat");
    done = RestoreDesktopMouseDefaults(*settings_);
    EXPECT_TRUE(done.pointerSpeed);
    EXPECT_TRUE(done.pointerPrecision);
    EXPECT_FALSE(done.doubleClickTime);
    // Speed 0.8 is restored to 0.0, which is step 10, and "flat" goes back to "default".
    EXPECT_EQ(g_settings_get_double(gnome_.get(), "speed"), 0.0);
    EXPECT_EQ(ProfileOf(gnome_.get()), "default");
}

// A desktop whose administrator locked keys: GIO's key-file store with a
// defaults folder holding system values and a list of locked keys.
class LockedGSettingsMouse : public ::testing::Test {
protected:
    // Builds a key-file store whose defaults folder holds system values and a locks list, so GIO
    // refuses writes to the locked speed and double-click keys.
    void SetUp() override
    {
        if (!SchemaInstalled())
            GTEST_SKIP() << kSchema << " is not installed";
        const fs::path system = home_.path() / "system";
        fs::create_directories(system);
        // speed=-0.25 reads as step 8: 10 - 0.25 * 9 = 7.75, rounded to 8. double-click=700 reads
        // back unchanged.
        std::ofstream(system / "defaults") << "[org/gnome/desktop/peripherals/mouse]\n"
                                              "speed=-0.25\ndouble-click=700\n";
        // Locks name full key paths below the schema's path.
        std::ofstream(system / "locks") << "/org/gnome/desktop/peripherals/mouse/speed\n"
                                           "/org/gnome/desktop/peripherals/mouse/double-click\n";
        const std::string file = (home_.path() / "keyfile").string();
        // The key-file store's type is private; its public constructor knows
        // no defaults folder, so the type is taken from one it made.
        GSettingsBackend* probe = g_keyfile_settings_backend_new(file.c_str(), "/", nullptr);
        const GType type = G_OBJECT_TYPE(probe);
        g_object_unref(probe);
        // The same file and root path as the probe, plus the defaults-dir construct property the
        // public constructor does not take.
        store_.reset(static_cast<GSettingsBackend*>(g_object_new(type, "filename", file.c_str(), "root-path", "/",
                                                                 "defaults-dir", system.c_str(), nullptr)));
        // The backend is opened on this store instead of the shared in-memory one.
        settings_ = OpenGSettingsMouseSettings(store_.get());
        ASSERT_TRUE(settings_);
    }

    TempHome home_;
    std::unique_ptr<GSettingsBackend, ObjectUnref> store_;
    std::unique_ptr<DesktopMouseSettings> settings_;
};

TEST_F(LockedGSettingsMouse, RefusedWritesFailAndTheLockedValuesReadBack)
{
    // The locked speed reads as 8. The refused write returns false and leaves 8.
    EXPECT_EQ(settings_->PointerSpeed(), 8);
    EXPECT_FALSE(settings_->SetPointerSpeed(15));
    EXPECT_EQ(settings_->PointerSpeed(), 8);
    EXPECT_FALSE(settings_->SetDoubleClickTime(340));
    EXPECT_EQ(settings_->DoubleClickTime(), 700);
    // What is not locked still goes through.
    EXPECT_TRUE(settings_->SetPointerPrecision(false));
    EXPECT_FALSE(settings_->PointerPrecision());

    // Restore carries on past the locked keys. Precision is written back on, and failed is set
    // because speed (8) and double-click (700) differ from 10 and 550 but cannot be written.
    const RestoredMouseDefaults done = RestoreDesktopMouseDefaults(*settings_);
    EXPECT_TRUE(done.failed);
    EXPECT_TRUE(done.pointerPrecision);
    EXPECT_TRUE(settings_->PointerPrecision());
    EXPECT_EQ(settings_->PointerSpeed(), 8);
    EXPECT_EQ(settings_->DoubleClickTime(), 700);
}

}  // namespace
