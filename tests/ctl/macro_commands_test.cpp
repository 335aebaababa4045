// qxv9ctl macros and macro show as a user runs them: every stored macro with
// its event count and play settings, one macro's events with their values in
// order, and clear refusals for ids that name no macro.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/macro_model.h"
#include "store/settings_store.h"
#include "support/programs.h"
#include "support/temp_folder.h"

namespace {

using T = MacroEventType;

using Outcome = qxtest::CtlRun;

MacroRecord Record(T type, int value, const std::string& desc, int stamp)
{
    // The stamp goes into delay_time. The five records below get stamps 1 to 5, matching their
    // order.
    MacroRecord record;
    record.type = static_cast<int>(type);
    record.value = value;
    record.desc = desc;
    record.delay_time = stamp;
    return record;
}

class MacroCommands : public testing::Test {
protected:
    void SetUp() override
    {
        // The db folder must exist before OpenForDevice on the temporary folder.
        std::filesystem::create_directories(folder.path() / "db");
        ASSERT_TRUE(store.OpenForDevice(folder.path(), "QX-V9"));
        std::vector<ProfileData> profiles;
        ASSERT_EQ(store.LoadProfiles(profiles), 1);

        MacroData fire;
        fire.name = "Fire at will";
        fire.play_type = kPlayCount;
        fire.play_times = 3;
        fire.delay_type = kDelayFixed;
        fire.delay_time = 40;
        // Fire at will is set to play 3 times with a fixed 40 delay. The macros command must print
        // this as "3 times" and "40 ms".
        fire_id = store.InsertMacro(fire);
        ASSERT_GT(fire_id, 0);
        ASSERT_TRUE(store.ReplaceMacroRecords(
            fire_id, {Record(T::KeyDown, 0xA0, PressText("Shift"), 1), Record(T::Pause, 40, PauseText(40), 2),
                      Record(T::MouseDown, 1, PressText("LB"), 3), Record(T::MoveBy, 0x8385, "←  5,↑  3", 4),
                      Record(T::KeyUp, 0xA0, ReleaseText("Shift"), 5)}));
        MacroData held;
        held.name = "Held";
        held.play_type = kPlayMode1;
        held.delay_type = kDelayNone;
        held_id = store.InsertMacro(held);
        ASSERT_GT(held_id, 0);
        // Closing the store here means the commands are the only ones using the database file
        // while they run.
        store.Close();
    }

    Outcome Ctl(std::vector<std::string> args)
    {
        args.push_back("--db");
        // DatabaseFile gives the same path that OpenForDevice used in SetUp, with the same "QX-V9"
        // name.
        args.push_back(SettingsStore::DatabaseFile(folder.path(), "QX-V9").string());
        return qxtest::RunCtl(args);
    }

    qxtest::TempFolder folder;
    SettingsStore store;
    int fire_id = 0;
    int held_id = 0;
};

// The words of a line, split at runs of spaces.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    // Each pass skips spaces, then cuts up to the next space. When find gives npos, substr takes
    // the rest of the line and the loop ends. For example, "  7  Held" gives {"7", "Held"}. Only
    // spaces split words, not tabs.
    while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
        const size_t end = line.find(' ', at);
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

TEST_F(MacroCommands, MacrosListsEachMacroWithItsEventsAndPlaySettings)
{
    const Outcome outcome = Ctl({"macros"});
    ASSERT_EQ(outcome.exit, 0);
    // Three lines are expected: lines[1] is Fire at will and lines[2] is Held, in insertion order.
    ASSERT_EQ(outcome.lines.size(), 3u);
    // Fire at will's row is id, 5 events, "3 times", "40 ms", then its name split into words.
    // Held's row below shows 0 events, "while held" and "none".
    EXPECT_EQ(Words(outcome.lines[1]), (std::vector<std::string>{std::to_string(fire_id), "5", "3", "times", "40",
                                                                  "ms", "Fire", "at", "will"}));
    EXPECT_EQ(Words(outcome.lines[2]),
              (std::vector<std::string>{std::to_string(held_id), "0", "while", "held", "none", "Held"}));
}

TEST_F(MacroCommands, MacroShowListsTheEventsInOrderWithTheirValues)
{
    const Outcome outcome = Ctl({"macro", "show", std::to_string(fire_id)});
    ASSERT_EQ(outcome.exit, 0);
    // One line is expected for the macro's name and count, then one line for each of its five
    // events.
    ASSERT_EQ(outcome.lines.size(), 6u);
    EXPECT_NE(outcome.lines[0].find("\"Fire at will\": 5 events"), std::string::npos) << outcome.lines[0];
    const std::vector<std::vector<std::string>> rows = {
        {"1", "↓", "Shift", "160"}, {"2", "-", "40", "ms", "40", "ms"}, {"3", "↓", "LB", "1"},
        {"4", "←", "5,↑", "3", "-5,", "-3"}, {"5", "↑", "Shift", "160"},
    };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Words(outcome.lines[i + 1]), rows[i]) << outcome.lines[i + 1];
}

TEST_F(MacroCommands, IdsThatNameNoMacroAreRefused)
{
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    const Case cases[] = {
        {{"macro", "show", "999"}, 1}, {{"macro", "show", "0"}, 2}, {{"macro", "show", "x1"}, 2},
        {{"macro", "show"}, 2},        {{"macro", "list", "1"}, 2}, {{"macros", "extra"}, 2},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Ctl(c.args);
        EXPECT_EQ(outcome.exit, c.exit) << c.args.back();
        // A refused command must leave lines empty, and the last argument labels the case that
        // failed.
        EXPECT_TRUE(outcome.lines.empty()) << c.args.back();
    }
}

}  // namespace
