// The qx-v9 program as a process: one running copy per user, the -hide
// switch, a clean end on SIGTERM, hot-plug of the virtual mouse process, and
// the window drawn on a real X server when Xvfb is there.
#include "support/child_process.h"
#include "support/programs.h"
#include "app/device_main_dlg.h"
#include "platform/local_socket.h"
#include "platform/single_instance.h"
#include "platform/user_folders.h"
#include "store/store_test_support.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

#include <QImage>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <thread>

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include "support/private_xvfb.h"

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

constexpr int kPatienceMs = 10000;

// A private home, configuration and runtime folder for programs this test starts.
class ProgramTest : public testing::Test {
protected:
    ProgramTest()
    {
        fs::create_directories(folder_.path() / ".config");
        fs::create_directories(runtime());
        fs::permissions(runtime(), fs::perms::owner_all, fs::perm_options::replace);
    }

    fs::path runtime() const { return folder_.path() / "run"; }

    std::map<std::string, std::string> Env(std::map<std::string, std::string> more = {}) const
    {
        more.emplace("HOME", folder_.path().string());
        more.emplace("XDG_CONFIG_HOME", (folder_.path() / ".config").string());
        more.emplace("XDG_RUNTIME_DIR", runtime().string());
        more.emplace("QXV9_REPORT", "1");
        more.emplace("QT_QPA_PLATFORM", "offscreen");
        return more;
    }

    bool StartProgram(ChildProcess& program, const std::vector<std::string>& args = {},
                      std::map<std::string, std::string> env = {}, bool with_errors = false)
    {
        return program.Start((ExecutableFolder() / "qx-v9").string(), args, Env(std::move(env)), with_errors);
    }

    // Reads the program's lines until it says it refused to start; the line
    // before that is its message.
    static std::string RefusalMessage(ChildProcess& program)
    {
        std::string last;
        while (const auto line = program.ReadLine(kPatienceMs)) {
            if (*line == "refused")
                return last;
            if (line->rfind("look ", 0) == 0)
                return "the window started: " + *line;
            last = *line;
        }
        return "no refusal";
    }

    bool StartMouse(ChildProcess& mouse)
    {
        return StartVirtualMouse(mouse, {"--kind", "cable"}, "cable", Env(), runtime());
    }

    qxtest::TempFolder folder_;
};

}  // namespace

TEST(HideSwitch, IsACaseSensitiveSubstringOfTheCommandLine)
{
    struct Case {
        std::vector<std::string> arguments;
        bool hidden;
    };
    const Case kCases[] = {
        {{}, false},
        {{"-hide"}, true},
        {{"--verbose", "-hide"}, true},
        {{"x-hidey"}, true},
        {{"-HIDE"}, false},
        {{"-hid", "e"}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        EXPECT_EQ(HasHideSwitch(c.arguments), c.hidden);
    }
}

TEST(SingleInstance, TheFirstHoldsTheLockAndAnswersLaterStarts)
{
    qxtest::TempFolder folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.IsFirst());
    ASSERT_GE(first.ListenFd(), 0);
    EXPECT_EQ(first.TakeActivations(), 0);

    // The first answers from its event loop, here a thread of its own.
    std::atomic<int> heard{0};
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        while (!stop) {
            heard += first.TakeActivations();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    SingleInstance second(folder.path());
    EXPECT_FALSE(second.IsFirst());
    EXPECT_TRUE(second.ActivateFirst());
    EXPECT_TRUE(second.ActivateFirst());
    stop = true;
    loop.join();
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(first.TakeActivations(), 0);
}

TEST(SingleInstance, AHolderThatDoesNotAnswerIsNotTakenForTheFirst)
{
    qxtest::TempFolder folder;
    // Holds the lock and listens, but its loop never runs.
    SingleInstance hung(folder.path());
    ASSERT_TRUE(hung.IsFirst());
    SingleInstance second(folder.path());
    ASSERT_FALSE(second.IsFirst());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.ActivateFirst(300));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(SingleInstance, AnythingButTheRequestIsIgnored)
{
    qxtest::TempFolder folder;
    SingleInstance first(folder.path());
    LocalSocket stranger = LocalSocket::Connect(folder.path() / "QX-V9.sock");
    ASSERT_TRUE(stranger.IsOpen());
    const uint8_t junk[] = {'h', 'i', 'd', 'e', '\n'};
    ASSERT_TRUE(stranger.SendAll(junk, 500));
    stranger.Close();
    LocalSocket silent = LocalSocket::Connect(folder.path() / "QX-V9.sock");
    EXPECT_EQ(first.TakeActivations(), 0);
}

TEST(SingleInstance, TheLockGoesWithItsHolder)
{
    qxtest::TempFolder folder;
    {
        SingleInstance first(folder.path());
        ASSERT_TRUE(first.IsFirst());
    }
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.IsFirst());
    EXPECT_GE(next.ListenFd(), 0);
}

