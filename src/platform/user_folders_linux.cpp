/*
 * Finds the program's folders on Linux from environment variables, /proc/self/exe and the XDG
 * user-dirs file, falling back to a folder under $HOME or the temp folder when a source is
 * missing. The runtime folder is checked anew on each call. The fallback folder is made, and
 * narrowed to mode 0700 where needed. Any candidate is refused when it is not a folder, not owned
 * by the effective user, or writable by group or others. Only the shipped resource folder is
 * worked out once and kept.
 */
#include "platform/user_folders.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path HomeFolder()
{
    // An unset or empty HOME yields "/", so the folders built on it become /Documents and
    // /.config.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    return "/";
}

fs::path EnvFolder(const char* name)
{
    const char* value = std::getenv(name);
    // Unset and empty are treated alike: both give an empty path, which callers take as "not set".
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
    // "$HOME/Documents" leaves "/Documents" here; relative_path drops its leading slash, because
    // joining an absolute path would replace the home folder instead of extending it. A quoted
    // value that is neither $HOME-based nor absolute is ignored.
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
    // When the link cannot be read, the current directory stands in, or an empty path if that
    // fails too.
    if (ec)
        return fs::current_path(ec);
    return exe.parent_path();
}

namespace {

// Beside the program when it runs from its build folder, else where it is
// installed. Asked once: every text and picture is looked up under it.
fs::path ShippedResourceFolder()
{
    const fs::path exe = ExecutableFolder();
    std::error_code ec;
    if (fs::exists(exe / "language", ec) || fs::exists(exe / "config.xml", ec))
        return exe;
    const fs::path installed = exe.parent_path() / "share" / "qx-v9";
    if (fs::exists(installed, ec))
        return installed;
    return exe;
}

}  // namespace

fs::path ResourceFolder()
{
    if (fs::path over = EnvFolder("QXV9_RESOURCE_DIR"); !over.empty())
        return over;
    // The environment override is read on every call, but the shipped folder is found on the first
    // call only.
    static const fs::path shipped = ShippedResourceFolder();
    return shipped;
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
    // A missing or unreadable file yields no lines and so the $HOME/Documents fallback; the first
    // XDG_DOCUMENTS_DIR line with a usable value wins.
    for (std::string line; std::getline(dirs, line);) {
        if (line.rfind("XDG_DOCUMENTS_DIR=", 0) != 0)
            continue;
        if (fs::path dir = ParseUserDir(line); !dir.empty())
            return dir;
    }
    return HomeFolder() / "Documents";
}

RuntimeFolderCheck CheckRuntimeFolder()
{
    RuntimeFolderCheck check;
    struct stat info {};
    if (fs::path xdg = EnvFolder("XDG_RUNTIME_DIR"); !xdg.empty()) {
        check.folder = xdg;
        // stat follows links, and a failure here is reported as NotAFolder; a success goes on to
        // the checks shared with the fallback below.
        if (::stat(xdg.c_str(), &info) != 0) {
            check.problem = RuntimeFolderProblem::NotAFolder;
            return check;
        }
    } else {
        std::error_code ec;
        fs::path temp = fs::temp_directory_path(ec);
        if (ec)
            temp = "/tmp";
        check.folder = temp / ("qx-v9-" + std::to_string(::geteuid()));
        // Made by us, or already there: then it must be ours, and no link.
        if (::mkdir(check.folder.c_str(), 0700) != 0 && errno != EEXIST) {
            check.problem = RuntimeFolderProblem::CannotMake;
            return check;
        }
        // lstat shows a link by that name as a link rather than its target, so it fails the folder
        // test below.
        if (::lstat(check.folder.c_str(), &info) != 0) {
            check.problem = RuntimeFolderProblem::CannotMake;
            return check;
        }
        // Ours, but made (or changed) open to reading: closed again. One
        // that others may write into stays refused below, as they may have
        // planted something in it already.
        const bool ours = S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
        const bool writable = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // Example: our folder at 0755 is changed to 0700; at 0775 it is group-writable, so it is
        // left alone and refused below as OpenToOthers.
        if (ours && !writable && (info.st_mode & 077) != 0) {
            if (::chmod(check.folder.c_str(), 0700) != 0) {
                check.problem = RuntimeFolderProblem::OpenToOthers;
                return check;
            }
            // The stored mode is narrowed to match, so the checks below see 0700 without another
            // lstat.
            info.st_mode &= ~static_cast<mode_t>(077);
        }
    }
    // The first failing test decides the problem, in the order folder, owner, write access.
    if (!S_ISDIR(info.st_mode))
        check.problem = RuntimeFolderProblem::NotAFolder;
    else if (info.st_uid != ::geteuid())
        check.problem = RuntimeFolderProblem::NotOwned;
    else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        check.problem = RuntimeFolderProblem::OpenToOthers;
    return check;
}

fs::path RuntimeFolder()
{
    // Each call checks again, so the fallback folder may be made or have its mode changed on any
    // call.
    const RuntimeFolderCheck check = CheckRuntimeFolder();
    return check.usable() ? check.folder : fs::path();
}

const char* RuntimeFolderProblemText(RuntimeFolderProblem problem)
{
    switch (problem) {
    case RuntimeFolderProblem::None:
        break;
    case RuntimeFolderProblem::CannotMake:
        return "it cannot be made";
    case RuntimeFolderProblem::NotAFolder:
        return "it is not a folder";
    case RuntimeFolderProblem::NotOwned:
        return "it belongs to another user";
    case RuntimeFolderProblem::OpenToOthers:
        return "other users may write into it";
    }
    // None gets an empty string, and so does any value outside the enum.
    return "";
}
