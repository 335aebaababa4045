/*
 * Maps a 1-based emoji index to its bracketed text code and to its language-text key, and types
 * text into a TextOutput one UTF-16 unit at a time. TypeEmoji looks up the code with EmojiCode and
 * passes it to TypeText. Both lookups use the same range check, so an index outside 1..kEmojiCount
 * gives an empty code or key 0.
 */
#include "buttons/emoji_table.h"

#include <array>

#include "platform/text.h"
#include "text/text_keys.h"

namespace {

// The pause comes after every typed unit, so a text of 5 units takes at least 50 ms.
constexpr uint32_t kUnitPauseMs = 10;

// EmojiMeaningKey finds keys by adding to kTextEmojiMeaningFirst, so that sum only works if the
// two counts match; the build fails when they do not.
static_assert(kTextEmojiMeaningCount == kEmojiCount, "one meaning per emoji");

// Index 1 is the first entry.
constexpr std::array<const char*, kEmojiCount> kEmojiCodes = {
    "[微笑]", "[撇嘴]", "[色]", "[发呆]", "[得意]", "[流泪]", "[害羞]", "[闭嘴]", "[睡]", "[大哭]", "[尴尬]",
    "[发怒]", "[调皮]", "[呲牙]", "[惊讶]", "[难过]", "[囧]", "[抓狂]", "[吐]", "[偷笑]", "[愉快]", "[白眼]",
    "[傲慢]", "[困]", "[惊恐]", "[憨笑]", "[悠闲]", "[咒骂]", "[疑问]", "[嘘]", "[晕]", "[衰]", "[骷髅]",
    "[敲打]", "[再见]", "[擦汗]", "[抠鼻]", "[鼓掌]", "[坏笑]", "[右哼哼]", "[鄙视]", "[委屈]", "[快哭了]",
    "[阴险]", "[亲亲]", "[可怜]", "[笑脸]", "[生病]", "[脸红]", "[破涕为笑]", "[恐惧]", "[失望]", "[无语]",
    "[嘿哈]", "[捂脸]", "[奸笑]", "[机智]", "[皱眉]", "[耶]", "[吃瓜]", "[加油]", "[汗]", "[天啊]",
    "[Emm]", "[社会社会]", "[旺柴]", "[好的]", "[打脸]", "[哇]", "[翻白眼]", "[666]", "[让我看看]", "[叹气]",
    "[苦涩]", "[裂开]", "[嘴唇]", "[爱心]", "[心碎]", "[拥抱]", "[强]", "[弱]", "[握手]", "[胜利]", "[抱拳]",
    "[勾引]", "[拳头]", "[OK]", "[合十]", "[啤酒]", "[咖啡]", "[蛋糕]", "[玫瑰]", "[凋谢]", "[菜刀]",
    "[炸弹]", "[便便]", "[月亮]", "[太阳]", "[庆祝]", "[礼物]", "[红包]", "[發]", "[福]", "[烟花]", "[爆竹]",
    "[猪头]", "[跳跳]", "[发抖]", "[转圈]",
};

}  // namespace

std::string EmojiCode(int index)
{
    if (index < 1 || index > kEmojiCount)
        return {};
    // The index is shifted down by one, so index 1 reads element 0.
    return kEmojiCodes[static_cast<size_t>(index - 1)];
}

int EmojiMeaningKey(int index)
{
    if (index < 1 || index > kEmojiCount)
        return 0;
    // For example, index 3 gives kTextEmojiMeaningFirst + 2.
    return kTextEmojiMeaningFirst + index - 1;
}

void TypeText(std::string_view text, TextOutput& output, Clock& clock)
{
    std::u16string units = Utf8ToUtf16(text);
    // Each carriage return is dropped, so a "\r\n" pair types only the '\n'.
    std::erase(units, u'\r');
    // BeginText gets the whole filtered text before any unit is typed.
    output.BeginText(units);
    for (char16_t unit : units) {
        output.TypeUnit(unit);
        clock.SleepMs(kUnitPauseMs);
    }
    output.EndText();
}

void TypeEmoji(int index, TextOutput& output, Clock& clock)
{
    const std::string code = EmojiCode(index);
    // An index out of range gives an empty code, so nothing is begun or typed.
    if (!code.empty())
        TypeText(code, output, clock);
}
