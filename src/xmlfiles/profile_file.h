// The profile file: one profile's button assignments, lighting, DPI stages
// and performance settings as an XML document, and the checked value a file
// gives. Element and attribute names that are configuration keys come from
// the store's table of keys. Nothing here touches the store.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/profile_config.h"
#include "store/records.h"
#include "xmlfiles/exchange_file.h"

class XmlDocument;

struct ProfileFile {
    // The profile's name as the profile list shows it; an import reads it
    // but the profile keeps its own.
    std::string name;
    // The file has a keyitems element (an export always has one): the
    // profile's assignments become `keys`, none when it is empty.
    bool has_keys = false;
    // key_code, macro_type, macro_value, macro_value2, macro_value3 and
    // macro_desc of each assignment; every key_code at most once.
    std::vector<KeyMacroData> keys;
    bool has_lights = false;  // the file has a Lightitems element
    int light_mode = 0;       // its light_mode: the active lighting row's mode
    // mode, brightness, speed, direction, colorful, colorindex, color_value.
    std::vector<LightData> lights;
    ConfigValues config;
    // The keys the file gives a value; an import changes only these.
    std::array<bool, kConfigKeyCount> given{};
};

// The configuration keys a profile file carries, in the order it writes them.
std::span<const ConfigKey> ProfileFileKeys();

// The file's document: every assignment and lighting row, and of the
// configuration the keys `given` (all of them for an export).
void BuildProfileDocument(const ProfileFile& file, XmlDocument& doc);

// Reads and checks a whole profile file into `file`. The elements are found
// by name wherever they stand among their siblings; an element that is
// missing gives nothing, an attribute that is missing or out of range (for
// a configuration value, one CheckKeptValue refuses) refuses the file, and so does a file with none of keyitems, Lightitems,
// Mouse_DPI and Mouse.
FileOutcome ReadProfileFile(const std::filesystem::path& path, ProfileFile& file);
FileOutcome ParseProfileFile(std::string_view bytes, ProfileFile& file);
