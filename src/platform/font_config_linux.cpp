#include "platform/font_config.h"

#include <cstdlib>
#include <string>

#include <fontconfig/fontconfig.h>

void PreferFontLanguage(std::string_view language)
{
    // Fontconfig takes the languages it prefers from FC_LANG before the
    // locale, and keeps them once read.
    if (!language.empty())
        setenv("FC_LANG", std::string(language).c_str(), 1);
}

// Fontconfig is safe to call from any thread; Qt's own first call then finds
// the configuration and the font caches already loaded.
FontConfigReadAhead::FontConfigReadAhead() : reader_([] { static_cast<void>(FcInit()); }) {}

FontConfigReadAhead::~FontConfigReadAhead()
{
    Wait();
}

void FontConfigReadAhead::Wait()
{
    if (reader_.joinable())
        reader_.join();
}
