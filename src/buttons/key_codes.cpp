/*
 * Translates between Windows virtual-key codes, keyboard usages and display names, and turns
 * platform key and mouse messages into RawInputEvent values. The lookups handle contiguous ranges
 * with arithmetic and fall back to linear searches of fixed tables. ShownKeyName extends UsageName
 * with more names and a hex fallback. RawInputDecoder::Key renames keys, maps the generic
 * modifiers to their left-hand codes and keeps a held set, so a repeated key-down comes out as
 * kRawNothing. Mouse and OtherDevice keep no state.
 */
#include "buttons/key_codes.h"

#include <array>
#include <cstdio>
#include <utility>

namespace {

struct CodePair {
    int from;
    int to;
};

// Single keys; the contiguous ranges are handled in VirtualKeyToUsage.
constexpr CodePair kVirtualKeyUsages[] = {
    {0x30, 0x27},                                                   // 0
    {0x0D, 0x28}, {0x1B, 0x29}, {0x08, 0x2A}, {0x09, 0x2B}, {0x20, 0x2C},
    {0xBD, 0x2D}, {0xBB, 0x2E}, {0xDB, 0x2F}, {0xDD, 0x30}, {0xDC, 0x31},
    {0x29A, 0x32},                                                  // the program's own code
    {0xBA, 0x33}, {0xDE, 0x34}, {0xC0, 0x35}, {0xBC, 0x36}, {0xBE, 0x37}, {0xBF, 0x38},
    {0x14, 0x39},
    {0x2C, 0x46}, {0x91, 0x47}, {0x13, 0x48},
    {0x2D, 0x49}, {0x24, 0x4A}, {0x21, 0x4B}, {0x2E, 0x4C}, {0x23, 0x4D}, {0x22, 0x4E},
    {0x27, 0x4F}, {0x25, 0x50}, {0x28, 0x51}, {0x26, 0x52},
    {0x90, 0x53}, {0x6F, 0x54}, {0x6A, 0x55}, {0x6D, 0x56}, {0x6B, 0x57},
    {0x6C, 0x58},                                                   // separator: keypad Enter
    {0x60, 0x62}, {0x6E, 0x63},
    {0xA2, 0xE0}, {0xA0, 0xE1}, {0xA4, 0xE2}, {0x5B, 0xE3},
    {0xA3, 0xE4}, {0xA1, 0xE5}, {0xA5, 0xE6}, {0x5C, 0xE7},
    {0x5D, 0x65}, {0xE2, 0x64}, {0xFE, 0xAF},
    {0x88, 0x88}, {0x89, 0x89}, {0x8A, 0x8A}, {0x8B, 0x8B},
    {0x12D, 0xEC}, {0x12E, 0xEB},                                   // the program's own codes
};

// Names of single usages; letters, digits, F-keys and keypad digits are made.
constexpr std::pair<int, const char*> kUsageNames[] = {
    {0x27, "0"},
    {0x28, "Enter"}, {0x29, "Esc"}, {0x2A, "Backspace"}, {0x2B, "Tab"}, {0x2C, "Space"},
    {0x2D, "-"}, {0x2E, "="}, {0x2F, "["}, {0x30, "]"}, {0x31, "\\"},
    {0x33, ";"}, {0x34, "'"}, {0x35, "`"}, {0x36, ","}, {0x37, "."}, {0x38, "/"},
    {0x39, "Caps Lock"},
    {0x46, "Print Screen"}, {0x47, "Scrlk"}, {0x48, "Pause"},
    {0x49, "Insert"}, {0x4A, "Home"}, {0x4B, "Page Up"}, {0x4C, "Delete"}, {0x4D, "End"},
    {0x4E, "Page Down"},
    {0x4F, "Right"}, {0x50, "Left"}, {0x51, "Down"}, {0x52, "Up"},
    {0x53, "Num"}, {0x54, "//"}, {0x55, "Num *"}, {0x56, "Num -"}, {0x57, "Num +"},
    {0x58, "Enter"},
    {0x62, "Num 0"}, {0x63, "Num Del"},
    {0x65, "Menu"},
    {0xAF, "Fn"},
    {0xE0, "Ctrl"}, {0xE1, "Shift"}, {0xE2, "Alt"}, {0xE3, "Windows"},
    {0xE4, "Ctrl"}, {0xE5, "Shift"}, {0xE6, "Alt"},
};

// The keys' own names for usages the fixed table leaves unnamed; F13..F24
// are made.
constexpr std::pair<int, const char*> kOwnNames[] = {
    {0x32, "Non-US #"}, {0x64, "ISO \\"}, {0x88, "Katakana"}, {0x89, "Yen"}, {0x8A, "Henkan"},
    {0x8B, "Muhenkan"}, {0xE7, "RWindows"},
};

// Names that replace the platform's own for these keys.
constexpr std::pair<int, const char*> kKeyNames[] = {
    {0x10, "Shift"}, {0x11, "Ctrl"}, {0x12, "Alt"},
    {0x13, "Pause"}, {0x2C, "Print Screen"},
    {0x5B, "Windows"}, {0x5C, "RWindows"}, {0x5D, "Application"},
    {0x90, "Num Lock"},
    {0xA0, "Shift"}, {0xA1, "RShift"}, {0xA2, "Ctrl"}, {0xA3, "RCtrl"},
    {0xA4, "Alt"}, {0xA5, "RAlt"},
};

// The generic modifiers are reported as their left-hand keys.
int SidedKey(int virtual_key)
{
    // Key calls this before touching the held set, so generic Shift and left Shift share one
    // entry. A press of one while the other is down is reported as a repeat.
    switch (virtual_key) {
    case vk::kShift:
        return vk::kLeftShift;
    case vk::kControl:
        return vk::kLeftControl;
    case vk::kMenu:
        return vk::kLeftMenu;
    default:
        return virtual_key;
    }
}

}  // namespace

