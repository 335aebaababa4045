// Process-wide settings of the control layer. The font name is kept as the
// application font's family, so Qt holds the one copy of it.
#pragma once

#include <string>

namespace ORMUI {

class Manager {
public:
    // The family every control uses unless it names its own ("Open Sans
    // Semibold"); a family the machine lacks becomes DejaVu Sans here.
    static void SetFontName(const std::string& name);
    static std::string FontName();
};

}  // namespace ORMUI
