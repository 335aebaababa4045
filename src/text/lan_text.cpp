#include "text/lan_text.h"

#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/ini_file.h"
#include "text/builtin_texts.h"
#include "platform/text.h"
#include "platform/user_folders.h"
#include "text/text_keys.h"

namespace {

// Written by the user-interface thread, read by the worker too.
std::atomic<int> currentLanguage{1033};

// The text buffer the files were written for holds 260 units with its end mark.
constexpr size_t kMaxTextUnits = 259;
constexpr int kEnglish = 1033;
constexpr std::string_view kSection = "LAN";

// The files a text is looked for in: the current language's, then English.
std::vector<int> LookupOrder()
{
    const int code = CurrentLanguage();
    if (code == kEnglish)
        return {kEnglish};
    return {code, kEnglish};
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// A language file with its texts by key, so that each of the hundreds of
// texts the window asks for as it starts is found in one step. Keys compare
// without regard to ASCII case; the first of a repeated key counts.
class LanguageTexts {
public:
    LanguageTexts() = default;
    explicit LanguageTexts(IniFile file) : file_(std::move(file))
    {
        for (auto& [key, text] : file_.Entries(kSection))
            texts_.emplace(LowerAscii(key), std::move(text));
    }

    std::optional<std::string> Value(std::string_view section, const std::string& key) const
    {
        if (!EqualsIgnoreAsciiCase(section, kSection))
            return file_.Value(section, key);
        const auto text = texts_.find(LowerAscii(key));
        if (text == texts_.end())
            return std::nullopt;
        return text->second;
    }

private:
    IniFile file_;
    std::unordered_map<std::string, std::string> texts_;
};

// A language file as last read, kept while its size and time of change stay
// the same: a file changed meanwhile is read again.
std::shared_ptr<const LanguageTexts> LanguageFile(int code)
{
    struct Read {
        std::filesystem::file_time_type changed;
        std::uintmax_t size = 0;
        std::shared_ptr<const LanguageTexts> file;
    };
    static std::mutex mutex;
    static std::map<std::filesystem::path, Read> files;

    const std::filesystem::path path = LanguageFilePath(code);
    std::error_code ec;
    const auto changed = std::filesystem::last_write_time(path, ec);
    const std::uintmax_t size = ec ? 0 : std::filesystem::file_size(path, ec);
    if (ec)
        return std::make_shared<const LanguageTexts>();
    std::lock_guard lock(mutex);
    Read& read = files[path];
    if (!read.file || read.changed != changed || read.size != size)
        read = {changed, size, std::make_shared<const LanguageTexts>(IniFile::Load(path))};
    return read.file;
}

const LanguageTexts& BuiltInEnglish()
{
    static const LanguageTexts texts(IniFile(DecodeIniText(BuiltInEnglishFile())));
    return texts;
}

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
    return LanText(kSection, id);
}

std::string LanText(std::string_view section, int id)
{
    const std::string key = std::to_string(id);
    for (const int code : LookupOrder()) {
        if (std::optional<std::string> text = LanguageFile(code)->Value(section, key))
            return TruncateUtf16(*text, kMaxTextUnits);
    }
    return TruncateUtf16(BuiltInEnglish().Value(section, key).value_or(std::string()), kMaxTextUnits);
}

std::string LanguageName(int code)
{
    const std::string name = LanguageFile(code)->Value(kSection, std::to_string(kTextLanguageName)).value_or("");
    return TruncateUtf16(name, kMaxTextUnits);
}

std::vector<std::filesystem::path> UnusableLanguageFiles()
{
    std::vector<std::filesystem::path> unusable;
    for (const int code : LookupOrder()) {
        // A file that lacks some texts mixes in English as much as one that
        // lacks all of them.
        if (!LanguageFileIsComplete(code))
            unusable.push_back(LanguageFilePath(code));
    }
    return unusable;
}

std::string FormatText(std::string_view format, std::initializer_list<std::string> values)
{
    std::string text;
    auto value = values.begin();
    size_t at = 0;
    for (size_t mark = format.find("%s"); mark != std::string_view::npos && value != values.end();
         mark = format.find("%s", at)) {
        text.append(format.substr(at, mark - at));
        text += *value++;
        at = mark + 2;
    }
    text.append(format.substr(at));
    return text;
}
