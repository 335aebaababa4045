// The button table of a profile between a real store and the mouse's codes.
#include <vector>

#include <gtest/gtest.h>

#include "buttons/button_store.h"
#include "model_test_support.h"
#include "support/test_store.h"

using namespace qxtest;

namespace {

using F = ButtonFunction;

// Fixture owning a TestStore, so each test starts from a fresh store and reaches it through
// store().
class ButtonStore : public testing::Test {
protected:
    // Saves one assignment row and passes back SaveKeyAssignment's result, which the tests count
    // as success when above zero; value2 and the description default to 0 and empty.
    int Save(int profile, int key_code, F function, int value, int value2 = 0, const char* desc = "")
    {
        KeyMacroData data;
        data.profile = profile;
        data.key_code = key_code;
        data.macro_type = static_cast<int>(function);
        data.macro_value = value;
        data.macro_value2 = value2;
        data.macro_desc = desc;
        return store().SaveKeyAssignment(data);
    }

    SettingsStore& store() { return db_.store; }

    qxtest::TestStore db_;
};

TEST_F(ButtonStore, ProfileWithoutRowsSendsEveryDefaultInTablePositions)
{
    // Nine positions compared as one array, so both the codes and their order matter; the last
    // position stays all zero with no button behind it.
    const std::array<FunctionCode, kButtonPositions> expected = {{
        {0x20, 0x01, 0x00, 0x00}, {0x20, 0x02, 0x00, 0x00}, {0x20, 0x04, 0x00, 0x00},
        {0x20, 0x08, 0x00, 0x00}, {0x20, 0x10, 0x00, 0x00}, {0x21, 0x55, 0x00, 0x00},
        {0x21, 0x38, 0x01, 0x00}, {0x21, 0x38, 0xFF, 0x00}, {0x00, 0x00, 0x00, 0x00},
    }};
    EXPECT_EQ(EncodeProfileButtons(store(), 1), expected);
}

TEST_F(ButtonStore, StoredRowsReplaceTheDefaultsOfTheirOwnProfile)
{
    ASSERT_GT(Save(2, 4, F::DpiUp, 1), 0);
    ASSERT_GT(Save(2, 5, F::KeyboardKey, 0x04, 0x01), 0);
    const auto codes = EncodeProfileButtons(store(), 2);
    // Positions do not follow key code order here: key code 4 lands at index 4 and key code 5 at
    // index 3. Profile 1 has no rows, so its index 4 keeps the default.
    EXPECT_EQ(codes[4], (FunctionCode{0xF0, 0x01, 0x01, 0x00}));  // key_code 4
    EXPECT_EQ(codes[3], (FunctionCode{0x10, 0x01, 0x04, 0x00}));  // key_code 5
    EXPECT_EQ(EncodeProfileButtons(store(), 1)[4], DefaultCode(4));
}

TEST_F(ButtonStore, ButtonOfADeletedMacroSendsItsDefault)
{
    const int first = store().AddMacro("first");
    const int second = store().AddMacro("second");
    ASSERT_GT(Save(1, 7, F::MacroPlay, second, 0, "second"), 0);
    // The second byte follows the macro's place among stored macros: 1 while "first" comes before
    // "second", 0 once "first" is deleted, and the default code once "second" itself is gone.
    EXPECT_EQ(EncodeProfileButtons(store(), 1)[6], (FunctionCode{0x70, 0x01, 0x01, 0x00}));
    ASSERT_TRUE(store().DeleteMacro(first));
    EXPECT_EQ(EncodeProfileButtons(store(), 1)[6], (FunctionCode{0x70, 0x00, 0x01, 0x00}));
    ASSERT_TRUE(store().DeleteMacro(second));
    EXPECT_EQ(EncodeProfileButtons(store(), 1)[6], DefaultCode(7));
}

TEST_F(ButtonStore, DecodedCodeReplacesTheButtonsRow)
{
    ASSERT_GT(Save(3, 5, F::DpiDown, 1, 0, "151"), 0);
    // Position 3 stands for key code 5, so the decoded code overwrites the DpiDown row instead of
    // adding one; the counts of 1 for profile 3 and 0 for profile 1 bear that out.
    EXPECT_TRUE(StoreDecodedButton(store(), 3, 3, {0x30, 0xCD, 0x05, 0x00}));
    KeyMacroData row;
    ASSERT_TRUE(store().GetKeyAssignment(3, 5, row));
    EXPECT_EQ(row.macro_type, static_cast<int>(F::Multimedia));
    EXPECT_EQ(row.macro_value, 2);
    EXPECT_EQ(row.macro_desc, "179");
    std::vector<KeyMacroData> rows;
    EXPECT_EQ(store().ListKeyAssignments(3, rows), 1);
    EXPECT_EQ(store().ListKeyAssignments(1, rows), 0);
}

TEST_F(ButtonStore, CodeThatDecodesToNothingKeepsTheRow)
{
    ASSERT_GT(Save(1, 6, F::DpiCycle, 1, 0, "152"), 0);
    // Each code returns false and leaves the DpiCycle row untouched; the last one is a macro code
    // while the store holds no macro.
    for (const FunctionCode& code : {FunctionCode{0x20, 0x03, 0x00, 0x00}, FunctionCode{0x00, 0x00, 0x00, 0x00},
                                     FunctionCode{0xFF, 0xFF, 0xFF, 0xFF}, FunctionCode{0x10, 0x00, 0x00, 0x00},
                                     FunctionCode{0x70, 0x00, 0x01, 0x00}}) {
        EXPECT_FALSE(StoreDecodedButton(store(), 1, 5, code));
        KeyMacroData row;
        ASSERT_TRUE(store().GetKeyAssignment(1, 6, row));
        EXPECT_EQ(row.macro_type, static_cast<int>(F::DpiCycle));
    }
}

TEST_F(ButtonStore, DecodedMacroNamesTheMacroAtThatPosition)
{
    EXPECT_GT(store().AddMacro("one"), 0);
    const int two = store().AddMacro("two");
    // Position 8 writes key code 9, and index 1 picks "two", the second macro added; index 2 fails
    // because only two macros exist.
    EXPECT_TRUE(StoreDecodedButton(store(), 4, 8, {0x70, 0x01, 0x05, 0x00}));
    KeyMacroData row;
    ASSERT_TRUE(store().GetKeyAssignment(4, 9, row));
    EXPECT_EQ(row.macro_type, static_cast<int>(F::MacroPlay));
    EXPECT_EQ(row.macro_value, two);
    EXPECT_EQ(row.macro_desc, "two");
    EXPECT_FALSE(StoreDecodedButton(store(), 4, 8, {0x70, 0x02, 0x01, 0x00}));
}

}  // namespace
