// The configuration of one profile: its 25 keys in one table (the stored
// name, the default, the values a user may give it, and what the mouse's
// wire does with it), and the typed record the rest of the program reads and
// writes through the store. No other place spells a key.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/records.h"

// The profile numbers of the store; the mouse numbers the same profiles from 0.
constexpr int kFirstProfile = 1;
constexpr int kProfileCount = 5;
constexpr bool IsProfile(int profile)
{
    return profile >= kFirstProfile && profile < kFirstProfile + kProfileCount;
}

constexpr int kDpiStages = 6;

// The keys in the order a new profile's rows are created.
enum class ConfigKey : int {
    Version,
    LightMode,
    SleepLight,
    ReportRate,
    ButtonRespondTime,
    SensorFlag,
    LiftoffHeight,
    ScrollFlag,
    EsportsFlag,
    LeftButtonLock,
    DpiFlag,
    DpiIndex,
    DpiCount,
    DpiValue0,
    DpiRgb0 = DpiValue0 + kDpiStages,
};
constexpr int kConfigKeyCount = static_cast<int>(ConfigKey::DpiRgb0) + kDpiStages;

constexpr ConfigKey DpiValueKey(int stage)
{
    return static_cast<ConfigKey>(static_cast<int>(ConfigKey::DpiValue0) + stage);
}
constexpr ConfigKey DpiRgbKey(int stage)
{
    return static_cast<ConfigKey>(static_cast<int>(ConfigKey::DpiRgb0) + stage);
}

// The values a user may give a key.
enum class ValueRule {
    Text,     // not a number; nobody sets it
    Range,    // min..max
    Choices,  // one of `choices`
    Bits,     // any sum of the bits of `max`
};

// What the mouse's wire does with a value outside wire_min..wire_max.
enum class WireRule {
    NotSent,    // kept by the program only
    ReadOnly,   // read from the mouse as one byte, never sent
    Clamp,      // sent clamped into the wire range
    Code,       // one of a list of codes: kept and sent as it is whenever
                // its byte (the value plus wire_offset) fits, since the
                // mouse may hold codes the program does not list; refused
                // otherwise. wire_min..wire_max are the codes it is known
                // to report
    Refuse,     // the configuration is not sent at all
    KnownBits,  // only the bits of wire_max are sent
};

struct ConfigKeyInfo {
    ConfigKey key;
    const char* name;          // as stored
    const char* default_text;  // as a new profile stores it
    ValueRule rule;
    int min;
    int max;
    std::span<const int> choices;
    WireRule wire;
    int wire_min;
    int wire_max;
    int wire_offset;  // a code's byte is the value plus this
};

// Every key, in ConfigKey order.
const std::array<ConfigKeyInfo, kConfigKeyCount>& ConfigKeys();
const ConfigKeyInfo& KeyInfo(ConfigKey key);
// The key a stored name stands for; null for any other name.
const ConfigKeyInfo* FindConfigKey(std::string_view name);

// A value a user may give the key, one the pages offer. False with the
// reason ("report_rate takes 1..4") otherwise.
bool CheckConfigValue(ConfigKey key, int value, std::string& why);
// A value the program keeps for the key: one a user may give it, any code
// whose byte fits, a range value the wire carries, or bits the key has by
// default. What a profile file, qxv9ctl set and the mouse may bring into the
// store; an export writes nothing else, so its import takes it back. False
// with the reason ("report_rate takes a code of 0..255") otherwise.
bool CheckKeptValue(ConfigKey key, int value, std::string& why);
// Whether the mouse's configuration carries the key.
bool IsSentKey(ConfigKey key);
// What the wire carries for the value (a code's byte, offset included):
// nullopt when the key is not sent or the value makes the configuration
// refused. A range value is clamped to what the wire carries.
std::optional<int> WireValue(ConfigKey key, int value);
// What the store keeps for a value read from the mouse: a code as it came
// (less wire_offset), a range value clamped into what the wire carries.
int ValueFromWire(ConfigKey key, int wire);
// Why the wire refuses the value: "report_rate 300 does not fit one byte".
std::string WireRefusal(ConfigKey key, int value);

// The report rate a profile gets by default and on a reset: 1000 Hz on a
// cable, 250 Hz on every other link.
int DefaultReportRate(LinkState link);

// A code the pages list for the key (the values a user may give it); false
// for a code only the mouse (or a hand-edited database) can bring.
bool IsListedValue(ConfigKey key, int value);

// The sleep times the lighting offers, in minutes.
inline constexpr std::array kSleepMinutes{1, 3, 5, 10, 20, 30, 60};
// Sensor options: the three bits a user switches.
inline constexpr int kSensorOptionBits[] = {4, 8, 16};
// Report-rate codes as the wire carries them.
inline constexpr int kRate125 = 1;
inline constexpr int kRate1000 = 4;

// One profile's configuration, as numbers (the version marker as text).
// A stored text that is no whole number is marked `unreadable` (its number
// read by the decimal rule): it is kept as it was and never sent to the mouse.
struct ConfigValues {
    std::string version;
    int light_mode = 0;
    int sleep_light = 0;
    int report_rate = 0;
    int button_respondtime = 0;
    int sensor_flag = 0;
    int liftoff_height = 0;
    int scroll_flag = 0;
    int esports_flag = 0;
    int leftbtn_lock = 0;
    int dpi_flag = 0;
    int dpi_index = 0;  // 0-based
    int dpi_count = 0;
    std::array<int, kDpiStages> dpi{};
    std::array<int, kDpiStages> rgb{};  // 0x00BBGGRR
    std::array<bool, kConfigKeyCount> unreadable{};

    // What a new profile holds (its report rate that of a radio link).
    static ConfigValues Defaults();

    // The number of `key`; 0 for the version marker.
    int Get(ConfigKey key) const;
    // Sets the number of `key` (which then is readable); the version marker
    // is not a number and stays.
    void Set(ConfigKey key, int value);
    bool Unreadable(ConfigKey key) const { return unreadable[static_cast<size_t>(key)]; }

    bool operator==(const ConfigValues&) const = default;
};
