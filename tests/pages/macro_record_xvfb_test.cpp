// Recording from the desktop on a private Xvfb: keys and a mouse button
// pressed while another program's window has the focus reach the macro page
// through the raw-input reader and are stored when recording stops.
#include "macro_test_support.h"

#include "text/lan_text.h"
#include "text/text_keys.h"

// Last: Xlib defines macros (None, Bool, KeyPress) that other headers use as names.
#include "support/private_xvfb.h"

using namespace macro_test;
using qxtest::InjectingDevice;
using qxtest::PrivateXvfb;
using qxtest::ScopedEnv;

namespace {

class MacroRecordOnXvfb : public MacroFixture {
protected:
    void SetUp() override
    {
        if (!server_.display())
            GTEST_SKIP() << "Xvfb could not start, so recording from the desktop cannot be tried here";
        server_.FocusAnotherWindow();
        display_ = std::make_unique<ScopedEnv>("DISPLAY", server_.name().c_str());
        Open();
    }

    // The server's own devices, not the synthetic ones the program's typing uses.
    InjectingDevice Keyboard() const
    {
        return InjectingDevice(server_.display(), server_.DeviceId(XISlaveKeyboard, "Xvfb keyboard"));
    }
    InjectingDevice Mouse() const
    {
        return InjectingDevice(server_.display(), server_.DeviceId(XISlavePointer, "Xvfb mouse"));
    }

    PrivateXvfb server_;
    std::unique_ptr<ScopedEnv> display_;
};

TEST_F(MacroRecordOnXvfb, KeysAndAClickInAnotherProgramAreRecorded)
{
    const int id = StoreMacro("Desktop");
    ASSERT_TRUE(Get(MacroPage::kNoPause)->Click());
    ASSERT_TRUE(ClickRecord());
    ASSERT_TRUE(Page().RecordsDesktop());
    EXPECT_EQ(Get(MacroPage::kRecordNote)->GetTitle(), LanText(kTextRecordingRuns));

    InjectingDevice keyboard = Keyboard();
    InjectingDevice mouse = Mouse();
    ASSERT_TRUE(keyboard.IsOpen());
    ASSERT_TRUE(mouse.IsOpen());
    keyboard.Key(50, true);  // left Shift, held to the end
    keyboard.Tap(38);        // A
    mouse.Button(3, true);   // right button
    mouse.Button(3, false);
    ASSERT_TRUE(qxtest::WaitFor([&] { return Events()->GetCount() >= 5; }, 3000));

    ASSERT_TRUE(ClickRecord());
    EXPECT_FALSE(Page().IsRecording());
    EXPECT_EQ(StoredTexts(id),
              (std::vector<std::string>{"↓  Shift", "↓  A", "↑  A", "↓  RB", "↑  RB", "↑  Shift"}));
    keyboard.Key(50, false);
    // The reader is gone: later keys are not recorded anywhere.
    keyboard.Tap(38);
    qxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ(StoredTexts(id).size(), 6u);
}

TEST_F(MacroRecordOnXvfb, ReachingTheLimitInTheMiddleOfTheReadersDeliveryStopsCleanly)
{
    std::vector<MacroEventItem> events;
    for (uint32_t i = 0; i < 197; ++i)
        events.push_back(Item(PauseText(10), MacroEventType::Pause, 10, i + 1));
    const int id = StoreMacro("Nearly full", events);
    ASSERT_TRUE(Get(MacroPage::kNoPause)->Click());
    ASSERT_TRUE(ClickRecord());
    ASSERT_TRUE(Page().RecordsDesktop());
    InjectingDevice keyboard = Keyboard();
    ASSERT_TRUE(keyboard.IsOpen());
    // Both presses reach the reader before it is read: the second stops the
    // recording while the reader is still handing out what it read.
    keyboard.Key(38, true);
    keyboard.Key(54, true);
    keyboard.Key(41, true);
    ASSERT_TRUE(qxtest::WaitFor([&] { return !Page().IsRecording(); }, 3000));
    const std::vector<std::string> stored = StoredTexts(id);
    ASSERT_EQ(stored.size(), 199u);
    EXPECT_EQ(stored[197], "↓  A");
    EXPECT_EQ(stored[198], "↑  A");
    for (unsigned key : {38u, 54u, 41u})
        keyboard.Key(key, false);
    qxtest::WaitFor([] { return false; }, 100);
    EXPECT_EQ(StoredTexts(id).size(), 199u);
}

}  // namespace
