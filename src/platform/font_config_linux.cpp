#include "platform/font_config.h"

#include <fontconfig/fontconfig.h>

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
