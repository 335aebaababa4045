/*
 * Checks how MacroNameForDisplay turns stored macro names into display names. Under language 1033,
 * a default-name word at the very start becomes the given prefix, and a copy word at the very end
 * becomes " Copy". Names in every other language shown here come back unchanged. The second test
 * checks that the two-argument form takes its prefix from the language file.
 */
#include "app/macro_name_display.h"

#include <gtest/gtest.h>

#include "app/lan_text.h"
#include "app/text_keys.h"
#include "platform/temp_home.h"

namespace {

TEST(MacroNameForDisplay, ReadsDefaultNamesInEnglishOnly)
{
    struct Case {
        const char* stored;
        int language;
        const char* shown;
    };
    // Only the last copy word is swapped, and it keeps the space before it. So "自定义1 复制 复制" gives
    // "Macro1 复制  Copy", with two spaces before "Copy". Words found in the middle or after a
    // leading letter are left alone.
    const Case cases[] = {
        {"自定义3", 1033, "Macro3"},
        {"自定義 2", 1033, "Macro 2"},
        {"カスタム1", 1033, "Macro1"},
        {"Пользоват 4", 1033, "Macro 4"},
        {"自定义", 1033, "Macro"},
        {"自定义1 复制", 1033, "Macro1  Copy"},
        {"Mine 複製", 1033, "Mine  Copy"},
        {"Mine Копировать", 1033, "Mine  Copy"},
        {"复制", 1033, " Copy"},
        {"复制 2 复制", 1033, "复制 2  Copy"},
        {"自定义1 复制 复制", 1033, "Macro1 复制  Copy"},
        {"复制 mine", 1033, "复制 mine"},
        {"x自定义", 1033, "x自定义"},
        {"Custom 1", 1033, "Custom 1"},
        {"Macro 1 Copy", 1033, "Macro 1 Copy"},
        {"", 1033, ""},
        {"自定义3", 3082, "自定义3"},
        {"自定义1 复制", 2070, "自定义1 复制"},
        {"自定义3", 2052, "自定义3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " in " << c.language);
        EXPECT_EQ(MacroNameForDisplay(c.stored, c.language, "Macro"), c.shown);
    }
}

TEST(MacroNameForDisplay, TakesTheDefaultNameFromTheLanguageFile)
{
    // The resource variable is unset for this scope, and the caller's language is saved so it can
    // be put back at the end.
    ScopedEnv resources("QXV9_RESOURCE_DIR", nullptr);
    const int language = CurrentLanguage();
    SetCurrentLanguage(1033);
    const std::string prefix = LanText(kTextDefaultMacroName);
    ASSERT_FALSE(prefix.empty());
    EXPECT_EQ(MacroNameForDisplay("自定义3", 1033), prefix + "3");
    SetCurrentLanguage(3082);
    EXPECT_EQ(MacroNameForDisplay("自定义3", 3082), "自定义3");
    SetCurrentLanguage(language);
}

}  // namespace
