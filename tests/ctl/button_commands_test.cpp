// qxv9ctl buttons and assign as a user runs them: every function assign
// takes lands in the database as the keys page would store it, everything the
// page would not allow is refused with exit status 2 and changes nothing,
// buttons lists what the page shows, and apply then puts it in a running
// virtual mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "buttons/button_labels.h"
#include "buttons/key_codes.h"
#include "store/settings_store.h"
#include "support/programs.h"
#include "support/temp_folder.h"
#include "text/lan_text.h"

namespace {

using F = ButtonFunction;

using Outcome = qxtest::CtlRun;

// Runs the command-line program as a child process against a temporary database and checks its
// assign, buttons, help and apply commands. SetUp makes the database, loads it once so profiles
// exist, adds two macros and closes the store, so the program opens the file itself. Ctl appends
// --db with that file's path unless told not to. Rows and Row open the file with a fresh
// SettingsStore for each check, so every assertion sees what the child process committed. The last
// test also starts a virtual mouse so apply has somewhere to send the stored buttons.
class ButtonCommands : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(folder.path() / "db");
        ASSERT_TRUE(store.OpenForDevice(folder.path(), "QX-V9"));
        std::vector<ProfileData> profiles;
        ASSERT_EQ(store.LoadProfiles(profiles), 1);
        // Two macros are added so the macro case below must pick one by its full name. "Fire at
        // will" is the second one added, its id is kept in reload, and its stored row expects
        // value 2.
        ASSERT_GT(store.AddMacro("Reload"), 0);
        reload = store.AddMacro("Fire at will");
        ASSERT_GT(reload, 0);
        // qxv9ctl opens the file itself.
        store.Close();
    }

    Outcome Ctl(std::vector<std::string> args, bool with_db = true)
    {
        if (with_db) {
            args.push_back("--db");
            // The path comes from the same folder and device name that SetUp opened, so the
            // program edits the file the fixture made.
            args.push_back(SettingsStore::DatabaseFile(folder.path(), "QX-V9").string());
        }
        return qxtest::RunCtl(args);
    }

    // The rows of `profile`, read from the file as the program would.
    std::vector<KeyMacroData> Rows(int profile = 1)
    {
        // A new store for every read, so nothing held from SetUp can hide what the child process
        // wrote.
        SettingsStore reader;
        std::vector<KeyMacroData> rows;
        EXPECT_TRUE(reader.OpenForDevice(folder.path(), "QX-V9"));
        reader.ListKeyAssignments(profile, rows);
        return rows;
    }
    // Looks only at profile 1. No row means the button is at its default, as the end of
    // AssignStoresWhatThePageWouldStore checks after assigning default.
    std::optional<KeyMacroData> Row(int key_code)
    {
        for (const KeyMacroData& row : Rows()) {
            if (row.key_code == key_code)
                return row;
        }
        return std::nullopt;
    }

    qxtest::TempFolder folder;
    SettingsStore store;
    int reload = 0;
};

