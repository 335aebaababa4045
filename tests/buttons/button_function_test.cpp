// Button functions: every row of the code tables both ways, the buttons'
// defaults, keyboard and macro codes at their edges, descriptions and texts.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buttons/button_function.h"
#include "buttons/key_codes.h"
#include "model_test_support.h"
#include "support/test_store.h"
#include "text/text_keys.h"

namespace {

using F = ButtonFunction;

// One expected round trip: the function with its two values as the keys page stores them, the four
// bytes the mouse holds for it, and the description decoding must yield. For table rows the
// description is a text key written as digits; for keyboard and emoji rows it is the text itself.
// value2 is used only by keyboard rows and carries the modifier boxes, which land in byte 1
// (Ctrl+Alt+A has value2 0x05 and code 10 05 04 00).
struct Row {
    const char* name;
    F function;
    int value;
    int value2;
    FunctionCode code;
    const char* desc;
};

// Every row of the category, multimedia and system-shortcut tables, with
// keyboard and emoji samples.
const Row kRows[] = {
    {"LeftClick", F::LeftClick, 1, 0, {0x20, 0x01, 0x00, 0x00}, "121"},
    {"MiddleClick", F::MiddleClick, 1, 0, {0x20, 0x04, 0x00, 0x00}, "123"},
    {"RightClick", F::RightClick, 1, 0, {0x20, 0x02, 0x00, 0x00}, "122"},
    {"LeftDoubleClick", F::LeftDoubleClick, 1, 0, {0x20, 0x01, 0x02, 0x00}, "126"},
    {"ForwardClick", F::ForwardClick, 1, 0, {0x20, 0x10, 0x00, 0x00}, "124"},
    {"BackwardClick", F::BackwardClick, 1, 0, {0x20, 0x08, 0x00, 0x00}, "125"},
    {"ScrollUp", F::ScrollUp, 1, 0, {0x21, 0x38, 0x01, 0x00}, "127"},
    {"ScrollDown", F::ScrollDown, 1, 0, {0x21, 0x38, 0xFF, 0x00}, "128"},
    {"DeviceFunction55", F::DeviceFunction55, 1, 0, {0x21, 0x55, 0x00, 0x00}, "90"},
    {"DeviceFunctionAA", F::DeviceFunctionAA, 1, 0, {0x21, 0xAA, 0x00, 0x00}, "91"},
    {"DeviceFunction61", F::DeviceFunction61, 1, 0, {0x21, 0x61, 0x00, 0x00}, "156"},
    {"DpiUp", F::DpiUp, 1, 0, {0xF0, 0x01, 0x01, 0x00}, "150"},
    {"DpiDown", F::DpiDown, 1, 0, {0xF0, 0x01, 0x02, 0x00}, "151"},
    {"DpiCycle", F::DpiCycle, 1, 0, {0xF0, 0x01, 0x03, 0x00}, "152"},
    {"DeviceControl1", F::DeviceControl1, 1, 0, {0xF0, 0x02, 0x01, 0x00}, "153"},
    {"DeviceControl2", F::DeviceControl2, 1, 0, {0xF0, 0x02, 0x02, 0x00}, "154"},
    {"DeviceControl3", F::DeviceControl3, 1, 0, {0xF0, 0x02, 0x03, 0x00}, "155"},
    {"media player", F::Multimedia, 1, 0, {0x30, 0x83, 0x01, 0x00}, "178"},
    {"play/pause", F::Multimedia, 2, 0, {0x30, 0xCD, 0x00, 0x00}, "179"},
    {"stop", F::Multimedia, 3, 0, {0x30, 0xB7, 0x00, 0x00}, "182"},
    {"previous track", F::Multimedia, 4, 0, {0x30, 0xB6, 0x00, 0x00}, "180"},
    {"next track", F::Multimedia, 5, 0, {0x30, 0xB5, 0x00, 0x00}, "181"},
    {"volume up", F::Multimedia, 6, 0, {0x30, 0xE9, 0x00, 0x00}, "175"},
    {"volume down", F::Multimedia, 7, 0, {0x30, 0xEA, 0x00, 0x00}, "176"},
    {"mute", F::Multimedia, 8, 0, {0x30, 0xE2, 0x00, 0x00}, "177"},
    {"brightness up", F::SystemShortcut, 1, 0, {0x30, 0x6F, 0x00, 0x00}, "185"},
    {"brightness down", F::SystemShortcut, 2, 0, {0x30, 0x70, 0x00, 0x00}, "186"},
    {"calculator", F::SystemShortcut, 3, 0, {0x30, 0x92, 0x01, 0x00}, "187"},
    {"Win+E", F::SystemShortcut, 4, 0, {0x10, 0x08, 0x08, 0x00}, "189"},
    {"Win+D", F::SystemShortcut, 5, 0, {0x10, 0x08, 0x07, 0x00}, "188"},
    {"browser home", F::SystemShortcut, 6, 0, {0x30, 0x23, 0x02, 0x00}, "190"},
    {"e-mail", F::SystemShortcut, 7, 0, {0x30, 0x8A, 0x01, 0x00}, "191"},
    {"F5", F::SystemShortcut, 8, 0, {0x10, 0x00, 0x3E, 0x00}, "192"},
    {"Alt+Tab", F::SystemShortcut, 9, 0, {0x10, 0x04, 0x2B, 0x00}, "193"},
    {"Win+Print Screen", F::SystemShortcut, 10, 0, {0x10, 0x08, 0x46, 0x00}, "194"},
    {"Ctrl+C", F::SystemShortcut, 11, 0, {0x10, 0x01, 0x06, 0x00}, "31"},
    {"Ctrl+V", F::SystemShortcut, 12, 0, {0x10, 0x01, 0x19, 0x00}, "32"},
    {"Ctrl+X", F::SystemShortcut, 13, 0, {0x10, 0x01, 0x1B, 0x00}, "36"},
    {"key A", F::KeyboardKey, 0x04, 0, {0x10, 0x00, 0x04, 0x00}, "A"},
    {"Ctrl+Alt+A", F::KeyboardKey, 0x04, 0x05, {0x10, 0x05, 0x04, 0x00}, "Ctrl+ Alt + A"},
    {"Shift alone", F::KeyboardKey, 0, 0x02, {0x10, 0x02, 0x00, 0x00}, "Shift"},
    {"Win+Shift+F12", F::KeyboardKey, 0x45, 0x0A, {0x10, 0x0A, 0x45, 0x00}, "Shift+ Win + F12"},
    {"first emoji", F::Emoji, 1, 0, {0x50, 0x01, 0x00, 0x00}, "表情符号"},
    {"last emoji", F::Emoji, 109, 0, {0x50, 0x6D, 0x00, 0x00}, "表情符号"},
};

// Builds what the keys page stores for one button in profile 1. The default key code 2 matters: it
// is the button at position 1, the position the round-trip test decodes at. The table-miss tests
// vary it, because a value the tables lack falls back to that button's own default.
KeyMacroData Assignment(F function, int value, int value2 = 0, int key_code = 2)
{
    KeyMacroData data;
    data.profile = 1;
    data.key_code = key_code;
    data.macro_type = static_cast<int>(function);
    data.macro_value = value;
    data.macro_value2 = value2;
    return data;
}

// Each row must encode from its assignment to exactly its code, and decoding that code at position
// 1 into profile 3 must rebuild the assignment. Key code 2 comes back from the position, the
// profile from the caller, and the layout fields stay empty.
TEST(FunctionCode, EncodesAndDecodesEveryRow)
{
    // No row is a macro play, so an empty macro list is enough for every encode and decode here.
    const std::vector<MacroData> macros;
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(EncodeFunctionCode(Assignment(r.function, r.value, r.value2), macros), r.code);

        const auto decoded = DecodeFunctionCode(1, r.code, 3, macros);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->key_id, 0);
        // The profile comes from the decode call (3), not from the assignment that was encoded
        // (1).
        EXPECT_EQ(decoded->profile, 3);
        EXPECT_EQ(decoded->fn_layer, 0);
        EXPECT_EQ(decoded->key_code, 2);
        EXPECT_EQ(decoded->layout_value, 0);
        EXPECT_EQ(decoded->layout_desc, "");
        EXPECT_EQ(decoded->macro_type, static_cast<int>(r.function));
        EXPECT_EQ(decoded->macro_value, r.value);
        EXPECT_EQ(decoded->macro_value2, r.value2);
        EXPECT_EQ(decoded->macro_value3, 0);
        EXPECT_EQ(decoded->macro_desc, r.desc);
    }
}

