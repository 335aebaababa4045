// The eight buttons as the keys page and qxv9ctl show them: labels and the
// buttons behind them, the list entries and which are stored at once, and
// the text each button shows for the store's rows, the defaults and the rows
// the page has no words for.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buttons/button_labels.h"
#include "buttons/key_codes.h"
#include "support/test_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

namespace {

using F = ButtonFunction;

KeyMacroData Row(int key_code, F function, int value, std::string desc, int value2 = 0)
{
    KeyMacroData row;
    row.profile = 1;
    row.key_code = key_code;
    row.macro_type = static_cast<int>(function);
    row.macro_value = value;
    row.macro_value2 = value2;
    row.macro_desc = std::move(desc);
    return row;
}

TEST(ButtonLabels, LabelsStandForTheirButtonsBothWays)
{
    const int key_codes[] = {1, 2, 3, 4, 5, 7, 8, 6};
    for (int label = 1; label <= kButtonLabels; ++label) {
        SCOPED_TRACE(label);
        EXPECT_EQ(KeyCodeOfLabel(label), key_codes[label - 1]);
        EXPECT_EQ(LabelOfKeyCode(key_codes[label - 1]), label);
    }
    for (int outside : {0, 9, -1, 100})
        EXPECT_EQ(KeyCodeOfLabel(outside), 0) << outside;
    EXPECT_EQ(LabelOfKeyCode(9), 0);
    EXPECT_EQ(LabelOfKeyCode(0), 0);
}

TEST(ButtonLabels, TheListsOfferEveryPageFunctionInOrderEmojiLast)
{
    struct Entry {
        F function;
        int text;
        bool direct;
    };
    const Entry expected[] = {
        {F::LeftClick, 121, true},      {F::MiddleClick, 123, true},     {F::RightClick, 122, true},
        {F::ForwardClick, 124, true},   {F::BackwardClick, 125, true},   {F::ScrollUp, 127, true},
        {F::ScrollDown, 128, true},     {F::DpiUp, 150, true},           {F::DpiDown, 151, true},
        {F::DpiCycle, 152, true},       {F::DeviceControl1, 153, true},  {F::DeviceControl2, 154, true},
        {F::DeviceControl3, 155, true}, {F::KeyboardKey, 160, false},    {F::MacroPlay, 161, false},
        {F::Disabled, 162, true},       {F::Multimedia, 163, false},     {F::SystemShortcut, 164, false},
        {F::Emoji, kTextEmoji, false},
    };
    const auto choices = FunctionChoices();
    ASSERT_EQ(choices.size(), std::size(expected));
    for (size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(choices[i].function, expected[i].function);
        EXPECT_EQ(choices[i].text_key, expected[i].text);
        EXPECT_EQ(ChoiceOf(static_cast<int>(expected[i].function)), static_cast<int>(i));
        EXPECT_EQ(IsDirectChoice(expected[i].function), expected[i].direct);
        EXPECT_TRUE(OfferedOnKeysPage(expected[i].function));
    }
    // What the lists lack: the device's own functions, double click, nothing.
    for (F absent : {F::LeftDoubleClick, F::DeviceFunction55, F::DeviceFunctionAA, F::DeviceFunction61,
                     F::DeviceFunction62, F::None}) {
        EXPECT_EQ(ChoiceOf(static_cast<int>(absent)), -1) << static_cast<int>(absent);
        EXPECT_FALSE(IsDirectChoice(absent)) << static_cast<int>(absent);
    }
    EXPECT_EQ(ChoiceOf(13), -1);
}

TEST(ButtonLabels, StoredRowsShowTheirTextsAndDefaultsTheirOwn)
{
    qxtest::TestStore t;
    const std::vector<KeyMacroData> rows = {
        Row(4, F::KeyboardKey, 0x06, "Shift+ Ctrl + C", kModCtrl | kModShift),
        Row(6, F::Emoji, 2, "表情符号"),
        Row(7, F::Disabled, 1, "162"),
        Row(8, F::LeftDoubleClick, 1, "126"),  // read from the mouse; no list entry
        Row(2, F::Multimedia, 6, "175"),
        Row(9, F::DpiUp, 1, "150"),  // a button the page does not show
    };
    for (const KeyMacroData& row : rows)
        ASSERT_GT(t.store.SaveKeyAssignment(row), 0);
    // Another profile's rows stay there.
    KeyMacroData other = Row(1, F::DpiDown, 1, "151");
    other.profile = 2;
    ASSERT_GT(t.store.SaveKeyAssignment(other), 0);

    struct Expected {
        int key_code;
        std::string text;
        F function;
        int choice;
        bool stored;
    };
    const Expected expected[] = {
        {1, LanText(121), F::LeftClick, 0, false},
        {2, LanText(175), F::Multimedia, 16, true},
        {3, LanText(123), F::MiddleClick, 1, false},
        {4, "Shift+ Ctrl + C", F::KeyboardKey, 13, true},
        {5, LanText(125), F::BackwardClick, 4, false},
        {7, LanText(162), F::Disabled, 15, true},
        {8, LanText(126), F::LeftDoubleClick, -1, true},
        {6, LanText(kTextEmoji) + " [撇嘴]", F::Emoji, 18, true},
    };
    const std::vector<ShownButton> shown = ShownButtons(t.store, 1);
    ASSERT_EQ(shown.size(), std::size(expected));
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(shown[i].label, int(i + 1));
        EXPECT_EQ(shown[i].key_code, expected[i].key_code);
        EXPECT_EQ(shown[i].text, expected[i].text);
        EXPECT_EQ(shown[i].function, static_cast<int>(expected[i].function));
        EXPECT_EQ(shown[i].choice, expected[i].choice);
        EXPECT_EQ(shown[i].stored, expected[i].stored);
    }
    EXPECT_EQ(shown[3].row.macro_value2, kModCtrl | kModShift);

