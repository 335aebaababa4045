// Default macro names made in one language, as button descriptions in another.
#include <gtest/gtest.h>

#include "buttons/macro_names.h"

namespace {

TEST(AdjustMacroName, ReplacesOtherLanguagesWords)
{
    struct Case {
        int language;
        const char* name;
        const char* adjusted;
    };
    const Case cases[] = {
        // The example: the custom word, the rest, two spaces, the copy word.
        {2052, "Custom 1 Copy", "W 1  复制"},
        {2052, "自定義 2", "W 2"},
        {2052, "カスタム 3", "W 3"},
        {2052, "Пользоват 4", "W 4"},
        {2052, "自定义 5", "自定义 5"},  // this language's own word stays
        {2052, "Macro 複製", "Macro  复制"},
        {2052, "Macro Копировать", "Macro  复制"},
        {1033, "自定义 1", "W 1"},
        {1033, "Custom 1", "Custom 1"},
        {1033, "自定义 1 复制", "W 1  Copy"},
        {1033, "Custom 1 Copy", "Custom 1 Copy"},
        {1028, "Custom 7 Copy", "W 7  複製"},
        {1028, "自定義 7", "自定義 7"},
        {1041, "自定義 7 Копировать", "W 7  複製"},
        {1049, "カスタム 8 Copy", "W 8  Копировать"},
        {1049, "Macro Копировать", "Macro Копировать"},
        // The copy word is cut where it ends the name, not where it first appears.
        {2052, "Copy of Custom Copy", "Copy of Custom  复制"},
        {1033, "复制 自定义 复制", "复制 自定义  Copy"},
        // Only at the start and only at the end.
        {2052, "My Custom macro", "My Custom macro"},
        {2052, "Copy machine", "Copy machine"},
        {2052, "", ""},
        {2052, "Copy", " 复制"},
        // Other languages keep the name.
        {3082, "Custom 1 Copy", "Custom 1 Copy"},
        {0, "自定义 1 复制", "自定义 1 复制"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.name);
        EXPECT_EQ(AdjustMacroName(c.name, c.language, "W"), c.adjusted);
    }
}

}  // namespace