// A copy whose window is gone but whose process lingers (a worker a wedged
// mouse holds) lets go: a later start runs as the first.
TEST(SingleInstance, ACopyThatReleasedItIsNoLongerTheFirst)
{
    qxtest::TempFolder folder;
    SingleInstance lingering(folder.path());
    ASSERT_TRUE(lingering.IsFirst());
    lingering.Release();
    EXPECT_LT(lingering.ListenFd(), 0);
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.IsFirst());
    EXPECT_GE(next.ListenFd(), 0);
    SingleInstance third(folder.path());
    EXPECT_FALSE(third.IsFirst());
}

TEST_F(ProgramTest, ASecondStartShowsTheHiddenFirstAndEnds)
{
    ChildProcess first;
    ASSERT_TRUE(StartProgram(first, {"-hide"}));
    ASSERT_TRUE(first.WaitForLine("look none", kPatienceMs));

    ChildProcess second;
    ASSERT_TRUE(StartProgram(second));
    EXPECT_EQ(second.Wait(kPatienceMs), 0);
    // Hidden until asked: the first thing after the look is the request.
    EXPECT_EQ(first.ReadLine(kPatienceMs), "activated");
    EXPECT_EQ(first.ReadLine(kPatienceMs), "shown");

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(kPatienceMs), 0);
}

// Without XDG_RUNTIME_DIR the runtime folder is made under the temp folder;
// one that another user made first (or opened to others) could hold the
// program's lock or plant a mouse: the program says so and does not start.
TEST_F(ProgramTest, WithoutADisplayHelpPrintsTheOptionsAndAStartSaysWhyInOneLine)
{
    const std::map<std::string, std::string> no_display = {
        {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        ChildProcess program;
        ASSERT_TRUE(StartProgram(program, {help}, no_display, true));
        std::vector<std::string> lines;
        while (const auto line = program.ReadLine(kPatienceMs))
            lines.push_back(*line);
        EXPECT_EQ(program.Wait(kPatienceMs), 0);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "usage: qx-v9 [-hide]");
        for (const char* option : {"  -hide ", "  --version ", "  --help "}) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [option](const std::string& l) { return l.starts_with(option); }))
                << option;
        }
    }
    ChildProcess program;
    ASSERT_TRUE(StartProgram(program, {}, no_display, true));
    EXPECT_EQ(program.ReadLine(kPatienceMs), "qx-v9: " + LanText(kTextNoDisplay));
    EXPECT_EQ(program.ReadLine(kPatienceMs), std::nullopt) << "one line, not Qt's plugin error";
    EXPECT_EQ(program.Wait(kPatienceMs), 1);
}

