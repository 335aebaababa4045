/*
 * Translates in both directions between a stored button assignment (KeyMacroData) and the
 * four-byte code the mouse keeps for each button, using constant tables keyed by category.
 * EncodeFunctionCode finds the category's row in kFunctions and either returns its fixed code or
 * builds one from the assignment's values. DecodeFunctionCode works the other way: it dispatches
 * on byte0, then on the parameters, to a category and value, and fills the description through
 * SetCategory. kButtons supplies each button's default and disabled codes, which both directions
 * use as fallbacks. All tables are constant; the macro list passed in must be in store order,
 * because macro codes carry list positions.
 */
#include "buttons/button_function.h"

#include <algorithm>

#include "text/lan_text.h"
#include "text/text_keys.h"
#include "buttons/emoji_table.h"
#include "buttons/key_codes.h"
#include "buttons/macro_names.h"

namespace {

using F = ButtonFunction;

// One row per category: its name, whether the keys page offers it, its language key and, for
// categories with a fixed code, the code that EncodeFunctionCode's default branch returns.
struct FunctionInfo {
    F function;
    std::string_view name;
    bool offered;
    int desc_key;       // 0: literal text or none
    // Zero-filled for KeyboardKey, MacroPlay, Disabled, Multimedia, SystemShortcut and Emoji,
    // whose codes EncodeFunctionCode builds from the assignment instead.
    FunctionCode code;  // for the categories whose code is fixed
};

// Each category appears once, and FindFunction takes the first match. Rows with offered false
// (LeftDoubleClick and the DeviceFunction entries) are still encoded, and all except
// DeviceFunction62 are matched by DecodeFixed.
constexpr FunctionInfo kFunctions[] = {
    {F::LeftClick, "LeftClick", true, kTextLeftClick, {0x20, 0x01, 0x00, 0x00}},
    {F::MiddleClick, "MiddleClick", true, kTextMiddleClick, {0x20, 0x04, 0x00, 0x00}},
    {F::RightClick, "RightClick", true, kTextRightClick, {0x20, 0x02, 0x00, 0x00}},
    {F::LeftDoubleClick, "LeftDoubleClick", false, kTextLeftDoubleClick, {0x20, 0x01, 0x02, 0x00}},
    {F::ForwardClick, "ForwardClick", true, kTextForwardClick, {0x20, 0x10, 0x00, 0x00}},
    {F::BackwardClick, "BackwardClick", true, kTextBackwardClick, {0x20, 0x08, 0x00, 0x00}},
    {F::ScrollUp, "ScrollUp", true, kTextScrollUp, {0x21, 0x38, 0x01, 0x00}},
    {F::ScrollDown, "ScrollDown", true, kTextScrollDown, {0x21, 0x38, 0xFF, 0x00}},
    {F::DeviceFunction55, "DeviceFunction55", false, kTextDpiSwitch, {0x21, 0x55, 0x00, 0x00}},
    {F::DeviceFunctionAA, "DeviceFunctionAA", false, kTextModeSwitch, {0x21, 0xAA, 0x00, 0x00}},
    {F::DeviceFunction61, "DeviceFunction61", false, kTextSpecialFunction, {0x21, 0x61, 0x00, 0x00}},
    {F::DeviceFunction62, "DeviceFunction62", false, 0, {0x21, 0x62, 0x00, 0x00}},
    {F::DpiUp, "DpiUp", true, kTextDpiUp, {0xF0, 0x01, 0x01, 0x00}},
    {F::DpiDown, "DpiDown", true, kTextDpiDown, {0xF0, 0x01, 0x02, 0x00}},
    {F::DpiCycle, "DpiCycle", true, kTextDpiCycle, {0xF0, 0x01, 0x03, 0x00}},
    {F::DeviceControl1, "DeviceControl1", true, kTextDeviceControl1, {0xF0, 0x02, 0x01, 0x00}},
    {F::DeviceControl2, "DeviceControl2", true, kTextDeviceControl2, {0xF0, 0x02, 0x02, 0x00}},
    {F::DeviceControl3, "DeviceControl3", true, kTextDeviceControl3, {0xF0, 0x02, 0x03, 0x00}},
    {F::KeyboardKey, "KeyboardKey", true, 0, {}},
    {F::MacroPlay, "MacroPlay", true, 0, {}},
    {F::Disabled, "Disabled", true, kTextDisabled, {}},
    {F::Multimedia, "Multimedia", true, 0, {}},
    {F::SystemShortcut, "SystemShortcut", true, 0, {}},
    {F::Emoji, "Emoji", true, 0, {}},
};

// Looked up by value through FindValue, not by index. A value with offered false stays out of the
// dialog but still encodes and decodes. Every code here must also be matched by DecodeConsumer, or
// it does not read back.
constexpr FunctionValue kMultimedia[] = {
    {1, {0x30, 0x83, 0x01, 0x00}, kTextMediaPlayer, false},
    {2, {0x30, 0xCD, 0x00, 0x00}, kTextPlayPause, true},
    {3, {0x30, 0xB7, 0x00, 0x00}, kTextStopPlaying, true},
    {4, {0x30, 0xB6, 0x00, 0x00}, kTextPreviousTrack, true},
    {5, {0x30, 0xB5, 0x00, 0x00}, kTextNextTrack, true},
    {6, {0x30, 0xE9, 0x00, 0x00}, kTextVolumeUp, true},
    {7, {0x30, 0xEA, 0x00, 0x00}, kTextVolumeDown, true},
    {8, {0x30, 0xE2, 0x00, 0x00}, kTextMute, true},
};

// Values 4, 5 and 8 to 13 use the 0x10 kind and read back through DecodeShortcutKeys. Values 1, 2,
// 3, 6 and 7 use the 0x30 kind and read back through DecodeConsumer.
constexpr FunctionValue kSystemShortcuts[] = {
    {1, {0x30, 0x6F, 0x00, 0x00}, kTextBrightnessUp, true},
    {2, {0x30, 0x70, 0x00, 0x00}, kTextBrightnessDown, true},
    {3, {0x30, 0x92, 0x01, 0x00}, kTextCalculator, true},
    {4, {0x10, 0x08, 0x08, 0x00}, kTextFileManager, true},
    {5, {0x10, 0x08, 0x07, 0x00}, kTextShowDesktop, true},
    {6, {0x30, 0x23, 0x02, 0x00}, kTextWebBrowser, true},
    {7, {0x30, 0x8A, 0x01, 0x00}, kTextEmail, true},
    {8, {0x10, 0x00, 0x3E, 0x00}, kTextRefresh, false},
    {9, {0x10, 0x04, 0x2B, 0x00}, kTextSwitchWindows, true},
    {10, {0x10, 0x08, 0x46, 0x00}, kTextScreenshot, true},
    {11, {0x10, 0x01, 0x06, 0x00}, kTextCopy, true},
    {12, {0x10, 0x01, 0x19, 0x00}, kTextPaste, true},
    {13, {0x10, 0x01, 0x1B, 0x00}, kTextCut, true},
};

// Per key_code 1..9: default function and the code of Disabled. The Disabled
// codes of buttons 6 and 9 do not follow the default code.
struct ButtonDefaults {
    // The function of a button that has no stored row; DefaultCode turns it into a code through
    // kFunctions.
    F function;
    // Returned unchanged by DisabledCode.
    FunctionCode disabled;
};
// Indexed by key_code minus 1, not by table position: key_code 6 is row 5, whose default is
// DeviceFunction55. Key_code 9 defaults to None, which has no kFunctions row, so its DefaultCode
// is all zeros.
constexpr ButtonDefaults kButtons[kButtonPositions] = {
    {F::LeftClick, {0x00, 0x01, 0x00, 0x00}},
    {F::RightClick, {0x00, 0x02, 0x00, 0x00}},
    {F::MiddleClick, {0x00, 0x04, 0x00, 0x00}},
    {F::ForwardClick, {0x00, 0x10, 0x00, 0x00}},
    {F::BackwardClick, {0x00, 0x08, 0x00, 0x00}},
    {F::DeviceFunction55, {0x00, 0x00, 0x00, 0x00}},
    {F::ScrollUp, {0x00, 0x38, 0x01, 0x00}},
    {F::ScrollDown, {0x00, 0x38, 0xFF, 0x00}},
    {F::None, {0x00, 0x21, 0xAA, 0x00}},
};

// Linear scan comparing enum values. None and the unused values 13, 14 and 18 find nothing, which
// is how IsButtonFunction and ButtonFunctionName reject them.
const FunctionInfo* FindFunction(int macro_type)
{
    for (const auto& info : kFunctions) {
        if (static_cast<int>(info.function) == macro_type)
            return &info;
    }
    return nullptr;
}

// First entry with the value; nullptr lets callers fall back to the default code or to a zero desc
// key.
const FunctionValue* FindValue(std::span<const FunctionValue> values, int value)
{
    for (const auto& v : values) {
        if (v.value == value)
            return &v;
    }
    return nullptr;
}

// Rejects anything outside 1..kButtonPositions before indexing kButtons.
const ButtonDefaults* FindButton(int key_code)
{
    if (key_code < 1 || key_code > kButtonPositions)
        return nullptr;
    return &kButtons[key_code - 1];
}

// The index in the list exactly as given, which is what a macro code carries; -1 when no macro has
// the id, and the first match wins for a duplicated id.
int MacroPosition(const std::vector<MacroData>& macros, int macro_id)
{
    const auto it = std::find_if(macros.begin(), macros.end(),
                                 [macro_id](const MacroData& m) { return m.macro_id == macro_id; });
    return it == macros.end() ? -1 : static_cast<int>(it - macros.begin());
}

// 10 mm kk 00. A modifier key goes into the modifier byte like the modifiers
// checked with it: in the usage byte the mouse would read its bit as a key.
FunctionCode KeyboardCode(int usage, int modifier_bits)
{
    // Only the low byte fits the modifier byte; higher bits are dropped.
    int modifiers = modifier_bits & 0xFF;
    // A usage outside one byte becomes 0 (no key) rather than a truncated byte.
    int key = (usage >= 0 && usage <= 0xFF) ? usage : 0;
    if (IsModifierUsage(key)) {
        modifiers |= ModifierBit(key);
        key = 0;
    }
    return {0x10, static_cast<uint8_t>(modifiers), static_cast<uint8_t>(key), 0x00};
}

// 70 ii cc mm: macro position, then count and mode from the play settings.
FunctionCode MacroCode(int position, const MacroData& macro)
{
    // A counted play by default: mode 0, with the count taken from play_times. play_type 1 and 2
    // instead give modes 2 and 3 with count 1.
    int count = 1;
    int mode = 0;
    if (macro.play_type == 1) {
        mode = 2;
    } else if (macro.play_type == 2) {
        mode = 3;
    } else {
        // Any play_type other than 1 or 2 lands here. The clamp keeps the count within one byte
        // and at least 1: play_times 300 gives 70 pp FF 00, and 0 gives a count of 1.
        count = std::clamp(macro.play_times, 1, 255);
    }
    return {0x70, static_cast<uint8_t>(position), static_cast<uint8_t>(count), static_cast<uint8_t>(mode)};
}

// The category of a code whose parameters fix it completely, by the rules of
// each code kind; None when the code is not one of them.
F DecodeFixed(const FunctionCode& c)
{
    // Only the kinds 0x20, 0x21 and 0xF0 map to a category here. DecodeFunctionCode reaches this
    // only for kinds it does not handle itself.
    switch (c[0]) {
    case 0x20:
        // Tested before the click switch, because a double click shares byte1 with LeftClick and
        // would otherwise read back as LeftClick.
        if (c[1] == 0x01 && c[2] == 0x02)
            return F::LeftDoubleClick;
        switch (c[1]) {
        case 0x01: return F::LeftClick;
        case 0x02: return F::RightClick;
        case 0x04: return F::MiddleClick;
        case 0x08: return F::BackwardClick;
        case 0x10: return F::ForwardClick;
        default: return F::None;
        }
    case 0x21:
        // Scrolling shares its kind with the device functions, so the 0x38 pairs are tested before
        // the byte1 switch.
        if (c[1] == 0x38 && c[2] == 0x01)
            return F::ScrollUp;
        if (c[1] == 0x38 && c[2] == 0xFF)
            return F::ScrollDown;
        switch (c[1]) {
        case 0x55: return F::DeviceFunction55;
        case 0xAA: return F::DeviceFunctionAA;
        case 0x61: return F::DeviceFunction61;
        default: return F::None;
        }
    case 0xF0: {
        static constexpr F kF0[2][3] = {{F::DpiUp, F::DpiDown, F::DpiCycle},
                                        {F::DeviceControl1, F::DeviceControl2, F::DeviceControl3}};
        // Rows are byte1 1..2 and columns byte2 1..3: F0 02 03 gives kF0[1][2], DeviceControl3.
        // Out-of-range bytes return None before the array is indexed.
        if (c[1] < 1 || c[1] > 2 || c[2] < 1 || c[2] > 3)
            return F::None;
        return kF0[c[1] - 1][c[2] - 1];
    }
    default:
        return F::None;
    }
}

// 10 mm kk 00 codes that stand for a system shortcut; 0 for none.
int DecodeShortcutKeys(const FunctionCode& c)
{
    struct Keys {
        uint8_t modifiers;
        uint8_t key;
        int value;
    };
    // Only bytes 1 and 2 are compared. Each pair matches one keyboard-kind entry of
    // kSystemShortcuts, so an encoded shortcut reads back as that shortcut.
    static constexpr Keys kKeys[] = {
        {0x08, 0x08, 4}, {0x08, 0x07, 5}, {0x08, 0x46, 10}, {0x00, 0x3E, 8},
        {0x04, 0x2B, 9}, {0x01, 0x06, 11}, {0x01, 0x19, 12}, {0x01, 0x1B, 13},
    };
    for (const auto& k : kKeys) {
        if (c[1] == k.modifiers && c[2] == k.key)
            return k.value;
    }
    return 0;
}

// 30 lo hi 00 codes: the Multimedia or SystemShortcut value, or nothing. The
// transport keys match on the low byte alone.
std::optional<std::pair<F, int>> DecodeConsumer(const FunctionCode& c)
{
    // These values match on byte1 alone. The four pairs below also need byte2, and a code matching
    // nothing yields nullopt, which makes DecodeFunctionCode return nothing.
    switch (c[1]) {
    case 0xB5: return std::pair{F::Multimedia, 5};
    case 0xB6: return std::pair{F::Multimedia, 4};
    case 0xB7: return std::pair{F::Multimedia, 3};
    case 0xCD: return std::pair{F::Multimedia, 2};
    case 0xE2: return std::pair{F::Multimedia, 8};
    case 0xE9: return std::pair{F::Multimedia, 6};
    case 0xEA: return std::pair{F::Multimedia, 7};
    case 0x6F: return std::pair{F::SystemShortcut, 1};
    case 0x70: return std::pair{F::SystemShortcut, 2};
    default: break;
    }
    if (c[1] == 0x83 && c[2] == 0x01)
        return std::pair{F::Multimedia, 1};
    if (c[1] == 0x92 && c[2] == 0x01)
        return std::pair{F::SystemShortcut, 3};
    if (c[1] == 0x23 && c[2] == 0x02)
        return std::pair{F::SystemShortcut, 6};
    if (c[1] == 0x8A && c[2] == 0x01)
        return std::pair{F::SystemShortcut, 7};
    return std::nullopt;
}

// A keyboard code with no key but a right-hand modifier bit comes from that
// modifier key assigned as the key; its bit is the key again.
void DecodeKeyboard(const FunctionCode& c, KeyMacroData& data)
{
    // Mirrors KeyboardCode's handling of a modifier assigned as the key, for the right-hand
    // modifiers only.
    int modifiers = c[1];
    int usage = c[2];
    // Runs only while no key has been found. The first right-hand modifier bit found, going up
    // from 0xE4, becomes the key and leaves the modifiers, and the usage != 0 condition then ends
    // the loop.
    for (int right = 0xE4; usage == 0 && right <= 0xE7; ++right) {
        if (modifiers & ModifierBit(right)) {
            usage = right;
            modifiers &= ~ModifierBit(right);
        }
    }
    data.macro_type = static_cast<int>(F::KeyboardKey);
    data.macro_value = usage;
    data.macro_value2 = modifiers;
    // A literal description built from the remaining modifiers and the key's name, which
    // DisplayText returns unparsed.
    data.macro_desc = KeyboardCombinationText(modifiers, ShownKeyName(usage));
}

// Stores the category's language key as decimal text in macro_desc, the form DisplayText parses
// back. A category without a key gets an empty description; macro_value2 is left unchanged.
void SetCategory(KeyMacroData& data, F function, int value)
{
    data.macro_type = static_cast<int>(function);
    data.macro_value = value;
    const int key = DescKey(data.macro_type, value);
    data.macro_desc = key > 0 ? std::to_string(key) : std::string();
}

}  // namespace

