/*
 * Describes every stored setting in one table: its stored name, default text, the rule for user
 * values and how it travels to the mouse. The table is in ConfigKey order, checked at compile
 * time, so KeyInfo is a plain index while FindConfigKey searches by name. CheckConfigValue applies
 * the user rule, and CheckKeptValue widens it to what the wire can carry for values that came from
 * elsewhere. WireValue and ValueFromWire translate between the two sides. ConfigValues reaches its
 * fields through Field, and Defaults parses each default text.
 */
#include "store/profile_config.h"

#include <algorithm>

#include "platform/text.h"

namespace {

constexpr int kMaxLightMode = 6;
constexpr int kMaxRespondTime = 20;
constexpr int kMinUserDpi = 200;
constexpr int kMaxUserDpi = 14400;
constexpr int kMinWireDpi = 50;
constexpr int kMaxWireDpi = 26000;
constexpr int kMaxColour = 0xFFFFFF;
constexpr int kSensorBits = 4 | 8 | 16;
constexpr int kByteMax = 0xFF;

constexpr std::span<const int> kNoChoices;
constexpr std::span<const int> kSleepChoices{kSleepMinutes};

// The argument order differs from the struct's: choices come after the wire range here but before
// the wire rule in the struct.
constexpr ConfigKeyInfo Key(ConfigKey key, const char* name, const char* default_text, ValueRule rule, int min,
                            int max, WireRule wire, int wire_min, int wire_max,
                            std::span<const int> choices = kNoChoices, int wire_offset = 0)
{
    return {key, name, default_text, rule, min, max, choices, wire, wire_min, wire_max, wire_offset};
}

constexpr ConfigKeyInfo Dpi(int stage, const char* name, const char* default_text)
{
    // Users may set 200..14400, while anything sent is clamped to the wider 50..26000 the wire
    // takes.
    return Key(DpiValueKey(stage), name, default_text, ValueRule::Range, kMinUserDpi, kMaxUserDpi,
               WireRule::Clamp, kMinWireDpi, kMaxWireDpi);
}

constexpr ConfigKeyInfo Rgb(int stage, const char* name, const char* default_text)
{
    // A 24-bit colour; an out-of-range value is refused on the wire, not clamped.
    return Key(DpiRgbKey(stage), name, default_text, ValueRule::Range, 0, kMaxColour, WireRule::Refuse, 0,
               kMaxColour);
}

using K = ConfigKey;
using V = ValueRule;
using W = WireRule;

// The stored names and defaults are the file format: other installations
// open these databases unchanged.
constexpr std::array<ConfigKeyInfo, kConfigKeyCount> kKeys{{
    Key(K::Version, "version", "1.0.1", V::Text, 0, 0, W::NotSent, 0, 0),
    Key(K::LightMode, "light_mode", "1", V::Range, 0, kMaxLightMode, W::Code, 0, kMaxLightMode),
    Key(K::SleepLight, "sleep_light", "20", V::Choices, 0, 0, W::Code, 1, 60, kSleepChoices),
    Key(K::ReportRate, "report_rate", "2", V::Range, kRate125, kRate1000, W::Code, kRate125, kRate1000),
    Key(K::ButtonRespondTime, "button_respondtime", "8", V::Range, 0, kMaxRespondTime, W::Clamp, 0,
        kMaxRespondTime),
    Key(K::SensorFlag, "sensor_flag", "53", V::Bits, 0, kSensorBits, W::KnownBits, 0, kSensorBits),
    Key(K::LiftoffHeight, "liftoff_height", "1", V::Range, 1, 2, W::Code, 1, 2),
    Key(K::ScrollFlag, "scroll_flag", "0", V::Range, 0, 1, W::Code, 0, kByteMax),
    Key(K::EsportsFlag, "e-sports_flag", "1", V::Range, 1, 2, W::Code, 0, kByteMax),
    Key(K::LeftButtonLock, "leftbtn_lock", "1", V::Range, 0, 1, W::NotSent, 0, 0),
    Key(K::DpiFlag, "dpi_flag", "5", V::Range, 1, kDpiStages, W::ReadOnly, 0, kByteMax),
    // The wire numbers the stages from 1; a byte of 0 or 7 and more is
    // none of the six, and is kept as the mouse sent it.
    Key(K::DpiIndex, "dpi_index", "2", V::Range, 0, kDpiStages - 1, W::Code, 0, kDpiStages - 1, kNoChoices, 1),
    Key(K::DpiCount, "dpi_count", "5", V::Range, 1, kDpiStages, W::ReadOnly, 0, kByteMax),
    Dpi(0, "dpi_group0_value", "1200"),
    Dpi(1, "dpi_group1_value", "1600"),
    Dpi(2, "dpi_group2_value", "2400"),
    Dpi(3, "dpi_group3_value", "3600"),
    Dpi(4, "dpi_group4_value", "7200"),
    Dpi(5, "dpi_group5_value", "14400"),
    Rgb(0, "dpi_group0_rgb", "255"),
    Rgb(1, "dpi_group1_rgb", "65280"),
    Rgb(2, "dpi_group2_rgb", "16711680"),
    Rgb(3, "dpi_group3_rgb", "65535"),
    Rgb(4, "dpi_group4_rgb", "8388736"),
    Rgb(5, "dpi_group5_rgb", "16776960"),
}};

constexpr bool InOrder()
{
    // KeyInfo indexes the table by enum value, so any entry out of place would make every lookup
    // after it describe the wrong setting.
    for (int i = 0; i < kConfigKeyCount; ++i) {
        if (static_cast<int>(kKeys[static_cast<size_t>(i)].key) != i)
            return false;
    }
    return true;
}
static_assert(InOrder(), "the table lists the keys in ConfigKey order");

bool InRange(int value, int min, int max)
{
    return value >= min && value <= max;
}

bool IsChoice(const ConfigKeyInfo& info, int value)
{
    return std::find(info.choices.begin(), info.choices.end(), value) != info.choices.end();
}

std::string ChoicesText(const ConfigKeyInfo& info)
{
    // Three choices x, y, z read "x, y or z"; a single choice has no separator.
    std::string text;
    for (size_t i = 0; i < info.choices.size(); ++i) {
        if (i > 0)
            text += i + 1 == info.choices.size() ? " or " : ", ";
        text += std::to_string(info.choices[i]);
    }
    return text;
}

// A value taken after the user's rule refused it: no reason is left.
bool Kept(std::string& why)
{
    // CheckConfigValue has already filled `why`, so a value that is kept must clear it.
    why.clear();
    return true;
}

size_t Index(ConfigKey key)
{
    return static_cast<size_t>(key);
}

// The member of `values` that holds `key`; null for the version marker.
template <class Values>
auto Field(Values& v, ConfigKey key) -> decltype(&v.light_mode)
{
    const int k = static_cast<int>(key);
    // DPI and colour keys are found by their distance from the first of each run, so the six
    // DpiValue keys must be contiguous and the DpiRgb keys must end the enum. DpiRgb2 gives
    // rgb[2].
    if (k >= static_cast<int>(ConfigKey::DpiValue0) && k < static_cast<int>(ConfigKey::DpiRgb0))
        return &v.dpi[static_cast<size_t>(k - static_cast<int>(ConfigKey::DpiValue0))];
    if (k >= static_cast<int>(ConfigKey::DpiRgb0) && k < kConfigKeyCount)
        return &v.rgb[static_cast<size_t>(k - static_cast<int>(ConfigKey::DpiRgb0))];
    switch (key) {
    case ConfigKey::LightMode: return &v.light_mode;
    case ConfigKey::SleepLight: return &v.sleep_light;
    case ConfigKey::ReportRate: return &v.report_rate;
    case ConfigKey::ButtonRespondTime: return &v.button_respondtime;
    case ConfigKey::SensorFlag: return &v.sensor_flag;
    case ConfigKey::LiftoffHeight: return &v.liftoff_height;
    case ConfigKey::ScrollFlag: return &v.scroll_flag;
    case ConfigKey::EsportsFlag: return &v.esports_flag;
    case ConfigKey::LeftButtonLock: return &v.leftbtn_lock;
    case ConfigKey::DpiFlag: return &v.dpi_flag;
    case ConfigKey::DpiIndex: return &v.dpi_index;
    case ConfigKey::DpiCount: return &v.dpi_count;
    // The version key lands here, so Get reads it as 0 and Set ignores it.
    default: return nullptr;
    }
}

}  // namespace

