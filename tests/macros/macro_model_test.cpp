// Macro event texts and values, field limits and the names of new macros.
#include <gtest/gtest.h>

#include "buttons/model_test_support.h"
#include "support/test_store.h"
#include "macros/macro_model.h"

namespace {

TEST(MacroTexts, EventTextsHaveTheirExactForm)
{
    // A pause text is a space, a dash, three spaces, the number with no padding, then " ms"; 15000
    // is also the top of the event pause range checked below.
    EXPECT_EQ(PauseText(10), " -   10 ms");
    EXPECT_EQ(PauseText(15000), " -   15000 ms");
    EXPECT_EQ(PressText("A"), "↓  A");
    EXPECT_EQ(ReleaseText("LB"), "↑  LB");
    // The inserted move text has a space after the comma; the PointerMoveText cases below have
    // none.
    EXPECT_EQ(InsertedMoveText(1, 1), "→  1, ↓  1");
}

TEST(MacroTexts, MouseButtonNames)
{
    EXPECT_EQ(MacroButtonName(kMacroLeft), "LB");
    EXPECT_EQ(MacroButtonName(kMacroRight), "RB");
    EXPECT_EQ(MacroButtonName(kMacroMiddle), "MB");
    EXPECT_EQ(MacroButtonName(kMacroBack), "Backward");
    EXPECT_EQ(MacroButtonName(kMacroForward), "Forward");
    // A value that has no button name gives an empty string rather than failing.
    EXPECT_EQ(MacroButtonName(3), "");
}

TEST(PointerMove, ValueAndTextBothWays)
{
    struct Case {
        PointerMove move;
        int value;
        const char* text;
    };
    // In these cases the low byte holds x, plus 0x80 for left, and the high byte holds y, plus
    // 0x80 for up: 5 left and 3 up give 0x85 + 0x83 * 256 = 0x8385, and 1 right and 1 down give 1
    // + 256 = 257.
    const Case cases[] = {
        {{5, true, 3, true}, 0x8385, "←  5,↑  3"},
        {{1, false, 1, false}, 257, "→  1,↓  1"},
        {{0, false, 0, false}, 0, "→  0,↓  0"},
        {{15, true, 15, false}, 0x0F8F, "←  15,↓  15"},
        {{15, false, 15, true}, 0x8F0F, "→  15,↑  15"},
    };
    // Each case is checked both ways: the value and the text are built from the move, then the
    // value is decoded back field by field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PointerMoveValue(c.move), c.value);
        EXPECT_EQ(PointerMoveText(c.move), c.text);
        const PointerMove back = DecodePointerMove(c.value);
        EXPECT_EQ(back.x, c.move.x);
        EXPECT_EQ(back.left, c.move.left);
        EXPECT_EQ(back.y, c.move.y);
        EXPECT_EQ(back.up, c.move.up);
    }
}

TEST(MacroLimits, ClampToTheFieldRanges)
{
    struct Case {
        const char* name;
        int (*clamp)(int);
        int in;
        int out;
    };
    // Ranges these cases pin down: event pauses 1 to 15000, fixed pauses 10 to 15000, play times 1
    // to 255, distances 0 to 15. Values outside a range go to its nearer end.
    const Case cases[] = {
        {"event pause 0", ClampEventPause, 0, 1},
        {"event pause -5", ClampEventPause, -5, 1},
        {"event pause 1", ClampEventPause, 1, 1},
        {"event pause 15000", ClampEventPause, 15000, 15000},
        {"event pause 20000", ClampEventPause, 20000, 15000},
        {"fixed pause 3", ClampFixedPause, 3, 10},
        {"fixed pause 10", ClampFixedPause, 10, 10},
        {"fixed pause 20000", ClampFixedPause, 20000, 15000},
        {"play times 0", ClampPlayTimes, 0, 1},
        {"play times 255", ClampPlayTimes, 255, 255},
        {"play times 300", ClampPlayTimes, 300, 255},
        {"distance -1", ClampMoveDistance, -1, 0},
        {"distance 15", ClampMoveDistance, 15, 15},
        {"distance 127", ClampMoveDistance, 127, 15},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.clamp(c.in), c.out) << c.name;
}

TEST(MacroNames, DefaultAndCopyNamesUseTheLanguageTexts)
{
    qxtest::TestLanguages languages;
    // Text 351 is the stem of a default name and text 31 the copy suffix. Both are written for two
    // languages, so the switch below shows that the names follow the current language.
    languages.Write(1033, {{31, "Copy"}, {351, "Custom"}});
    languages.Write(3082, {{31, "Copia"}, {351, "Personalizada"}});
    SetCurrentLanguage(1033);
    // A default name is the stem, a space and the number as given.
    EXPECT_EQ(DefaultMacroName(1), "Custom 1");
    EXPECT_EQ(DefaultMacroName(32), "Custom 32");
    EXPECT_EQ(CopyMacroName("Custom 1"), "Custom 1 Copy");
    // A copy name is the original, a space and the suffix, so an empty name gives a leading space.
    EXPECT_EQ(CopyMacroName(""), " Copy");
    SetCurrentLanguage(3082);
    EXPECT_EQ(DefaultMacroName(2), "Personalizada 2");
    EXPECT_EQ(CopyMacroName("Jump"), "Jump Copia");
}

}  // namespace