// The window's own description of an assignment must match what a read from the mouse produces.
// Keyboard rows pass the key's usage name (the "key A" row, with usage 0x04, passes what UsageName
// gives and expects "A"); every other row passes an empty name.
TEST(FunctionCode, WindowDescriptionsMatchTheDecodedOnes)
{
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        const std::string key_name = r.function == F::KeyboardKey ? UsageName(r.value) : "";
        EXPECT_EQ(DescribeAssignment(Assignment(r.function, r.value, r.value2), key_name), r.desc);
    }
}

// Codes that none of the tables hold decode to nothing at every position. The rows check that the
// bits must match exactly: the 0x20 codes take one button bit, so 0x03 (the bits of left and right
// click together) and 0x00 fail. For calculator, media player and browser home, byte 2 is part of
// the code, so 92 00 fails where 92 01 matches.
TEST(FunctionCode, DecodesCodesOutsideTheTablesToNothing)
{
    struct Case {
        const char* name;
        FunctionCode code;
    };
    const Case cases[] = {
        {"empty", {0x00, 0x00, 0x00, 0x00}},
        {"unset", {0xFF, 0xFF, 0x00, 0x00}},
        {"unset with data", {0xFF, 0xFF, 0x12, 0x34}},
        {"unknown kind FF", {0xFF, 0x00, 0x00, 0x00}},
        {"unknown kind 40", {0x40, 0x01, 0x00, 0x00}},
        {"emoji notification kind", {0x60, 0x01, 0x00, 0x00}},
        {"two mouse buttons", {0x20, 0x03, 0x00, 0x00}},
        {"no mouse button", {0x20, 0x00, 0x00, 0x00}},
        {"wheel step 2", {0x21, 0x38, 0x02, 0x00}},
        {"device function 62", {0x21, 0x62, 0x00, 0x00}},
        {"unknown 21", {0x21, 0x00, 0x00, 0x00}},
        {"calculator without high byte", {0x30, 0x92, 0x00, 0x00}},
        {"media player without high byte", {0x30, 0x83, 0x00, 0x00}},
        {"browser home with wrong high byte", {0x30, 0x23, 0x01, 0x00}},
        {"unknown consumer usage", {0x30, 0x01, 0x00, 0x00}},
        {"DPI 4", {0xF0, 0x01, 0x04, 0x00}},
        {"DPI 0", {0xF0, 0x01, 0x00, 0x00}},
        {"F0 03", {0xF0, 0x03, 0x01, 0x00}},
        {"keyboard without key", {0x10, 0x00, 0x00, 0x00}},
        {"emoji 0", {0x50, 0x00, 0x00, 0x00}},
        {"emoji 110", {0x50, 0x6E, 0x00, 0x00}},
        {"macro of an empty list", {0x70, 0x00, 0x01, 0x00}},
    };
    // With an empty list, no 0x70 code has a macro to point at.
    const std::vector<MacroData> macros;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every button position is tried, so no position accepts any of these codes.
        for (int position = 0; position < kButtonPositions; ++position)
            EXPECT_FALSE(DecodeFunctionCode(position, c.code, 1, macros).has_value());
    }
}

