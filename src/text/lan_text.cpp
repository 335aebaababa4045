#include "text/lan_text.h"

#include <atomic>

#include "platform/ini_file.h"
#include "platform/text.h"
#include "platform/user_folders.h"
#include "text/text_keys.h"

namespace {

// Written by the user-interface thread, read by the worker too.
std::atomic<int> currentLanguage{1033};

// The text buffer the files were written for holds 260 units with its end mark.
constexpr size_t kMaxTextUnits = 259;

}  // namespace

int CurrentLanguage()
{
    return currentLanguage.load(std::memory_order_relaxed);
}

void SetCurrentLanguage(int code)
{
    currentLanguage.store(code, std::memory_order_relaxed);
}

std::filesystem::path LanguageFilePath(int code)
{
    return ResourceFolder() / "language" / (std::to_string(code) + ".lan");
}

bool LanguageFileIsComplete(int code)
{
    const IniFile file = IniFile::Load(LanguageFilePath(code));
    for (int key : kTextKeys) {
        if (!file.Value("LAN", std::to_string(key)))
            return false;
    }
    return true;
}

std::string LanText(int id)
{
    return LanText("LAN", id);
}

std::string LanText(std::string_view section, int id)
{
    const IniFile file = IniFile::Load(LanguageFilePath(CurrentLanguage()));
    return TruncateUtf16(file.Value(section, std::to_string(id)).value_or(std::string()),
                         kMaxTextUnits);
}