int VirtualKeyToUsage(int virtual_key)
{
    // 0x41 - 0x3D = 0x04, the first letter usage.
    if (virtual_key >= 0x41 && virtual_key <= 0x5A)  // A..Z
        return virtual_key - 0x3D;
    // 0x31 gives 0x1E and 0x39 gives 0x26. Key 0x30 comes from the table, as 0x27.
    if (virtual_key >= 0x31 && virtual_key <= 0x39)  // 1..9
        return virtual_key - 0x13;
    // 0x70 gives 0x3A and 0x7B gives 0x45.
    if (virtual_key >= 0x70 && virtual_key <= 0x7B)  // F1..F12
        return virtual_key - 0x70 + 0x3A;
    // 0x7C gives 0x68, the start of the range that ShownKeyName names F13..F24.
    if (virtual_key >= 0x7C && virtual_key <= 0x87)  // F13..F24
        return virtual_key - 0x7C + 0x68;
    // 0x61 gives 0x59. Keypad 0 (0x60) is in the table and maps to 0x62.
    if (virtual_key >= 0x61 && virtual_key <= 0x69)  // keypad 1..9
        return virtual_key - 0x61 + 0x59;
    for (const auto& pair : kVirtualKeyUsages) {
        if (pair.from == virtual_key)
            return pair.to;
    }
    // 0 means the key has no usage. ShownKeyName returns an empty name for 0.
    return 0;
}

bool IsModifierUsage(int usage)
{
    return usage >= 0xE0 && usage <= 0xE7;
}

int ModifierBit(int usage)
{
    if (!IsModifierUsage(usage))
        return usage;
    // Example: 0xE2 gives 1 << 2 = 0x04.
    return 1 << (usage - 0xE0);
}

std::string UsageName(int usage)
{
    // 0x04 gives "A" and 0x1D gives "Z".
    if (usage >= 0x04 && usage <= 0x1D)
        return std::string(1, static_cast<char>('A' + usage - 0x04));
    // 0x1E gives "1" and 0x26 gives "9".
    if (usage >= 0x1E && usage <= 0x26)
        return std::string(1, static_cast<char>('1' + usage - 0x1E));
    if (usage >= 0x3A && usage <= 0x45)
        return "F" + std::to_string(usage - 0x3A + 1);
    // 0x59 gives "Num 1" and 0x61 gives "Num 9".
    if (usage >= 0x59 && usage <= 0x61)
        return "Num " + std::to_string(usage - 0x59 + 1);
    for (const auto& [code, name] : kUsageNames) {
        if (code == usage)
            return name;
    }
    // Usages such as 0x32 get no name here. ShownKeyName then looks them up in kOwnNames.
    return {};
}

