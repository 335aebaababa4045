// Choosing the mouse settings backend for the running session, and starting
// the desktop's own mouse settings panel.
#include "platform/desktop_mouse_settings.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/desktop_mouse_backends.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

std::string_view Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// True when one of the colon-separated names in XDG_CURRENT_DESKTOP is one of `desktops`.
bool DesktopIsOneOf(std::initializer_list<std::string_view> desktops)
{
    std::string_view list = Env("XDG_CURRENT_DESKTOP");
    while (!list.empty()) {
        const size_t colon = list.find(':');
        const std::string_view name = list.substr(0, colon);
        for (const std::string_view desktop : desktops) {
            if (EqualsIgnoreAsciiCase(name, desktop))
                return true;
        }
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return false;
}

// Desktops whose compositor or settings daemon applies GNOME's mouse settings.
bool FollowsGnomeMouseSettings()
{
    return DesktopIsOneOf({"GNOME", "Unity", "Budgie", "Pantheon"});
}

// On Wayland DISPLAY leads to Xwayland, whose pointer settings move nothing.
bool IsX11Session()
{
    return Env("XDG_SESSION_TYPE") != "wayland" && !Env("DISPLAY").empty();
}

struct Panel {
    std::string_view desktop;  // the XDG_CURRENT_DESKTOP name it belongs to
    std::vector<const char*> argv;
};

// Known mouse panels, each desktop's newest first.
const std::vector<Panel>& Panels()
{
    static const std::vector<Panel> panels = {
        {"GNOME", {"gnome-control-center", "mouse"}},
        {"Budgie", {"budgie-control-center", "mouse"}},
        {"Unity", {"unity-control-center", "mouse"}},
        {"KDE", {"systemsettings", "kcm_mouse"}},
        {"KDE", {"kcmshell6", "kcm_mouse"}},
        {"KDE", {"kcmshell5", "mouse"}},
        {"XFCE", {"xfce4-mouse-settings"}},
        {"MATE", {"mate-mouse-properties"}},
        {"X-Cinnamon", {"cinnamon-settings", "mouse"}},
        {"LXQt", {"lxqt-config-input"}},
        {"LXDE", {"lxinput"}},
    };
    return panels;
}

// The executable `name` in PATH, as the shell would find it.
std::optional<fs::path> FindProgram(std::string_view name)
{
    std::string_view path = Env("PATH");
    if (path.empty())
        path = "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = path.find(':');
        const std::string_view dir = path.substr(0, colon);
        if (!dir.empty()) {
            const fs::path candidate = fs::path(dir) / name;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)
                && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        path.remove_prefix(colon + 1);
    }
}

// Starts `program` in its own session, as a grandchild that init adopts, so it
// outlives the program and leaves no zombie. It gets none of the program's
// files beyond the standard three. True once the exec has succeeded.
bool StartDetached(const fs::path& program, const std::vector<const char*>& args)
{
    std::vector<char*> argv;
    for (const char* arg : args)
        argv.push_back(const_cast<char*>(arg));
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    // Only async-signal-safe calls between fork and exec: the program has threads.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::dup2(report[1], 3);
            ::close_range(4, ~0U, 0);
            ::fcntl(3, F_SETFD, FD_CLOEXEC);
            ::execv(program.c_str(), argv.data());
            const int error = errno;
            [[maybe_unused]] const ssize_t n = ::write(3, &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return false;
    }
    ::waitpid(child, nullptr, 0);
    // The pipe closes on a successful exec; an errno arrives when it failed.
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return got == 0;
}

}  // namespace

std::unique_ptr<DesktopMouseSettings> OpenDesktopMouseSettings()
{
    if (FollowsGnomeMouseSettings()) {
        if (auto gnome = OpenGSettingsMouseSettings())
            return gnome;
    }
    if (IsX11Session()) {
        if (auto x11 = OpenX11MouseSettings())
            return x11;
    }
    return OpenFileMouseSettings();
}

bool OpenDesktopMouseSettingsPanel()
{
    // The running desktop's own panel first, then any that is installed.
    std::vector<const Panel*> order;
    for (const Panel& panel : Panels()) {
        if (DesktopIsOneOf({panel.desktop}))
            order.push_back(&panel);
    }
    for (const Panel& panel : Panels()) {
        if (!DesktopIsOneOf({panel.desktop}))
            order.push_back(&panel);
    }
    for (const Panel* panel : order) {
        if (const auto program = FindProgram(panel->argv.front()))
            return StartDetached(*program, panel->argv);
    }
    return false;
}
