/*
 * Decodes the file to UTF-8 once, at load, and then answers each lookup by scanning that text
 * through ForEachEntry. ForEachEntry finds the first section of the given name and hands each of
 * its entries to a visitor. Value stops at the first matching key, while Keys and Entries collect
 * every entry of the section, repeats included.
 */
#include "platform/ini_file.h"

#include <fstream>
#include <system_error>

#include "platform/text.h"

namespace {

// One pair of matching quotes around a value is not part of it.
std::string_view Unquote(std::string_view value)
{
    // Only a pair of the same quote character is removed: "a" in double quotes becomes a, but a
    // value that opens with a double quote and closes with a single one stays whole.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// Pairs bytes into 16-bit units in the given order; an odd trailing byte is dropped.
std::u16string Utf16Units(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0));
    }
    return units;
}

// Calls `visit(key, value)` for each entry of the first section named
// `section` until it returns false. Values are passed trimmed, still quoted.
template <typename Visit>
void ForEachEntry(std::string_view text, std::string_view section, Visit visit)
{
    bool inSection = false;
    bool seen = false;
    size_t pos = 0;
    while (pos < text.size()) {
        // Lines end at either \r or \n, so a CRLF pair gives an extra empty line, which is
        // skipped.
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = TrimBlanks(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        // A header without ']' is ignored and leaves the current section in force; any text after
        // ']' is ignored too.
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos)
                continue;
            if (inSection)
                return;  // only the first section of that name counts
            inSection = !seen && EqualsIgnoreAsciiCase(TrimBlanks(line.substr(1, close - 1)), section);
            seen = seen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        // A line without '=' is a key whose whole text is the line, with an empty value.
        const size_t equals = line.find('=');
        const std::string_view key = TrimBlanks(line.substr(0, equals));
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(equals + 1));
        if (!visit(key, value))
            return;
    }
}

}  // namespace

// The UTF-16 marks are tested before the UTF-8 one. Text that is valid UTF-8 is kept as it is, and
// anything else is read as Windows-1252.
std::string DecodeIniText(std::string_view bytes)
{
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16ToUtf8(Utf16Units(bytes.substr(2), false));
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16ToUtf8(Utf16Units(bytes.substr(2), true));
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

IniFile IniFile::Load(const std::filesystem::path& file)
{
    std::error_code ec;
    // A missing file, a directory, or a file whose size cannot be read gives an empty IniFile.
    if (!std::filesystem::is_regular_file(file, ec))
        return {};
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxFileSize)
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    // One byte more than measured, to notice a file that grew meanwhile.
    std::string bytes(size + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // Reading more than kMaxFileSize bytes here means the file grew past the limit after it was
    // measured.
    if (bytes.size() > kMaxFileSize)
        return {};
    return IniFile(DecodeIniText(bytes));
}

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const
{
    std::optional<std::string> found;
    ForEachEntry(text_, section, [&](std::string_view k, std::string_view v) {
        if (!EqualsIgnoreAsciiCase(k, key))
            return true;
        found = std::string(Unquote(v));
        return false;
    });
    return found;
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(std::string_view section) const
{
    std::vector<std::pair<std::string, std::string>> entries;
    ForEachEntry(text_, section, [&](std::string_view k, std::string_view v) {
        entries.emplace_back(k, Unquote(v));
        return true;
    });
    return entries;
}

std::vector<std::string> IniFile::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    ForEachEntry(text_, section, [&](std::string_view k, std::string_view) {
        keys.emplace_back(k);
        return true;
    });
    return keys;
}
