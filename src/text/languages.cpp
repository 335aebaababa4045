#include "text/languages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/text.h"
#include "platform/user_folders.h"
#include "text/lan_text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEnglish = 1033;

// A language, and a region that has a code of its own; the row without a
// region is the language's code for every other region.
struct LocaleCode {
    std::string_view language;
    std::string_view region;
    int code;
};
constexpr LocaleCode kLocaleCodes[] = {
    // The untranslated messages of the C locale are US English.
    {"c", "", kEnglish},   {"posix", "", kEnglish}, {"en", "", kEnglish},
    {"de", "", 1031},      {"es", "", 3082},        {"fr", "", 1036},
    {"it", "", 1040},      {"ja", "", 1041},        {"ko", "", 1042},
    {"pl", "", 1045},      {"pt", "", 2070},        {"pt", "br", 1046},
    {"ru", "", 1049},      {"tr", "", 1055},        {"uk", "", 1058},
    {"zh", "", 2052},      {"zh", "tw", 1028},      {"zh", "hk", 1028},
    {"zh", "mo", 1028},
};

int CodeOf(std::string_view language, std::string_view region)
{
    for (const LocaleCode& row : kLocaleCodes) {
        if (EqualsIgnoreAsciiCase(row.language, language) && EqualsIgnoreAsciiCase(row.region, region))
            return row.code;
    }
    return 0;
}

// The number of a file named like "1031.lan"; 0 for any other name.
int FileCode(const fs::path& file)
{
    const std::string stem = file.stem().string();
    if (file.extension() != ".lan" || stem.empty() || stem.size() > 9 || stem[0] == '0'
        || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return ParseDecimal(stem);
}

}  // namespace

std::vector<LanguageEntry> ShippedLanguages()
{
    std::vector<LanguageEntry> languages;
    std::error_code ec;
    for (fs::directory_iterator it(LanguageFilePath(kEnglish).parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        // A file that cannot be looked at is left out, not the ones after it.
        std::error_code file_ec;
        const int code = FileCode(it->path());
        if (code == 0 || !it->is_regular_file(file_ec))
            continue;
        if (std::string name = LanguageName(code); !name.empty())
            languages.push_back({code, std::move(name)});
    }
    std::sort(languages.begin(), languages.end(), [](const LanguageEntry& a, const LanguageEntry& b) {
        return a.name != b.name ? a.name < b.name : a.code < b.code;
    });
    return languages;
}

bool HasLanguage(int code)
{
    std::error_code ec;
    return code == kEnglish || (code > 0 && fs::is_regular_file(LanguageFilePath(code), ec));
}

std::vector<int> LocaleLanguages(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]; the codeset and modifier do
    // not matter, and some write "pt-BR".
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    const size_t cut = name.find_first_of("_-");
    const std::string_view language = name.substr(0, cut);
    const std::string_view region = cut == std::string_view::npos ? std::string_view() : name.substr(cut + 1);
    std::vector<int> codes;
    for (const int code : {region.empty() ? 0 : CodeOf(language, region), CodeOf(language, "")}) {
        if (code != 0 && std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    return codes;
}

std::string_view FontLanguage(int code)
{
    switch (code) {
    case 2052:
        return "zh-cn";
    case 1028:
        return "zh-tw";
    case 1041:
        return "ja";
    case 1042:
        return "ko";
    default:
        return {};
    }
}
