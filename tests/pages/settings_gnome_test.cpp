// The settings page on GNOME's own mouse settings, for real through GIO, held
// in GIO's memory store with the installed schema: what the user sets on the
// page is what GNOME's settings then hold, and what GNOME holds is what the
// page shows. The user's real settings are never touched.
#include <gio/gio.h>

#include "support/qt_app.h"
#include "support/temp_folder.h"
#include "support/test_store.h"

#include "pages/settings_page.h"
#include "platform/desktop_mouse_settings.h"
#include "platform/memory_gsettings.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/ormui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ORMUI;
using namespace qxtest;
using S = SettingsPage;

namespace {

// The GSettings schema these tests read and write directly, beside the page, to check both sides
// agree.
constexpr const char* kSchema = "org.gnome.desktop.peripherals.mouse";

// Deleter for the handle from g_settings_new, so the fixture releases its reference with
// g_object_unref when it ends.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Hosts the settings page in a dialog of its own; every message goes to the page, and 1 is
// returned only when the page handled it.
class PageWindow : public MDialog {
public:
    PageWindow(PageHost host, SettingsPageParts parts) : page(std::move(host), std::move(parts)) {}
    void InitUI() override { page.Build(*this, *CreateControl("MTabLayout", S::kPlace, {104, 76, 1109, 700})); }
    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override
    {
        return page.OnMessage(id, event, p1, p2) ? 1 : 0;
    }
    SettingsPage page;
};

class SettingsOnGnome : public testing::Test {
protected:
    void SetUp() override
    {
        desktop_ = OpenDesktopMouseSettings();
        // Without this schema the page would not be talking to GNOME, so the test is skipped
        // rather than failed.
        if (desktop_->Backend() != MouseSettingsBackend::GSettings)
            GTEST_SKIP() << kSchema << " is not installed";
        gnome_.reset(g_settings_new(kSchema));
        // Each test starts from the schema's defaults, whatever an earlier test left in the shared
        // memory store.
        for (const char* key : {"speed", "accel-profile", "double-click"})
            g_settings_reset(gnome_.get(), key);

        PageHost host;
        host.store = &t.store;
        host.current_profile = [] { return 1; };
        SettingsPageParts parts;
        parts.desktop_mouse = desktop_.get();
        // The page holds a pointer to desktop_, so desktop_ must be opened before the window is
        // built.
        window_ = std::make_unique<PageWindow>(host, parts);
        ASSERT_TRUE(window_->Create(nullptr, "Settings", kWsPopup | kWsVisible, 0, {0, 0, 1121, 780}));
        // Fill loads the current values into the controls before any test acts on them.
        window_->page.Fill();
    }

    MSlider* Slider(int id) const { return window_->GetControl<MSlider>(id); }
    std::string Title(int id) const { return window_->GetControl(id)->GetTitle(); }
    double Speed() const { return g_settings_get_double(gnome_.get(), "speed"); }
    int DoubleClick() const { return g_settings_get_int(gnome_.get(), "double-click"); }
    std::string Profile() const
    {
        // g_settings_get_string returns a new string that the caller must free, so it is copied
        // before g_free.
        gchar* text = g_settings_get_string(gnome_.get(), "accel-profile");
        std::string profile = text;
        g_free(text);
        return profile;
    }

    // Members are built in this order, so the temporary home and the GNOME session variable are in
    // place before the store and desktop settings open; teardown runs in reverse, closing the
    // window before desktop_.
    TempHome home;
    ScopedEnv session{"XDG_CURRENT_DESKTOP", "GNOME"};
    TestStore t;
    std::unique_ptr<DesktopMouseSettings> desktop_;
    std::unique_ptr<GSettings, ObjectUnref> gnome_;
    std::unique_ptr<PageWindow> window_;
};

TEST_F(SettingsOnGnome, WhatTheUserSetsIsWhatGnomeHolds)
{
    // The page maps slider position 14 to a GNOME speed of 0.5, and position 0 to -1.0.
    ASSERT_TRUE(Slider(S::kSpeedSlider)->UserSetProgress(14));
    EXPECT_DOUBLE_EQ(Speed(), 0.5);
    ASSERT_TRUE(Slider(S::kSpeedSlider)->UserSetProgress(0));
    EXPECT_DOUBLE_EQ(Speed(), -1.0);

    ASSERT_TRUE(Slider(S::kDoubleClickSlider)->UserSetProgress(3));
    EXPECT_EQ(DoubleClick(), 690);
    EXPECT_EQ(Title(S::kDoubleClickValue), "690");

    // The precision box toggles the acceleration profile: the first click sets flat, the second
    // sets it back to something else.
    ASSERT_TRUE(window_->GetControl(S::kPrecision)->Click());
    EXPECT_EQ(Profile(), "flat");
    ASSERT_TRUE(window_->GetControl(S::kPrecision)->Click());
    EXPECT_NE(Profile(), "flat");

    // GNOME has no wheel setting: the page keeps its own and says so.
    ASSERT_TRUE(window_->GetControl<MEdit>(S::kWheelLines)->UserType("8"));
    EXPECT_EQ(desktop_->WheelLines(), 8);
    // The tooltip must name the wheel setting as kept by the program, with text 635 put in place
    // of the first %s.
    std::string kept = LanText(kTextKeptByProgram);
    kept.replace(kept.find("%s"), 2, LanText(635));
    const std::string help = window_->GetControl(S::kPointerHelp)->toolTip().toStdString();
    EXPECT_NE(help.find(kept), std::string::npos);
    EXPECT_EQ(help.find(LanText(638) + ":"), std::string::npos);
}

TEST_F(SettingsOnGnome, ThePageShowsWhatGnomeHoldsAndPutsItsDefaultsBack)
{
    g_settings_set_double(gnome_.get(), "speed", -0.5);
    g_settings_set_int(gnome_.get(), "double-click", 500);
    g_settings_set_string(gnome_.get(), "accel-profile", "flat");
    // ShowDesktopSettings re-reads GNOME, so values written straight into GSettings reach the
    // controls.
    window_->page.ShowDesktopSettings();
    const int speed = std::stoi(Title(S::kSpeedValue));
    // The speed label is always one more than the slider position; -0.5 must read below the 10
    // shown for speed 0.
    EXPECT_EQ(Slider(S::kSpeedSlider)->GetProgress(), speed - 1);
    EXPECT_LT(speed, 10);
    EXPECT_EQ(Title(S::kDoubleClickValue), "500");
    EXPECT_EQ(Slider(S::kDoubleClickSlider)->GetProgress(), 0);
    EXPECT_FALSE(window_->GetControl<ButtonBase>(S::kPrecision)->GetCheck());

    // Restoring defaults must give speed 0.0, double-click 550 and a profile other than flat,
    // shown as 10 and 550.
    const RestoredMouseDefaults restored = RestoreDesktopMouseDefaults(*desktop_);
    EXPECT_FALSE(restored.failed);
    window_->page.ShowDesktopSettings();
    EXPECT_DOUBLE_EQ(Speed(), 0.0);
    EXPECT_EQ(DoubleClick(), 550);
    EXPECT_NE(Profile(), "flat");
    EXPECT_EQ(Title(S::kSpeedValue), "10");
    EXPECT_EQ(Title(S::kDoubleClickValue), "550");
}

}  // namespace
