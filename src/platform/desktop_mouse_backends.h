// The backends behind DesktopMouseSettings, for the factory and their tests;
// the rest of the program goes through OpenDesktopMouseSettings().
#pragma once

#include <memory>

#include "platform/desktop_mouse_settings.h"

struct _GSettingsBackend;

// GNOME's mouse settings in `store` (null: GIO's default store). Wheel lines
// have no GNOME setting and stay in the program's file, as does precision on a
// schema too old for accel-profile. Null when the schema or the speed and
// double-click keys are missing.
std::unique_ptr<DesktopMouseSettings> OpenGSettingsMouseSettings(_GSettingsBackend* store = nullptr);

// The X server of DISPLAY. Speed goes to the core pointer acceleration and to
// every libinput mouse's "libinput Accel Speed"; precision to the mice's
// "libinput Accel Profile Enabled", or the program's file when there is no
// libinput mouse. X has no wheel or double-click setting: the program's file.
// Null when the server does not answer.
std::unique_ptr<DesktopMouseSettings> OpenX11MouseSettings();

// Everything in the program's own settings file.
std::unique_ptr<DesktopMouseSettings> OpenFileMouseSettings();

// GNOME's and libinput's speed runs from -1 to 1 with 0 the default; the
// page's from 1 to 20 with 10 the default. 1..10 take -1..0 in ninths and
// 10..20 take 0..1 in tenths, so every step comes back as itself.
double PointerSpeedToUnit(int speed);
int PointerSpeedFromUnit(double unit);

// The program's own copy of a value in its per-user settings file: the
// default when missing or not a number (the pointer speed also kept to 1..20).
int StoredMouseValue(MouseSetting setting);
// Creates the settings file when it is missing; false when it cannot be written.
bool StoreMouseValue(MouseSetting setting, int value);
