// The battery of an input device as the system knows it, for a mouse the
// program cannot ask itself (one on Bluetooth). Linux looks at the kernel's
// power-supply entries of HID devices, then at UPower over D-Bus.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct SystemBattery {
    int level = 0;  // percent, 0..100
    bool charging = false;
    bool operator==(const SystemBattery&) const = default;
};

// Which device: its ids and its HID node ("/dev/hidraw3"), whose kernel entry
// names the device's address.
struct SystemBatteryQuery {
    uint16_t vid = 0;
    uint16_t pid = 0;
    std::string node;
};

// Where the system keeps what it knows; tests bring folders and a bus of
// their own.
struct SystemBatterySources {
    std::filesystem::path power_supply = "/sys/class/power_supply";
    std::filesystem::path hidraw = "/sys/class/hidraw";
    bool ask_upower = true;
    std::string upower_bus;  // a D-Bus address; empty for the system bus
};

// The device's battery, or nothing when the system knows none for it.
std::optional<SystemBattery> ReadSystemBattery(const SystemBatteryQuery& device,
                                               const SystemBatterySources& sources = {});

// The parts, for tests: the kernel's entry of the device with these ids, and
// UPower's device that names this address ("aa:bb:cc:dd:ee:ff").
std::optional<SystemBattery> ReadKernelBattery(uint16_t vid, uint16_t pid, const std::filesystem::path& power_supply);
std::optional<SystemBattery> ReadUPowerBattery(const std::string& address, const std::string& bus_address);
// The address the kernel gives the HID device of `node`; empty when none.
std::string HidDeviceAddress(const std::string& node, const std::filesystem::path& hidraw);
