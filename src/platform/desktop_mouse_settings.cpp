// The parts of the desktop mouse settings every backend shares: clamping and
// read-back, restoring the defaults, the speed scale, the program's own copies
// of values in its settings file, and the backend that keeps only those.
#include "platform/desktop_mouse_settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "platform/desktop_mouse_backends.h"
#include "platform/per_user_settings.h"
#include "platform/text.h"

namespace {

// The key each setting is kept under in the program's settings file; wheel lines use the name
// WheelScrollLines.
const char* StoredName(MouseSetting setting)
{
    switch (setting) {
    case MouseSetting::PointerSpeed: return "PointerSpeed";
    case MouseSetting::PointerPrecision: return "PointerPrecision";
    case MouseSetting::WheelLines: return "WheelScrollLines";
    case MouseSetting::DoubleClickTime: return "DoubleClickTime";
    }
    return "";
}

// The value StoredMouseValue gives when the file holds no usable number; precision becomes 1 or 0
// so it fits the same integer store.
int DefaultOf(MouseSetting setting)
{
    switch (setting) {
    case MouseSetting::PointerSpeed: return kDefaultPointerSpeed;
    case MouseSetting::PointerPrecision: return kDefaultPointerPrecision ? 1 : 0;
    case MouseSetting::WheelLines: return kDefaultWheelLines;
    case MouseSetting::DoubleClickTime: return kDefaultDoubleClickTime;
    }
    return 0;
}

// Only a whole decimal number counts; a hand-edited "fast" is no value at all.
std::optional<int> StrictNumber(std::string_view text)
{
    // Blanks are trimmed first, then from_chars must consume every remaining character: " 12 "
    // gives 12, while "12ms", an empty text or a number beyond int's range gives nullopt.
    text = TrimBlanks(text);
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// Every getter and writer goes through the settings file, so no setting is desktop-wide and a
// read-back sees exactly what was stored.
class FileMouseSettings final : public DesktopMouseSettings {
public:
    MouseSettingsBackend Backend() const override { return MouseSettingsBackend::File; }
    bool IsDesktopWide(MouseSetting) const override { return false; }
    int PointerSpeed() const override { return StoredMouseValue(MouseSetting::PointerSpeed); }
    bool PointerPrecision() const override { return StoredMouseValue(MouseSetting::PointerPrecision) != 0; }
    int WheelLines() const override { return StoredMouseValue(MouseSetting::WheelLines); }
    int DoubleClickTime() const override { return StoredMouseValue(MouseSetting::DoubleClickTime); }

protected:
    bool WritePointerSpeed(int speed) override { return StoreMouseValue(MouseSetting::PointerSpeed, speed); }
    bool WritePointerPrecision(bool on) override { return StoreMouseValue(MouseSetting::PointerPrecision, on); }
    bool WriteWheelLines(int lines) override { return StoreMouseValue(MouseSetting::WheelLines, lines); }
    bool WriteDoubleClickTime(int ms) override { return StoreMouseValue(MouseSetting::DoubleClickTime, ms); }
};

}  // namespace

bool DesktopMouseSettings::SetPointerSpeed(int speed)
{
    const int value = std::clamp(speed, kMinPointerSpeed, kMaxPointerSpeed);
    // The clamped value is written, then read back through the backend's own getter; && skips the
    // read when the write is refused. SetPointerSpeed(25) writes 20 and is true only if the getter
    // then reports 20.
    return WritePointerSpeed(value) && PointerSpeed() == value;
}

bool DesktopMouseSettings::SetPointerPrecision(bool on)
{
    return WritePointerPrecision(on) && PointerPrecision() == on;
}

bool DesktopMouseSettings::SetWheelLines(int lines)
{
    // Only kWheelScrollsPage passes unclamped; any other negative becomes 0 and 30 becomes 20.
    const int value = lines == kWheelScrollsPage ? lines : std::clamp(lines, 0, kMaxWheelLines);
    return WriteWheelLines(value) && WheelLines() == value;
}

bool DesktopMouseSettings::SetDoubleClickTime(int milliseconds)
{
    const int value = std::clamp(milliseconds, kMinDoubleClickTime, kMaxDoubleClickTime);
    return WriteDoubleClickTime(value) && DoubleClickTime() == value;
}

RestoredMouseDefaults RestoreDesktopMouseDefaults(DesktopMouseSettings& settings)
{
    RestoredMouseDefaults done;
    // Every step is tried even after a refusal: the others may still go through.
    auto step = [&](bool differs, bool& written, auto write) {
        // Values already at their default are neither written nor flagged.
        if (!differs)
            return;
        written = true;
        // write() is called before failed is tested, so an earlier failure never skips it; written
        // stays true even when the write is refused.
        done.failed = !write() || done.failed;
    };
    step(settings.PointerSpeed() != kDefaultPointerSpeed, done.pointerSpeed,
         [&] { return settings.SetPointerSpeed(kDefaultPointerSpeed); });
    step(settings.PointerPrecision() != kDefaultPointerPrecision, done.pointerPrecision,
         [&] { return settings.SetPointerPrecision(kDefaultPointerPrecision); });
    step(settings.WheelLines() != kDefaultWheelLines, done.wheelLines,
         [&] { return settings.SetWheelLines(kDefaultWheelLines); });
    step(settings.DoubleClickTime() != kDefaultDoubleClickTime, done.doubleClickTime,
         [&] { return settings.SetDoubleClickTime(kDefaultDoubleClickTime); });
    return done;
}

double PointerSpeedToUnit(int speed)
{
    const int s = std::clamp(speed, kMinPointerSpeed, kMaxPointerSpeed);
    // The scale is piecewise because there are 9 steps below the default and 10 above: 1 gives -1,
    // 10 gives 0, 15 gives 0.5 and 20 gives 1.
    return s <= kDefaultPointerSpeed ? (s - kDefaultPointerSpeed) / 9.0 : (s - kDefaultPointerSpeed) / 10.0;
}

int PointerSpeedFromUnit(double unit)
{
    // NaN would pass through clamp and lround with no meaningful result, so it maps to the
    // default.
    if (std::isnan(unit))
        return kDefaultPointerSpeed;
    const double u = std::clamp(unit, -1.0, 1.0);
    // This inverts PointerSpeedToUnit: -0.5 gives 10 - 4.5 = 5.5, which lround rounds away from
    // zero to 6; 0.5 gives 15.
    const long speed = std::lround(kDefaultPointerSpeed + (u < 0 ? 9.0 : 10.0) * u);
    return std::clamp(static_cast<int>(speed), kMinPointerSpeed, kMaxPointerSpeed);
}

int StoredMouseValue(MouseSetting setting)
{
    const auto text = ReadSetting(StoredName(setting));
    const std::optional<int> value = text ? StrictNumber(*text) : std::nullopt;
    // A missing key or a non-numeric text falls back to the default.
    if (!value)
        return DefaultOf(setting);
    // Only the pointer speed is clamped; other values are returned as found, as the interface
    // promises.
    if (setting == MouseSetting::PointerSpeed)
        return std::clamp(*value, kMinPointerSpeed, kMaxPointerSpeed);
    return *value;
}

bool StoreMouseValue(MouseSetting setting, int value)
{
    // The file is created only when OpenSettings reports it missing; if creation fails, nothing is
    // written.
    if (OpenSettings() == SettingsAccess::Missing && !CreateSettings())
        return false;
    // The value is stored as a decimal integer, which StrictNumber reads back; a bool arrives here
    // as 1 or 0.
    return WriteSetting(StoredName(setting), std::to_string(value));
}

std::unique_ptr<DesktopMouseSettings> OpenFileMouseSettings()
{
    return std::make_unique<FileMouseSettings>();
}
