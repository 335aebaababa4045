#include "text/user_settings.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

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

// The entry names qx-v9 whatever this executable is called, as the installed
// program is what should start.
std::filesystem::path AutostartProgram()
{
    return ExecutableFolder() / "qx-v9";
}

std::string_view FolderSetting(FileKind kind)
{
    return kind == FileKind::Profile ? "ProfileFolder" : "MacroFolder";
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

std::filesystem::path ReadFileFolder(FileKind kind)
{
    const std::filesystem::path folder = ReadSetting(FolderSetting(kind)).value_or(std::string());
    std::error_code ec;
    if (folder.empty() || !folder.is_absolute() || !std::filesystem::is_directory(folder, ec))
        return {};
    return folder;
}

void WriteFileFolder(FileKind kind, const std::filesystem::path& folder)
{
    // One name=value a line: a folder whose name breaks the line is not kept.
    const std::string text = folder.string();
    if (text.find_first_of("\r\n") != std::string::npos)
        return;
    WriteSetting(FolderSetting(kind), text);
}

void SetAutostart(bool on)
{
    if (on)
        WriteAutostartEntry(AutostartProgram());
    else
        RemoveAutostartEntry();
}

void RefreshAutostart()
{
    RefreshAutostartEntry(AutostartProgram());
}

bool IsAutostartOn()
{
    return AutostartEntryExists();
}

int LanguageFromLocale(std::string_view locale)
{
    // language[_territory][.codeset][@modifier]; the codeset and modifier do not matter.
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::string name(locale);
    std::replace(name.begin(), name.end(), '-', '_');
    auto is = [&name](std::initializer_list<std::string_view> names) {
        return std::any_of(names.begin(), names.end(),
                           [&name](std::string_view n) { return EqualsIgnoreAsciiCase(name, n); });
    };
    // The untranslated messages of the C locale are US English.
    if (is({"c", "posix", "en", "en_us"}))
        return kEnglish;
    if (is({"es", "es_es"}))
        return kSpanish;
    if (is({"pt", "pt_pt"}))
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