std::string_view ButtonFunctionName(int macro_type)
{
    const FunctionInfo* info = FindFunction(macro_type);
    return info ? info->name : std::string_view();
}

bool IsButtonFunction(int macro_type)
{
    return FindFunction(macro_type) != nullptr;
}

bool OfferedOnKeysPage(ButtonFunction function)
{
    const FunctionInfo* info = FindFunction(static_cast<int>(function));
    return info && info->offered;
}

// Only the dialog categories and Disabled have a name key here. The fixed categories return 0 even
// though kFunctions holds keys for them.
int CategoryTextKey(ButtonFunction function)
{
    switch (function) {
    case F::KeyboardKey: return kTextKeyboard;
    case F::MacroPlay: return kTextMacro;
    case F::Disabled: return kTextDisabled;
    case F::Multimedia: return kTextMultimedia;
    case F::SystemShortcut: return kTextSystemShortcut;
    case F::Emoji: return kTextEmoji;
    default: return 0;
    }
}

std::span<const FunctionValue> MultimediaValues()
{
    return kMultimedia;
}

std::span<const FunctionValue> SystemShortcutValues()
{
    return kSystemShortcuts;
}

// Multimedia and SystemShortcut take the key of the specific value. Every other category takes its
// kFunctions key and ignores macro_value. Unknown input gives 0.
int DescKey(int macro_type, int macro_value)
{
    if (macro_type == static_cast<int>(F::Multimedia)) {
        const FunctionValue* v = FindValue(kMultimedia, macro_value);
        return v ? v->desc_key : 0;
    }
    if (macro_type == static_cast<int>(F::SystemShortcut)) {
        const FunctionValue* v = FindValue(kSystemShortcuts, macro_value);
        return v ? v->desc_key : 0;
    }
    const FunctionInfo* info = FindFunction(macro_type);
    return info ? info->desc_key : 0;
}

