// Recording with the window on Wayland, in a real headless sway that runs
// XWayland: XWayland shows X programs only what goes to X windows, so the
// page records its own window's keys and says so, whatever DISPLAY names.
// Qt picks its platform once per process: the test runs its second half in a
// copy of this test program started on Wayland.
#include "macro_test_support.h"

#include "platform/raw_input.h"
#include "platform/text_output.h"
#include "support/headless_sway.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

#include <QGuiApplication>

#include <cstdlib>

using namespace macro_test;

namespace {

constexpr int kPatienceMs = 30000;

TEST(MacroRecordOnWayland, TheWindowsOwnKeysAreRecordedWithDisplaySet)
{
    qxtest::HeadlessSway sway(true);
    if (sway.Socket().empty())
        GTEST_SKIP() << "sway cannot start here (" << sway.Problem() << ")";
    ASSERT_FALSE(sway.XDisplay().empty()) << "sway started no XWayland";
    std::map<std::string, std::string> env = sway.ClientEnv();
    env["QT_QPA_PLATFORM"] = "wayland";
    env["QX_TEST_DISPLAY"] = sway.XDisplay();
    env["QX_TEST_WAYLAND_DISPLAY"] = sway.Socket();
    qxtest::ChildProcess copy;
    ASSERT_TRUE(copy.Start("/proc/self/exe",
                           {"--gtest_filter=MacroRecordInWaylandWindow.*", "--gtest_also_run_disabled_tests"}, env,
                           true));
    std::string output;
    while (const auto line = copy.ReadLine(kPatienceMs))
        output += *line + "\n";
    EXPECT_EQ(copy.Wait(kPatienceMs), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

class MacroRecordInWaylandWindow : public MacroFixture {};

// Only in the copy started above.
TEST_F(MacroRecordInWaylandWindow, DISABLED_RecordsTheKeysTypedIntoIt)
{
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    // The page tests' fixture hides the desktop; the copy gets it back.
    const qxtest::ScopedEnv display("DISPLAY", std::getenv("QX_TEST_DISPLAY"));
    const qxtest::ScopedEnv wayland("WAYLAND_DISPLAY", std::getenv("QX_TEST_WAYLAND_DISPLAY"));
    // Keys from the compositor's virtual keyboard reach the window as a
    // keyboard's do; made first, so that the window finds a keyboard on the seat.
    DesktopTextOutput keyboard;
    ASSERT_EQ(keyboard.Method(), TypingMethod::VirtualKeyboard);

    Open();
    ASSERT_TRUE(qxtest::WaitFor([&] { return window->isActiveWindow(); }, 10000));
    const int id = StoreMacro("Wayland");
    ASSERT_TRUE(Get(MacroPage::kNoPause)->Click());
    ASSERT_TRUE(ClickRecord());
    ASSERT_TRUE(Page().IsRecording());
    EXPECT_FALSE(Page().RecordsDesktop());
    EXPECT_EQ(Get(MacroPage::kRecordNote)->GetTitle(), LanText(kTextRecordingInWindowOnly));

    keyboard.BeginText(u"ab");
    keyboard.TypeUnit(u'a');
    keyboard.TypeUnit(u'b');
    keyboard.EndText();
    ASSERT_TRUE(qxtest::WaitFor([&] { return Events()->GetCount() >= 4; }, 10000));

    ASSERT_TRUE(ClickRecord());
    EXPECT_EQ(StoredTexts(id), (std::vector<std::string>{"↓  A", "↑  A", "↓  B", "↑  B"}));
}

}  // namespace
