#include "buttons/macro_names.h"

#include <array>

namespace {

struct LanguageWords {
    int language;
    std::array<const char*, 4> custom;  // tested at the start, in order
    std::array<const char*, 3> copy;    // tested at the end, in order
    const char* copy_word;              // this language's copy word
};

// nullptr ends a shorter list.
constexpr LanguageWords kWords[] = {
    {1028, {"自定义", "Custom", "カスタム", "Пользоват"}, {"复制", "Copy", "Копировать"}, "複製"},
    {1033, {"自定义", "自定義", "カスタム", "Пользоват"}, {"复制", "複製", "Копировать"}, "Copy"},
    {1041, {"自定义", "Custom", "自定義", "Пользоват"}, {"复制", "Copy", "Копировать"}, "複製"},
    {1049, {"自定义", "Custom", "自定義", "カスタム"}, {"复制", "Copy", nullptr}, "Копировать"},
    {2052, {"Custom", "自定義", "カスタム", "Пользоват"}, {"Copy", "複製", "Копировать"}, "复制"},
};

bool StartsWith(std::string_view text, std::string_view word)
{
    return text.size() >= word.size() && text.compare(0, word.size(), word) == 0;
}

bool EndsWith(std::string_view text, std::string_view word)
{
    return text.size() >= word.size() && text.compare(text.size() - word.size(), word.size(), word) == 0;
}

}  // namespace

std::string AdjustMacroName(std::string_view name, int language, std::string_view custom_word)
{
    const LanguageWords* words = nullptr;
    for (const auto& w : kWords) {
        if (w.language == language)
            words = &w;
    }
    if (!words)
        return std::string(name);

    std::string result(name);
    for (const char* word : words->custom) {
        if (StartsWith(result, word)) {
            result = std::string(custom_word) + result.substr(std::string_view(word).size());
            break;
        }
    }
    for (const char* word : words->copy) {
        if (!word || !EndsWith(result, word))
            continue;
        // Cut at the last occurrence, the one that ends the name; the space
        // before it stays, so the copy word follows two spaces.
        result.resize(result.size() - std::string_view(word).size());
        result += " ";
        result += words->copy_word;
        break;
    }
    return result;
}
