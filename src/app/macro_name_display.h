// How a macro name is shown in the macro list after a language change: default
// names made in other languages read in English. Stored names never change.
#pragma once

#include <string>
#include <string_view>

// For English (1033): a name starting with a default-name prefix of another
// language ("自定义", "自定義", "カスタム", "Пользоват") gets `defaultPrefix` in
// its place; then a name ending in a copy suffix ("复制", "複製", "Копировать")
// becomes the text before that suffix followed by " Copy". Other languages
// show the name as stored.
std::string MacroNameForDisplay(std::string_view stored, int language,
                                std::string_view defaultPrefix);

// The same with the current language's default macro name (text 351) as prefix.
std::string MacroNameForDisplay(std::string_view stored, int language);
