#include "protocol/config_block.h"

#include <algorithm>
#include <mutex>

#include "store/settings_store.h"

namespace {

constexpr int kLightModeByte = 10;
constexpr int kReportRateByte = 11;
constexpr int kStageCountByte = 12;
constexpr int kStageByte = 13;
constexpr int kDpiByte = 14;
constexpr int kColourByte = 26;
constexpr int kScrollByte = 49;
constexpr int kLiftoffByte = 50;
constexpr int kSensorByte = 51;
constexpr int kRespondTimeByte = 52;
constexpr int kSleepByte = 53;
constexpr int kEsportsByte = 54;

constexpr int kMaxLightMode = 6;
constexpr int kMaxRespondTime = 20;
constexpr int kSleepMinutes[] = {1, 3, 5, 10, 20, 30, 60};

struct SensorBit {
    int store;
    uint8_t device;
};
constexpr SensorBit kSensorBits[] = {{4, 0x10}, {8, 0x01}, {16, 0x20}};

std::string DpiKey(int stage)
{
    return "dpi_group" + std::to_string(stage) + "_value";
}

std::string RgbKey(int stage)
{
    return "dpi_group" + std::to_string(stage) + "_rgb";
}

bool IsWireDpi(int dpi)
{
    return dpi >= kMinWireDpi && dpi <= kMaxWireDpi;
}

bool IsSleepMinutes(int minutes)
{
    return std::find(std::begin(kSleepMinutes), std::end(kSleepMinutes), minutes) != std::end(kSleepMinutes);
}

bool IsByte(int value)
{
    return value >= 0 && value <= 0xFF;
}

bool Refuse(std::string* why, std::string text)
{
    if (why)
        *why = std::move(text);
    return false;
}

// An unchanged value is not written again: a read that finds what the store
// holds writes nothing.
bool Store(SettingsStore& store, int profile, std::string_view key, int value)
{
    const std::string text = std::to_string(value);
    std::string stored;
    return (store.GetConfigValue(profile, key, stored) && stored == text) || store.SetConfigValue(profile, key, text);
}

}  // namespace

ConfigValues LoadConfigValues(SettingsStore& store, int profile)
{
    std::lock_guard lock(store.Lock());
    ConfigValues v;
    v.light_mode = store.GetConfigInt(profile, "light_mode");
    v.report_rate = store.GetConfigInt(profile, "report_rate");
    v.dpi_count = store.GetConfigInt(profile, "dpi_count");
    v.dpi_index = store.GetConfigInt(profile, "dpi_index");
    for (int stage = 0; stage < kDpiStages; ++stage) {
        v.dpi[static_cast<size_t>(stage)] = store.GetConfigInt(profile, DpiKey(stage));
        v.rgb[static_cast<size_t>(stage)] = store.GetConfigInt(profile, RgbKey(stage));
    }
    v.scroll_flag = store.GetConfigInt(profile, "scroll_flag");
    v.liftoff_height = store.GetConfigInt(profile, "liftoff_height");
    v.sensor_flag = store.GetConfigInt(profile, "sensor_flag");
    v.button_respondtime = store.GetConfigInt(profile, "button_respondtime");
    v.sleep_light = store.GetConfigInt(profile, "sleep_light");
    v.esports_flag = store.GetConfigInt(profile, "e-sports_flag");
    return v;
}

ConfigContent ClassifyConfigBlock(const ConfigBlock& block)
{
    if (block[kLightModeByte] == 0 && block[kReportRateByte] == 0 && block[kStageCountByte] == 0)
        return ConfigContent::Nothing;
    if (block[kDpiByte] == 0xFF && block[kDpiByte + 1] == 0xFF && block[kDpiByte + 2] == 0xFF)
        return ConfigContent::Unconfigured;
    return ConfigContent::Values;
}

bool StoreConfigBlock(SettingsStore& store, int profile, const ConfigBlock& block)
{
    std::lock_guard lock(store.Lock());
    bool ok = Store(store, profile, "light_mode", block[kLightModeByte])
        && Store(store, profile, "report_rate", block[kReportRateByte])
        && Store(store, profile, "dpi_flag", block[kStageCountByte])
        && Store(store, profile, "dpi_count", block[kStageCountByte])
        && Store(store, profile, "dpi_index", std::clamp(block[kStageByte] - 1, 0, kDpiStages - 1));
    for (int stage = 0; ok && stage < kDpiStages; ++stage) {
        const int at = kDpiByte + 2 * stage;
        const int dpi = block[at] | block[at + 1] << 8;
        if (IsWireDpi(dpi))
            ok = Store(store, profile, DpiKey(stage), dpi);
    }
    return ok && Store(store, profile, "scroll_flag", block[kScrollByte])
        && Store(store, profile, "liftoff_height", block[kLiftoffByte])
        && Store(store, profile, "sensor_flag", SensorBitsFromDevice(block[kSensorByte]))
        && Store(store, profile, "button_respondtime", block[kRespondTimeByte])
        && Store(store, profile, "sleep_light", block[kSleepByte])
        && Store(store, profile, "e-sports_flag", block[kEsportsByte]);
}

