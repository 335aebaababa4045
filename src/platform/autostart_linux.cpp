#include "platform/autostart.h"

#include <string_view>
#include <system_error>
#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/small_file.h"
#include "platform/user_folders.h"

namespace fs = std::filesystem;

namespace {

// Characters that make an Exec argument need quotes (desktop entry rules).
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters escaped with a backslash inside a quoted argument.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

// The general escapes of a desktop-entry string value.
std::string EscapeString(std::string_view s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// Login starts the program in the tray; the user opens the window from there.
std::string EntryContents(const fs::path& program)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=QX-V9\n"
           "Exec=" + DesktopExecValue(program) + " -hide\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// An entry larger than this is not ours and is rewritten.
constexpr size_t kMaxEntrySize = 4096;

}  // namespace

fs::path AutostartEntryPath()
{
    return ConfigFolder() / "autostart" / "QX-V9.desktop";
}

std::string DesktopExecValue(const fs::path& program)
{
    const std::string path = program.string();
    std::string arg;
    const bool quote = path.find_first_of(kReserved) != std::string::npos;
    if (quote)
        arg += '"';
    for (char c : path) {
        if (quote && kEscapedInQuotes.find(c) != std::string_view::npos)
            arg += '\\';
        arg += c;
        if (c == '%')
            arg += '%';  // a lone % would start a field code
    }
    if (quote)
        arg += '"';
    return EscapeString(arg);
}

bool WriteAutostartEntry(const fs::path& program)
{
    const fs::path entry = AutostartEntryPath();
    std::error_code ec;
    fs::create_directories(entry.parent_path(), ec);
    return WriteFileAtomically(entry, EntryContents(program));
}

bool RefreshAutostartEntry(const fs::path& program)
{
    if (!AutostartEntryExists())
        return true;
    std::string contents;
    if (ReadSmallFile(AutostartEntryPath(), kMaxEntrySize, contents) == SmallFileRead::Read &&
        contents == EntryContents(program))
        return true;
    return WriteAutostartEntry(program);
}

bool RemoveAutostartEntry()
{
    std::error_code ec;
    fs::remove(AutostartEntryPath(), ec);
    return !ec;
}

bool AutostartEntryExists()
{
    const fs::path entry = AutostartEntryPath();
    std::error_code ec;
    return fs::is_regular_file(entry, ec) && ::access(entry.c_str(), R_OK) == 0;
}