const std::array<ConfigKeyInfo, kConfigKeyCount>& ConfigKeys()
{
    return kKeys;
}

const ConfigKeyInfo& KeyInfo(ConfigKey key)
{
    return kKeys[Index(key)];
}

const ConfigKeyInfo* FindConfigKey(std::string_view name)
{
    for (const ConfigKeyInfo& info : kKeys) {
        if (name == info.name)
            return &info;
    }
    return nullptr;
}

bool CheckConfigValue(ConfigKey key, int value, std::string& why)
{
    const ConfigKeyInfo& info = KeyInfo(key);
    const std::string name = info.name;
    switch (info.rule) {
    case ValueRule::Text:
        why = name + " is not a setting";
        return false;
    case ValueRule::Range:
        if (InRange(value, info.min, info.max))
            return true;
        why = name + " takes " + std::to_string(info.min) + ".." + std::to_string(info.max);
        return false;
    case ValueRule::Choices:
        if (IsChoice(info, value))
            return true;
        why = name + " takes " + ChoicesText(info);
        return false;
    case ValueRule::Bits:
        // The value may hold no bit outside max (4|8|16 = 28): 12 passes, 13 fails on bit 1.
        if (value >= 0 && (value & ~info.max) == 0)
            return true;
        why = name + " is a sum of 4, 8 and 16";
        return false;
    }
    return false;
}