TEST_F(ButtonCommands, AssignStoresWhatThePageWouldStore)
{
    struct Case {
        std::vector<std::string> args;
        int key_code;
        F function;
        int value;
        int value2;
        std::string desc;
    };
    // Each case gives the words after assign, the key_code the row is stored under, and the
    // expected type, values and description. Labels and key codes differ for the last three
    // buttons: label 6 is stored as 7, label 7 as 8 and label 8 as 6, while labels 2 to 5 keep
    // their number. Key words may be split across arguments and written in any letter case. A lone
    // win stores key 0 with the modifier bit, while windows is a key of its own.
    const std::vector<Case> cases = {
        {{"4", "key", "ctrl+shift+c"}, 4, F::KeyboardKey, 0x06, kModCtrl | kModShift, "Shift+ Ctrl + C"},
        {{"4", "key", "Alt", "+", "Page", "Up"}, 4, F::KeyboardKey, 0x4B, kModAlt, "Alt + Page Up"},
        {{"4", "key", "ctrl+num +"}, 4, F::KeyboardKey, 0x57, kModCtrl, "Ctrl + Num +"},
        {{"4", "key", "win"}, 4, F::KeyboardKey, 0, kModWin, "Win"},
        {{"4", "key", "windows"}, 4, F::KeyboardKey, 0xE3, 0, "Windows"},
        {{"5", "macro", "Fire", "at", "will"}, 5, F::MacroPlay, 2, 0, "Fire at will"},
        {{"6", "dpi-up"}, 7, F::DpiUp, 1, 0, "150"},
        {{"7", "Scroll-Down"}, 8, F::ScrollDown, 1, 0, "128"},
        {{"8", "disabled"}, 6, F::Disabled, 1, 0, "162"},
        {{"3", "emoji", "1"}, 3, F::Emoji, 1, 0, "表情符号"},
        {{"2", "multimedia", "volume-up"}, 2, F::Multimedia, 6, 0, "175"},
        {{"2", "shortcut", "copy"}, 2, F::SystemShortcut, 11, 0, "31"},
        {{"2", "device-3"}, 2, F::DeviceControl3, 1, 0, "155"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        std::vector<std::string> args{"assign"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome outcome = Ctl(args);
        ASSERT_EQ(outcome.exit, 0);
        // Several cases reuse a button, and each assign overwrites the row, so the row read here
        // is the one this case just stored.
        const auto row = Row(c.key_code);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->macro_type, int(c.function));
        EXPECT_EQ(row->macro_value, c.value);
        EXPECT_EQ(row->macro_value2, c.value2);
        EXPECT_EQ(row->macro_desc, c.desc);
        // Exactly one printed line, which holds the label as typed and the same text ShownText
        // gives for the stored row. This ties the program's output to what the page displays.
        ASSERT_EQ(outcome.lines.size(), 1u);
        EXPECT_NE(outcome.lines[0].find("button " + c.args[0] + " = " + ShownText(*row)), std::string::npos)
            << outcome.lines[0];
    }
    // The default back: no row.
    ASSERT_EQ(Ctl({"assign", "2", "default"}).exit, 0);
    EXPECT_FALSE(Row(2).has_value());
}

TEST_F(ButtonCommands, AssignRefusesWhatThePageWouldNotAllowAndChangesNothing)
{
    // A row stored beforehand gives the refusals something to leave untouched; afterwards every
    // row's key code and type are compared.
    ASSERT_EQ(Ctl({"assign", "4", "dpi-down"}).exit, 0);
    const std::vector<KeyMacroData> before = Rows();
    // The refusals cover a locked button, labels outside 1 to 8 or not plain digits, and a missing
    // function or key. They also cover an unknown or modifier-only key, an extra word after
    // dpi-up, and unknown function names. For macros, case matters: "reload" misses "Reload". The
    // rest are multimedia and shortcut names that are not offered, and emoji numbers 0, 110,
    // non-digits, or a number followed by a second one.
    const std::vector<std::vector<std::string>> refused = {
        {"1", "right-click"},  // the left button is locked
        {"9", "disabled"},         {"0", "disabled"},        {"4x", "disabled"},      {"-1", "disabled"},
        {"4"},                     {"4", "key"},             {"4", "key", "bogus"},   {"4", "key", "ctrl+"},
        {"4", "key", "ctrl+f13"},  {"4", "double-click"},    {"4", "dpi-up", "now"},  {"5", "macro", "Nope"},
        {"5", "macro", "reload"},  {"2", "multimedia", "media-player"},               {"2", "multimedia"},
        {"2", "shortcut", "f5"},   {"3", "emoji", "0"},      {"3", "emoji", "110"},   {"3", "emoji", "1x"},
        {"3", "emoji", "1", "2"},  {"4", "device-function-55"},
    };
    for (const std::vector<std::string>& words : refused) {
        std::string text;
        for (const std::string& word : words)
            text += word + " ";
        SCOPED_TRACE(text);
        std::vector<std::string> args{"assign"};
        args.insert(args.end(), words.begin(), words.end());
        const Outcome outcome = Ctl(args);
        // Every refusal must exit with status 2 and print no lines.
        EXPECT_EQ(outcome.exit, 2);
        EXPECT_TRUE(outcome.lines.empty());
    }
    const std::vector<KeyMacroData> after = Rows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].key_code, before[i].key_code);
        EXPECT_EQ(after[i].macro_type, before[i].macro_type);
    }
    // Unlocked, the left button takes a function too.
    ASSERT_EQ(Ctl({"set", "leftbtn_lock", "0"}).exit, 0);
    ASSERT_EQ(Ctl({"assign", "1", "right-click"}).exit, 0);
    EXPECT_EQ(Row(1)->macro_type, int(F::RightClick));
}

TEST_F(ButtonCommands, AssignTakesAnotherProfile)
{
    // --profile 4 writes only to profile 4, so profile 1 stays without rows. Profile 6 is outside
    // the range and is refused with status 2.
    ASSERT_EQ(Ctl({"assign", "3", "dpi-cycle", "--profile", "4"}).exit, 0);
    EXPECT_EQ(Rows(4).size(), 1u);
    EXPECT_TRUE(Rows(1).empty());
    EXPECT_EQ(Ctl({"assign", "3", "dpi-cycle", "--profile", "6"}).exit, 2);
}