TEST_F(ProgramTest, AnUnsafeRuntimeFolderIsRefusedWithAMessage)
{
    const fs::path temp = folder_.path() / "tmp";
    const fs::path planted = temp / ("qx-v9-" + std::to_string(::geteuid()));
    fs::create_directories(planted / "qx-v9");
    ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
    ChildProcess program;
    ASSERT_TRUE(StartProgram(program, {}, {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", temp.string()}}, true));
    const std::string message = RefusalMessage(program);
    EXPECT_NE(message.find(planted.string()), std::string::npos) << message;
    EXPECT_EQ(fs::directory_iterator(planted / "qx-v9"), fs::directory_iterator());
    program.Signal(SIGTERM);
    program.Wait(kPatienceMs);
}

// A lock held by something that does not answer on the socket (a hung copy,
// or not this program at all) is no reason to end without a word.
TEST_F(ProgramTest, AHolderOfTheLockThatDoesNotAnswerGetsAMessage)
{
    fs::create_directories(runtime() / "qx-v9");
    const int fd = ::open((runtime() / "qx-v9" / "QX-V9.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ChildProcess program;
    ASSERT_TRUE(StartProgram(program, {}, {}, true));
    const std::string message = RefusalMessage(program);
    EXPECT_NE(message.find("does not answer"), std::string::npos) << message;
    program.Signal(SIGTERM);
    program.Wait(kPatienceMs);
    ::close(fd);
}

TEST_F(ProgramTest, EndsCleanlyOnSigtermWithItsDatabaseClosed)
{
    ChildProcess program;
    ASSERT_TRUE(StartProgram(program));
    ASSERT_TRUE(program.WaitForLine("shown", kPatienceMs));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kPatienceMs), 0);
    const fs::path db = folder_.path() / "Documents" / "QX-V9 MouseDbFiles" / "db" / "QX-V9_data_qvd.db";
    EXPECT_TRUE(fs::exists(db));
    // Closed cleanly: SQLite left no journal and no log behind.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(db.string() + suffix)) << suffix;
    // The lock went with it: the next start is a first start again.
    SingleInstance next(runtime() / "qx-v9");
    EXPECT_TRUE(next.IsFirst());
}

TEST_F(ProgramTest, FollowsTheVirtualMouseProcessComingAndGoing)
{
    ChildProcess program;
    ASSERT_TRUE(StartProgram(program));
    ASSERT_TRUE(program.WaitForLine("look none", kPatienceMs));

    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    ASSERT_TRUE(program.WaitForLine("look 0", kPatienceMs));
    ASSERT_TRUE(program.WaitForLine("read", kPatienceMs));

    mouse.Signal(SIGTERM);
    EXPECT_EQ(mouse.Wait(kPatienceMs), 0);
    EXPECT_TRUE(program.WaitForLine("look none", kPatienceMs));

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kPatienceMs), 0);
}

// A user switches off the mouse behind the receiver: within three seconds
// the window shows it offline, and when the mouse is back it reads it again.
TEST_F(ProgramTest, AMouseSwitchedOffBehindItsReceiverIsSeenOfflineWithinThreeSeconds)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartVirtualMouse(mouse, {"--kind", "receiver"}, "receiver", Env(), runtime()));
    ChildProcess program;
    ASSERT_TRUE(StartProgram(program));
    ASSERT_TRUE(program.WaitForLine("look 1", kPatienceMs));
    ASSERT_TRUE(program.WaitForLine("read", kPatienceMs));

    auto user = [&](const char* command) {
        ChildProcess ctl;
        return ctl.Start((ExecutableFolder() / "qxv9ctl").string(), {"virtual", command}, Env())
            && ctl.Wait(kPatienceMs) == 0;
    };
    // The receiver is asked right after the read and every two seconds from
    // then: switched off just after a question, the mouse is the longest unseen.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    const auto off = std::chrono::steady_clock::now();
    ASSERT_TRUE(user("offline"));
    ASSERT_TRUE(program.WaitForLine("look -1", kPatienceMs));
    const auto waited = std::chrono::steady_clock::now() - off;
    EXPECT_LE(waited, std::chrono::seconds(3))
        << std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() << " ms";

    ASSERT_TRUE(user("online"));
    EXPECT_TRUE(program.WaitForLine("look 1", kPatienceMs));

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kPatienceMs), 0);
}