std::optional<ConfigBlock> EncodeConfigBlock(const ConfigValues& v, int profile, std::string* why)
{
    if (!IsProfile(profile)) {
        Refuse(why, "profile " + std::to_string(profile) + " is not 1..5");
        return std::nullopt;
    }
    const std::optional<uint8_t> rate = WireReportRate(v.report_rate);
    if (!rate) {
        Refuse(why, "report_rate " + std::to_string(v.report_rate) + " is not 1..4");
        return std::nullopt;
    }
    if (!IsByte(v.scroll_flag) || !IsByte(v.esports_flag)) {
        Refuse(why, "scroll_flag or e-sports_flag does not fit a byte");
        return std::nullopt;
    }
    if (v.liftoff_height != 1 && v.liftoff_height != 2) {
        Refuse(why, "liftoff_height " + std::to_string(v.liftoff_height) + " is not 1 or 2");
        return std::nullopt;
    }
    if (!IsSleepMinutes(v.sleep_light)) {
        Refuse(why, "sleep_light " + std::to_string(v.sleep_light) + " is not 1, 3, 5, 10, 20, 30 or 60");
        return std::nullopt;
    }
    for (const int rgb : v.rgb) {
        if (rgb < 0 || rgb > 0xFFFFFF) {
            Refuse(why, "a stage colour " + std::to_string(rgb) + " is not a 24-bit colour");
            return std::nullopt;
        }
    }

    ConfigBlock block;
    block[ConfigBlock::kFirstByte] = static_cast<uint8_t>(profile - kFirstProfile);
    block[kLightModeByte] = WireLightMode(v.light_mode);
    block[kReportRateByte] = *rate;
    block[kStageCountByte] = kDpiStages;
    block[kStageByte] = static_cast<uint8_t>(WireStageIndex(v.dpi_index) + 1);
    for (int stage = 0; stage < kDpiStages; ++stage) {
        const int dpi = v.dpi[static_cast<size_t>(stage)];
        if (IsWireDpi(dpi)) {
            block[kDpiByte + 2 * stage] = static_cast<uint8_t>(dpi & 0xFF);
            block[kDpiByte + 2 * stage + 1] = static_cast<uint8_t>(dpi >> 8);
        }
        const int rgb = v.rgb[static_cast<size_t>(stage)];
        for (int i = 0; i < 3; ++i)
            block[kColourByte + 3 * stage + i] = static_cast<uint8_t>(rgb >> (8 * i));
    }
    block[kScrollByte] = static_cast<uint8_t>(v.scroll_flag);
    block[kLiftoffByte] = static_cast<uint8_t>(v.liftoff_height);
    block[kSensorByte] = SensorBitsToDevice(v.sensor_flag);
    block[kRespondTimeByte] = static_cast<uint8_t>(std::clamp(v.button_respondtime, 0, kMaxRespondTime));
    block[kSleepByte] = static_cast<uint8_t>(v.sleep_light);
    block[kEsportsByte] = static_cast<uint8_t>(v.esports_flag);
    return block;
}

uint8_t SensorBitsToDevice(int sensor_flag)
{
    uint8_t bits = 0;
    for (const SensorBit& bit : kSensorBits) {
        if (sensor_flag & bit.store)
            bits |= bit.device;
    }
    return bits;
}

int SensorBitsFromDevice(uint8_t bits)
{
    int flag = 0;
    for (const SensorBit& bit : kSensorBits) {
        if (bits & bit.device)
            flag += bit.store;
    }
    return flag;
}

int WireStageIndex(int dpi_index)
{
    return std::clamp(dpi_index, 0, kDpiStages - 1);
}

int WireStageDpi(int dpi)
{
    return std::clamp(dpi, kMinWireDpi, kMaxWireDpi);
}

std::optional<uint8_t> WireReportRate(int code)
{
    if (code < 1 || code > 4)
        return std::nullopt;
    return static_cast<uint8_t>(code);
}

uint8_t WireLightMode(int mode)
{
    return static_cast<uint8_t>(std::clamp(mode, 0, kMaxLightMode));
}

bool CheckConfigValue(std::string_view key, int value, std::string& why)
{
    struct Range {
        std::string_view key;
        int min;
        int max;
    };
    static constexpr Range kRanges[] = {
        {"light_mode", 0, kMaxLightMode},
        {"report_rate", 1, 4},
        {"button_respondtime", 0, kMaxRespondTime},
        {"liftoff_height", 1, 2},
        {"scroll_flag", 0, 1},
        {"e-sports_flag", 1, 2},
        {"leftbtn_lock", 0, 1},
        {"dpi_flag", 1, kDpiStages},
        {"dpi_count", 1, kDpiStages},
        {"dpi_index", 0, kDpiStages - 1},
    };
    auto range_text = [](int min, int max) { return std::to_string(min) + ".." + std::to_string(max); };
    for (const Range& range : kRanges) {
        if (key != range.key)
            continue;
        if (value >= range.min && value <= range.max)
            return true;
        why = std::string(key) + " takes " + range_text(range.min, range.max);
        return false;
    }
    if (key == "sensor_flag" && (value < 0 || (value & ~(4 | 8 | 16)) != 0)) {
        why = "sensor_flag is a sum of 4, 8 and 16";
        return false;
    }
    if (key == "sleep_light" && !IsSleepMinutes(value)) {
        why = "sleep_light takes 1, 3, 5, 10, 20, 30 or 60";
        return false;
    }
    for (int stage = 0; stage < kDpiStages; ++stage) {
        if (key == DpiKey(stage) && (value < kMinWindowDpi || value > kMaxWindowDpi)) {
            why = std::string(key) + " takes " + range_text(kMinWindowDpi, kMaxWindowDpi);
            return false;
        }
        if (key == RgbKey(stage) && (value < 0 || value > 0xFFFFFF)) {
            why = std::string(key) + " takes a colour 0..16777215 (0x00BBGGRR)";
            return false;
        }
    }
    return true;
}
