// X keys to Windows key codes. Windows gives each layout its own codes for the
// punctuation keys, so the code follows what the key types (its keysym), as it
// does on Windows; the scan code is the key's place on the keyboard.
#include "platform/x_keys.h"

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <string>

namespace {

// Every key of a full-size PC keyboard: its evdev keycode, its scan code and the
// virtual-key code a US layout gives it.
struct KeyPlace {
    unsigned keycode;
    int scan_code;
    int virtual_key;
};

constexpr KeyPlace kPlaces[] = {
    {9, 0x01, 0x1B},                                                   // Esc
    {10, 0x02, '1'}, {11, 0x03, '2'}, {12, 0x04, '3'}, {13, 0x05, '4'}, {14, 0x06, '5'},
    {15, 0x07, '6'}, {16, 0x08, '7'}, {17, 0x09, '8'}, {18, 0x0A, '9'}, {19, 0x0B, '0'},
    {20, 0x0C, 0xBD}, {21, 0x0D, 0xBB}, {22, 0x0E, 0x08}, {23, 0x0F, 0x09},
    {24, 0x10, 'Q'}, {25, 0x11, 'W'}, {26, 0x12, 'E'}, {27, 0x13, 'R'}, {28, 0x14, 'T'},
    {29, 0x15, 'Y'}, {30, 0x16, 'U'}, {31, 0x17, 'I'}, {32, 0x18, 'O'}, {33, 0x19, 'P'},
    {34, 0x1A, 0xDB}, {35, 0x1B, 0xDD}, {36, 0x1C, 0x0D}, {37, 0x1D, 0xA2},
    {38, 0x1E, 'A'}, {39, 0x1F, 'S'}, {40, 0x20, 'D'}, {41, 0x21, 'F'}, {42, 0x22, 'G'},
    {43, 0x23, 'H'}, {44, 0x24, 'J'}, {45, 0x25, 'K'}, {46, 0x26, 'L'},
    {47, 0x27, 0xBA}, {48, 0x28, 0xDE}, {49, 0x29, 0xC0}, {50, 0x2A, 0xA0}, {51, 0x2B, 0xDC},
    {52, 0x2C, 'Z'}, {53, 0x2D, 'X'}, {54, 0x2E, 'C'}, {55, 0x2F, 'V'}, {56, 0x30, 'B'},
    {57, 0x31, 'N'}, {58, 0x32, 'M'},
    {59, 0x33, 0xBC}, {60, 0x34, 0xBE}, {61, 0x35, 0xBF}, {62, 0x36, 0xA1},
    {63, 0x37, 0x6A}, {64, 0x38, 0xA4}, {65, 0x39, 0x20}, {66, 0x3A, 0x14},
    {67, 0x3B, 0x70}, {68, 0x3C, 0x71}, {69, 0x3D, 0x72}, {70, 0x3E, 0x73}, {71, 0x3F, 0x74},
    {72, 0x40, 0x75}, {73, 0x41, 0x76}, {74, 0x42, 0x77}, {75, 0x43, 0x78}, {76, 0x44, 0x79},
    {77, 0x145, 0x90},  // Num Lock: Windows reports it in its E0 form
    {78, 0x46, 0x91},
    {79, 0x47, 0x67}, {80, 0x48, 0x68}, {81, 0x49, 0x69}, {82, 0x4A, 0x6D},
    {83, 0x4B, 0x64}, {84, 0x4C, 0x65}, {85, 0x4D, 0x66}, {86, 0x4E, 0x6B},
    {87, 0x4F, 0x61}, {88, 0x50, 0x62}, {89, 0x51, 0x63}, {90, 0x52, 0x60}, {91, 0x53, 0x6E},
    {94, 0x56, 0xE2},  // the extra key of ISO keyboards
    {95, 0x57, 0x7A}, {96, 0x58, 0x7B},
    {104, 0x11C, 0x0D}, {105, 0x11D, 0xA3}, {106, 0x135, 0x6F}, {107, 0x137, 0x2C},
    {108, 0x138, 0xA5},
    {110, 0x147, 0x24}, {111, 0x148, 0x26}, {112, 0x149, 0x21}, {113, 0x14B, 0x25},
    {114, 0x14D, 0x27}, {115, 0x14F, 0x23}, {116, 0x150, 0x28}, {117, 0x151, 0x22},
    {118, 0x152, 0x2D}, {119, 0x153, 0x2E},
    {127, 0x45, 0x13},  // Pause: its E1 sequence ends in 45h
    {133, 0x15B, 0x5B}, {134, 0x15C, 0x5C}, {135, 0x15D, 0x5D},
    {191, 0x64, 0x7C}, {192, 0x65, 0x7D}, {193, 0x66, 0x7E}, {194, 0x67, 0x7F},
    {195, 0x68, 0x80}, {196, 0x69, 0x81}, {197, 0x6A, 0x82}, {198, 0x6B, 0x83},
    {199, 0x6C, 0x84}, {200, 0x6D, 0x85}, {201, 0x6E, 0x86}, {202, 0x76, 0x87},
};

// Keysyms with a code of their own. A keysym whose code differs between the
// layouts that put it on different keys names the key (`at`, a keycode) where
// the other code applies; rows with a place come before the general row.
struct SymbolCode {
    uint32_t keysym;
    unsigned at;  // 0: anywhere
    int virtual_key;
};

constexpr SymbolCode kSymbols[] = {
    // Spanish and Portuguese put these where a US keyboard has other keys.
    {XKB_KEY_apostrophe, 20, 0xDB},  // es, pt: right of 0
    {XKB_KEY_dead_acute, 35, 0xBA},  // pt: left of Enter
    {XKB_KEY_ccedilla, 47, 0xC0},    // pt: right of L
    {XKB_KEY_masculine, 48, 0xDE},   // pt: left of the key above Enter
    // Punctuation.
    {XKB_KEY_grave, 0, 0xC0}, {XKB_KEY_minus, 0, 0xBD}, {XKB_KEY_equal, 0, 0xBB},
    {XKB_KEY_bracketleft, 0, 0xDB}, {XKB_KEY_bracketright, 0, 0xDD},
    {XKB_KEY_backslash, 0, 0xDC}, {XKB_KEY_semicolon, 0, 0xBA}, {XKB_KEY_apostrophe, 0, 0xDE},
    {XKB_KEY_comma, 0, 0xBC}, {XKB_KEY_period, 0, 0xBE}, {XKB_KEY_slash, 0, 0xBF},
    {XKB_KEY_less, 0, 0xE2}, {XKB_KEY_plus, 0, 0xBB},
    {XKB_KEY_masculine, 0, 0xDC}, {XKB_KEY_exclamdown, 0, 0xDD}, {XKB_KEY_dead_grave, 0, 0xBA},
    {XKB_KEY_ntilde, 0, 0xC0}, {XKB_KEY_dead_acute, 0, 0xDE}, {XKB_KEY_ccedilla, 0, 0xBF},
    {XKB_KEY_guillemotleft, 0, 0xDD}, {XKB_KEY_dead_tilde, 0, 0xBF},
    // Keys that type no character.
    {XKB_KEY_BackSpace, 0, 0x08}, {XKB_KEY_Tab, 0, 0x09}, {XKB_KEY_ISO_Left_Tab, 0, 0x09},
    {XKB_KEY_Return, 0, 0x0D}, {XKB_KEY_KP_Enter, 0, 0x0D}, {XKB_KEY_Pause, 0, 0x13},
    {XKB_KEY_Break, 0, 0x13}, {XKB_KEY_Caps_Lock, 0, 0x14}, {XKB_KEY_Escape, 0, 0x1B},
    {XKB_KEY_space, 0, 0x20}, {XKB_KEY_Prior, 0, 0x21}, {XKB_KEY_Next, 0, 0x22},
    {XKB_KEY_End, 0, 0x23}, {XKB_KEY_Home, 0, 0x24}, {XKB_KEY_Left, 0, 0x25},
    {XKB_KEY_Up, 0, 0x26}, {XKB_KEY_Right, 0, 0x27}, {XKB_KEY_Down, 0, 0x28},
    {XKB_KEY_Print, 0, 0x2C}, {XKB_KEY_Sys_Req, 0, 0x2C}, {XKB_KEY_Insert, 0, 0x2D},
    {XKB_KEY_Delete, 0, 0x2E},
    {XKB_KEY_Super_L, 0, 0x5B}, {XKB_KEY_Super_R, 0, 0x5C}, {XKB_KEY_Menu, 0, 0x5D},
    {XKB_KEY_Num_Lock, 0, 0x90}, {XKB_KEY_Scroll_Lock, 0, 0x91},
    {XKB_KEY_Shift_L, 0, 0xA0}, {XKB_KEY_Shift_R, 0, 0xA1},
    {XKB_KEY_Control_L, 0, 0xA2}, {XKB_KEY_Control_R, 0, 0xA3},
    {XKB_KEY_Alt_L, 0, 0xA4}, {XKB_KEY_Alt_R, 0, 0xA5}, {XKB_KEY_ISO_Level3_Shift, 0, 0xA5},
    // The keypad, by key whatever Num Lock says.
    {XKB_KEY_KP_Insert, 0, 0x60}, {XKB_KEY_KP_End, 0, 0x61}, {XKB_KEY_KP_Down, 0, 0x62},
    {XKB_KEY_KP_Next, 0, 0x63}, {XKB_KEY_KP_Left, 0, 0x64}, {XKB_KEY_KP_Begin, 0, 0x65},
    {XKB_KEY_KP_Right, 0, 0x66}, {XKB_KEY_KP_Home, 0, 0x67}, {XKB_KEY_KP_Up, 0, 0x68},
    {XKB_KEY_KP_Prior, 0, 0x69}, {XKB_KEY_KP_Multiply, 0, 0x6A}, {XKB_KEY_KP_Add, 0, 0x6B},
    {XKB_KEY_KP_Subtract, 0, 0x6D}, {XKB_KEY_KP_Delete, 0, 0x6E}, {XKB_KEY_KP_Decimal, 0, 0x6E},
    {XKB_KEY_KP_Separator, 0, 0x6E}, {XKB_KEY_KP_Divide, 0, 0x6F},
};

// Dead keys type nothing themselves; their name is the accent they put on.
constexpr std::pair<uint32_t, const char*> kDeadKeyNames[] = {
    {XKB_KEY_dead_grave, "`"},      {XKB_KEY_dead_acute, "´"},    {XKB_KEY_dead_circumflex, "^"},
    {XKB_KEY_dead_tilde, "~"},      {XKB_KEY_dead_macron, "¯"},   {XKB_KEY_dead_breve, "˘"},
    {XKB_KEY_dead_abovedot, "˙"},   {XKB_KEY_dead_diaeresis, "¨"}, {XKB_KEY_dead_abovering, "°"},
    {XKB_KEY_dead_doubleacute, "˝"}, {XKB_KEY_dead_caron, "ˇ"},   {XKB_KEY_dead_cedilla, "¸"},
    {XKB_KEY_dead_ogonek, "˛"},
};

// English names of the keys that type no character, as Windows shows them.
constexpr std::pair<int, const char*> kKeyNames[] = {
    {0x08, "Backspace"}, {0x09, "Tab"}, {0x0D, "Enter"}, {0x13, "Pause"}, {0x14, "Caps Lock"},
    {0x1B, "Esc"}, {0x20, "Space"}, {0x21, "Page Up"}, {0x22, "Page Down"}, {0x23, "End"},
    {0x24, "Home"}, {0x25, "Left"}, {0x26, "Up"}, {0x27, "Right"}, {0x28, "Down"},
    {0x2C, "Prnt Scrn"}, {0x2D, "Insert"}, {0x2E, "Delete"},
    {0x5B, "Left Windows"}, {0x5C, "Right Windows"}, {0x5D, "Application"},
    {0x6A, "Num *"}, {0x6B, "Num +"}, {0x6D, "Num -"}, {0x6E, "Num Del"}, {0x6F, "Num /"},
    {0x90, "Num Lock"}, {0x91, "Scroll Lock"},
    {0xA0, "Shift"}, {0xA1, "Right Shift"}, {0xA2, "Ctrl"}, {0xA3, "Right Ctrl"},
    {0xA4, "Alt"}, {0xA5, "Right Alt"},
};

constexpr int kKeypadEnterScanCode = 0x11C;

const KeyPlace* PlaceOf(unsigned keycode)
{
    for (const KeyPlace& place : kPlaces) {
        if (place.keycode == keycode)
            return &place;
    }
    return nullptr;
}

int CodeOfSymbol(uint32_t keysym, unsigned keycode)
{
    if (keysym >= XKB_KEY_a && keysym <= XKB_KEY_z)
        return static_cast<int>('A' + keysym - XKB_KEY_a);
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        return static_cast<int>('A' + keysym - XKB_KEY_A);
    if (keysym >= XKB_KEY_0 && keysym <= XKB_KEY_9)
        return static_cast<int>('0' + keysym - XKB_KEY_0);
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F24)
        return static_cast<int>(0x70 + keysym - XKB_KEY_F1);
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return static_cast<int>(0x60 + keysym - XKB_KEY_KP_0);
    for (const SymbolCode& row : kSymbols) {
        if (row.keysym == keysym && (row.at == 0 || row.at == keycode))
            return row.virtual_key;
    }
    return 0;
}

