/*
 * Builds the texts shown for macro events, packs and unpacks pointer moves into one int, clamps
 * the macro page's field values to the header's limits, and names new, copied and clashing macros.
 * The press, release and pause texts are what the recorder stores as event text, while
 * EventValueText formats a stored value for the list's value column. Only the naming functions
 * read language texts.
 */
#include "macros/macro_model.h"

#include <algorithm>

#include "text/lan_text.h"
#include "text/text_keys.h"

std::string MacroButtonName(int button_bit)
{
    switch (button_bit) {
    case kMacroLeft: return "LB";
    case kMacroRight: return "RB";
    case kMacroMiddle: return "MB";
    case kMacroBack: return "Backward";
    case kMacroForward: return "Forward";
    // Any other value, including a mix of bits such as 3, gets the empty name.
    default: return {};
    }
}

std::string PauseText(int ms)
{
    return " -   " + std::to_string(ms) + " ms";
}

std::string PressText(std::string_view name)
{
    return "↓  " + std::string(name);
}

std::string ReleaseText(std::string_view name)
{
    return "↑  " + std::string(name);
}

std::string InsertedMoveText(int x, int y)
{
    return "→  " + std::to_string(x) + ", ↓  " + std::to_string(y);
}

int PointerMoveValue(const PointerMove& move)
{
    // Each distance keeps only its low seven bits, and the direction sits in the bit just above
    // it: x 5 left, y 3 up gives 5 | 0x80 | 0x300 | 0x8000 = 33669.
    return (move.x & 0x7F) | (move.left ? 0x80 : 0) | ((move.y & 0x7F) << 8) | (move.up ? 0x8000 : 0);
}

PointerMove DecodePointerMove(int value)
{
    PointerMove move;
    move.x = value & 0x7F;
    move.left = (value & 0x80) != 0;
    move.y = (value >> 8) & 0x7F;
    move.up = (value & 0x8000) != 0;
    return move;
}

std::string PointerMoveText(const PointerMove& move)
{
    return std::string(move.left ? "←  " : "→  ") + std::to_string(move.x) +
           (move.up ? ",↑  " : ",↓  ") + std::to_string(move.y);
}

std::string EventValueText(int type, int value)
{
    if (type == static_cast<int>(MacroEventType::Pause))
        return std::to_string(value) + " ms";
    if (type == static_cast<int>(MacroEventType::MoveBy)) {
        const PointerMove move = DecodePointerMove(value);
        // Directions become signs here, so 33669 decodes to x 5 left and y 3 up and shows as "-5,
        // -3".
        return std::to_string(move.left ? -move.x : move.x) + ", " + std::to_string(move.up ? -move.y : move.y);
    }
    // Key and button events, and any unknown type, show the raw value.
    return std::to_string(value);
}

int ClampEventPause(int ms)
{
    return std::clamp(ms, kMinEventPause, kMaxPause);
}

int ClampFixedPause(int ms)
{
    return std::clamp(ms, kMinFixedPause, kMaxPause);
}

MacroData NewMacroSettings()
{
    MacroData data;
    data.play_type = kPlayCount;
    data.play_times = 1;
    data.delay_type = kDelayMeasured;
    return data;
}

int ClampPlayTimes(int times)
{
    return std::clamp(times, kMinPlayTimes, kMaxPlayTimes);
}

int ClampMoveDistance(int distance)
{
    return std::clamp(distance, 0, kMaxMoveDistance);
}

std::string DefaultMacroName(int number)
{
    return LanText(kTextDefaultMacroName) + " " + std::to_string(number);
}

std::string CopyMacroName(std::string_view name)
{
    return std::string(name) + " " + LanText(kTextCopy);
}

std::string UniqueMacroName(const std::string& name, const std::vector<std::string>& taken)
{
    auto is_taken = [&taken](const std::string& candidate) {
        return std::find(taken.begin(), taken.end(), candidate) != taken.end();
    };
    std::string candidate = name;
    // More candidates than names taken: one of them is always free.
    for (size_t n = 2; is_taken(candidate) && n <= taken.size() + 1; ++n)
        candidate = name + " (" + std::to_string(n) + ")";
    return candidate;
}
