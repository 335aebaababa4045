// The device descriptor config.xml: the supported mice, the identities under
// which each shows up, and the software version text.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "store/records.h"

// One supported identity: a mouse element, or one of its mode elements.
struct DeviceModeEntry {
    std::string name;
    int device_type = 0;
    std::string device_attr;
    LinkState dev_mode = LinkState::Cable;  // the link this identity shows up on
    int vid = 0;
    int pid = 0;
    std::string desc;
    std::string hid_interface;

    bool operator==(const DeviceModeEntry&) const = default;
};

struct DeviceDescriptor {
    std::vector<DeviceModeEntry> mice;   // one entry per mouse element
    std::vector<DeviceModeEntry> modes;  // one entry per mode element, with its mouse's fields
    std::string version;                 // software version; empty when the file gives none
};

// Reads the descriptor; a missing, unreadable or malformed file gives empty tables.
DeviceDescriptor LoadDeviceDescriptor(const std::filesystem::path& file);

// The device_attr of the first mouse of that device type, or `fallback`.
std::string DeviceNameForType(const DeviceDescriptor& descriptor, int device_type,
                              const std::string& fallback = {});
