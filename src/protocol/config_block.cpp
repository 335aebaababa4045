/*
 * Converts between the mouse's configuration block and ConfigValues. Fixed byte offsets hold the
 * light mode, report rate, DPI stages, colours and flags, and each value passes through its key's
 * WireValue or ValueFromWire rule. Encoding checks every sent key first and builds nothing when
 * one is refused, giving the reason through `why`. The remaining helpers convert single values for
 * callers outside the block: the sensor flag's bit layout, the DPI stage index and DPI, the report
 * rate and the light mode.
 */
#include "protocol/config_block.h"

#include <algorithm>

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

struct SensorBit {
    int store;
    uint8_t device;
};
// Each row pairs a bit of the stored sensor flag with the bit the device uses for it; bits in
// neither column are dropped in both directions.
constexpr SensorBit kSensorBits[] = {{4, 0x10}, {8, 0x01}, {16, 0x20}};

// The wire value of `key`, or the reason the configuration is refused.
std::optional<int> Wire(ConfigKey key, int value, std::string* why)
{
    const std::optional<int> wire = WireValue(key, value);
    // `why` may be null; then only the empty result tells of the refusal.
    if (!wire && why)
        *why = WireRefusal(key, value);
    return wire;
}

}  // namespace

ConfigContent ClassifyConfigBlock(const ConfigBlock& block)
{
    // The block holds nothing when all three leading setting bytes are zero. Otherwise it is
    // unconfigured when the first stage's two DPI bytes and the next stage's low byte all read FF.
    if (block[kLightModeByte] == 0 && block[kReportRateByte] == 0 && block[kStageCountByte] == 0)
        return ConfigContent::Nothing;
    if (block[kDpiByte] == 0xFF && block[kDpiByte + 1] == 0xFF && block[kDpiByte + 2] == 0xFF)
        return ConfigContent::Unconfigured;
    return ConfigContent::Values;
}

void DecodeConfigBlock(const ConfigBlock& block, ConfigValues& values)
{
    auto read = [&values](ConfigKey key, int wire) { values.Set(key, ValueFromWire(key, wire)); };
    read(ConfigKey::LightMode, block[kLightModeByte]);
    read(ConfigKey::ReportRate, block[kReportRateByte]);
    // DpiFlag and DpiCount are both decoded from the stage count byte.
    read(ConfigKey::DpiFlag, block[kStageCountByte]);
    read(ConfigKey::DpiCount, block[kStageCountByte]);
    read(ConfigKey::DpiIndex, block[kStageByte]);
    for (int stage = 0; stage < kDpiStages; ++stage) {
        const int at = kDpiByte + 2 * stage;
        // Each stage takes two bytes, low byte first: bytes 0x20 0x03 give 800 before
        // ValueFromWire.
        read(DpiValueKey(stage), block[at] | block[at + 1] << 8);
    }
    read(ConfigKey::ScrollFlag, block[kScrollByte]);
    read(ConfigKey::LiftoffHeight, block[kLiftoffByte]);
    // The sensor bits are remapped through the table, not passed through ValueFromWire.
    values.Set(ConfigKey::SensorFlag, SensorBitsFromDevice(block[kSensorByte]));
    read(ConfigKey::ButtonRespondTime, block[kRespondTimeByte]);
    read(ConfigKey::SleepLight, block[kSleepByte]);
    read(ConfigKey::EsportsFlag, block[kEsportsByte]);
}

std::optional<ConfigBlock> EncodeConfigBlock(const ConfigValues& v, int profile, std::string* why)
{
    if (!IsProfile(profile)) {
        if (why)
            *why = "profile " + std::to_string(profile) + " is not 1..5";
        return std::nullopt;
    }
    // Every key the wire may refuse, checked before anything is built.
    for (int key = 0; key < kConfigKeyCount; ++key) {
        const ConfigKey k = static_cast<ConfigKey>(key);
        if (!IsSentKey(k))
            continue;
        if (v.Unreadable(k)) {
            if (why)
                *why = std::string(KeyInfo(k).name) + " holds no number in the database";
            return std::nullopt;
        }
        const WireRule rule = KeyInfo(k).wire;
        if ((rule == WireRule::Refuse || rule == WireRule::Code) && !Wire(k, v.Get(k), why))
            return std::nullopt;
    }
    // WireValue's result is used directly here; the loop above has already returned for any Refuse
    // or Code key it refuses.
    auto wire = [&v](ConfigKey key) { return *WireValue(key, v.Get(key)); };
    auto byte = [&wire](ConfigKey key) { return static_cast<uint8_t>(wire(key)); };

    ConfigBlock block;
    // The first byte carries the profile counted from zero, relative to kFirstProfile.
    block[ConfigBlock::kFirstByte] = static_cast<uint8_t>(profile - kFirstProfile);
    block[kLightModeByte] = byte(ConfigKey::LightMode);
    block[kReportRateByte] = byte(ConfigKey::ReportRate);
    // The stage count is always written as kDpiStages, whatever DpiCount holds.
    block[kStageCountByte] = kDpiStages;
    block[kStageByte] = byte(ConfigKey::DpiIndex);
    for (int stage = 0; stage < kDpiStages; ++stage) {
        const int dpi = wire(DpiValueKey(stage));
        block[kDpiByte + 2 * stage] = static_cast<uint8_t>(dpi & 0xFF);
        block[kDpiByte + 2 * stage + 1] = static_cast<uint8_t>(dpi >> 8);
        const int rgb = wire(DpiRgbKey(stage));
        for (int i = 0; i < 3; ++i)
            block[kColourByte + 3 * stage + i] = static_cast<uint8_t>(rgb >> (8 * i));
    }
    block[kScrollByte] = byte(ConfigKey::ScrollFlag);
    block[kLiftoffByte] = byte(ConfigKey::LiftoffHeight);
    block[kSensorByte] = SensorBitsToDevice(wire(ConfigKey::SensorFlag));
    block[kRespondTimeByte] = byte(ConfigKey::ButtonRespondTime);
    block[kSleepByte] = byte(ConfigKey::SleepLight);
    block[kEsportsByte] = byte(ConfigKey::EsportsFlag);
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
        // The device bits are distinct, so adding works like OR: device 0x11 gives 4 + 8 = 12, and
        // SensorBitsToDevice(12) gives 0x11 back.
        if (bits & bit.device)
            flag += bit.store;
    }
    return flag;
}

std::optional<uint8_t> WireStage(int dpi_index)
{
    const std::optional<int> wire = WireValue(ConfigKey::DpiIndex, dpi_index);
    // Empty when the index has no wire value; otherwise that value as one byte.
    return wire ? std::optional<uint8_t>(static_cast<uint8_t>(*wire)) : std::nullopt;
}

bool IsStage(int dpi_index)
{
    return dpi_index >= 0 && dpi_index < kDpiStages;
}

int WireStageDpi(int dpi)
{
    const ConfigKeyInfo& info = KeyInfo(DpiValueKey(0));
    // Any DPI is clamped to the wire range of stage 0's key.
    return std::clamp(dpi, info.wire_min, info.wire_max);
}

std::optional<uint8_t> WireReportRate(int code)
{
    const std::optional<int> wire = WireValue(ConfigKey::ReportRate, code);
    return wire ? std::optional<uint8_t>(static_cast<uint8_t>(*wire)) : std::nullopt;
}

std::optional<uint8_t> WireLightMode(int mode)
{
    const std::optional<int> wire = WireValue(ConfigKey::LightMode, mode);
    return wire ? std::optional<uint8_t>(static_cast<uint8_t>(*wire)) : std::nullopt;
}
