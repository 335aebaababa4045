// Which mouse settings backend a session gets, by its desktop, session type
// and display; and starting the desktop's own mouse panel (fake panels: small
// scripts in a private PATH that report how they were started).
#include "platform/desktop_mouse_settings.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/memory_gsettings.h"
#include "support/temp_folder.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include "support/private_xvfb.h"

namespace fs = std::filesystem;

using namespace qxtest;

namespace {

using B = MouseSettingsBackend;

TEST(DesktopMouseBackendChoice, FollowsDesktopSessionAndDisplay)
{
    qxtest::PrivateXvfb server;
    if (!server.display())
        GTEST_SKIP() << "Xvfb did not start";
    enum class Server { Missing, Running, Unreachable };
    struct Case {
        const char* desktop;
        const char* session;
        Server display;
        B expected;
    };
    const Case cases[] = {
        {"GNOME", "x11", Server::Running, B::GSettings},
        {"ubuntu:GNOME", "wayland", Server::Missing, B::GSettings},
        {"GNOME-Flashback:GNOME", "x11", Server::Running, B::GSettings},
        {"Budgie:GNOME", "x11", Server::Running, B::GSettings},
        {"Pantheon", "x11", Server::Running, B::GSettings},
        {"Unity:Unity7:ubuntu", "x11", Server::Running, B::GSettings},
        {"gnome", "x11", Server::Missing, B::GSettings},
        {"XFCE", "x11", Server::Running, B::X11},
        {"KDE", nullptr, Server::Running, B::X11},
        {nullptr, nullptr, Server::Running, B::X11},
        {"GNOMEISH", "x11", Server::Running, B::X11},
        {"KDE", "wayland", Server::Running, B::File},
        {"sway", "wayland", Server::Running, B::File},
        {"XFCE", "x11", Server::Unreachable, B::File},
        {"MATE", "x11", Server::Missing, B::File},
        {nullptr, nullptr, Server::Missing, B::File},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.desktop ? c.desktop : "(none)") + " " + (c.session ? c.session : "(none)") + " "
                     + std::to_string(static_cast<int>(c.display)));
        const char* display = c.display == Server::Running    ? server.name().c_str()
                              : c.display == Server::Unreachable ? ":59999"
                                                                  : nullptr;
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        ScopedEnv session("XDG_SESSION_TYPE", c.session);
        ScopedEnv displayEnv("DISPLAY", display);
        const auto settings = OpenDesktopMouseSettings();
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->Backend(), c.expected);
    }
}

// GIO ends a program that asks for a schema it lacks, and reads its schema
// folders once per process: this runs in a fresh process that sees none.
TEST(DesktopMouseBackendChoice, GnomeWithoutTheSchemaFallsBackInsteadOfEnding)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
    ScopedEnv data("XDG_DATA_DIRS", "/nonexistent");
    ScopedEnv schemas("GSETTINGS_SCHEMA_DIR", nullptr);
    ScopedEnv display("DISPLAY", nullptr);
    EXPECT_EXIT(::_exit(static_cast<int>(OpenDesktopMouseSettings()->Backend())),
                ::testing::ExitedWithCode(static_cast<int>(B::File)), "");
}

class DesktopMousePanel : public ::testing::Test {
protected:
    // A fake panel named `name` in the private PATH: it writes its name and
    // arguments, and whether it inherited `watchedFd`, to `out`.
    void Install(const std::string& name, const std::string& body = "")
    {
        const fs::path script = bin_ / name;
        std::ofstream(script) << "#!/bin/sh\nPATH=/usr/bin:/bin\n" << body
                              << "fd=open; [ -e /proc/$$/fd/" << watchedFd_ << " ] || fd=closed\n"
                              << "echo \"$(basename \"$0\") $* fd:$fd\" > " << out_ << ".tmp\n"
                              << "mv " << out_ << ".tmp " << out_ << "\n";
        fs::permissions(script, fs::perms::owner_all);
    }

    // What the started panel wrote, waiting a while for it.
    std::string Report()
    {
        for (int i = 0; i < 200 && !fs::exists(out_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream in(out_);
        std::string line;
        std::getline(in, line);
        return line;
    }

    void SetUp() override { fs::create_directories(bin_); }
    void TearDown() override { ::close(watchedFd_); }

    TempHome home_;
    fs::path bin_ = home_.path() / "bin";
    fs::path out_ = home_.path() / "started";
    ScopedEnv path_{"PATH", bin_.c_str()};
    // A descriptor the program holds open without close-on-exec.
    int watchedFd_ = ::open("/dev/null", O_RDONLY);
};

TEST_F(DesktopMousePanel, NoneInstalledIsReported)
{
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "GNOME");
    EXPECT_FALSE(OpenDesktopMouseSettingsPanel());
    std::ofstream(bin_ / "gnome-control-center") << "#!/bin/sh\n";  // not executable
    EXPECT_FALSE(OpenDesktopMouseSettingsPanel());
    EXPECT_FALSE(fs::exists(out_));
}

TEST_F(DesktopMousePanel, TheRunningDesktopsPanelComesFirst)
{
    Install("gnome-control-center");
    Install("xfce4-mouse-settings");
    Install("kcmshell5");
    struct Case {
        const char* desktop;
        const char* started;
    };
    const Case cases[] = {
        {"XFCE", "xfce4-mouse-settings  fd:closed"},
        {"ubuntu:GNOME", "gnome-control-center mouse fd:closed"},
        {"KDE", "kcmshell5 mouse fd:closed"},
        {"LXQt", "gnome-control-center mouse fd:closed"},
        {nullptr, "gnome-control-center mouse fd:closed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop ? c.desktop : "(none)");
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
        fs::remove(out_);
        ASSERT_TRUE(OpenDesktopMouseSettingsPanel());
        EXPECT_EQ(Report(), c.started);
    }
}

TEST_F(DesktopMousePanel, StartsDetachedWithoutWaitingForThePanel)
{
    Install("mate-mouse-properties", "sleep 1\n");
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "MATE");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(OpenDesktopMouseSettingsPanel());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // The panel is no child of the program: nothing is left to wait for.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_EQ(Report(), "mate-mouse-properties  fd:closed");
}

TEST_F(DesktopMousePanel, APanelThatCannotStartIsReported)
{
    std::ofstream(bin_ / "lxqt-config-input") << "#!/nonexistent/interpreter\n";
    fs::permissions(bin_ / "lxqt-config-input", fs::perms::owner_all);
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", "LXQt");
    EXPECT_FALSE(OpenDesktopMouseSettingsPanel());
}

}  // namespace