// Bytes that do not pick the function are ignored on read. A consumer usage whose row holds 00 in
// byte 2 accepts any byte 2 there, and mouse-button codes ignore bytes 2 and 3. Any code with byte
// 0 equal to 0x00 and a nonzero rest reads as Disabled with value 1, while the all-zero code
// decodes to nothing.
TEST(FunctionCode, DecodingIgnoresBytesThatDoNotTellTheFunction)
{
    struct Case {
        const char* name;
        FunctionCode code;
        F function;
        int value;
    };
    const Case cases[] = {
        {"play/pause with high byte 05", {0x30, 0xCD, 0x05, 0x00}, F::Multimedia, 2},
        {"mute with high byte", {0x30, 0xE2, 0x7F, 0x00}, F::Multimedia, 8},
        {"brightness up with high byte", {0x30, 0x6F, 0x01, 0x00}, F::SystemShortcut, 1},
        {"left click with byte2 05", {0x20, 0x01, 0x05, 0x00}, F::LeftClick, 1},
        {"right click with byte3", {0x20, 0x02, 0x00, 0x77}, F::RightClick, 1},
        {"device function 55 with byte2", {0x21, 0x55, 0x09, 0x00}, F::DeviceFunction55, 1},
        {"disabled with any parameters", {0x00, 0x12, 0x34, 0x56}, F::Disabled, 1},
        {"disabled of button 9", {0x00, 0x21, 0xAA, 0x00}, F::Disabled, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = DecodeFunctionCode(0, c.code, 1, {});
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->macro_type, static_cast<int>(c.function));
        EXPECT_EQ(decoded->macro_value, c.value);
        // For table functions, the description is the decimal text of DescKey for the type and
        // value; the LeftClick row's "121" is the same value.
        EXPECT_EQ(decoded->macro_desc, std::to_string(DescKey(decoded->macro_type, c.value)));
    }
}