bool CheckKeptValue(ConfigKey key, int value, std::string& why)
{
    // Values that came from the mouse or a file are first tried against the user rule, then
    // against what the wire can hold.
    if (CheckConfigValue(key, value, why))
        return true;
    const ConfigKeyInfo& info = KeyInfo(key);
    const std::string name = info.name;
    switch (info.wire) {
    case WireRule::NotSent:
        // Only the program sets it: the user's rule and its reason hold.
        return false;
    case WireRule::ReadOnly:
    case WireRule::Code:
        // The byte range is shifted by the offset. For the DPI index (offset 1) this is -1..254,
        // so any byte the mouse sends can be kept.
        if (InRange(value, -info.wire_offset, kByteMax - info.wire_offset))
            return Kept(why);
        why = name + " takes a code of " + std::to_string(-info.wire_offset) + ".."
            + std::to_string(kByteMax - info.wire_offset);
        return false;
    case WireRule::Clamp:
    case WireRule::Refuse: {
        // The union of the user and wire ranges; for a DPI value that is 50..26000.
        const int min = std::min(info.min, info.wire_min);
        const int max = std::max(info.max, info.wire_max);
        if (InRange(value, min, max))
            return Kept(why);
        why = name + " takes " + std::to_string(min) + ".." + std::to_string(max);
        return false;
    }
    case WireRule::KnownBits: {
        // The default's bits count as known too: 28 | 53 = 61.
        const int bits = info.max | ParseDecimal(info.default_text);
        if (value >= 0 && (value & ~bits) == 0)
            return Kept(why);
        why = name + " is a sum of the bits of " + std::to_string(bits);
        return false;
    }
    }
    return false;
}

bool IsListedValue(ConfigKey key, int value)
{
    std::string why;
    return CheckConfigValue(key, value, why);
}

bool IsSentKey(ConfigKey key)
{
    const WireRule rule = KeyInfo(key).wire;
    // Read-only keys are read from the mouse but never written to it.
    return rule != WireRule::NotSent && rule != WireRule::ReadOnly;
}

std::optional<int> WireValue(ConfigKey key, int value)
{
    const ConfigKeyInfo& info = KeyInfo(key);
    switch (info.wire) {
    case WireRule::NotSent:
        return std::nullopt;
    case WireRule::Clamp:
        // A DPI of 30000 goes as 26000.
        return std::clamp(value, info.wire_min, info.wire_max);
    case WireRule::Code:
        // Checked before the sum, which a planted value could overflow.
        if (!InRange(value, -info.wire_offset, kByteMax - info.wire_offset))
            return std::nullopt;
        // DPI index 2 goes as byte 3.
        return value + info.wire_offset;
    case WireRule::ReadOnly:
        return std::nullopt;
    case WireRule::Refuse:
        return InRange(value, info.wire_min, info.wire_max) ? std::optional<int>(value) : std::nullopt;
    case WireRule::KnownBits:
        // Unknown bits are dropped, not refused: 53 goes as 53 & 28 = 20.
        return value & info.wire_max;
    }
    return std::nullopt;
}

int ValueFromWire(ConfigKey key, int wire)
{
    const ConfigKeyInfo& info = KeyInfo(key);
    if (info.wire == WireRule::Clamp)
        return std::clamp(wire, info.wire_min, info.wire_max);
    return wire - info.wire_offset;
}

std::string WireRefusal(ConfigKey key, int value)
{
    const ConfigKeyInfo& info = KeyInfo(key);
    const std::string what = std::string(info.name) + " " + std::to_string(value);
    // Code refusals mention one byte because the allowed range depends on the offset.
    if (info.wire == WireRule::Code)
        return what + " does not fit one byte";
    return what + " is not " + std::to_string(info.wire_min) + ".." + std::to_string(info.wire_max);
}

int DefaultReportRate(LinkState link)
{
    // A cable link gives kRate1000; any other link gives the stored default.
    return link == LinkState::Cable ? kRate1000 : ParseDecimal(KeyInfo(ConfigKey::ReportRate).default_text);
}

ConfigValues ConfigValues::Defaults()
{
    ConfigValues values;
    values.version = KeyInfo(ConfigKey::Version).default_text;
    for (const ConfigKeyInfo& info : kKeys) {
        // The text key is set from its default text above, because Set has no field for it.
        if (info.rule != ValueRule::Text)
            values.Set(info.key, ParseDecimal(info.default_text));
    }
    return values;
}

int ConfigValues::Get(ConfigKey key) const
{
    const int* field = Field(*this, key);
    // Keys without a field read as 0.
    return field ? *field : 0;
}

void ConfigValues::Set(ConfigKey key, int value)
{
    if (int* field = Field(*this, key))
        *field = value;
}
