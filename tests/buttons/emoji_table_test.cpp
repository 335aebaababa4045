// The emoji table and the typing of its codes through the text output.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buttons/emoji_table.h"
#include "platform/text.h"
#include "text/text_keys.h"

namespace {

// The platform boundary: records what would be typed.
class RecordingOutput : public TextOutput {
public:
    // Keeps each unit instead of sending it, so tests read back exactly what would be typed.
    void TypeUnit(char16_t unit) override { units.push_back(unit); }
    std::vector<char16_t> units;
};

TEST(EmojiCode, HoldsOneBracketedCodePerIndex)
{
    std::set<std::string> seen;
    // Every index from 1 to kEmojiCount must give valid UTF-8 of at least three bytes, wrapped in
    // brackets, and no two indexes may share a code.
    for (int index = 1; index <= kEmojiCount; ++index) {
        SCOPED_TRACE(index);
        const std::string code = EmojiCode(index);
        ASSERT_GE(code.size(), 3u);
        EXPECT_TRUE(IsValidUtf8(code));
        EXPECT_EQ(code.front(), '[');
        EXPECT_EQ(code.back(), ']');
        EXPECT_TRUE(seen.insert(code).second) << code;
    }
}

TEST(EmojiMeaning, EveryEmojiHasAListedTextOfItsOwn)
{
    const std::set<int> listed(kTextKeys.begin(), kTextKeys.end());
    std::set<int> seen;
    for (int index = 1; index <= kEmojiCount; ++index) {
        SCOPED_TRACE(index);
        // Each meaning key must be one of kTextKeys and belong to one emoji only.
        const int key = EmojiMeaningKey(index);
        EXPECT_TRUE(listed.contains(key)) << key;
        EXPECT_TRUE(seen.insert(key).second) << key;
    }
    for (int index : {0, -1, kEmojiCount + 1})
        EXPECT_EQ(EmojiMeaningKey(index), 0) << index;
}

TEST(EmojiCode, SampleEntries)
{
    struct Case {
        int index;
        const char* code;
    };
    const Case cases[] = {
        {1, "[微笑]"},     {2, "[撇嘴]"},  {17, "[囧]"},    {40, "[右哼哼]"}, {50, "[破涕为笑]"},
        {64, "[Emm]"},     {65, "[社会社会]"}, {71, "[666]"}, {72, "[让我看看]"}, {87, "[OK]"},
        {102, "[發]"},     {108, "[发抖]"}, {109, "[转圈]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmojiCode(c.index), c.code) << c.index;
}

TEST(EmojiCode, IndexesOutsideTheTableHaveNoCode)
{
    // 109 is the last sampled index and 110 already has no code, just like negatives and very
    // large values.
    for (int index : {-1, 0, 110, 255, 1 << 30})
        EXPECT_EQ(EmojiCode(index), "") << index;
}

TEST(TypeEmoji, TypesEachUnitWithAPauseAfterIt)
{
    RecordingOutput output;
    ManualClock clock;
    const uint32_t start = clock.NowMs();
    TypeEmoji(1, output, clock);
    EXPECT_EQ(output.units, (std::vector<char16_t>{u'[', u'微', u'笑', u']'}));
    // Four units were typed and 40 ms passed on the manual clock, so each unit is followed by a 10
    // ms pause.
    EXPECT_EQ(clock.NowMs() - start, 40u);
}

TEST(TypeEmoji, IndexWithoutACodeTypesNothing)
{
    for (int index : {0, 110, -3}) {
        RecordingOutput output;
        ManualClock clock;
        const uint32_t start = clock.NowMs();
        TypeEmoji(index, output, clock);
        EXPECT_TRUE(output.units.empty()) << index;
        // No code means no units and no pause, so the clock is still at start.
        EXPECT_EQ(clock.NowMs(), start);
    }
}

TEST(TypeText, LeavesOutCarriageReturns)
{
    RecordingOutput output;
    ManualClock clock;
    // "\r" is dropped wherever it stands, the trailing one included, while "\n" is kept.
    TypeText("a\r\nb\r", output, clock);
    EXPECT_EQ(output.units, (std::vector<char16_t>{u'a', u'\n', u'b'}));
}

TEST(TypeText, CharacterOutsideTheBasicPlaneGoesAsTwoSurrogates)
{
    RecordingOutput output;
    ManualClock clock;
    TypeText("😀", output, clock);
    // U+1F600 minus 0x10000 is 0xF600; its top ten bits, 0x3D, go into 0xD800 and its low ten
    // bits, 0x200, into 0xDC00, giving 0xD83D then 0xDE00.
    EXPECT_EQ(output.units, (std::vector<char16_t>{0xD83D, 0xDE00}));
}

}  // namespace