// Positions 3 and 4 swap: 3 gives key_code 5 and 4 gives key_code 4. The rest add 1, so position 8
// gives 9.
int KeyCodeForPosition(int position)
{
    if (position < 0 || position >= kButtonPositions)
        return 0;
    if (position == 3)
        return 5;
    if (position == 4)
        return 4;
    return position + 1;
}

// Inverse of KeyCodeForPosition: key_code 5 gives position 3, key_code 4 gives 4, and the rest
// subtract 1.
int PositionForKeyCode(int key_code)
{
    if (key_code < 1 || key_code > kButtonPositions)
        return -1;
    if (key_code == 4)
        return 4;
    if (key_code == 5)
        return 3;
    return key_code - 1;
}

ButtonFunction DefaultFunction(int key_code)
{
    const ButtonDefaults* button = FindButton(key_code);
    return button ? button->function : F::None;
}

// Goes through the default function's kFunctions row. Key_code 9 (None) and invalid key codes find
// no row and get an all-zero code.
FunctionCode DefaultCode(int key_code)
{
    const FunctionInfo* info = FindFunction(static_cast<int>(DefaultFunction(key_code)));
    return info ? info->code : FunctionCode{};
}

FunctionCode DisabledCode(int key_code)
{
    const ButtonDefaults* button = FindButton(key_code);
    return button ? button->disabled : FunctionCode{};
}

