#include "xmlfiles/exchange_file.h"

#include <algorithm>
#include <cstring>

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

// What an existing path is when it is no regular file; null otherwise.
const char* NotAFile(fs::file_type type)
{
    switch (type) {
    case fs::file_type::directory:
        return "a folder";
    case fs::file_type::block:
    case fs::file_type::character:
        return "a device node";
    case fs::file_type::fifo:
        return "a FIFO";
    case fs::file_type::socket:
        return "a socket";
    default:
        return nullptr;
    }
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
    // Neither is in a file this program wrote; a hand-edited file with one
    // is refused rather than read as something else than its author meant.
    if (doc.HadNulls())
        return Outcome(FileStatus::NotValid, {}, "it holds NUL bytes");
    if (doc.HasContentAfterRoot())
        return Outcome(FileStatus::NotValid, {}, "there is content after its root element");
    return {};
}

FileOutcome SaveExchangeFile(XmlDocument& doc, const fs::path& file)
{
    // What is there is replaced only when it is a file (or a link to one,
    // which is written through): a device node, a pipe or a socket would
    // be destroyed.
    std::error_code ec;
    if (const char* kind = NotAFile(fs::status(file, ec).type()))
        return Outcome(FileStatus::WriteFailed, file.string(),
                       "it is " + std::string(kind) + ", not a file; nothing was written");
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
