// The languages the program offers: every language file in the resource
// folder, each named in its own language, and which of them a locale name
// such as "pt_BR.UTF-8" asks for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LanguageEntry {
    int code = 0;      // the file's number: 1031 for language/1031.lan
    std::string name;  // in its own language: "Deutsch"

    bool operator==(const LanguageEntry&) const = default;
};

// Every language file present that names its language, ordered by that name
// (by code point: Latin script first, then Cyrillic, then the CJK scripts).
std::vector<LanguageEntry> ShippedLanguages();

// True when `code` has its language file; English always has its texts.
bool HasLanguage(int code);

// The language codes a locale name asks for, best first, whether or not the
// program has them: "pt_BR.UTF-8" gives 1046 and then 2070 (Portuguese of
// Portugal), "de_AT" 1031, "C" and "POSIX" 1033; a language without a code
// gives none.
std::vector<int> LocaleLanguages(std::string_view locale);

// The fontconfig language whose letter forms the texts of `code` are written
// in where scripts share characters: "zh-cn", "zh-tw", "ja" or "ko" for
// Chinese, Japanese and Korean; empty for every other language.
std::string_view FontLanguage(int code);
