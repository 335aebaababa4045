#include "xmlfiles/exchange_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/small_file.h"
#include "platform/text.h"
#include "xmlfiles/xml_document.h"

namespace fs = std::filesystem;

namespace {

// A value quoted in a message is cut to this many UTF-16 units.
constexpr size_t kQuotedValue = 40;
// The longest file name the usual file systems take, in bytes.
constexpr size_t kMaxFileName = 255;

FileOutcome Outcome(FileStatus status, std::string where, std::string why)
{
    return {status, std::move(where), std::move(why)};
}

std::string Quoted(std::string_view text)
{
    const std::string cut = TruncateUtf16(text, kQuotedValue);
    return "\"" + cut + (cut.size() < text.size() ? "…" : "") + "\"";
}

// Characters that separate paths, that Windows file systems refuse, or
// that are control characters.
bool RefusedInFileName(unsigned char c)
{
    return c < 0x20 || c == 0x7F || (c < 0x80 && std::strchr("/\\:*?\"<>|", c) != nullptr);
}

}  // namespace

FileOutcome LoadExchangeFile(const fs::path& file, XmlDocument& doc)
{
    std::string bytes;
    int error = 0;
    switch (ReadSmallFile(file, kMaxExchangeFileBytes, bytes, &error)) {
    case SmallFileRead::Read:
        return LoadExchangeBytes(bytes, doc);
    case SmallFileRead::Missing:
        return Outcome(FileStatus::Unreadable, file.string(), "there is no such file");
    case SmallFileRead::NotAFile:
        return Outcome(FileStatus::Unreadable, file.string(), "it is not a file");
    case SmallFileRead::TooLarge:
        return Outcome(FileStatus::NotValid, file.string(),
                       "it is larger than " + std::to_string(kMaxExchangeFileBytes >> 20) + " MB");
    case SmallFileRead::Failed:
        break;
    }
    return Outcome(FileStatus::Unreadable, file.string(), std::strerror(error));
}

FileOutcome LoadExchangeBytes(std::string_view bytes, XmlDocument& doc)
{
    if (bytes.size() > kMaxExchangeFileBytes)
        return Outcome(FileStatus::NotValid, {},
                       "it is larger than " + std::to_string(kMaxExchangeFileBytes >> 20) + " MB");
    if (!doc.LoadBytes(bytes))
        return Outcome(FileStatus::NotValid, {}, "it is not a well-formed XML document");
    return {};
}

FileOutcome SaveExchangeFile(XmlDocument& doc, const fs::path& file)
{
    if (doc.SaveFile(file))
        return {};
    // The system's words for it, from the document's log entry.
    const std::string& log = doc.ResultLog();
    const std::string mark = "<file_error msg=\"";
    const size_t at = log.find(mark);
    const size_t end = at == std::string::npos ? at : log.find('"', at + mark.size());
    std::string why = "the file could not be written";
    if (end != std::string::npos)
        why += ": " + log.substr(at + mark.size(), end - at - mark.size());
    return Outcome(FileStatus::WriteFailed, file.string(), why);
}

bool ParseWholeNumber(std::string_view text, int& value)
{
    text = TrimBlanks(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty())
        return false;
    long long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = 10 * number + (c - '0');
        // Past the int range either way: stop before the sum can overflow.
        if (number > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        number = -number;
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(number);
    return true;
}

bool RefuseAttribute(std::string_view element, std::string_view attribute, std::string_view text,
                     std::string why, FileOutcome& outcome)
{
    outcome = Outcome(FileStatus::BadContent,
                      std::string(element) + " " + std::string(attribute) + "=" + Quoted(text), std::move(why));
    return false;
}

bool ReadNumberAttribute(const XmlDocument& doc, std::string_view element, std::string_view attribute, int min,
                         int max, int& value, FileOutcome& outcome)
{
    const std::string text = doc.GetAttribute(attribute);
    const std::string range = std::to_string(min) + ".." + std::to_string(max);
    if (!ParseWholeNumber(text, value))
        return RefuseAttribute(element, attribute, text, std::string(attribute) + " takes a whole number " + range,
                               outcome);
    if (value < min || value > max)
        return RefuseAttribute(element, attribute, text, std::string(attribute) + " takes " + range, outcome);
    return true;
}

bool ReadTextAttribute(const XmlDocument& doc, std::string_view element, std::string_view attribute,
                       std::string& text, FileOutcome& outcome)
{
    text = doc.GetAttribute(attribute);
    // A document drops its zero characters when read: one would not come back.
    if (text.find('\0') != std::string::npos)
        return RefuseAttribute(element, attribute, text, std::string(attribute) + " holds a zero character",
                               outcome);
    if (text.size() > kMaxExchangeText)
        return RefuseAttribute(element, attribute, text,
                               std::string(attribute) + " is longer than " + std::to_string(kMaxExchangeText)
                                   + " bytes",
                               outcome);
    return true;
}

std::string ExchangeFileName(std::string_view shown_name, std::string_view fallback)
{
    const std::string suffix = ".xml";
    // Through UTF-16 and back, so that it is valid UTF-8: every character
    // replaced below is ASCII, which never occurs inside another one.
    std::string name = Utf16ToUtf8(Utf8ToUtf16(shown_name));
    bool leading = true;
    for (char& c : name) {
        leading = leading && (c == '.' || c == ' ');
        if (leading || RefusedInFileName(static_cast<unsigned char>(c)))
            c = '_';
    }
    size_t keep = std::min(name.size(), kMaxFileName - suffix.size());
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    name.resize(keep);
    if (name.empty())
        name = fallback;
    return name + suffix;
}