// Fixed categories return their table code through the default branch; the other categories build
// theirs from the assignment.
FunctionCode EncodeFunctionCode(const KeyMacroData& data, const std::vector<MacroData>& macros)
{
    const FunctionInfo* info = FindFunction(data.macro_type);
    if (!info)
        return {};
    switch (info->function) {
    case F::KeyboardKey:
        // macro_value holds the key's usage and macro_value2 the modifier bits.
        return KeyboardCode(data.macro_value, data.macro_value2);
    case F::MacroPlay: {
        // A macro that is gone must not make the mouse play whatever macro
        // now sits first.
        const int position = MacroPosition(macros, data.macro_value);
        // A macro past the device's slots also falls back, because the mouse holds only
        // kDeviceMacroSlots macros: the 33rd macro in the list (position 32) gets the default
        // code.
        if (position < 0 || position >= kDeviceMacroSlots)
            return DefaultCode(data.key_code);
        return MacroCode(position, macros[static_cast<size_t>(position)]);
    }
    case F::Disabled:
        return DisabledCode(data.key_code);
    case F::Multimedia:
    case F::SystemShortcut: {
        // A value missing from its table gives the button's default code rather than an all-zero
        // one.
        const auto values = info->function == F::Multimedia ? MultimediaValues() : SystemShortcutValues();
        const FunctionValue* v = FindValue(values, data.macro_value);
        return v ? v->code : DefaultCode(data.key_code);
    }
    case F::Emoji:
        // The emoji number goes directly into byte1 and must lie within 1..kEmojiCount.
        if (data.macro_value < 1 || data.macro_value > kEmojiCount)
            return DefaultCode(data.key_code);
        return {0x50, static_cast<uint8_t>(data.macro_value), 0x00, 0x00};
    default:
        return info->code;
    }
}

