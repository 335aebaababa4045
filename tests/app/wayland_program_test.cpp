// The program on a Wayland desktop, a real headless sway without XWayland:
// its window is a native Wayland window showing its first page, and the
// mouse's emoji button types the emoji's code into the native Wayland client
// that has the focus. qxv9ctl names the way this desktop lets programs type.
#include "support/child_process.h"
#include "support/headless_sway.h"
#include "support/private_bus.h"
#include "support/programs.h"
#include "platform/user_folders.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

constexpr int kPatienceMs = 15000;

class WaylandProgram : public testing::Test {
protected:
    void SetUp() override
    {
        if (sway_.Socket().empty())
            GTEST_SKIP() << "sway cannot start here (" << sway_.Problem() << ")";
        fs::create_directories(folder_.path() / ".config");
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
        ASSERT_TRUE(StartVirtualMouse(mouse_, {"--kind", "cable"}, "cable", Env(), runtime()));
        // Qt chooses its platform itself: Wayland, as WAYLAND_DISPLAY is set.
        ASSERT_TRUE(program_.Start((ExecutableFolder() / "qx-v9").string(), {}, Env()));
        ASSERT_TRUE(program_.WaitForLine("ready", kPatienceMs));
    }

    fs::path runtime() const { return folder_.path() / "run"; }

    std::map<std::string, std::string> Env() const
    {
        std::map<std::string, std::string> env = sway_.ClientEnv();
        env["HOME"] = folder_.path().string();
        env["XDG_CONFIG_HOME"] = (folder_.path() / ".config").string();
        env["XDG_RUNTIME_DIR"] = runtime().string();
        env["QXV9_REPORT"] = "1";
        env["QT_QPA_PLATFORM"] = "";
        // No desktop portal to find.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (folder_.path() / "no-bus").string();
        return env;
    }

    HeadlessSway sway_;
    TempFolder folder_;
    ChildProcess mouse_;
    ChildProcess program_;
};

// The colours of a screenshot of the compositor's output; none when grim fails.
std::set<QRgb> ScreenColours(const HeadlessSway& sway, const fs::path& shot)
{
    ChildProcess grim;
    std::set<QRgb> colours;
    if (!StartClient(grim, sway, OnPath("grim"), {shot.string()}) || grim.Wait(kPatienceMs) != 0)
        return colours;
    const QImage image(shot.c_str());
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3)
            colours.insert(image.pixel(x, y));
    }
    return colours;
}

TEST_F(WaylandProgram, TheWindowIsANativeWaylandWindowShowingItsFirstPage)
{
    // sway runs without XWayland, so a window it shows is a Wayland one.
    const std::string tree = sway_.Message({"-t", "get_tree"});
    EXPECT_NE(tree.find("\"shell\": \"xdg_shell\""), std::string::npos) << tree;
    EXPECT_EQ(tree.find("\"shell\": \"xwayland\""), std::string::npos);

    // Drawn, not the compositor's empty background: many colours, once the
    // compositor has the window's first frame.
    const fs::path shot = folder_.path() / "screen.png";
    size_t colours = 0;
    for (int attempt = 0; attempt < 20 && colours <= 200; ++attempt) {
        colours = ScreenColours(sway_, shot).size();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_GT(colours, 200u);
}

TEST_F(WaylandProgram, TheEmojiButtonTypesIntoTheFocusedWaylandClient)
{
    KeyRecorder recorder;
    ASSERT_TRUE(recorder.Start(sway_)) << "wev is not installed";
    // The new window takes the focus; the program's virtual keyboard already
    // gave the seat a keyboard.
    ASSERT_TRUE(recorder.WaitFor("wl_keyboard] enter"));

    const ProgramRun ctl = RunProgram((ExecutableFolder() / "qxv9ctl").string(), {"virtual", "emoji", "1"}, Env());
    ASSERT_EQ(ctl.code, 0) << ctl.output;
    EXPECT_NE(ctl.output.find("typing: the compositor's virtual keyboard"), std::string::npos) << ctl.output;

    EXPECT_EQ(recorder.Typed(4), "[微笑]");
}

}  // namespace
