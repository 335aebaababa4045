#include "platform/per_user_settings.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/text.h"
#include "platform/user_folders.h"

namespace fs = std::filesystem;

namespace {

// The file holds a handful of short values; anything larger is not ours.
constexpr size_t kMaxFileSize = 64 * 1024;
// A registry read announces 255 bytes: a longer value does not fit and is not read.
constexpr size_t kMaxValueSize = 255;

// The lines of the file; none when it cannot be read or is too large.
std::vector<std::string> ReadLines()
{
    std::vector<std::string> lines;
    std::error_code ec;
    const auto size = fs::file_size(SettingsFilePath(), ec);
    if (ec || size > kMaxFileSize)
        return lines;
    std::ifstream in(SettingsFilePath(), std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

// The value part of `line` when it sets `name`.
std::optional<std::string_view> ValueOf(std::string_view line, std::string_view name)
{
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos || !EqualsIgnoreAsciiCase(TrimBlanks(line.substr(0, equals)), name))
        return std::nullopt;
    return line.substr(equals + 1);
}

// Lines worth keeping when the file is rewritten: name=value text and
// comments. Whatever else a damaged file held is dropped.
bool IsSettingLine(std::string_view line)
{
    if (!line.starts_with('#') && line.find('=') == std::string_view::npos)
        return false;
    if (!IsValidUtf8(line))
        return false;
    for (char c : line) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
            return false;
    }
    return true;
}

}  // namespace

fs::path SettingsFilePath()
{
    return ConfigFolder() / "QX-V9" / "settings";
}

SettingsAccess OpenSettings()
{
    const fs::path file = SettingsFilePath();
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SettingsAccess::Missing : SettingsAccess::Failed;
    if (!S_ISREG(info.st_mode) || ::access(file.c_str(), R_OK | W_OK) != 0)
        return SettingsAccess::Failed;
    return SettingsAccess::Open;
}

bool CreateSettings()
{
    const fs::path file = SettingsFilePath();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return OpenSettings() == SettingsAccess::Open;
}

std::optional<std::string> ReadSetting(std::string_view name)
{
    if (OpenSettings() != SettingsAccess::Open)
        return std::nullopt;
    for (const std::string& line : ReadLines()) {
        const auto value = ValueOf(line, name);
        if (!value)
            continue;
        if (value->size() > kMaxValueSize)
            return std::nullopt;
        return std::string(*value);
    }
    return std::nullopt;
}

bool WriteSetting(std::string_view name, std::string_view value)
{
    const std::string line = std::string(name) + "=" + std::string(value);
    if (TrimBlanks(name) != name || name.empty() || name.find('=') != std::string_view::npos
        || !IsSettingLine(line) || value.size() > kMaxValueSize)
        return false;
    if (OpenSettings() != SettingsAccess::Open)
        return false;
    std::string contents;
    bool replaced = false;
    for (const std::string& old : ReadLines()) {
        if (!IsSettingLine(old))
            continue;
        const bool same = ValueOf(old, name).has_value();
        if (same && replaced)
            continue;  // a later duplicate was never read; drop it
        contents.append(same ? line : old).append("\n");
        replaced = replaced || same;
    }
    if (!replaced)
        contents.append(line).append("\n");
    return WriteFileAtomically(SettingsFilePath(), contents, 0600);
}