std::optional<KeyMacroData> DecodeFunctionCode(int position, const FunctionCode& code, int profile,
                                               const std::vector<MacroData>& macros)
{
    // An invalid position has no key_code, so nothing is decoded.
    const int key_code = KeyCodeForPosition(position);
    if (key_code == 0)
        return std::nullopt;
    // An all-zero code, or one starting FF FF, counts as unassigned, so the stored row is left
    // alone.
    if (code == FunctionCode{} || (code[0] == 0xFF && code[1] == 0xFF))
        return std::nullopt;

    KeyMacroData data;
    data.profile = profile;
    data.key_code = key_code;
    switch (code[0]) {
    // Any 0x00 code reads as Disabled whatever its parameters. Value 1 keeps the row from being
    // dropped by the empty-values check below.
    case 0x00:
        SetCategory(data, F::Disabled, 1);
        break;
    case 0x10:
        // The shortcut table is tried first, so a key combination that equals a shortcut's bytes
        // reads back as that shortcut.
        if (const int shortcut = DecodeShortcutKeys(code))
            SetCategory(data, F::SystemShortcut, shortcut);
        else
            DecodeKeyboard(code, data);
        break;
    case 0x30: {
        const auto consumer = DecodeConsumer(code);
        if (!consumer)
            return std::nullopt;
        SetCategory(data, consumer->first, consumer->second);
        break;
    }
    case 0x70:
        // byte1 is a list position, as on the encode side. The row receives the macro's id and
        // name at that position.
        if (code[1] >= macros.size())
            return std::nullopt;
        data.macro_type = static_cast<int>(F::MacroPlay);
        data.macro_value = macros[code[1]].macro_id;
        data.macro_desc = macros[code[1]].name;
        break;
    case 0x50:
        // Same range as the encode side.
        if (code[1] < 1 || code[1] > kEmojiCount)
            return std::nullopt;
        data.macro_type = static_cast<int>(F::Emoji);
        data.macro_value = code[1];
        // Every emoji gets this same text; ShownText tells them apart by macro_value.
        data.macro_desc = kEmojiDescription;
        break;
    default: {
        // Every other kind, including 0x20, 0x21 and 0xF0, goes through the fixed-code rules;
        // unknown codes give nothing.
        const F function = DecodeFixed(code);
        if (function == F::None)
            return std::nullopt;
        SetCategory(data, function, 1);
        break;
    }
    }
    // The store drops an assignment without values; returning one would
    // delete the button's row instead of leaving it.
    if (data.macro_value == 0 && data.macro_value2 == 0)
        return std::nullopt;
    return data;
}

