// The desktop's own mouse settings: pointer speed, pointer precision, wheel
// lines and double-click time, read and written at once for the current user.
// Backends are chosen at run time (GNOME's settings, the X server, or only the
// program's own file); the settings page sees this interface and nothing else.
// An object is used from the thread that opened it (the UI thread).
#pragma once

#include <memory>

enum class MouseSettingsBackend {
    GSettings,  // org.gnome.desktop.peripherals.mouse through GIO
    X11,        // the X server's pointer control and libinput device properties
    File,       // the program's own per-user settings file only
};

enum class MouseSetting {
    PointerSpeed,
    PointerPrecision,
    WheelLines,
    DoubleClickTime,
};

inline constexpr int kMinPointerSpeed = 1;
inline constexpr int kMaxPointerSpeed = 20;
inline constexpr int kDefaultPointerSpeed = 10;
inline constexpr bool kDefaultPointerPrecision = true;
// Wheel lines: 0..20 lines per notch, or one screen per notch.
inline constexpr int kWheelScrollsPage = -1;
inline constexpr int kMaxWheelLines = 20;
inline constexpr int kDefaultWheelLines = 3;
// Double-click time in milliseconds: the page's slider runs from 900 to 200.
inline constexpr int kMinDoubleClickTime = 200;
inline constexpr int kMaxDoubleClickTime = 900;
inline constexpr int kDefaultDoubleClickTime = 550;

class DesktopMouseSettings {
public:
    virtual ~DesktopMouseSettings() = default;

    virtual MouseSettingsBackend Backend() const = 0;

    // False when the value lives only in the program's own settings file, so
    // no other program follows it (the page says so in its help text).
    virtual bool IsDesktopWide(MouseSetting setting) const = 0;

    // What the desktop holds now. The pointer speed is always 1..20. Wheel lines
    // and the double-click time are reported as found, also outside the ranges
    // the setters allow: another program may have set them.
    virtual int PointerSpeed() const = 0;
    virtual bool PointerPrecision() const = 0;
    virtual int WheelLines() const = 0;  // kWheelScrollsPage for one screen per notch
    virtual int DoubleClickTime() const = 0;

    // Each setter clamps the value to its range, writes it and reads it back:
    // true only when the desktop now holds the clamped value. After a false
    // the getter tells what the desktop really holds.
    bool SetPointerSpeed(int speed);                // 1..20
    bool SetPointerPrecision(bool on);
    bool SetWheelLines(int lines);                  // kWheelScrollsPage, else clamped to 0..20
    bool SetDoubleClickTime(int milliseconds);      // 200..900

protected:
    // The backend's own writes, given values already in range.
    virtual bool WritePointerSpeed(int speed) = 0;
    virtual bool WritePointerPrecision(bool on) = 0;
    virtual bool WriteWheelLines(int lines) = 0;
    virtual bool WriteDoubleClickTime(int milliseconds) = 0;
};

// Which values differed from the defaults and were therefore written.
struct RestoredMouseDefaults {
    bool pointerSpeed = false;
    bool pointerPrecision = false;
    bool wheelLines = false;
    bool doubleClickTime = false;
    bool failed = false;  // a write was refused: read the values back
};

// Pointer speed 10, precision on, 3 wheel lines, 550 ms double-click; each
// written only when the desktop holds something else.
RestoredMouseDefaults RestoreDesktopMouseDefaults(DesktopMouseSettings& settings);

// The backend for this session: GSettings when XDG_CURRENT_DESKTOP names a
// desktop that follows GNOME's mouse settings (GNOME, Unity, Budgie, Pantheon)
// and the schema org.gnome.desktop.peripherals.mouse with its speed and
// double-click keys is installed; else X11 when the session is not Wayland and
// the X server of DISPLAY answers; else the program's own file. Never null.
// GIO's own store choice applies (GSETTINGS_BACKEND=memory in the tests).
std::unique_ptr<DesktopMouseSettings> OpenDesktopMouseSettings();

// Starts the desktop's own mouse settings panel, detached, preferring the one
// of the running desktop. False when no known panel is installed or it could
// not be started.
bool OpenDesktopMouseSettingsPanel();
