// Key codes: the whole virtual-key translation, the usage names, the modifier
// bits, the keyboard combination text and the held-key logic of raw input.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "buttons/key_codes.h"

namespace {

// Rows as the translation table lists them; ranges run in step.
struct Row {
    int first_key;
    int last_key;
    int first_usage;
};

std::map<int, int> ExpectedUsages()
{
    const Row ranges[] = {
        {0x41, 0x5A, 0x04}, {0x31, 0x39, 0x1E}, {0x30, 0x30, 0x27}, {0x70, 0x7B, 0x3A},
        {0x7C, 0x87, 0x68}, {0x61, 0x69, 0x59}, {0x88, 0x8B, 0x88},
    };
    const std::pair<int, int> singles[] = {
        {0x0D, 0x28}, {0x1B, 0x29}, {0x08, 0x2A}, {0x09, 0x2B}, {0x20, 0x2C},
        {0xBD, 0x2D}, {0xBB, 0x2E}, {0xDB, 0x2F}, {0xDD, 0x30}, {0xDC, 0x31},
        {0x29A, 0x32},
        {0xBA, 0x33}, {0xDE, 0x34}, {0xC0, 0x35}, {0xBC, 0x36}, {0xBE, 0x37}, {0xBF, 0x38},
        {0x14, 0x39},
        {0x2C, 0x46}, {0x91, 0x47}, {0x13, 0x48},
        {0x2D, 0x49}, {0x24, 0x4A}, {0x21, 0x4B}, {0x2E, 0x4C}, {0x23, 0x4D}, {0x22, 0x4E},
        {0x27, 0x4F}, {0x25, 0x50}, {0x28, 0x51}, {0x26, 0x52},
        {0x90, 0x53}, {0x6F, 0x54}, {0x6A, 0x55}, {0x6D, 0x56}, {0x6B, 0x57},
        {0x6C, 0x58}, {0x60, 0x62}, {0x6E, 0x63},
        {0xA2, 0xE0}, {0xA0, 0xE1}, {0xA4, 0xE2}, {0x5B, 0xE3},
        {0xA3, 0xE4}, {0xA1, 0xE5}, {0xA5, 0xE6}, {0x5C, 0xE7},
        {0x5D, 0x65}, {0xE2, 0x64}, {0xFE, 0xAF},
        {0x12D, 0xEC}, {0x12E, 0xEB},
    };
    std::map<int, int> usages;
    for (const Row& r : ranges) {
        // Keys in a range map to consecutive usages, so 0x43 gives 0x04 + (0x43 - 0x41) = 0x06.
        for (int key = r.first_key; key <= r.last_key; ++key)
            usages[key] = r.first_usage + key - r.first_key;
    }
    // Singles go in after the ranges, so one sharing a key with a range would replace it and
    // shrink the map; the size check in the test catches that.
    for (const auto& [key, usage] : singles)
        usages[key] = usage;
    return usages;
}

TEST(VirtualKeyToUsage, TranslatesEveryKeyOfTheTableAndNothingElse)
{
    const std::map<int, int> expected = ExpectedUsages();
    // Each range's length plus the 52 singles gives 125; a key listed twice would leave the map
    // smaller than this sum.
    ASSERT_EQ(expected.size(), 26u + 9 + 1 + 12 + 12 + 9 + 4 + 52);
    // The sweep from -2 to 0x400 checks every key of the table and that each key outside it,
    // negatives included, gives 0.
    for (int key = -2; key <= 0x400; ++key) {
        SCOPED_TRACE(key);
        const auto it = expected.find(key);
        EXPECT_EQ(VirtualKeyToUsage(key), it == expected.end() ? 0 : it->second);
    }
}

TEST(VirtualKeyToUsage, SeparatorIsKeypadEnter)
{
    // The separator key shares usage 0x58 with keypad Enter, whose name is the same "Enter" as the
    // main Enter at 0x28.
    EXPECT_EQ(VirtualKeyToUsage(0x6C), 0x58);
    EXPECT_EQ(UsageName(0x58), "Enter");
}

std::map<int, std::string> ExpectedNames()
{
    // Letters start at 0x04, digits 1 to 9 at 0x1E with 0 at 0x27, keypad digits 1 to 9 at 0x59 as
    // "Num n", and F1 to F12 at 0x3A.
    std::map<int, std::string> names;
    for (int i = 0; i < 26; ++i)
        names[0x04 + i] = std::string(1, static_cast<char>('A' + i));
    for (int i = 0; i < 9; ++i) {
        names[0x1E + i] = std::to_string(i + 1);
        names[0x59 + i] = "Num " + std::to_string(i + 1);
    }
    for (int i = 0; i < 12; ++i)
        names[0x3A + i] = "F" + std::to_string(i + 1);
    const std::pair<int, const char*> singles[] = {
        {0x27, "0"},
        {0x28, "Enter"}, {0x29, "Esc"}, {0x2A, "Backspace"}, {0x2B, "Tab"}, {0x2C, "Space"},
        {0x2D, "-"}, {0x2E, "="}, {0x2F, "["}, {0x30, "]"}, {0x31, "\\"},
        {0x33, ";"}, {0x34, "'"}, {0x35, "`"}, {0x36, ","}, {0x37, "."}, {0x38, "/"},
        {0x39, "Caps Lock"}, {0x46, "Print Screen"}, {0x47, "Scrlk"}, {0x48, "Pause"},
        {0x49, "Insert"}, {0x4A, "Home"}, {0x4B, "Page Up"}, {0x4C, "Delete"}, {0x4D, "End"},
        {0x4E, "Page Down"}, {0x4F, "Right"}, {0x50, "Left"}, {0x51, "Down"}, {0x52, "Up"},
        {0x53, "Num"}, {0x54, "//"}, {0x55, "Num *"}, {0x56, "Num -"}, {0x57, "Num +"},
        {0x58, "Enter"}, {0x62, "Num 0"}, {0x63, "Num Del"}, {0x65, "Menu"}, {0xAF, "Fn"},
        {0xE0, "Ctrl"}, {0xE1, "Shift"}, {0xE2, "Alt"}, {0xE3, "Windows"},
        {0xE4, "Ctrl"}, {0xE5, "Shift"}, {0xE6, "Alt"},
    };
    for (const auto& [usage, name] : singles)
        names[usage] = name;
    return names;
}

TEST(UsageName, NamesEveryUsageOfTheTableAndNoOther)
{
    const std::map<int, std::string> expected = ExpectedNames();
    // Any usage from -1 through 0x1FF that the map lacks must give an empty name.
    for (int usage = -1; usage <= 0x1FF; ++usage) {
        SCOPED_TRACE(usage);
        const auto it = expected.find(usage);
        EXPECT_EQ(UsageName(usage), it == expected.end() ? "" : it->second);
    }
    // Among the unnamed: the non-US key, F13..F24 and the right Windows key.
    for (int usage : {0x32, 0x64, 0x68, 0x73, 0xE7})
        EXPECT_EQ(UsageName(usage), "") << usage;
}

// What an assignment shows and keeps: a name for every key the keys page
// can capture, the fixed one first.
TEST(ShownKeyName, NamesEveryCapturableKey)
{
    // Only keys the translation accepts are checked: where UsageName has a name, ShownKeyName must
    // match it, and elsewhere it must still give some text.
    for (int virtual_key = 0; virtual_key <= 0x400; ++virtual_key) {
        const int usage = VirtualKeyToUsage(virtual_key);
        if (usage == 0)
            continue;
        SCOPED_TRACE(virtual_key);
        EXPECT_FALSE(ShownKeyName(usage).empty());
        if (!UsageName(usage).empty()) {
            EXPECT_EQ(ShownKeyName(usage), UsageName(usage));
        }
    }
    // Usages that UsageName leaves unnamed get their own text: F13 at 0x68 through F24 at 0x73,
    // "RWindows" for 0xE7, "ISO \" for 0x64, and a hex form such as "Key EBh" for others; usage 0
    // stays empty.
    EXPECT_EQ(ShownKeyName(0x68), "F13");
    EXPECT_EQ(ShownKeyName(0x73), "F24");
    EXPECT_EQ(ShownKeyName(0xE7), "RWindows");
    EXPECT_EQ(ShownKeyName(0x64), "ISO \\");
    EXPECT_EQ(ShownKeyName(0xEB), "Key EBh");
    EXPECT_EQ(ShownKeyName(0), "");
}

TEST(ModifierBit, GivesTheReportBitOfModifiersOnly)
{
    for (int usage = 0; usage <= 0x1FF; ++usage) {
        SCOPED_TRACE(usage);
        // Only 0xE0 to 0xE7 count as modifiers, and their bit is 1 shifted by the distance from
        // 0xE0, so 0xE5 gives 1 << 5 = 0x20; any other usage comes back unchanged.
        const bool modifier = usage >= 0xE0 && usage <= 0xE7;
        EXPECT_EQ(IsModifierUsage(usage), modifier);
        EXPECT_EQ(ModifierBit(usage), modifier ? 1 << (usage - 0xE0) : usage);
    }
    EXPECT_EQ(ModifierBit(0xE5), 0x20);
    EXPECT_EQ(ModifierBit(0x04), 0x04);
}

TEST(KeyboardCombinationText, JoinsModifiersInShiftCtrlWinAltOrder)
{
    struct Case {
        int bits;
        const char* key;
        const char* text;
    };
    // Modifiers are joined by "+ " and the key follows after " + ", in Shift, Ctrl, Win, Alt order
    // whatever order the bits are set in; with no key the modifiers stand alone, and bit 0x10 adds
    // nothing.
    const Case cases[] = {
        {0, "A", "A"},
        {kModCtrl, "A", "Ctrl + A"},
        {kModCtrl | kModAlt, "A", "Ctrl+ Alt + A"},
        {kModShift | kModCtrl | kModWin | kModAlt, "F5", "Shift+ Ctrl+ Win+ Alt + F5"},
        {kModAlt | kModWin, "Tab", "Win+ Alt + Tab"},
        {kModShift, "", "Shift"},
        {kModWin, "", "Win"},
        {0, "", ""},
        {0x10, "", ""},  // right-hand bits have no name of their own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyboardCombinationText(c.bits, c.key), c.text);
    }
}

TEST(RawInputDecoder, HeldKeyReportsOnePressRepeatsOfKindZeroAndOneRelease)
{
    RawInputDecoder decoder;
    // Only the first press is reported; repeats of a held key give kRawNothing until a release
    // clears the hold, after which a press is reported again.
    const RawInputEvent press = decoder.Key('A', false, "A");
    EXPECT_EQ(press.kind, kRawKeyboardKey);
    EXPECT_EQ(press.released, 0);
    EXPECT_EQ(press.code, 'A');
    EXPECT_EQ(press.name, "A");
    EXPECT_TRUE(decoder.IsHeld('A'));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(decoder.Key('A', false, "A").kind, kRawNothing);
    const RawInputEvent release = decoder.Key('A', true, "A");
    EXPECT_EQ(release.kind, kRawKeyboardKey);
    EXPECT_EQ(release.released, 1);
    EXPECT_FALSE(decoder.IsHeld('A'));
    EXPECT_EQ(decoder.Key('A', false, "A").kind, kRawKeyboardKey);
}

TEST(RawInputDecoder, ReleaseOfAKeyNotHeldIsStillReported)
{
    RawInputDecoder decoder;
    // A release is reported even when no press came before it.
    const RawInputEvent release = decoder.Key('B', true, "B");
    EXPECT_EQ(release.kind, kRawKeyboardKey);
    EXPECT_EQ(release.released, 1);
}

TEST(RawInputDecoder, ResetReportsAKeyStillDownAsANewPress)
{
    RawInputDecoder decoder;
    decoder.Key('C', false, "C");
    // Reset forgets held keys, so the next press of C is reported although C was never released.
    decoder.Reset();
    EXPECT_EQ(decoder.Key('C', false, "C").kind, kRawKeyboardKey);
}

TEST(RawInputDecoder, NamesAndCodesOfSpecialKeys)
{
    struct Case {
        int key;
        int code;
        const char* name;
    };
    // Generic Shift, Ctrl and Alt (0x10, 0x11, 0x12) take the left-hand codes 0xA0, 0xA2 and 0xA4;
    // the listed keys get fixed names, and any other key keeps the name passed in.
    const Case cases[] = {
        {0x10, 0xA0, "Shift"},  {0x11, 0xA2, "Ctrl"},    {0x12, 0xA4, "Alt"},
        {0xA0, 0xA0, "Shift"},  {0xA1, 0xA1, "RShift"},  {0xA2, 0xA2, "Ctrl"},
        {0xA3, 0xA3, "RCtrl"},  {0xA4, 0xA4, "Alt"},     {0xA5, 0xA5, "RAlt"},
        {0x13, 0x13, "Pause"},  {0x2C, 0x2C, "Print Screen"},
        {0x5B, 0x5B, "Windows"}, {0x5C, 0x5C, "RWindows"}, {0x5D, 0x5D, "Application"},
        {0x90, 0x90, "Num Lock"},
        {0x51, 0x51, "system name"},  // any other key keeps the platform's name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawInputDecoder decoder;
        const RawInputEvent event = decoder.Key(c.key, false, "system name");
        EXPECT_EQ(event.kind, kRawKeyboardKey);
        EXPECT_EQ(event.code, c.code);
        EXPECT_EQ(event.name, c.name);
    }
}

TEST(RawInputDecoder, GenericAndLeftShiftAreOneHeldKey)
{
    RawInputDecoder decoder;
    EXPECT_EQ(decoder.Key(0x10, false, "").kind, kRawKeyboardKey);
    // Because 0x10 is held under code 0xA0, a later 0xA0 press counts as a repeat, and releasing
    // through 0x10 reports 0xA0 and clears that hold.
    EXPECT_EQ(decoder.Key(0xA0, false, "").kind, kRawNothing);
    EXPECT_EQ(decoder.Key(0x10, true, "").code, 0xA0);
    EXPECT_FALSE(decoder.IsHeld(0xA0));
}

TEST(RawInputDecoder, MouseReportsTheFirstTransitionInItsOrder)
{
    struct Case {
        unsigned flags;
        const char* name;
        int code;
        int released;
    };
    // Only one transition is reported per flags value. The combined cases fix part of the order:
    // left down before middle down, right down before left up, and right up before button 5 down.
    // Flags of 0 still give kRawMouseButton, with an empty name and code 0.
    const Case cases[] = {
        {kMouseLeftDown, "LB", 1, 0},
        {kMouseMiddleDown, "MB", 4, 0},
        {kMouseRightDown, "RB", 2, 0},
        {kMouseLeftUp, "LB", 1, 1},
        {kMouseMiddleUp, "MB", 4, 1},
        {kMouseRightUp, "RB", 2, 1},
        {kMouseButton4Down, "Backward", 8, 0},
        {kMouseButton4Up, "Backward", 8, 1},
        {kMouseButton5Down, "Forward", 16, 0},
        {kMouseButton5Up, "Forward", 16, 1},
        {kMouseLeftUp | kMouseRightDown, "RB", 2, 0},
        {kMouseMiddleDown | kMouseLeftDown, "LB", 1, 0},
        {kMouseButton5Down | kMouseRightUp, "RB", 2, 1},
        {0, "", 0, 0},  // movement or wheel only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const RawInputEvent event = RawInputDecoder::Mouse(c.flags);
        EXPECT_EQ(event.kind, kRawMouseButton);
        EXPECT_EQ(event.name, c.name);
        EXPECT_EQ(event.code, c.code);
        EXPECT_EQ(event.released, c.released);
    }
}

TEST(RawInputDecoder, OtherDevicesAreKindThree)
{
    // Called without a decoder instance; another device gives only a kind and an empty name.
    const RawInputEvent event = RawInputDecoder::OtherDevice();
    EXPECT_EQ(event.kind, kRawOtherDevice);
    EXPECT_EQ(event.name, "");
}

}  // namespace