std::string ShownKeyName(int usage)
{
    if (usage == 0)
        return {};
    if (std::string name = UsageName(usage); !name.empty())
        return name;
    // 0x68 gives "F13" and 0x73 gives "F24".
    if (usage >= 0x68 && usage <= 0x73)
        return "F" + std::to_string(usage - 0x68 + 13);
    for (const auto& [code, name] : kOwnNames) {
        if (code == usage)
            return name;
    }
    char name[16];
    // For a usage that no table or range names, such as 0x90, the result is "Key 90h". Any int
    // fits in the 16-byte buffer.
    std::snprintf(name, sizeof name, "Key %02Xh", static_cast<unsigned>(usage));
    return name;
}

std::string KeyboardCombinationText(int modifier_bits, std::string_view key_name)
{
    // The text order is fixed here, not by the bit values. Ctrl has the lowest bit but comes after
    // Shift.
    static constexpr std::array<std::pair<int, const char*>, 4> kOrder = {{
        {kModShift, "Shift"}, {kModCtrl, "Ctrl"}, {kModWin, "Win"}, {kModAlt, "Alt"},
    }};
    std::string modifiers;
    for (const auto& [bit, name] : kOrder) {
        if (!(modifier_bits & bit))
            continue;
        // The separator follows the previous name with no space before it: bits 0x05 with key "A"
        // give "Ctrl+ Alt + A".
        if (!modifiers.empty())
            modifiers += "+ ";
        modifiers += name;
    }
    if (modifiers.empty())
        return std::string(key_name);
    if (key_name.empty())
        return modifiers;
    return modifiers + " + " + std::string(key_name);
}

RawInputEvent RawInputDecoder::Key(int virtual_key, bool released, std::string_view system_name)
{
    RawInputEvent event;
    event.kind = kRawKeyboardKey;
    event.released = released ? 1 : 0;
    event.name = std::string(system_name);
    // The loop runs over the whole table, so any code listed in kKeyNames replaces the platform's
    // name.
    for (const auto& [code, name] : kKeyNames) {
        if (code == virtual_key)
            event.name = name;
    }
    // The code is stored after the fold, so 0x10 is reported and held as 0xA0.
    event.code = SidedKey(virtual_key);

    if (released) {
        // A release removes the code even if no press was seen, and it is always reported as a key
        // event.
        held_.erase(event.code);
    } else if (!held_.insert(event.code).second) {
        // A repeat still carries the key's code and name; only its kind changes.
        event.kind = kRawNothing;  // auto-repeat of a key already down
    }
    return event;
}

RawInputEvent RawInputDecoder::Mouse(unsigned button_flags)
{
    struct Transition {
        unsigned flag;
        const char* name;
        int code;
        int released;
    };
    // The first flag present in this order wins. A message with both left-down and right-up
    // reports only left-down.
    static constexpr Transition kOrder[] = {
        {kMouseLeftDown, "LB", 1, 0},        {kMouseMiddleDown, "MB", 4, 0},
        {kMouseRightDown, "RB", 2, 0},       {kMouseLeftUp, "LB", 1, 1},
        {kMouseMiddleUp, "MB", 4, 1},        {kMouseRightUp, "RB", 2, 1},
        {kMouseButton4Down, "Backward", 8, 0}, {kMouseButton4Up, "Backward", 8, 1},
        {kMouseButton5Down, "Forward", 16, 0}, {kMouseButton5Up, "Forward", 16, 1},
    };
    RawInputEvent event;
    event.kind = kRawMouseButton;
    // If no flag matches, the event stays a mouse-button event with code 0 and an empty name.
    for (const auto& t : kOrder) {
        if (button_flags & t.flag) {
            event.name = t.name;
            event.code = t.code;
            event.released = t.released;
            break;
        }
    }
    return event;
}

RawInputEvent RawInputDecoder::OtherDevice()
{
    RawInputEvent event;
    event.kind = kRawOtherDevice;
    return event;
}