// Key codes 1 to 9 map one to one onto positions 0 to 8, except that key codes 4 and 5 swap
// positions 4 and 3. A disabled code is 0x00 followed by bytes 1 to 3 of the default code, except
// for key code 6 (all zero) and key code 9 (00 21 AA 00, with no default at all). Encoding
// Disabled must produce exactly that code.
TEST(Buttons, PositionsDefaultsAndDisabledCodes)
{
    struct Case {
        int key_code;
        int position;
        F function;
        FunctionCode code;
        FunctionCode disabled;
    };
    const Case cases[] = {
        {1, 0, F::LeftClick, {0x20, 0x01, 0x00, 0x00}, {0x00, 0x01, 0x00, 0x00}},
        {2, 1, F::RightClick, {0x20, 0x02, 0x00, 0x00}, {0x00, 0x02, 0x00, 0x00}},
        {3, 2, F::MiddleClick, {0x20, 0x04, 0x00, 0x00}, {0x00, 0x04, 0x00, 0x00}},
        {4, 4, F::ForwardClick, {0x20, 0x10, 0x00, 0x00}, {0x00, 0x10, 0x00, 0x00}},
        {5, 3, F::BackwardClick, {0x20, 0x08, 0x00, 0x00}, {0x00, 0x08, 0x00, 0x00}},
        {6, 5, F::DeviceFunction55, {0x21, 0x55, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}},
        {7, 6, F::ScrollUp, {0x21, 0x38, 0x01, 0x00}, {0x00, 0x38, 0x01, 0x00}},
        {8, 7, F::ScrollDown, {0x21, 0x38, 0xFF, 0x00}, {0x00, 0x38, 0xFF, 0x00}},
        {9, 8, F::None, {0x00, 0x00, 0x00, 0x00}, {0x00, 0x21, 0xAA, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key_code);
        EXPECT_EQ(PositionForKeyCode(c.key_code), c.position);
        EXPECT_EQ(KeyCodeForPosition(c.position), c.key_code);
        EXPECT_EQ(DefaultFunction(c.key_code), c.function);
        EXPECT_EQ(DefaultCode(c.key_code), c.code);
        EXPECT_EQ(DisabledCode(c.key_code), c.disabled);
        EXPECT_EQ(EncodeFunctionCode(Assignment(F::Disabled, 1, 0, c.key_code), {}), c.disabled);

        // Key code 9's default is the all-zero code, and that decodes to nothing; so for that case
        // only, the check is that decoding gives no value.
        const auto decoded = DecodeFunctionCode(c.position, c.code, 1, {});
        EXPECT_EQ(decoded.has_value(), c.function != F::None);
        if (decoded) {
            EXPECT_EQ(decoded->macro_type, static_cast<int>(c.function));
            EXPECT_EQ(decoded->key_code, c.key_code);
        }
    }
    // Key codes outside 1 to 9 get position -1, no function and the all-zero code.
    for (int bad : {-1, 0, 10, 1000}) {
        EXPECT_EQ(PositionForKeyCode(bad), -1);
        EXPECT_EQ(DefaultFunction(bad), F::None);
        EXPECT_EQ(DefaultCode(bad), FunctionCode{});
    }
    // Positions outside 0 to 8 give key code 0 and decode nothing, even for a code the tables hold
    // (left click here).
    for (int bad : {-1, 9, 100}) {
        EXPECT_EQ(KeyCodeForPosition(bad), 0);
        EXPECT_FALSE(DecodeFunctionCode(bad, {0x20, 0x01, 0x00, 0x00}, 1, {}).has_value());
    }
}

// Disabling button six sends the all-zero code, so a read at its position (5) finds nothing rather
// than Disabled.
TEST(Buttons, DisabledButtonSixIsSentEmptyAndReadsBackAsNothing)
{
    const FunctionCode code = EncodeFunctionCode(Assignment(F::Disabled, 1, 0, 6), {});
    EXPECT_EQ(code, FunctionCode{});
    EXPECT_FALSE(DecodeFunctionCode(PositionForKeyCode(6), code, 1, {}).has_value());
}

// Type numbers that are not functions encode to the all-zero code and have no name. The values
// include 0 and some gaps between real types.
TEST(FunctionCode, UnknownCategoriesAreSentEmpty)
{
    for (int type : {0, 13, 14, 18, 28, -5, 1000}) {
        KeyMacroData data = Assignment(F::LeftClick, 1);
        data.macro_type = type;
        EXPECT_EQ(EncodeFunctionCode(data, {}), FunctionCode{}) << type;
        EXPECT_FALSE(IsButtonFunction(type)) << type;
        EXPECT_EQ(ButtonFunctionName(type), "") << type;
    }
    // DeviceFunction62 still encodes, to 21 62 00 00, although decoding that same code gives
    // nothing (the "device function 62" case above).
    EXPECT_EQ(EncodeFunctionCode(Assignment(F::DeviceFunction62, 1), {}), (FunctionCode{0x21, 0x62, 0x00, 0x00}));
}

// Values just outside a table fall back to the button's default code, for every key code 1 to 9.
// That is one below and one above multimedia's 1 to 8, above the shortcuts' 13, and below and
// above the emoji's 1 to 109.
TEST(FunctionCode, ValuesTheTablesDoNotHoldGiveTheButtonsDefault)
{
    struct Case {
        const char* name;
        F function;
        int value;
    };
    const Case cases[] = {
        {"multimedia 0", F::Multimedia, 0},
        {"multimedia 9", F::Multimedia, 9},
        {"shortcut 14", F::SystemShortcut, 14},
        {"emoji 0", F::Emoji, 0},
        {"emoji 110", F::Emoji, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int key_code = 1; key_code <= 9; ++key_code)
            EXPECT_EQ(EncodeFunctionCode(Assignment(c.function, c.value, 0, key_code), {}), DefaultCode(key_code));
    }
}

// A macro as the stored list holds it; only the fields the encoding reads are set.
MacroData Macro(int id, const char* name, int play_type, int play_times)
{
    MacroData m;
    m.macro_id = id;
    m.name = name;
    m.play_type = play_type;
    m.play_times = play_times;
    return m;
}

// Byte 1 of a macro play is the macro's index in the list, not its id (id 12 is index 2). For play
// type 0, byte 2 is the play count, raised from 0 to 1 and capped at 0xFF (300 gives FF), and byte
// 3 is 0. Types 1 and 2 give byte 2 = 1 and byte 3 = type + 1 (nine: 01 01 02; twelve: 02 01 03).
TEST(FunctionCode, MacroPlayNamesTheListPositionAndPlaySettings)
{
    const std::vector<MacroData> macros = {
        Macro(5, "five", 0, 3),   Macro(9, "nine", 1, 7),      Macro(12, "twelve", 2, 7),
        Macro(20, "once", 0, 0),  Macro(21, "many", 0, 300),   Macro(22, "single", 0, 1),
    };
    struct Case {
        int macro_id;
        FunctionCode code;
    };
    const Case cases[] = {
        {5, {0x70, 0x00, 0x03, 0x00}},  {9, {0x70, 0x01, 0x01, 0x02}}, {12, {0x70, 0x02, 0x01, 0x03}},
        {20, {0x70, 0x03, 0x01, 0x00}}, {21, {0x70, 0x04, 0xFF, 0x00}}, {22, {0x70, 0x05, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro_id);
        EXPECT_EQ(EncodeFunctionCode(Assignment(F::MacroPlay, c.macro_id), macros), c.code);
        // Position 6 is key code 7, and the description is the name of the macro at the code's
        // index.
        const auto decoded = DecodeFunctionCode(6, c.code, 2, macros);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->macro_type, static_cast<int>(F::MacroPlay));
        EXPECT_EQ(decoded->macro_value, c.macro_id);
        EXPECT_EQ(decoded->key_code, 7);
        const size_t position = c.code[1];
        EXPECT_EQ(decoded->macro_desc, macros[position].name);
    }
    // Index 6 is one past the last of the six macros, so nothing is decoded.
    EXPECT_FALSE(DecodeFunctionCode(0, {0x70, 0x06, 0x01, 0x00}, 1, macros).has_value());
}

// An id that is not in the list falls back to the button's default, and an empty list does the
// same for any id.
TEST(FunctionCode, MacroPlayOfAMissingMacroGivesTheButtonsDefault)
{
    const std::vector<MacroData> macros = {Macro(3, "three", 0, 1)};
    for (int key_code = 1; key_code <= 9; ++key_code) {
        SCOPED_TRACE(key_code);
        EXPECT_EQ(EncodeFunctionCode(Assignment(F::MacroPlay, 4, 0, key_code), macros), DefaultCode(key_code));
        EXPECT_EQ(EncodeFunctionCode(Assignment(F::MacroPlay, 3, 0, key_code), {}), DefaultCode(key_code));
    }
    // Key code 7's default is the scroll-up code from the table.
    EXPECT_EQ(EncodeFunctionCode(Assignment(F::MacroPlay, 4, 0, 7), macros), (FunctionCode{0x21, 0x38, 0x01, 0x00}));
}

// The mouse holds kDeviceMacroSlots macros. The macro with id kDeviceMacroSlots sits at index
// kDeviceMacroSlots - 1 and still encodes (play type 0, once: byte 2 = 01). The next one, at index
// kDeviceMacroSlots, is beyond the mouse and falls back to key code 3's default.
TEST(FunctionCode, MacroPlayBeyondTheMousesMacroSlotsGivesTheDefault)
{
    std::vector<MacroData> macros;
    for (int id = 1; id <= kDeviceMacroSlots + 1; ++id)
        macros.push_back(Macro(id, "m", 0, 1));
    EXPECT_EQ(EncodeFunctionCode(Assignment(F::MacroPlay, kDeviceMacroSlots), macros),
              (FunctionCode{0x70, kDeviceMacroSlots - 1, 0x01, 0x00}));
    EXPECT_EQ(EncodeFunctionCode(Assignment(F::MacroPlay, kDeviceMacroSlots + 1, 0, 3), macros), DefaultCode(3));
}

// The system shortcut whose code a keyboard assignment shares, if any.
std::optional<int> ShortcutWithCode(const FunctionCode& code)
{
    // A linear search of the shortcut rows only. For example, usage 0x3E with no boxes encodes to
    // 10 00 3E 00, the F5 row, so the search gives 8.
    for (const Row& r : kRows) {
        if (r.function == F::SystemShortcut && r.code == code)
            return r.value;
    }
    return std::nullopt;
}

// Every key the keys page can capture, with every set of modifier boxes: the
// code presses the same keys on the mouse, reads back to the same assignment
// (or its shortcut) and is written again unchanged.
TEST(FunctionCode, EveryCapturableKeyRoundTripsWithEveryModifierSet)
{
    // Virtual keys that VirtualKeyToUsage maps to 0 cannot be captured and are skipped; the count
    // checked at the end catches a change to that mapping.
    int keys = 0;
    for (int virtual_key = 0; virtual_key <= 0x400; ++virtual_key) {
        const int usage = VirtualKeyToUsage(virtual_key);
        if (usage == 0)
            continue;
        ++keys;
        // Four boxes give the 16 bit sets. In the table rows Ctrl is 0x01, Shift 0x02, Alt 0x04
        // and Win 0x08.
        for (int bits = 0; bits <= 0x0F; ++bits) {
            SCOPED_TRACE(testing::Message() << "key " << virtual_key << " bits " << bits);
            KeyMacroData data = Assignment(F::KeyboardKey, usage, bits);
            // The description is built as the keys page builds it, so that decoding can be held to
            // the same text.
            data.macro_desc = KeyboardCombinationText(bits, ShownKeyName(usage));
            const FunctionCode code = EncodeFunctionCode(data, {});

            // Modifier keys (usages 0xE0 to 0xE7) set bit (usage - 0xE0) in byte 1 and leave byte
            // 2 empty. For example, usage 0xE4 gives bit 0x10, the same byte as in the right-Ctrl
            // test below.
            const bool modifier_key = usage >= 0xE0 && usage <= 0xE7;
            const int key_bit = modifier_key ? 1 << (usage - 0xE0) : 0;
            EXPECT_EQ(code[0], 0x10);
            EXPECT_EQ(code[1], bits | key_bit);
            EXPECT_EQ(code[2], modifier_key ? 0 : usage);
            EXPECT_EQ(code[3], 0x00);

            const auto decoded = DecodeFunctionCode(1, code, 1, {});
            ASSERT_TRUE(decoded.has_value());
            // Writing back whatever was read must reproduce the same four bytes, so reading and
            // applying without edits changes nothing on the mouse.
            EXPECT_EQ(EncodeFunctionCode(*decoded, {}), code);
            // A key code that equals a shortcut row reads back as that shortcut. For example,
            // usage 0x06 with the Ctrl box gives 10 01 06 00, the Ctrl+C row, value 11.
            if (const auto shortcut = ShortcutWithCode(code)) {
                EXPECT_EQ(decoded->macro_type, static_cast<int>(F::SystemShortcut));
                EXPECT_EQ(decoded->macro_value, *shortcut);
                continue;
            }
            EXPECT_EQ(decoded->macro_type, static_cast<int>(F::KeyboardKey));
            // Usages 0xE0 to 0xE3 set bits 0x01 to 0x08, the boxes' own bits. Left Win (0xE3) with
            // Ctrl gives byte 1 = 0x09, which reads back as no key with value2 0x09.
            if (usage >= 0xE0 && usage <= 0xE3) {
                // A left-hand modifier key is indistinguishable from its box.
                EXPECT_EQ(decoded->macro_value, 0);
                EXPECT_EQ(decoded->macro_value2, bits | key_bit);
                EXPECT_EQ(decoded->macro_desc, KeyboardCombinationText(bits | key_bit, ""));
            } else {
                // Keys 0xE4 to 0xE7 set bits 0x10 to 0x80, above the boxes, so they read back as
                // the key with the boxes in value2.
                EXPECT_EQ(decoded->macro_value, usage);
                EXPECT_EQ(decoded->macro_value2, bits);
                EXPECT_EQ(decoded->macro_desc, data.macro_desc);
            }
        }
    }
    EXPECT_EQ(keys, 125);
}

// Left Win as the key sets bit 0x08 next to the Ctrl box, which gives byte 1 = 0x09 and an empty
// byte 2. Ctrl+E would instead carry usage 0x08 in byte 2.
TEST(FunctionCode, WindowsKeyWithCtrlIsNotCtrlWithE)
{
    // Left Windows (5Bh) captured as the key with the Ctrl box checked.
    const int left_win = VirtualKeyToUsage(0x5B);
    const FunctionCode code = EncodeFunctionCode(Assignment(F::KeyboardKey, left_win, kModCtrl), {});
    EXPECT_EQ(code, (FunctionCode{0x10, 0x09, 0x00, 0x00}));
    EXPECT_NE(code, (FunctionCode{0x10, 0x01, 0x08, 0x00}));  // Ctrl + E

    const int right_win = VirtualKeyToUsage(0x5C);
    // Right Win is bit 0x80; with the Alt box (0x04) the byte is 0x84.
    EXPECT_EQ(EncodeFunctionCode(Assignment(F::KeyboardKey, right_win, kModAlt), {}),
              (FunctionCode{0x10, 0x84, 0x00, 0x00}));
    EXPECT_EQ(EncodeFunctionCode(Assignment(F::KeyboardKey, right_win, 0), {}),
              (FunctionCode{0x10, 0x80, 0x00, 0x00}));
}

TEST(FunctionCode, KeyboardCodeWithARightHandModifierReadsBackAsThatKey)
{
    // Byte 1 = 0x11 is the Ctrl box (0x01) plus bit 0x10. The 0x10 bit reads back as the key 0xE4
    // and the rest as the boxes, so the description names Ctrl twice.
    const auto decoded = DecodeFunctionCode(0, {0x10, 0x11, 0x00, 0x00}, 1, {});
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->macro_value, 0xE4);  // right Ctrl
    EXPECT_EQ(decoded->macro_value2, kModCtrl);
    EXPECT_EQ(decoded->macro_desc, "Ctrl + Ctrl");
}