// A real X server on a free display, for as long as the test runs.
class XvfbTest : public ProgramTest {
protected:
    void SetUp() override
    {
        if (!xvfb_.display())
            GTEST_SKIP() << "Xvfb could not start";
        display_ = xvfb_.name();
    }

    PrivateXvfb xvfb_{"1280x900x24"};
    std::string display_;
};

TEST_F(XvfbTest, TheWindowIsDrawnAtItsDesignSize)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    const fs::path shots = folder_.path() / "shots";
    fs::create_directories(shots);
    // Under the leak checker: the desktop bus library keeps a buffer for the
    // life of the process, which is not ours to free.
    const fs::path suppressions = folder_.path() / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    ChildProcess program;
    ASSERT_TRUE(StartProgram(program, {},
                             {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", display_},
                              {"QXV9_SCREENSHOT_DIR", shots.string()},
                              {"LSAN_OPTIONS", "suppressions=" + suppressions.string()}}));
    ASSERT_TRUE(program.WaitForLine("ready", kPatienceMs));
    EXPECT_EQ(program.Wait(kPatienceMs), 0);

    for (const char* page : {"home", "keys", "performance", "macros", "settings"}) {
        SCOPED_TRACE(page);
        const QImage image((shots / (std::string(page) + ".png")).c_str());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(kMainWidth, kMainHeight));
        // Drawn, not blank: many colours, and dark as the skin is.
        std::set<QRgb> colours;
        double luminance = 0;
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                const QRgb c = image.pixel(x, y);
                colours.insert(c);
                luminance += qGray(c);
            }
        }
        luminance /= double((image.height() / 3 + 1) * (image.width() / 3 + 1));
        EXPECT_GT(colours.size(), 200u);
        EXPECT_LT(luminance, 90);
        EXPECT_GT(luminance, 5);
    }
}

// A 1600 x 1000 screen with the program at a scale of 1.75: the design size
// would be 1962 x 1365 pixels.
class ScaledXvfbTest : public ProgramTest {
protected:
    void SetUp() override
    {
        if (!xvfb_.display())
            GTEST_SKIP() << "Xvfb could not start";
    }

    // The program's top-level window on the server: its place and size.
    std::optional<XWindowAttributes> ProgramWindow()
    {
        ::Display* display = xvfb_.display();
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
            return std::nullopt;
        std::optional<XWindowAttributes> found;
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(display, children[i], &name) && name && std::string(name) == "QX-V9" &&
                XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                found = attributes;
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
        return found;
    }

    PrivateXvfb xvfb_{"1600x1000x24"};
};

TEST_F(ScaledXvfbTest, AtLargeScaleTheWindowOpensCentredInsideTheScreenAtTheLargestSizeThatFits)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    ChildProcess program;
    ASSERT_TRUE(StartProgram(program, {},
                             {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", xvfb_.name()}, {"QT_SCALE_FACTOR", "1.75"}}));
    ASSERT_TRUE(program.WaitForLine("shown", kPatienceMs));
    std::optional<XWindowAttributes> window;
    for (int tries = 0; tries < 100 && !window; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window = ProgramWindow();
    }
    ASSERT_TRUE(window.has_value());
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kPatienceMs), 0);

    EXPECT_GE(window->x, 0);
    EXPECT_GE(window->y, 0);
    EXPECT_LE(window->x + window->width, 1600);
    EXPECT_LE(window->y + window->height, 1000);
    // As large as fits, in the design's shape: the height is the limit.
    EXPECT_GE(window->height, 1000 - 4);
    EXPECT_NEAR(double(window->width) / window->height, 1121.0 / 780.0, 0.01);
    EXPECT_NEAR(window->x + window->width / 2, 800, 3);
}
