// Language texts: every text the user sees is looked up by number in
// language/<code>.lan of the resource folder, section LAN.
#pragma once

#include <string>

// The process-wide interface language (1033, 3082 or 2070).
int CurrentLanguage();
void SetCurrentLanguage(int code);

// The text of `id` in the current language: at most 259 characters, empty
// when the file, the section or the key is missing.
std::string LanText(int id);
std::string LanText(const char* section, int id);