TEST(FunctionCode, KeyboardUsageOutsideAByteIsNoKey)
{
    // A usage that does not fit in a byte leaves byte 2 empty but keeps the boxes. 0x104 with
    // Shift gives 10 02 00 00, and -4 gives 10 00 00 00, the code that decodes to nothing above.
    EXPECT_EQ(EncodeFunctionCode(Assignment(F::KeyboardKey, 0x104, kModShift), {}),
              (FunctionCode{0x10, 0x02, 0x00, 0x00}));
    EXPECT_EQ(EncodeFunctionCode(Assignment(F::KeyboardKey, -4, 0), {}), (FunctionCode{0x10, 0x00, 0x00, 0x00}));
}

// Each function's name is its enumerator's name. Some functions are encodable but not offered on
// the keys page, and category text key 0 means the function has no category text of its own.
TEST(ButtonFunction, NamesOffersAndCategoryTexts)
{
    struct Case {
        F function;
        const char* name;
        bool offered;
        int category_text;
    };
    const Case cases[] = {
        {F::LeftClick, "LeftClick", true, 0},
        {F::MiddleClick, "MiddleClick", true, 0},
        {F::RightClick, "RightClick", true, 0},
        {F::LeftDoubleClick, "LeftDoubleClick", false, 0},
        {F::ForwardClick, "ForwardClick", true, 0},
        {F::BackwardClick, "BackwardClick", true, 0},
        {F::ScrollUp, "ScrollUp", true, 0},
        {F::ScrollDown, "ScrollDown", true, 0},
        {F::DeviceFunction55, "DeviceFunction55", false, 0},
        {F::DeviceFunctionAA, "DeviceFunctionAA", false, 0},
        {F::DeviceFunction61, "DeviceFunction61", false, 0},
        {F::DeviceFunction62, "DeviceFunction62", false, 0},
        {F::DpiUp, "DpiUp", true, 0},
        {F::DpiDown, "DpiDown", true, 0},
        {F::DpiCycle, "DpiCycle", true, 0},
        {F::DeviceControl1, "DeviceControl1", true, 0},
        {F::DeviceControl2, "DeviceControl2", true, 0},
        {F::DeviceControl3, "DeviceControl3", true, 0},
        {F::KeyboardKey, "KeyboardKey", true, 160},
        {F::MacroPlay, "MacroPlay", true, 161},
        {F::Disabled, "Disabled", true, 162},
        {F::Multimedia, "Multimedia", true, 163},
        {F::SystemShortcut, "SystemShortcut", true, 164},
        {F::Emoji, "Emoji", true, kTextEmoji},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ButtonFunctionName(static_cast<int>(c.function)), c.name);
        EXPECT_TRUE(IsButtonFunction(static_cast<int>(c.function)));
        EXPECT_EQ(OfferedOnKeysPage(c.function), c.offered);
        EXPECT_EQ(CategoryTextKey(c.function), c.category_text);
    }
}

