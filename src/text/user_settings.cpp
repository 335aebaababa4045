#include "text/user_settings.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/autostart.h"
#include "platform/per_user_settings.h"
#include "platform/text.h"
#include "platform/user_folders.h"
#include "text/languages.h"

namespace {

constexpr int kEnglish = 1033;

// The value of an environment variable; empty when it is not set.
std::string_view Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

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
    for (const int code : LocaleLanguages(locale)) {
        if (HasLanguage(code))
            return code;
    }
    return 0;
}

int UserInterfaceLanguage()
{
    std::string_view locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (locale = Env(variable); !locale.empty())
            break;
    }
    const std::string_view name = locale.substr(0, locale.find('.'));
    // gettext, too, leaves LANGUAGE alone in the C locale, whose messages
    // stay untranslated.
    const std::string_view list = Env("LANGUAGE");
    if (list.empty() || name.empty() || name == "C" || name == "POSIX")
        return LanguageFromLocale(locale);
    for (size_t at = 0; at <= list.size();) {
        const size_t end = std::min(list.find(':', at), list.size());
        if (const int code = LanguageFromLocale(list.substr(at, end - at)))
            return code;
        at = end + 1;
    }
    return 0;
}

int ChooseStartupLanguage()
{
    const int stored = ReadLanguageCode();
    int code = stored > 0 && HasLanguage(stored) ? stored : UserInterfaceLanguage();
    if (code == 0)
        code = kEnglish;
    // Each write replaces the settings file; most starts find the code there.
    if (code != stored)
        WriteLanguageCode(code);
    return code;
}
