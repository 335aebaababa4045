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

// Whether the file could be used: without it no mouse is ever recognised,
// which must not look like "no mouse plugged in".
enum class DescriptorState {
    Read,
    Missing,  // no file, or one that cannot be opened
    Damaged,  // not XML, no config element, no mouse or no mode in it, or an
              // id that is not hexadecimal
};

struct DeviceDescriptor {
    std::vector<DeviceModeEntry> mice;   // one entry per mouse element
    std::vector<DeviceModeEntry> modes;  // one entry per mode element, with its mouse's fields
    std::string version;                 // software version; empty when the file gives none
    DescriptorState state = DescriptorState::Read;
    std::string damage;  // Damaged: what and where, in English, for the command line
};

// Reads the descriptor; a missing, unreadable or malformed file gives empty
// tables and says which it was.
DeviceDescriptor LoadDeviceDescriptor(const std::filesystem::path& file);

// The device_attr of the first mouse of that device type, or `fallback`.
std::string DeviceNameForType(const DeviceDescriptor& descriptor, int device_type,
                              const std::string& fallback = {});
