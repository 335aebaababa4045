// libFuzzer target for the profile file: any bytes as a file's contents.
// Besides crashes it traps when a file that reads well does not keep the
// file's limits, or does not read back the same when written again.
#include "xmlfiles/profile_file.h"

#include "buttons/button_function.h"
#include "xmlfiles/xml_document.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// A failed check traps, so libFuzzer records it as a crash together with the input that caused it.
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool SameKeys(const KeyMacroData& a, const KeyMacroData& b)
{
    // Compares every field of one key assignment, in order.
    return a.key_code == b.key_code && a.macro_type == b.macro_type && a.macro_value == b.macro_value
        && a.macro_value2 == b.macro_value2 && a.macro_value3 == b.macro_value3 && a.macro_desc == b.macro_desc;
}

bool SameLights(const LightData& a, const LightData& b)
{
    return a.mode == b.mode && a.brightness == b.brightness && a.speed == b.speed && a.direction == b.direction
        && a.colorful == b.colorful && a.colorindex == b.colorindex && a.color_value == b.color_value;
}

// Flags, names and both lists must match exactly. Settings are compared only for the keys marked
// given in `a`, so settings the file never named may differ between the two parses.
bool Same(const ProfileFile& a, const ProfileFile& b)
{
    if (a.name != b.name || a.has_keys != b.has_keys || a.has_lights != b.has_lights
        || a.light_mode != b.light_mode || a.given != b.given
        || !std::equal(a.keys.begin(), a.keys.end(), b.keys.begin(), b.keys.end(), SameKeys)
        || !std::equal(a.lights.begin(), a.lights.end(), b.lights.begin(), b.lights.end(), SameLights))
        return false;
    for (ConfigKey key : ProfileFileKeys()) {
        if (a.given[static_cast<size_t>(key)] && a.config.Get(key) != b.config.Get(key))
            return false;
    }
    return true;
}

void CheckLimits(const ProfileFile& file)
{
    // Key codes must lie between 1 and kButtonPositions, and there may be no more entries than
    // positions.
    Check(file.keys.size() <= kButtonPositions);
    for (const KeyMacroData& key : file.keys)
        Check(key.key_code >= 1 && key.key_code <= kButtonPositions && key.macro_value >= 0);
    // `why` receives CheckKeptValue's explanation, which is not used here.
    std::string why;
    for (ConfigKey key : ProfileFileKeys()) {
        if (file.given[static_cast<size_t>(key)])
            Check(CheckKeptValue(key, file.config.Get(key), why));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ProfileFile file;
    // Input that fails to parse is simply dropped; only accepted files go on to the limit and
    // round-trip checks.
    if (!ParseProfileFile(bytes, file).Ok())
        return 0;
    CheckLimits(file);
    XmlDocument doc;
    // The accepted file is written out again; the new text must parse and compare equal to the
    // first result.
    BuildProfileDocument(file, doc);
    ProfileFile again;
    Check(ParseProfileFile(doc.GetDocument(), again).Ok());
    Check(Same(file, again));
    return 0;
}