TEST_F(ButtonCommands, ButtonsListsTheEightAsThePageShowsThem)
{
    ASSERT_EQ(Ctl({"assign", "4", "key", "ctrl+shift+c"}).exit, 0);
    ASSERT_EQ(Ctl({"assign", "5", "macro", "Reload"}).exit, 0);
    ASSERT_EQ(Ctl({"assign", "3", "emoji", "2"}).exit, 0);
    const Outcome outcome = Ctl({"buttons"});
    ASSERT_EQ(outcome.exit, 0);
    // Label, the words that make the function again, the page's text.
    const auto line = [](int label, const std::string& words, const std::string& text) {
        std::string padded = words;
        // The command words are padded to at least 28 characters and never cut. For example,
        // "left-click (default)" has 20 characters, so eight spaces follow it before the
        // separating space and the page text.
        padded.resize(std::max<size_t>(padded.size(), 28), ' ');
        return "  " + std::to_string(label) + "  " + padded + " " + text;
    };
    // The header names the current profile and says button 1 is locked. Buttons without a row show
    // their default word, and label 8 shows only "(default)". The emoji row appends a bracketed
    // suffix to the page's text.
    const std::vector<std::string> expected = {
        "profile 1 (current); button 1 is locked",
        line(1, "left-click (default)", LanText(121)),
        line(2, "right-click (default)", LanText(122)),
        line(3, "emoji 2", LanText(950) + " [撇嘴]"),
        line(4, "key ctrl+shift+c", "Shift+ Ctrl + C"),
        line(5, "macro \"Reload\"", "Reload"),
        line(6, "scroll-up (default)", LanText(127)),
        line(7, "scroll-down (default)", LanText(128)),
        line(8, "(default)", LanText(90)),
    };
    EXPECT_EQ(outcome.lines, expected);
}

TEST_F(ButtonCommands, HelpListsEveryFunctionName)
{
    const Outcome outcome = Ctl({"--help"}, false);
    ASSERT_EQ(outcome.exit, 0);
    // Lines are joined with newlines so each name can be found on whatever line it sits. --help
    // runs with with_db false, so no --db is added.
    std::string help;
    for (const std::string& line : outcome.lines)
        help += line + "\n";
    for (const char* name :
         {"buttons", "assign BUTTON FUNCTION", "left-click", "middle-click", "right-click", "forward", "back",
          "scroll-up", "scroll-down", "dpi-up", "dpi-down", "dpi-cycle", "device-1", "device-2", "device-3",
          "disabled", "default", "key [ctrl+][shift+][alt+][win+]KEY", "macro NAME", "play-pause", "stop",
          "previous", "next", "volume-up", "volume-down", "mute", "brightness-up", "brightness-down", "calculator",
          "file-manager", "show-desktop", "browser", "email", "switch-window", "screenshot", "copy", "paste", "cut",
          "emoji N"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
}

TEST_F(ButtonCommands, ApplySendsTheAssignmentToARunningVirtualMouse)
{
    qxtest::ChildProcess mouse;
    // A virtual mouse of kind cable runs for the length of the test. apply sends to it, and
    // virtual show reports what it holds.
    ASSERT_TRUE(qxtest::StartVirtualMouse(mouse, {"--kind", "cable"}, "cable"));
    ASSERT_EQ(Ctl({"assign", "4", "key", "ctrl+shift+c"}).exit, 0);
    ASSERT_EQ(Ctl({"assign", "8", "emoji", "7"}).exit, 0);
    ASSERT_EQ(Ctl({"apply"}).exit, 0);
    const Outcome shown = Ctl({"virtual", "show"}, false);
    ASSERT_EQ(shown.exit, 0);
    // Profile 1's button table: position 4 is button 4, position 5 the eighth label's button.
    std::string buttons;
    // Keeps the line after the last line that starts with "profile 1:". The bound i + 1 < size
    // keeps i + 1 in range. If no such line exists, buttons stays empty and the comparison fails.
    for (size_t i = 0; i + 1 < shown.lines.size(); ++i) {
        if (shown.lines[i].rfind("profile 1:", 0) == 0)
            buttons = shown.lines[i + 1];
    }
    EXPECT_EQ(buttons,
              "  buttons: 20 01 00 00 20 02 00 00 20 04 00 00 20 08 00 00 10 03 06 00 50 07 00 00 21 38 01 00 "
              "21 38 ff 00 00 00 00 00");
}

}  // namespace
