// The configuration block of one profile as the mouse keeps it (report bytes
// 9..54 of ReadConfig's answer and WriteConfig's request): built from a
// profile's values by the wire rules of its keys, and read back into them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "store/profile_config.h"

// Report bytes 9..54; index with the report byte number.
struct ConfigBlock {
    static constexpr int kFirstByte = 9;
    static constexpr int kLastByte = 54;
    std::array<uint8_t, kLastByte - kFirstByte + 1> bytes{};

    uint8_t& operator[](int report_byte) { return bytes[static_cast<size_t>(report_byte - kFirstByte)]; }
    uint8_t operator[](int report_byte) const { return bytes[static_cast<size_t>(report_byte - kFirstByte)]; }
};

// What a ReadConfig answer holds.
enum class ConfigContent {
    Nothing,       // bytes 10..12 all zero: nothing to store
    Unconfigured,  // 0xFF in bytes 14..16: the mouse wants a configuration
    Values,
};
ConfigContent ClassifyConfigBlock(const ConfigBlock& block);

// The values of a block read from the mouse, over `values`, by the wire
// rules of their keys: a code (the stage among them) is kept as the mouse
// sent it, even one of none of the six stages; a response time or DPI
// value is clamped into what the wire carries; the stage colours are not
// read back.
void DecodeConfigBlock(const ConfigBlock& block, ConfigValues& values);

// The block WriteConfig sends for profile `profile`. Nothing is ever wrapped
// into a different value: a code (light mode, report rate, stage, lift-off,
// sleep, wheel, e-sports) is sent as stored, a response time or DPI value
// outside what the wire carries is clamped to it, and a value that its field
// cannot hold, or a stored text that is no number, makes the whole block
// refused (nullopt, with the reason in `why`).
std::optional<ConfigBlock> EncodeConfigBlock(const ConfigValues& values, int profile, std::string* why = nullptr);

// Sensor options: store bits 4, 8, 16 <-> device bits 0x10, 0x01, 0x20.
uint8_t SensorBitsToDevice(int sensor_flag);
int SensorBitsFromDevice(uint8_t bits);

// Single values on the wire, by the same rules: the stage byte (the index
// plus one) and the report-rate code and light mode as stored when they fit
// their byte, the DPI of a single stage write clamped to what the wire
// carries. IsStage: the index is one of the six stages.
std::optional<uint8_t> WireStage(int dpi_index);
bool IsStage(int dpi_index);
int WireStageDpi(int dpi);
std::optional<uint8_t> WireReportRate(int code);
std::optional<uint8_t> WireLightMode(int mode);
