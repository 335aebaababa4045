// The English language file built into the program, for when neither the
// language file of the current language nor the English one can be read.
#pragma once

#include <string_view>

// The bytes of data/language/1033.lan as they were at build time.
std::string_view BuiltInEnglishFile();