// The dialog lists hold 8 multimedia and 13 shortcut values. All are offered except multimedia
// value 1 and shortcut value 8, the "media player" and "F5" rows of the table.
TEST(ButtonFunction, DialogValueListsOfferAllButMediaPlayerAndF5)
{
    for (const FunctionValue& v : MultimediaValues())
        EXPECT_EQ(v.offered, v.value != 1) << v.value;
    for (const FunctionValue& v : SystemShortcutValues())
        EXPECT_EQ(v.offered, v.value != 8) << v.value;
    EXPECT_EQ(MultimediaValues().size(), 8u);
    EXPECT_EQ(SystemShortcutValues().size(), 13u);
}

// With no key name given, a type with no text of its own, an unknown type and a multimedia value
// outside 1 to 8 are all described as empty text.
TEST(DescribeAssignment, CategoriesWithoutATextOfTheirOwnAreEmpty)
{
    EXPECT_EQ(DescribeAssignment(Assignment(F::DeviceFunction62, 1)), "");
    KeyMacroData unknown = Assignment(F::LeftClick, 1);
    unknown.macro_type = 13;
    EXPECT_EQ(DescribeAssignment(unknown), "");
    EXPECT_EQ(DescribeAssignment(Assignment(F::Multimedia, 42)), "");
}

