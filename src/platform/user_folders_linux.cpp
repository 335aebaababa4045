#include "platform/user_folders.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    return "/";
}

fs::path EnvFolder(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return {};
    return value;
}

// One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
fs::path ParseUserDir(const std::string& line)
{
    const auto open = line.find('"');
    const auto close = line.rfind('"');
    if (open == std::string::npos || close <= open)
        return {};
    std::string value = line.substr(open + 1, close - open - 1);
    if (value.rfind("$HOME", 0) == 0)
        return HomeFolder() / fs::path(value.substr(5)).relative_path();
    if (!value.empty() && value[0] == '/')
        return value;
    return {};
}

}  // namespace

fs::path ExecutableFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec);
    return exe.parent_path();
}

fs::path ResourceFolder()
{
    if (fs::path over = EnvFolder("QXV9_RESOURCE_DIR"); !over.empty())
        return over;
    const fs::path exe = ExecutableFolder();
    std::error_code ec;
    if (fs::exists(exe / "language", ec) || fs::exists(exe / "config.xml", ec))
        return exe;
    const fs::path installed = exe.parent_path() / "share" / "qx-v9";
    if (fs::exists(installed, ec))
        return installed;
    return exe;
}

fs::path ConfigFolder()
{
    if (fs::path xdg = EnvFolder("XDG_CONFIG_HOME"); !xdg.empty())
        return xdg;
    return HomeFolder() / ".config";
}

fs::path DocumentsFolder()
{
    std::ifstream dirs(ConfigFolder() / "user-dirs.dirs");
    for (std::string line; std::getline(dirs, line);) {
        if (line.rfind("XDG_DOCUMENTS_DIR=", 0) != 0)
            continue;
        if (fs::path dir = ParseUserDir(line); !dir.empty())
            return dir;
    }
    return HomeFolder() / "Documents";
}

fs::path RuntimeFolder()
{
    if (fs::path xdg = EnvFolder("XDG_RUNTIME_DIR"); !xdg.empty())
        return xdg;
    return fs::temp_directory_path() / ("qx-v9-" + std::to_string(getuid()));
}
