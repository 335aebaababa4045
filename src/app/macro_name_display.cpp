#include "app/macro_name_display.h"

#include "app/lan_text.h"
#include "app/text_keys.h"

namespace {

constexpr int kEnglish = 1033;

// Default names and copy suffixes that macros named in Chinese, Japanese or
// Russian carry, tested in this order.
constexpr std::string_view kForeignPrefixes[] = {"自定义", "自定義", "カスタム", "Пользоват"};
constexpr std::string_view kForeignCopySuffixes[] = {"复制", "複製", "Копировать"};

}  // namespace

std::string MacroNameForDisplay(std::string_view stored, int language,
                                std::string_view defaultPrefix)
{
    if (language != kEnglish)
        return std::string(stored);
    std::string name(stored);
    for (std::string_view prefix : kForeignPrefixes) {
        if (stored.starts_with(prefix)) {
            name = std::string(defaultPrefix) + std::string(stored.substr(prefix.size()));
            break;
        }
    }
    for (std::string_view suffix : kForeignCopySuffixes) {
        if (std::string_view(name).ends_with(suffix)) {
            // The suffix is cut where it ends the name, not at an earlier
            // occurrence inside it: "复制 2 复制" keeps "复制 2 ".
            return name.substr(0, name.size() - suffix.size()) + " Copy";
        }
    }
    return name;
}

std::string MacroNameForDisplay(std::string_view stored, int language)
{
    if (language != kEnglish)
        return std::string(stored);
    return MacroNameForDisplay(stored, language, LanText(kTextDefaultMacroName));
}
