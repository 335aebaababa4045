// Language texts: every text the user sees is looked up by number in
// language/<code>.lan of the resource folder, section LAN; a text the file
// lacks comes from the English file, and failing that from the English texts
// built into the program, so that a missing or damaged file never blanks the
// window.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The process-wide interface language, the number of its language file; 1033
// until the start-up choice sets it.
int CurrentLanguage();
void SetCurrentLanguage(int code);

// The language file of `code`: <resource folder>/language/<code>.lan.
std::filesystem::path LanguageFilePath(int code);

// True when the language file of `code` holds a text for every key the
// program uses: a missing, unreadable, truncated or foreign file does not.
bool LanguageFileIsComplete(int code);

// The text of `id` in the current language: at most 259 characters (UTF-16
// units); from the English file when the language's file lacks it, from the
// built-in English texts when that lacks it too; empty only when none has
// it. The files are read on every call, so a changed language or file takes
// effect at once.
std::string LanText(int id);
std::string LanText(std::string_view section, int id);

// The name of language `code` in that language (text 1650 of its own file
// only): empty when its file is missing or does not name it.
std::string LanguageName(int code);

// The language files the current language's texts should come from (its own,
// and the English one behind it) that cannot be used whole: missing,
// unreadable, truncated or lacking any text the program uses.
std::vector<std::filesystem::path> UnusableLanguageFiles();

// `format` with each "%s" replaced by the next of `values`, in order.
std::string FormatText(std::string_view format, std::initializer_list<std::string> values);