// Language 1033 gets texts for keys 12, 121, 162 and 351, and language 2052 only for key 351. Each
// test starts in 1033, so the lookups below are fixed.
class ButtonTexts : public testing::Test {
protected:
    void SetUp() override
    {
        languages_.Write(1033, {{12, "Twelve"}, {121, "Left button"}, {162, "Disabled"}, {351, "Custom"}});
        languages_.Write(2052, {{351, "自定义"}});
        SetCurrentLanguage(1033);
    }

    qxtest::TestLanguages languages_;
};

// A description of digits is a text key looked up in the current language. A key missing from the
// file falls back to the built-in English text, and a key no language has stays as its digits. A
// macro name that starts with a known key is replaced whole ("12 rounds" shows "Twelve"). Keyboard
// and emoji text is shown as it is, and digits too long for a number stay unchanged.
TEST_F(ButtonTexts, DisplayTextFollowsTheLanguageForDescriptionsThatAreKeys)
{
    struct Case {
        const char* name;
        F function;
        const char* desc;
        const char* shown;
    };
    const Case cases[] = {
        {"category text", F::LeftClick, "121", "Left button"},
        {"disabled", F::Disabled, "162", "Disabled"},
        {"key missing from the file: the built-in English text", F::DpiUp, "150", "DPI up"},
        {"key no language has", F::DpiUp, "7770", "7770"},
        {"macro name starting with a key", F::MacroPlay, "12 rounds", "Twelve"},
        {"macro name starting with no key", F::MacroPlay, "13 rounds", "13 rounds"},
        {"macro name without digits", F::MacroPlay, "Custom 1", "Custom 1"},
        {"keyboard text is literal", F::KeyboardKey, "121", "121"},
        {"emoji", F::Emoji, "表情符号", "表情符号"},
        {"endless digits", F::MacroPlay, "1212121212121212121212", "1212121212121212121212"},
        {"empty", F::LeftClick, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyMacroData data = Assignment(c.function, 1);
        data.macro_desc = c.desc;
        EXPECT_EQ(DisplayText(data), c.shown);
    }
}

// Key 351 ties the two languages' words for "Custom". A macro name written in language 2052 is
// shown in English as "Custom 2", and a name with no such word is left alone. After the switch to
// 2052, "Custom 1 Copy" takes that language's words, with the spacing the expected text shows.
TEST_F(ButtonTexts, MacroDescriptionTakesThisLanguagesWords)
{
    EXPECT_EQ(DescribeAssignment(Assignment(F::MacroPlay, 1), "自定义 2"), "Custom 2");
    EXPECT_EQ(DescribeAssignment(Assignment(F::MacroPlay, 1), "My macro"), "My macro");
    SetCurrentLanguage(2052);
    EXPECT_EQ(DescribeAssignment(Assignment(F::MacroPlay, 1), "Custom 1 Copy"), "自定义 1  复制");
}

}  // namespace
