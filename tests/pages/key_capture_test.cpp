// Live key capture on a private Xvfb: keys pressed while another program's
// window has the focus reach the capture through the UI thread's event loop
// and land in the assignment dialog; the program's own typing is never
// captured, on the desktop nor in the dialog's window; a server that goes
// away ends the reading quietly.
#include "keys_test_support.h"

#include "pages/key_capture.h"
#include "platform/text_output.h"

#include <chrono>
#include <thread>

namespace {

// A key event of the capturing window (before Xlib's headers, which name
// their own KeyPress and KeyRelease).
void WindowKey(KeyCapture& capture, bool released, unsigned keycode, unsigned keysym, bool repeat = false)
{
    QKeyEvent event(released ? QEvent::KeyRelease : QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, keycode,
                    keysym, 0, {}, repeat);
    capture.OnWindowKey(event);
}

}  // namespace

// Last: Xlib defines macros (None, Bool, KeyPress) that other headers use as names.
#include "support/private_xvfb.h"

using namespace ORMUI;
using namespace keys_test;
using qxtest::InjectingDevice;
using qxtest::PrivateXvfb;
using qxtest::ScopedEnv;
using F = ButtonFunction;

namespace {

// A server whose keyboard focus is a window of another program.
class DialogCaptureOnXvfb : public KeysFixture {
protected:
    void SetUp() override
    {
        if (!server_.display())
            GTEST_SKIP() << "Xvfb could not start, so capture from the desktop cannot be tried here";
        server_.FocusAnotherWindow();
        display_ = std::make_unique<ScopedEnv>("DISPLAY", server_.name().c_str());
        Open();
    }

    // The server's own keyboard, not the synthetic devices typing goes through.
    InjectingDevice Keyboard() const
    {
        return InjectingDevice(server_.display(), server_.DeviceId(XISlaveKeyboard, "Xvfb keyboard"));
    }

    PrivateXvfb server_;
    std::unique_ptr<ScopedEnv> display_;
};

TEST_F(DialogCaptureOnXvfb, AKeyPressedInAnotherProgramLandsInTheDialog)
{
    ASSERT_TRUE(Pick(4, F::KeyboardKey, [&](Dialog& dialog) {
        ASSERT_TRUE(FocusKeyField(dialog));
        ASSERT_TRUE(dialog.CaptureReadsDesktop());
        EXPECT_EQ(dialog.GetControl(Dialog::kNote)->GetTitle(), "");
        InjectingDevice keyboard = Keyboard();
        ASSERT_TRUE(keyboard.IsOpen());
        keyboard.Key(37, true);  // left Ctrl: only the boxes make modifiers
        keyboard.Tap(54);
        keyboard.Key(37, false);
        ASSERT_TRUE(qxtest::WaitFor([&] { return KeyFieldText(dialog) == "C"; }, 3000));
        EXPECT_EQ(dialog.CapturedKey(), 'C');
        Check(dialog, Dialog::kCtrlBox);
        EXPECT_TRUE(ClickOk(dialog));
    }));
    const KeyMacroData row = Row(4);
    EXPECT_EQ(row.macro_value, 0x06);
    EXPECT_EQ(row.macro_value2, kModCtrl);
    EXPECT_EQ(row.macro_desc, "Ctrl + C");
}

TEST_F(DialogCaptureOnXvfb, TheProgramsOwnTypingIsNeverCaptured)
{
    DesktopTextOutput output;
    ASSERT_TRUE(output.IsConnected());
    ASSERT_NE(output.TypingKeyCode(), 0u);
    std::vector<RawInputEvent> seen;
    KeyCapture capture([&](const RawInputEvent& event) { seen.push_back(event); }, output.TypingKeyCode());
    ASSERT_TRUE(capture.ReadsDesktop());

    // Typed on the desktop: raw input leaves it out.
    for (const char16_t unit : std::u16string(u"[微笑]a1"))
        output.TypeUnit(unit);
    // Typed into our own window: its key events carry the borrowed keycode.
    for (bool released : {false, true})
        WindowKey(capture, released, output.TypingKeyCode(), 0x5B);
    InjectingDevice keyboard = Keyboard();
    ASSERT_TRUE(keyboard.IsOpen());
    keyboard.Tap(9);  // Esc, the last key
    ASSERT_TRUE(qxtest::WaitFor([&] { return seen.size() >= 2; }, 3000));
    qxtest::WaitFor([] { return false; }, 100);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].code, 0x1B);
    EXPECT_EQ(seen[0].released, 0);
    EXPECT_EQ(seen[1].code, 0x1B);
    EXPECT_EQ(seen[1].released, 1);
}

TEST_F(DialogCaptureOnXvfb, AKeySeenInTheWindowAndOnTheDesktopCountsOnceAndRepeatsAreNoReleases)
{
    std::vector<RawInputEvent> seen;
    KeyCapture capture([&](const RawInputEvent& event) { seen.push_back(event); }, 0);
    InjectingDevice keyboard = Keyboard();
    ASSERT_TRUE(keyboard.IsOpen());
    keyboard.Key(41, true);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !seen.empty(); }, 3000));
    // The same press from the window: a repeat. A repeated release is not fed.
    WindowKey(capture, false, 41, 0x66);
    WindowKey(capture, true, 41, 0x66, true);
    WindowKey(capture, false, 41, 0x66, true);
    keyboard.Key(41, false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return seen.size() >= 4; }, 3000));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, kRawKeyboardKey);
    EXPECT_EQ(seen[1].kind, kRawNothing);
    EXPECT_EQ(seen[2].kind, kRawNothing);
    EXPECT_EQ(seen[3].kind, kRawKeyboardKey);
    EXPECT_EQ(seen[3].released, 1);
}

TEST_F(DialogCaptureOnXvfb, AServerThatGoesAwayEndsTheReadingAndTheWindowsKeysStillCount)
{
    std::vector<RawInputEvent> seen;
    KeyCapture capture([&](const RawInputEvent& event) { seen.push_back(event); }, 0);
    ASSERT_TRUE(capture.ReadsDesktop());
    server_.Stop();
    ASSERT_TRUE(qxtest::WaitFor([&] { return !capture.ReadsDesktop(); }, 3000));
    EXPECT_EQ(capture.State(), RawInputState::ConnectionLost);
    // The event loop is not kept busy by a connection that stays readable.
    qxtest::WaitFor([] { return false; }, 50);
    WindowKey(capture, false, 54, 0x63);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].code, 'C');
}

}  // namespace
