// What a mouse button does: the function categories of a button assignment,
// their descriptions and the 4-byte code the mouse keeps for each button.
// Pure functions: the store is read and written by the callers (button_store.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

// Values of KeyMacroData::macro_type. 13, 14 and 18 are not used.
enum class ButtonFunction : int {
    None = 0,
    LeftClick = 1,
    MiddleClick = 2,
    RightClick = 3,
    LeftDoubleClick = 4,
    ForwardClick = 5,
    BackwardClick = 6,
    ScrollUp = 7,
    ScrollDown = 8,
    DeviceFunction55 = 9,
    DeviceFunctionAA = 10,
    DeviceFunction61 = 11,
    DeviceFunction62 = 12,
    DpiUp = 15,
    DpiDown = 16,
    DpiCycle = 17,
    DeviceControl1 = 19,
    DeviceControl2 = 20,
    DeviceControl3 = 21,
    KeyboardKey = 22,
    MacroPlay = 23,
    Disabled = 24,
    Multimedia = 25,
    SystemShortcut = 26,
    Emoji = 27,
};

// byte0 is the kind of code, bytes 1 to 3 its parameters.
using FunctionCode = std::array<uint8_t, 4>;

// The mouse keeps one code per button in a table of nine positions.
constexpr int kButtonPositions = 9;
// The mouse's macro memory holds this many macros; a button can play only these.
constexpr int kDeviceMacroSlots = 32;

// Description of an emoji assignment read from the mouse.
inline constexpr const char* kEmojiDescription = "表情符号";

// Name of a category ("LeftClick"); empty for a value that is not one.
std::string_view ButtonFunctionName(int macro_type);
// True for the values of ButtonFunction other than None.
bool IsButtonFunction(int macro_type);
// Whether the keys page offers the category (directly or through its dialog).
bool OfferedOnKeysPage(ButtonFunction function);
// Language key of the category's name for the dialog categories and Disabled
// (160..164, the emoji's 950); 0 for the others.
int CategoryTextKey(ButtonFunction function);

// A value of a Multimedia or SystemShortcut assignment.
struct FunctionValue {
    int value;
    FunctionCode code;
    int desc_key;
    bool offered;  // in the assignment dialog
};
std::span<const FunctionValue> MultimediaValues();
std::span<const FunctionValue> SystemShortcutValues();

// Language key stored as the description of an assignment; 0 for categories
// whose description is literal text (keyboard, macro, emoji) or that have none.
int DescKey(int macro_type, int macro_value);

// Position 0..8 of the mouse's table <-> key_code 1..9. Positions 3 and 4
// belong to key_code 5 and 4. Out of range: 0 and -1.
int KeyCodeForPosition(int position);
int PositionForKeyCode(int key_code);

// What a button without a stored assignment does (None for key_code 9).
ButtonFunction DefaultFunction(int key_code);
FunctionCode DefaultCode(int key_code);
// The code of a disabled button: 00 and the button's own default parameters.
FunctionCode DisabledCode(int key_code);

// The code the mouse receives for the assignment. `macros` is the store's
// macro list in order; a MacroPlay names its macro by list position. An
// assignment that cannot be played (its macro is gone, its value is unknown)
// gives the button's default code; an unknown category gives 00 00 00 00.
FunctionCode EncodeFunctionCode(const KeyMacroData& data, const std::vector<MacroData>& macros);

// The assignment a code read from position `position` of the mouse's table
// stands for, in `profile`; nothing for a code the tables do not know, an
// empty code or a macro position the list does not hold.
std::optional<KeyMacroData> DecodeFunctionCode(int position, const FunctionCode& code, int profile,
                                               const std::vector<MacroData>& macros);

// macro_desc of an assignment made in the window. `name` is the captured key's
// name for KeyboardKey and the macro's listed name for MacroPlay.
std::string DescribeAssignment(const KeyMacroData& data, std::string_view name = {});

// The text the keys page shows: a keyboard assignment's own text; otherwise the
// language text of the description's leading digits, or the description itself.
std::string DisplayText(const KeyMacroData& data);
