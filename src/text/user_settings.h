// The program's per-user settings outside its database: the interface
// language, the device type and starting at login, with the start-up rule
// that picks the language.
#pragma once

#include <filesystem>
#include <string_view>

// The stored language code; 0 when none is stored or it is no number. A
// missing settings file is created (and gives 0); a settings file that exists
// but cannot be used gives 2052.
int ReadLanguageCode();
// Stores the code, only when the settings file exists.
void WriteLanguageCode(int code);

// The stored device family; 0 when there is none.
int ReadDeviceType();
void WriteDeviceType(int type);

// Starts the program `qx-v9` of the executable's folder hidden in the tray at
// login, or stops doing so.
void SetAutostart(bool on);
bool IsAutostartOn();
// The folder the file dialogs of one kind of file last used, so that an
// import finds the file an export wrote. Empty when none is stored or it is no
// longer a folder.
enum class FileKind { Profile, Macro };
std::filesystem::path ReadFileFolder(FileKind kind);
// Stores `folder` for `kind`, only when the settings file exists.
void WriteFileFolder(FileKind kind, const std::filesystem::path& folder);

// Brings an existing entry up to date with this program's place and switches;
// the window calls it at every start, so a moved program still starts.
void RefreshAutostart();

// The language code of a locale name such as "es_ES.UTF-8": 1033 for US
// English (also "en", "C" and "POSIX"), 3082 for Spain's Spanish (also "es"),
// 2070 for Portugal's Portuguese (also "pt"), 0 for anything else.
int LanguageFromLocale(std::string_view locale);

// The user's interface language from LANGUAGE, LC_ALL, LC_MESSAGES and LANG,
// the first that is set; 0 when none is or it is not one the program knows.
int UserInterfaceLanguage();

// The start-up rule: the stored code, or the user's interface language when
// none is stored; 1033 and 3082 stay, every other code becomes 2070; the
// result is stored when it differs. The caller makes it the current language.
int ChooseStartupLanguage();
