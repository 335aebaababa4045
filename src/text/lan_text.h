// Language texts: every text the user sees is looked up by number in
// language/<code>.lan of the resource folder, section LAN.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The process-wide interface language (1033, 3082 or 2070); 1033 until the
// start-up choice sets it.
int CurrentLanguage();
void SetCurrentLanguage(int code);

// The language file of `code`: <resource folder>/language/<code>.lan.
std::filesystem::path LanguageFilePath(int code);

// True when the language file of `code` holds a text for every key the
// program uses: a missing, unreadable, truncated or foreign file does not.
bool LanguageFileIsComplete(int code);

// The text of `id` in the current language: at most 259 characters (UTF-16
// units), empty when the file, the section or the key is missing. The file is
// read on every call, so a changed language or file takes effect at once.
std::string LanText(int id);
std::string LanText(std::string_view section, int id);
