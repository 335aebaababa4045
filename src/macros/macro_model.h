// Macros: the kinds of event a macro holds, their texts and values, the limits
// of a macro, and the names given to new and copied macros.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

// MacroRecord::type.
enum class MacroEventType : int {
    Pause = 1,       // value: milliseconds
    KeyDown = 2,     // value: virtual-key code
    KeyUp = 3,
    MouseDown = 4,   // value: button bit; a wheel step when the text says so
    MouseUp = 5,
    WheelUp = 6,     // 6..11 come only from macro files
    WheelDown = 7,
    MoveUp = 8,      // value: distance
    MoveDown = 9,
    MoveLeft = 10,
    MoveRight = 11,
    MoveBy = 12,     // value: see PointerMoveValue
};

constexpr int kMaxMacros = 32;
constexpr int kMaxMacroEvents = 200;
constexpr int kMinEventPause = 1;
constexpr int kMinFixedPause = 10;
constexpr int kMaxPause = 15000;
constexpr int kMinPlayTimes = 1;
constexpr int kMaxPlayTimes = 255;
constexpr int kMaxMoveDistance = 15;

// MacroData::play_type and delay_type.
enum MacroPlayType { kPlayCount = 0, kPlayMode1 = 1, kPlayMode2 = 2 };
enum MacroDelayType { kDelayNone = 0, kDelayMeasured = 1, kDelayFixed = 2 };

// Mouse buttons of mouse events, with the names their texts use.
enum MacroMouseButton { kMacroLeft = 1, kMacroRight = 2, kMacroMiddle = 4, kMacroBack = 8, kMacroForward = 16 };
// "LB", "RB", "MB", "Backward", "Forward"; empty for another value.
std::string MacroButtonName(int button_bit);

// Wheel steps made in the editor are mouse events whose text names them.
inline constexpr std::string_view kScrollUpText = "Scroll Up";
inline constexpr std::string_view kScrollDownText = "Scroll Down";

// Event texts.
std::string PauseText(int ms);                  // " -   10 ms"
std::string PressText(std::string_view name);   // "↓  A"
std::string ReleaseText(std::string_view name); // "↑  A"
// The text of a pointer move as inserted: "→  1, ↓  1".
std::string InsertedMoveText(int x, int y);

// A pointer move: distances 0..15, directions.
struct PointerMove {
    int x = 0;
    bool left = false;
    int y = 0;
    bool up = false;
};
// Bits 0..6 X distance, bit 7 left; bits 8..14 Y distance, bit 15 up.
int PointerMoveValue(const PointerMove& move);
PointerMove DecodePointerMove(int value);
// The text of a pointer move after an edit: "←  5,↑  3".
std::string PointerMoveText(const PointerMove& move);

// The value column of the event list: "10 ms" for a pause, "-5, 3" for a
// pointer move (left and up negative), the number for the others.
std::string EventValueText(int type, int value);

// The limits of the macro page's fields.
int ClampEventPause(int ms);   // 1..15000, an edited pause event
int ClampFixedPause(int ms);   // 10..15000, the fixed recording pause
int ClampPlayTimes(int times); // 1..255
int ClampMoveDistance(int distance);  // 0..15

// The play and pause settings a new macro gets: recorded pauses, played once.
MacroData NewMacroSettings();

// "Custom 3" for the third macro: language text 351 and the number.
std::string DefaultMacroName(int number);
// "Custom 3 Copy": the name, a space and language text 31.
std::string CopyMacroName(std::string_view name);
// `name`, or the first of "name (2)", "name (3)", ... that `taken` does not
// hold, so that the button dialog's list can tell two macros apart.
std::string UniqueMacroName(const std::string& name, const std::vector<std::string>& taken);
