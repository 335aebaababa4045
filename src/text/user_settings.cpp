#include "text/user_settings.h"

#include <cstdlib>
#include <string>

#include "platform/autostart.h"
#include "platform/per_user_settings.h"
#include "platform/text.h"
#include "platform/user_folders.h"

namespace {

constexpr int kEnglish = 1033;
constexpr int kSpanish = 3082;
constexpr int kPortuguese = 2070;
// What a settings file that exists but cannot be opened reads as.
constexpr int kUnreadableLanguage = 2052;

int ReadNumber(std::string_view name)
{
    return ParseDecimal(ReadSetting(name).value_or(std::string()));
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

int ReadLanguageCode()
{
    switch (OpenSettings()) {
    case SettingsAccess::Open:
        return ReadNumber("LCID");
    case SettingsAccess::Missing:
        return CreateSettings() ? 0 : kUnreadableLanguage;
    case SettingsAccess::Failed:
        break;
    }
    return kUnreadableLanguage;
}

void WriteLanguageCode(int code)
{
    WriteSetting("LCID", std::to_string(code));
}

int ReadDeviceType()
{
    return ReadNumber("DeviceType");
}

void WriteDeviceType(int type)
{
    WriteSetting("DeviceType", std::to_string(type));
}

void SetAutostart(bool on)
{
    // The entry names qx-v9 whatever this executable is called, as the
    // installed program is what should start.
    if (on)
        WriteAutostartEntry(ExecutableFolder() / "qx-v9");
    else
        RemoveAutostartEntry();
}

bool IsAutostartOn()
{
    return AutostartEntryExists();
}

int LanguageFromLocale(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]; the codeset and modifier do not matter.
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::string name = Lower(locale);
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    // The untranslated messages of the C locale are US English.
    if (name == "c" || name == "posix" || name == "en" || name == "en_us")
        return kEnglish;
    if (name == "es" || name == "es_es")
        return kSpanish;
    if (name == "pt" || name == "pt_pt")
        return kPortuguese;
    return 0;
}

int UserInterfaceLanguage()
{
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        // LANGUAGE is a list in order of preference; the first one decides.
        const std::string_view text(value);
        return LanguageFromLocale(text.substr(0, text.find(':')));
    }
    return 0;
}

int ChooseStartupLanguage()
{
    const int stored = ReadLanguageCode();
    int code = stored == 0 ? UserInterfaceLanguage() : stored;
    if (code != kEnglish && code != kSpanish)
        code = kPortuguese;
    // Each write replaces the settings file; most starts find the code there.
    if (code != stored)
        WriteLanguageCode(code);
    return code;
}