    // A profile without rows: every default, the eighth by the device's own
    // function, which its list has no entry for.
    const std::vector<ShownButton> defaults = ShownButtons(t.store, 3);
    EXPECT_EQ(defaults[7].text, LanText(90));
    EXPECT_EQ(defaults[7].function, static_cast<int>(F::DeviceFunction55));
    EXPECT_EQ(defaults[7].choice, -1);
    EXPECT_EQ(defaults[5].text, LanText(127));
    EXPECT_EQ(defaults[6].text, LanText(128));
}

TEST(ButtonLabels, ARowThePageHasNoWordsForStillShowsWhatItIs)
{
    EXPECT_EQ(ShownText(Row(1, F::DeviceFunction62, 1, "")), "DeviceFunction62");
    KeyMacroData unknown = Row(1, F::LeftClick, 1, "");
    unknown.macro_type = 13;
    EXPECT_EQ(ShownText(unknown), "#13");
    // An emoji index without a code shows as it was stored.
    EXPECT_EQ(ShownText(Row(1, F::Emoji, 200, "表情符号")), "表情符号");
    EXPECT_EQ(ShownText(Row(1, F::MacroPlay, 4, "Reload")), "Reload");
}

TEST(ButtonLabels, TheLeftButtonIsLockedUnlessItsProfileSaysOtherwise)
{
    qxtest::TestStore t;
    EXPECT_TRUE(IsLeftButtonLocked(t.store, 1));  // the default lock is on
    ASSERT_TRUE(t.store.UpdateConfig(1, [](ConfigValues& v) { v.leftbtn_lock = 0; }));
    EXPECT_FALSE(IsLeftButtonLocked(t.store, 1));
    EXPECT_TRUE(IsLeftButtonLocked(t.store, 2));
    // Settings that cannot be read lock it.
    t.store.Close();
    EXPECT_TRUE(IsLeftButtonLocked(t.store, 1));
}

}  // namespace