std::string DescribeAssignment(const KeyMacroData& data, std::string_view name)
{
    // Keyboard uses the modifiers plus the given name, macro uses the name adjusted for the
    // language, and emoji uses the fixed text. Every other category gets its language key as
    // decimal text, the same form SetCategory writes.
    switch (static_cast<F>(data.macro_type)) {
    case F::KeyboardKey:
        return KeyboardCombinationText(data.macro_value2, name);
    case F::MacroPlay:
        return AdjustMacroName(name, CurrentLanguage(), LanText(kTextDefaultMacroName));
    case F::Emoji:
        return kEmojiDescription;
    default: {
        const int key = DescKey(data.macro_type, data.macro_value);
        return key > 0 ? std::to_string(key) : std::string();
    }
    }
}

std::string DisplayText(const KeyMacroData& data)
{
    // Keyboard text is literal and never parsed as a key number.
    if (data.macro_type == static_cast<int>(F::KeyboardKey))
        return data.macro_desc;
    int key = 0;
    // Parses leading digits and stops at the first non-digit: "152abc" gives 152. A description
    // with no leading digits leaves key at 0.
    for (char ch : data.macro_desc) {
        if (ch < '0' || ch > '9')
            break;
        // Once key reaches 100000000, further digits are skipped, which keeps key within int range
        // (at most 999999999).
        if (key < 100000000)  // more digits name no text
            key = key * 10 + (ch - '0');
    }
    std::string text = LanText(key);
    // When the language has no text for the key, the raw description is shown instead.
    return text.empty() ? data.macro_desc : text;
}