// Letters, digits and the punctuation keys: Windows names them by what they type.
bool TypesACharacter(int virtual_key)
{
    return (virtual_key >= 0x30 && virtual_key <= 0x39) || (virtual_key >= 0x41 && virtual_key <= 0x5A) ||
           (virtual_key >= 0xBA && virtual_key <= 0xC0) || (virtual_key >= 0xDB && virtual_key <= 0xDF) ||
           virtual_key == 0xE2;
}

// What the key types, in capitals as on the key cap; empty when it types nothing.
std::string CharacterName(uint32_t keysym)
{
    for (const auto& [dead, name] : kDeadKeyNames) {
        if (dead == keysym)
            return name;
    }
    std::array<char, 16> text{};
    int size = xkb_keysym_to_utf8(xkb_keysym_to_upper(keysym), text.data(), text.size());
    if (size <= 1)  // no capital form (ß)
        size = xkb_keysym_to_utf8(keysym, text.data(), text.size());
    if (size <= 1)
        return {};
    const auto first = static_cast<unsigned char>(text[0]);
    if (first < 0x20 || first == 0x7F)
        return {};
    return std::string(text.data());
}

std::string KeyName(int virtual_key, int scan_code, uint32_t keysym)
{
    if (TypesACharacter(virtual_key)) {
        std::string name = CharacterName(keysym);
        const bool letter_or_digit = virtual_key <= 0x5A;
        if (name.empty() && letter_or_digit)
            name = std::string(1, static_cast<char>(virtual_key));
        return name;
    }
    if (virtual_key == 0x0D && scan_code == kKeypadEnterScanCode)
        return "Num Enter";
    if (virtual_key >= 0x60 && virtual_key <= 0x69)
        return "Num " + std::to_string(virtual_key - 0x60);
    if (virtual_key >= 0x70 && virtual_key <= 0x87)
        return "F" + std::to_string(virtual_key - 0x70 + 1);
    for (const auto& [code, name] : kKeyNames) {
        if (code == virtual_key)
            return name;
    }
    return {};
}

}  // namespace

KeyIdentity IdentifyXKey(unsigned keycode, uint32_t keysym)
{
    KeyIdentity key;
    const KeyPlace* place = PlaceOf(keycode);
    if (place)
        key.scan_code = place->scan_code;
    key.virtual_key = CodeOfSymbol(keysym, keycode);
    if (key.virtual_key == 0 && place)
        key.virtual_key = place->virtual_key;
    if (key.virtual_key == 0)
        return key;
    key.name = KeyName(key.virtual_key, key.scan_code, keysym);
    return key;
}

KeyIdentity KeyOfNativeEvent(unsigned native_scan_code, unsigned native_virtual_key)
{
    // The event's keysym has Shift applied; the base level of a letter is its small form.
    return IdentifyXKey(native_scan_code, xkb_keysym_to_lower(native_virtual_key));
}
