// The configuration block of one profile as the mouse keeps it (report bytes
// 9..54 of ReadConfig's answer and WriteConfig's request), its values in the
// store, and the rules that decide which stored values may go on the wire.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class SettingsStore;

// The profile numbers of the store; the mouse numbers the same profiles from 0.
constexpr int kFirstProfile = 1;
constexpr int kProfileCount = 5;
inline bool IsProfile(int profile)
{
    return profile >= kFirstProfile && profile < kFirstProfile + kProfileCount;
}

constexpr int kDpiStages = 6;
// DPI values the mouse takes; the window offers a narrower range.
constexpr int kMinWireDpi = 50;
constexpr int kMaxWireDpi = 26000;
constexpr int kMinWindowDpi = 200;
constexpr int kMaxWindowDpi = 14400;

// Report bytes 9..54; index with the report byte number.
struct ConfigBlock {
    static constexpr int kFirstByte = 9;
    static constexpr int kLastByte = 54;
    std::array<uint8_t, kLastByte - kFirstByte + 1> bytes{};

    uint8_t& operator[](int report_byte) { return bytes[static_cast<size_t>(report_byte - kFirstByte)]; }
    uint8_t operator[](int report_byte) const { return bytes[static_cast<size_t>(report_byte - kFirstByte)]; }
};

// The stored values the block carries, as numbers.
struct ConfigValues {
    int light_mode = 0;
    int report_rate = 0;
    int dpi_count = 0;
    int dpi_index = 0;  // 0-based
    std::array<int, kDpiStages> dpi{};
    std::array<int, kDpiStages> rgb{};  // 0x00BBGGRR
    int scroll_flag = 0;
    int liftoff_height = 0;
    int sensor_flag = 0;  // store bits 4, 8, 16
    int button_respondtime = 0;
    int sleep_light = 0;
    int esports_flag = 0;
};

ConfigValues LoadConfigValues(SettingsStore& store, int profile);

// What a ReadConfig answer holds.
enum class ConfigContent {
    Nothing,       // bytes 10..12 all zero: nothing to store
    Unconfigured,  // 0xFF in bytes 14..16: the mouse wants a configuration
    Values,
};
ConfigContent ClassifyConfigBlock(const ConfigBlock& block);

// Stores the values of a block read from the mouse into `profile`, in the
// order the mouse lists them: a stage byte is limited to the six stages, a
// DPI value outside 50..26000 keeps the stored one, the stage colours are not
// read back. False when a value could not be stored.
bool StoreConfigBlock(SettingsStore& store, int profile, const ConfigBlock& block);

// The block WriteConfig sends for profile `profile`. Nothing is ever wrapped
// into a different value: a light mode, stage or response time outside its
// range is clamped to it, a DPI value outside 50..26000 is sent as zero (the
// mouse keeps its own), and any other value that the field cannot hold makes
// the whole block refused (nullopt, with the reason in `why`).
std::optional<ConfigBlock> EncodeConfigBlock(const ConfigValues& values, int profile, std::string* why = nullptr);

// Sensor options: store bits 4, 8, 16 <-> device bits 0x10, 0x01, 0x20.
uint8_t SensorBitsToDevice(int sensor_flag);
int SensorBitsFromDevice(uint8_t bits);

// Single values on the wire, by the same rules: the stage index 0..5 (clamped),
// the DPI of a single stage write (clamped to 50..26000), the report-rate code
// 1..4 and the light mode 0..6 (clamped).
int WireStageIndex(int dpi_index);
int WireStageDpi(int dpi);
std::optional<uint8_t> WireReportRate(int code);
uint8_t WireLightMode(int mode);

// The range a configuration key accepts when a user sets it by hand (the
// command-line front end): false with a reason for a value the program would
// not send or the window would not offer; true for keys without a range.
bool CheckConfigValue(std::string_view key, int value, std::string& why);
