// From the keys page to the mouse and back: every function the page offers,
// chosen in the lists and the dialog as a user would, applied by the worker to
// a virtual mouse through the real transport and checked as the 4-byte code
// in the button's slot; then read back from the mouse into a fresh database,
// which must hold the same assignments.
#include "keys_test_support.h"

#include "buttons/key_codes.h"
#include "protocol/device_commands.h"
#include "text/lan_text.h"
#include "worker/task_codes.h"
#include "worker/worker_test_support.h"

#include <array>
#include <functional>
#include <vector>

using namespace ORMUI;
using namespace keys_test;
using F = ButtonFunction;

namespace {

using Code = std::array<uint8_t, 4>;

class KeysApplyTest : public KeysFixture {
public:
    void SetUp() override
    {
        Open();
        RunTask(kTaskInitialRead);
        ASSERT_GT(t.store.AddMacro("Reload"), 0);
        fire = t.store.AddMacro("Fire");
        ASSERT_GT(fire, 0);
        UnlockLeftButton();
    }

    TaskResult RunTask(int code) { return worker.Run(code); }

    Code Slot(int key_code) { return device.ButtonSlot(profile, PositionForKeyCode(key_code)); }

    ManualClock clock;
    qxtest::TestDevice device{clock, VirtualKind::Cable};
    worker_test::PageWorker worker{clock, *device.manager, t.store, [this] { Page().Fill(); }};
    int fire = 0;
};

// One choice made on the page; `in_dialog` answers the dialog when it has one.
struct Choice {
    const char* name;
    int label;
    F function;
    std::function<void(Dialog&)> in_dialog;
    Code code;
};

std::function<void(Dialog&)> Value(int data)
{
    return [data](Dialog& dialog) {
        EXPECT_TRUE(PickValue(dialog, data));
        EXPECT_TRUE(ClickOk(dialog));
    };
}

std::function<void(Dialog&)> Keys(XKey key, std::vector<int> boxes)
{
    return [key, boxes](Dialog& dialog) {
        ASSERT_TRUE(FocusKeyField(dialog));
        TapKey(dialog, key);
        for (int box : boxes)
            Check(dialog, box);
        EXPECT_TRUE(ClickOk(dialog));
    };
}

TEST_F(KeysApplyTest, EveryFunctionReachesTheButtonsSlotAndReadsBackTheSame)
{
    const XKey f4{70, 0xFFC1, Qt::Key_F4};
    // Three rounds of one choice per button: every entry of the lists.
    const std::vector<std::vector<Choice>> rounds = {
        {
            {"right click", 1, F::RightClick, {}, {0x20, 0x02, 0x00, 0x00}},
            {"scroll up", 2, F::ScrollUp, {}, {0x21, 0x38, 0x01, 0x00}},
            {"DPI up", 3, F::DpiUp, {}, {0xF0, 0x01, 0x01, 0x00}},
            {"Ctrl+Shift+C", 4, F::KeyboardKey, Keys(kKeyC, {Dialog::kCtrlBox, Dialog::kShiftBox}),
             {0x10, 0x03, 0x06, 0x00}},
            {"macro Fire", 5, F::MacroPlay, Value(2), {0x70, 0x01, 0x01, 0x00}},
            {"volume up", 6, F::Multimedia, Value(6), {0x30, 0xE9, 0x00, 0x00}},
            {"show desktop", 7, F::SystemShortcut, Value(5), {0x10, 0x08, 0x07, 0x00}},
            {"emoji 5", 8, F::Emoji, Value(5), {0x50, 0x05, 0x00, 0x00}},
        },
        {
            {"middle click", 1, F::MiddleClick, {}, {0x20, 0x04, 0x00, 0x00}},
            {"forward", 2, F::ForwardClick, {}, {0x20, 0x10, 0x00, 0x00}},
            {"back", 3, F::BackwardClick, {}, {0x20, 0x08, 0x00, 0x00}},
            {"scroll down", 4, F::ScrollDown, {}, {0x21, 0x38, 0xFF, 0x00}},
            {"DPI down", 5, F::DpiDown, {}, {0xF0, 0x01, 0x02, 0x00}},
            {"DPI cycle", 6, F::DpiCycle, {}, {0xF0, 0x01, 0x03, 0x00}},
            {"disabled wheel down", 7, F::Disabled, {}, {0x00, 0x38, 0xFF, 0x00}},
            {"device function 1", 8, F::DeviceControl1, {}, {0xF0, 0x02, 0x01, 0x00}},
        },
        {
            {"left click", 1, F::LeftClick, {}, {0x20, 0x01, 0x00, 0x00}},
            {"device function 2", 2, F::DeviceControl2, {}, {0xF0, 0x02, 0x02, 0x00}},
            {"device function 3", 3, F::DeviceControl3, {}, {0xF0, 0x02, 0x03, 0x00}},
            {"disabled side button", 4, F::Disabled, {}, {0x00, 0x10, 0x00, 0x00}},
            {"Alt+F4", 5, F::KeyboardKey, Keys(f4, {Dialog::kAltBox}), {0x10, 0x04, 0x3D, 0x00}},
            {"mute", 6, F::Multimedia, Value(8), {0x30, 0xE2, 0x00, 0x00}},
            {"copy", 7, F::SystemShortcut, Value(11), {0x10, 0x01, 0x06, 0x00}},
            {"last emoji", 8, F::Emoji, Value(109), {0x50, 0x6D, 0x00, 0x00}},
        },
    };
    for (const std::vector<Choice>& round : rounds) {
        for (const Choice& c : round) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(Pick(c.label, c.function, c.in_dialog));
            ASSERT_EQ(Row(KeyCodeOfLabel(c.label)).macro_type, int(c.function));
        }
        ASSERT_EQ(RunTask(kTaskApply), TaskResult::Succeeded);
        std::vector<KeyMacroData> assigned;
        t.store.ListKeyAssignments(profile, assigned);
        for (const Choice& c : round) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Slot(KeyCodeOfLabel(c.label)), c.code);
        }

        // The mouse read into a database that never saw the page: the same
        // assignments, the macro found by its place in the same macro list.
        qxtest::TestStore fresh;
        ASSERT_GT(fresh.store.AddMacro("Reload"), 0);
        ASSERT_GT(fresh.store.AddMacro("Fire"), 0);
        CommandContext command{*device.manager, fresh.store, profile, {}, {}};
        DeviceReading reading;
        ASSERT_TRUE(ReadAll(command, reading));
        std::vector<KeyMacroData> read;
        fresh.store.ListKeyAssignments(profile, read);
        ASSERT_EQ(read.size(), assigned.size());
        for (size_t i = 0; i < read.size(); ++i) {
            SCOPED_TRACE(read[i].key_code);
            EXPECT_EQ(read[i].key_code, assigned[i].key_code);
            EXPECT_EQ(read[i].macro_type, assigned[i].macro_type);
            EXPECT_EQ(read[i].macro_value, assigned[i].macro_value);
            EXPECT_EQ(read[i].macro_value2, assigned[i].macro_value2);
            EXPECT_EQ(ShownText(read[i]), ShownText(assigned[i]));
        }
    }
}

TEST_F(KeysApplyTest, AButtonGivenBackItsDefaultSendsTheDefaultCode)
{
    ASSERT_TRUE(Pick(8, F::DpiUp));
    ASSERT_EQ(RunTask(kTaskApply), TaskResult::Succeeded);
    EXPECT_EQ(Slot(6), (Code{0xF0, 0x01, 0x01, 0x00}));
    // The keyboard dialog's OK without a key or a box gives back the default.
    ASSERT_TRUE(Pick(8, F::KeyboardKey, [](Dialog& dialog) { EXPECT_TRUE(ClickOk(dialog)); }));
    ASSERT_EQ(RunTask(kTaskApply), TaskResult::Succeeded);
    EXPECT_EQ(Slot(6), (Code{0x21, 0x55, 0x00, 0x00}));
    EXPECT_EQ(List(8)->GetTitle(), LanText(90));
}

}  // namespace
