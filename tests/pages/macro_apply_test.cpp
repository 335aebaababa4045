// From the macro page to the mouse: macros recorded and edited on the page,
// one given to a button, applied by the worker to a virtual mouse through the
// real transport; the macro memory the mouse then holds is byte for byte the
// image qxv9ctl dump-macro-image makes of the same database, and qxv9ctl
// macro show lists the events as the page does.
#include "macro_test_support.h"

#include "support/programs.h"
#include "worker/task_codes.h"
#include "worker/worker_test_support.h"

#include <sstream>

using namespace ORMUI;
using namespace macro_test;
using keys_test::kKeyA;
using keys_test::kKeyShift;

namespace {

class MacroApplyTest : public MacroFixture {
public:
    void SetUp() override
    {
        Open();
        ASSERT_EQ(RunTask(kTaskInitialRead), TaskResult::Succeeded);
    }

    TaskResult RunTask(int code) { return worker.Run(code); }

    qxtest::CtlRun Ctl(std::vector<std::string> args)
    {
        args.push_back("--db");
        args.push_back(t.File().string());
        return qxtest::RunCtl(args);
    }

    qxtest::TestDevice device{clock, VirtualKind::Cable};
    worker_test::PageWorker worker{clock, *device.manager, t.store, [this] { Page().Fill(); }};
};

// The bytes of dump-macro-image's lines "0040  32 00 42 ...", after its summary line.
std::vector<uint8_t> ImageBytes(const std::vector<std::string>& lines)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::istringstream row(lines[i]);
        std::string word;
        row >> word;  // the offset
        while (row >> word)
            bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return bytes;
}

TEST_F(MacroApplyTest, TheMouseHoldsTheImageQxv9ctlMakesOfTheRecordedMacros)
{
    // A recorded macro: Shift+A with measured pauses.
    const int burst = StoreMacro("Burst");
    ASSERT_TRUE(Get(MacroPage::kMeasuredPause)->Click());
    ASSERT_TRUE(ClickRecord());
    WindowKey(kKeyShift, false);
    clock.Advance(40);
    WindowKey(kKeyA, false);
    clock.Advance(90);
    WindowKey(kKeyA, true);
    clock.Advance(30);
    WindowClick(Get(MacroPage::kEventList));
    ASSERT_TRUE(ClickRecord());  // Shift still held: released at the end
    // Its first pause edited, and a second macro made of inserted events.
    ASSERT_TRUE(Events()->ClickItem(1));
    ASSERT_TRUE(Field(MacroPage::kValue)->UserType("250"));
    const int clicks = StoreMacro("Clicks");
    ASSERT_TRUE(Get(MacroPage::kInsert)->Click());
    ASSERT_TRUE(ChooseFromMenu(static_cast<int>(InsertKind::MousePair)));
    ASSERT_TRUE(Get(MacroPage::kInsert)->Click());
    ASSERT_TRUE(ChooseFromMenu(static_cast<int>(InsertKind::Pause)));

    KeyMacroData button;
    button.profile = 1;
    button.key_code = 4;
    button.macro_type = static_cast<int>(ButtonFunction::MacroPlay);
    button.macro_value = burst;
    button.macro_desc = "Burst";
    ASSERT_GT(t.store.SaveKeyAssignment(button), 0);
    ASSERT_EQ(RunTask(kTaskApply), TaskResult::Succeeded);

    const qxtest::CtlRun dump = Ctl({"dump-macro-image"});
    ASSERT_EQ(dump.exit, 0);
    ASSERT_GE(dump.lines.size(), 2u);
    EXPECT_EQ(dump.lines[0].rfind("2 macros, ", 0), 0u) << dump.lines[0];
    const std::vector<uint8_t> image = ImageBytes(dump.lines);
    const std::vector<uint8_t> memory = device.Memory().macro_memory;
    ASSERT_GT(image.size(), 64u);
    ASSERT_LE(image.size(), memory.size());
    EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.begin() + static_cast<long>(image.size())), image);

    // qxv9ctl lists each macro's events as the page shows them.
    for (const int id : {burst, clicks}) {
        const qxtest::CtlRun shown = Ctl({"macro", "show", std::to_string(id)});
        ASSERT_EQ(shown.exit, 0);
        const std::vector<MacroEventItem> stored = Stored(id);
        ASSERT_EQ(shown.lines.size(), stored.size() + 1);
        for (size_t i = 0; i < stored.size(); ++i) {
            const std::string& line = shown.lines[i + 1];
            EXPECT_NE(line.find(stored[i].text), std::string::npos) << line;
            const std::string value = EventValueText(stored[i].type, stored[i].value);
            EXPECT_EQ(line.substr(line.size() - value.size()), value) << line;
        }
    }
    EXPECT_EQ(StoredTexts(burst), (std::vector<std::string>{"↓  Shift", " -   250 ms", "↓  A", " -   90 ms", "↑  A",
                                                           " -   30 ms", "↓  LB", "↑  LB", "↑  Shift"}));
}

}  // namespace
