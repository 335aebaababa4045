// Typing on a Wayland desktop through the compositor's virtual keyboard, in a
// real headless sway: a native Wayland client (wev) with the focus gets
// exactly the characters typed, and the keyboard's keymap goes back to the
// user's keyboard's afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_output.h"
#include "support/headless_sway.h"
#include "support/temp_folder.h"

using namespace qxtest;

namespace {

void Type(TextOutput& output, std::u16string_view text)
{
    output.BeginText(text);
    for (char16_t unit : text)
        output.TypeUnit(unit);
    output.EndText();
}

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (sway_.Socket().empty())
            GTEST_SKIP() << "sway cannot start here (" << sway_.Problem() << ")";
        ASSERT_TRUE(recorder_.Start(sway_)) << "wev is not installed";
        // The client has the focus once its window is activated.
        ASSERT_TRUE(recorder_.WaitFor("activated"));
    }

    HeadlessSway sway_;
    KeyRecorder recorder_;
    ScopedEnv wayland_{"WAYLAND_DISPLAY", sway_.Socket().c_str()};
    ScopedEnv display_{"DISPLAY", nullptr};
};

TEST_F(WaylandSession, TheFocusedClientGetsExactlyTheCharactersTyped)
{
    DesktopTextOutput output;
    ASSERT_EQ(output.Method(), TypingMethod::VirtualKeyboard) << TypingMethodText(output.Method());
    EXPECT_TRUE(output.CanType());
    // The seat had no keyboard before: the client takes the new one.
    ASSERT_TRUE(recorder_.WaitFor("wl_keyboard] enter"));

    Type(output, u"[微笑]");
    EXPECT_EQ(recorder_.Typed(4), "[微笑]");
    // Latin, the same character twice, outside the Basic Multilingual Plane,
    // and a unit typed without an announced text.
    Type(output, u"aéa\U0001F600");
    output.TypeUnit(u'Z');
    EXPECT_EQ(recorder_.Typed(9), "[微笑]aéa\U0001F600Z");
}

TEST_F(WaylandSession, TheCompositorsKeymapComesBackAfterTheText)
{
    DesktopTextOutput output;
    ASSERT_EQ(output.Method(), TypingMethod::VirtualKeyboard);
    // The keymap the compositor gives a new keyboard, sent before the focus.
    ASSERT_TRUE(recorder_.WaitFor("wl_keyboard] enter"));
    ASSERT_FALSE(recorder_.KeymapSizes().empty());
    const size_t before = recorder_.KeymapSizes().size();
    const std::string compositors = recorder_.KeymapSizes().back();

    Type(output, u"[微笑]");
    EXPECT_EQ(recorder_.Typed(4), "[微笑]");
    // The text's own keymap, then the compositor's again.
    EXPECT_TRUE(recorder_.WaitForKeymap(before, compositors)) << testing::PrintToString(recorder_.KeymapSizes());
    EXPECT_NE(recorder_.KeymapSizes().at(before), compositors);
    // And again for the next text.
    Type(output, u"[撇嘴]");
    EXPECT_EQ(recorder_.Typed(8), "[微笑][撇嘴]");
    EXPECT_TRUE(recorder_.WaitForKeymap(before + 2, compositors));
}

TEST(WaylandTyping, ACompositorThatCannotBeReachedIsNoWayToType)
{
    TempFolder folder;
    ScopedEnv wayland("WAYLAND_DISPLAY", (folder.path() / "wayland-9").c_str());
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (folder.path() / "bus").string()).c_str());
    DesktopTextOutput output;
    EXPECT_EQ(output.Method(), TypingMethod::None);
    Type(output, u"[微笑]");
}

}  // namespace
