// The program's per-user settings outside its database: the interface
// language, the device type and starting at login, with the start-up rule
// that picks the language.
#pragma once

#include <filesystem>
#include <string_view>

// What ReadLanguageCode gives for a settings file that exists but cannot be
// used: no language has a code below 1.
inline constexpr int kUnreadableLanguage = -1;

// The stored language code; 0 when none is stored or it is no number. A
// missing settings file is created (and gives 0); a settings file that exists
// but cannot be used gives kUnreadableLanguage.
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

// The language the program has that a locale name such as "pt_BR.UTF-8"
// asks for: its region's (1046) if there, else its language's (2070); 0 when
// the program has neither.
int LanguageFromLocale(std::string_view locale);

// The user's interface language, found as gettext finds it: LC_ALL, then
// LC_MESSAGES, then LANG name the locale; unless that is C or POSIX, a
// LANGUAGE list (in order of preference) decides in its place. The first the
// program has; 0 when it has none.
int UserInterfaceLanguage();

// The start-up rule: the stored code while the program has that language
// (the user chose it), otherwise the user's interface language, otherwise
// English; the result is stored when it differs. The caller makes it the
// current language.
int ChooseStartupLanguage();
