// qxv9ctl as a user runs it, as a process: strict numbers, a --db that names
// no file, files it cannot use, refusals that say what and why, and two
// copies (or the window) working on one database or one mouse at once.
#include "macros/macro_model.h"
#include "platform/user_folders.h"
#include "store/settings_store.h"
#include "support/child_process.h"
#include "support/programs.h"
#include "support/sqlite_probe.h"
#include "support/store_probe.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace qxtest;
using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// Runs the control program as a separate process with its own home, configuration and runtime
// folders. The tests check strict number parsing, which commands may create or change a database,
// how unusable files and folders are named, and how names are escaped for the terminal. They also
// run two copies at once against one database or one mouse. CtlTest builds the environment and
// starts virtual mice in the private runtime folder, MakeDb and Db make and name databases, and
// the free helpers build macro steps, read the mouse's report log and query files directly. Every
// run and every line read from a child waits at most kPatienceMs, one minute.
constexpr int kPatienceMs = 60000;

// A private home, configuration and runtime folder for the programs.
class CtlTest : public testing::Test {
protected:
    CtlTest()
    {
        fs::create_directories(folder_.path() / ".config");
        fs::create_directories(Runtime());
        // The runtime folder is made owner-only, replacing whatever the umask left. The runtime
        // folder test later points the programs at a folder without these permissions.
        fs::permissions(Runtime(), fs::perms::owner_all, fs::perm_options::replace);
    }

    fs::path Runtime() const { return folder_.path() / "run"; }

    std::map<std::string, std::string> Env(std::map<std::string, std::string> more = {}) const
    {
        // emplace keeps any value the caller already gave, so a test can override HOME or an XDG
        // folder, as the runtime folder test does with XDG_RUNTIME_DIR.
        more.emplace("HOME", folder_.path().string());
        more.emplace("XDG_CONFIG_HOME", (folder_.path() / ".config").string());
        more.emplace("XDG_RUNTIME_DIR", Runtime().string());
        return more;
    }

    ProgramRun Ctl(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) const
    {
        // The program is taken from the test executable's folder and given the private
        // environment, plus any extra variables the caller passes.
        return RunProgram((ExecutableFolder() / "qxv9ctl").string(), args, Env(std::move(env)), kPatienceMs);
    }

    // Makes the mouse's profiles 1 and 3 hold light mode 5, sent from a
    // database of their own.
    void LightModeFiveOnTheMouse() const
    {
        // The source database sits in its own folder, so the mouse is changed without touching the
        // database a test later reads into.
        const fs::path source = MakeDb("source", [](SettingsStore& store) {
            for (int profile : {1, 3})
                ASSERT_TRUE(store.UpdateConfig(profile, [](ConfigValues& v) { v.light_mode = 5; }));
        });
        for (const char* profile : {"1", "3"}) {
            // Only profiles 1 and 3 are applied, one --profile at a time, so only they hold light
            // mode 5 on the mouse. The read tests rely on profile 1 reading back as 5.
            const ProgramRun run = Ctl({"apply", "--profile", profile, "--db", source.string()});
            ASSERT_EQ(run.code, 0) << run.output;
        }
    }

    bool StartMouse(ChildProcess& mouse, std::vector<std::string> more = {}) const
    {
        std::vector<std::string> args{"--kind", "cable"};
        args.insert(args.end(), more.begin(), more.end());
        // The virtual mouse gets the same environment and runtime folder as each program run, so
        // both look in one place.
        return StartVirtualMouse(mouse, args, "cable", Env(), Runtime());
    }

    // <temp>/<name>/db/<name>_data_qvd.db, as --db takes it.
    fs::path Db(const std::string& name) const
    {
        return SettingsStore::DatabaseFile(folder_.path() / name, name);
    }

    // A database with its default profiles and what `fill` adds.
    fs::path MakeDb(const std::string& name, const std::function<void(SettingsStore&)>& fill = {}) const
    {
        // fill runs after LoadProfiles has returned 1 on the new file, so UpdateConfig in it
        // changes profiles that already exist.
        SettingsStore store;
        EXPECT_TRUE(store.OpenForDevice(folder_.path() / name, name));
        std::vector<ProfileData> profiles;
        EXPECT_EQ(store.LoadProfiles(profiles), 1);
        if (fill)
            fill(store);
        return Db(name);
    }

    TempFolder folder_;
};

MacroRecord Step(MacroEventType type, int value)
{
    MacroRecord step;
    step.type = static_cast<int>(type);
    step.value = value;
    return step;
}

void AddMacro(SettingsStore& store, const std::string& name, const std::vector<MacroRecord>& steps)
{
    // An ASSERT inside this void helper returns only from the helper, so the calling test carries
    // on after a failure here.
    const int id = store.AddMacro(name);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(store.ReplaceMacroRecords(id, steps));
}

// The reports the mouse took, in order, from its --log file.
std::vector<std::string> Requests(const fs::path& log)
{
    // The whole log is read on every call. Callers take a count first and slice off what was there
    // before.
    std::vector<std::string> requests;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        // Only lines starting with "> " count as reports; anything else in the log is dropped.
        if (line.rfind("> ", 0) == 0)
            requests.push_back(line);
    }
    return requests;
}

std::vector<std::string> Join(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    std::vector<std::string> both = a;
    both.insert(both.end(), b.begin(), b.end());
    return both;
}

TEST_F(CtlTest, VirtualEmojiSaysWhenThisDesktopLetsNoProgramType)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    // No X server, a Wayland compositor that does not answer, no desktop portal.
    const ProgramRun run = Ctl({"virtual", "emoji", "1"},
                               {{"DISPLAY", ""},
                                {"WAYLAND_DISPLAY", "qx-v9-no-compositor"},
                                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (folder_.path() / "no-bus").string()}});
    // A desktop where no program may type still ends with status 0. The typing method is reported
    // as none, with the reason.
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("emoji 1\ntyping: none: this desktop does not let programs type\n"));
}

TEST_F(CtlTest, NumbersAreDigitsOnly)
{
    const fs::path db = MakeDb("numbers");
    // Each of these is a usage error with status 2. A number must be plain digits with no sign,
    // space, point, hex prefix or empty string, and it must be in range. So profile 6 and
    // exit-after values of 0 and -1 are refused too.
    const std::vector<std::vector<std::string>> kUsageErrors = {
        {"read", "--profile", "1.5"},
        {"read", "--profile", " 2"},
        {"read", "--profile", "3abc"},
        {"read", "--profile", "+2"},
        {"read", "--profile", ""},
        {"read", "--profile", "6"},
        {"set", "dpi_index", "1", "--profile", "0x2", "--db", db.string()},
        {"set", "dpi_index", " 1", "--db", db.string()},
        {"monitor", "--exit-after", "1.0"},
        {"monitor", "--exit-after", "-1"},
        {"monitor-devices", "--exit-after", "2abc"},
        {"monitor-devices", "--exit-after", "0"},
    };
    for (const auto& args : kUsageErrors) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ProgramRun run = Ctl(args);
        EXPECT_EQ(run.code, 2) << run.output;
    }
    // The same set written with plain digits lands in profile 2, so the refusals were about the
    // numbers and not the command.
    const ProgramRun good = Ctl({"set", "dpi_index", "3", "--profile", "2", "--db", db.string()});
    EXPECT_EQ(good.code, 0) << good.output;
    EXPECT_EQ(QueryValue(db, "SELECT value FROM t_configdata WHERE profile = 2 AND key = 'dpi_index'"), "3");
}

// A typo in --db must not become a fresh database of defaults that apply
// then sends to the mouse.
TEST_F(CtlTest, OnlyReadMakesADatabase)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    // Db only builds a path; nothing is created at it.
    const fs::path typo = Db("typo");
    const std::vector<std::vector<std::string>> kCommands = {
        {"apply", "--db", typo.string()},
        {"set", "dpi_index", "1", "--db", typo.string()},
        {"monitor", "--exit-after", "1", "--db", typo.string()},
        {"dump-macro-image", "--db", typo.string()},
        {"apply"},
    };
    for (const auto& args : kCommands) {
        SCOPED_TRACE(testing::PrintToString(args));
        const ProgramRun run = Ctl(args);
        EXPECT_EQ(run.code, 1);
        // Commands with arguments name the typo path. A bare apply falls back to the default file
        // under Documents in the private home, which also does not exist.
        const fs::path named = args.size() > 1 ? typo
                                               : SettingsStore::DatabaseFile(
                                                     SettingsStore::ModelFolder(folder_.path() / "Documents"), "QX-V9");
        EXPECT_THAT(run.output, HasSubstr("no settings database " + named.string()));
        // Beyond the message, the file must still be absent, so the failed command created
        // nothing.
        EXPECT_FALSE(fs::exists(named));
    }
    const ProgramRun shown = Ctl({"virtual", "show"});
    // The running mouse reports no macro downloads, so the failed applies sent it nothing.
    EXPECT_THAT(shown.output, HasSubstr(", 0 macro downloads"));

    const ProgramRun read = Ctl({"read", "--db", typo.string()});
    EXPECT_EQ(read.code, 0) << read.output;
    // Only read creates the file, and it fills it with five profiles.
    EXPECT_EQ(Count(typo, "t_profile_data"), 5);
    mouse.Signal(SIGTERM);
}

// The battery notices the window gives, on standard output: each crossing
// once, nothing while charging, and a charge seen to its end.
TEST_F(CtlTest, MonitorSaysTheBatteryNoticesOncePerCrossing)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    const fs::path db = MakeDb("watch");
    // Pairs of level and state, with 1 while charging. The expected notices are: low at 14, none
    // at 13 because that crossing was already reported, none at 30 while charging, full at 100,
    // and almost empty at 4.
    const std::vector<std::pair<int, int>> kReadings = {{14, 0}, {13, 0}, {30, 1}, {100, 1}, {4, 0}};
    ChildProcess monitor;
    ASSERT_TRUE(monitor.Start((ExecutableFolder() / "qxv9ctl").string(),
                              {"monitor", "--db", db.string(), "--exit-after", std::to_string(kReadings.size())},
                              Env()));
    // Readings are sent only after the first line says the monitor is watching, so none are sent
    // before it listens.
    const std::optional<std::string> first = monitor.ReadLine(kPatienceMs);
    ASSERT_TRUE(first);
    EXPECT_THAT(*first, HasSubstr("watching"));
    for (const auto& [level, state] : kReadings) {
        const ProgramRun sent = Ctl({"virtual", "battery", std::to_string(level), std::to_string(state)});
        ASSERT_EQ(sent.code, 0) << sent.output;
    }
    std::vector<std::string> notices;
    int readings = 0;
    // The loop ends when ReadLine gives no line. That happens once the monitor exits after the
    // given count of readings, or when the patience runs out.
    while (const std::optional<std::string> line = monitor.ReadLine(kPatienceMs)) {
        readings += line->starts_with("battery ");
        if (line->starts_with("notice: "))
            notices.push_back(*line);
    }
    EXPECT_EQ(monitor.Wait(kPatienceMs), 0);
    EXPECT_EQ(readings, int(kReadings.size()));
    const std::vector<std::string> expected = {
        "notice: Battery low: The mouse's battery is at 14%. Connect the cable to charge it.",
        "notice: Charging complete: The mouse's battery is full (100%). You can unplug the cable.",
        "notice: Battery almost empty: The mouse's battery is at 4% and will run out soon. Connect the cable now.",
    };
    EXPECT_EQ(notices, expected);
    mouse.Signal(SIGTERM);
}

TEST_F(CtlTest, FilesThatCannotBeUsedAreNamedWithTheReason)
{
    // A folder standing at the database path must be named as the reason, with status 1.
    const fs::path in_the_way = Db("folder");
    fs::create_directories(in_the_way);
    const ProgramRun folder = Ctl({"set", "dpi_index", "1", "--db", in_the_way.string()});
    EXPECT_EQ(folder.code, 1);
    EXPECT_THAT(folder.output, HasSubstr(in_the_way.string() + ": a folder stands in its place"));

    struct Case {
        const char* name;
        std::optional<std::string> config;
        const char* says;
    };
    // The shared opening of config.xml, which each case below finishes differently.
    const std::string mouse = "<config><device><mouse name=\"QX-V9\" device_type=\"101\" device_attr=\"QX-V9\">";
    const Case kCases[] = {
        {"no config.xml", std::nullopt, "config.xml is missing, so no mouse can be recognised"},
        {"a damaged config.xml", "<config><device><mouse",
         "config.xml is damaged (it is not a well-formed XML document), so no mouse can be recognised"},
        {"a mouse without a mode", mouse + "</mouse></device></config>",
         "config.xml is damaged (no mouse in it has a mode the program knows)"},
        {"a vendor id that is not hexadecimal",
         mouse + "<mode value=\"0\" vid=\"0x35G4\" pid=\"0xF5A1\"/></mouse></device></config>",
         "config.xml is damaged (mouse \"QX-V9\", mode value=\"0\": vid=\"0x35G4\" is not a hexadecimal id)"},
    };
    const fs::path db = MakeDb("good");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh resource folder for each case. In the missing-file case it stays empty.
        TempFolder resources;
        if (c.config)
            WriteBytes(resources / "config.xml", *c.config);
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"list"}, {"info"}, {"apply", "--db", db.string()}, {"read", "--db", db.string()}}) {
            SCOPED_TRACE(args[0]);
            // The resource folder variable points the program at this folder. Each command that
            // needs the mouse list must then blame config.xml rather than report that no mouse was
            // found.
            const ProgramRun run = Ctl(args, {{"QXV9_RESOURCE_DIR", resources.path().string()}});
            EXPECT_EQ(run.code, 1);
            EXPECT_THAT(run.output, HasSubstr((resources / "config.xml").string() + " is"));
            EXPECT_THAT(run.output, HasSubstr(c.says));
            EXPECT_THAT(run.output, testing::Not(HasSubstr("no QX-V9 mouse found")));
        }
    }
}

// set takes what the store keeps and a profile file brings: any code that
// fits its byte, a range within what the wire carries; nothing else.
TEST_F(CtlTest, SetTakesTheValuesTheStoreKeeps)
{
    const fs::path db = MakeDb("set");
    struct Case {
        const char* key;
        const char* value;
        int code;
    };
    // The edges for each key: report_rate takes 0 but not 256, dpi_index takes -1 and 6 but not
    // 255, dpi_group0_value takes 26000 but not 26001, and leftbtn_lock refuses 2.
    const Case kCases[] = {
        {"report_rate", "7", 0},        {"report_rate", "0", 0},          {"report_rate", "256", 2},
        {"dpi_index", "-1", 0},         {"dpi_index", "6", 0},            {"dpi_index", "255", 2},
        {"dpi_count", "0", 0},          {"liftoff_height", "3", 0},       {"dpi_group0_value", "26000", 0},
        {"dpi_group0_value", "26001", 2}, {"report_rate", "abc", 2},      {"leftbtn_lock", "2", 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        const ProgramRun run = Ctl({"set", c.key, c.value, "--db", db.string()});
        EXPECT_EQ(run.code, c.code) << run.output;
        const std::string stored =
            QueryValue(db, std::string("SELECT value FROM t_configdata WHERE profile = 1 AND key = '") + c.key + "'");
        // On a refusal, the stored value must differ from the one asked for, since the value
        // already in place is left as it was.
        if (c.code == 0) {
            EXPECT_EQ(stored, c.value);
        } else {
            EXPECT_NE(stored, c.value);
        }
    }
}

// Names from an old database or a hostile file reach the terminal without a
// control character: no escape sequence runs, no row splits.
TEST_F(CtlTest, NamesNeverCarryControlCharactersToTheTerminal)
{
    const fs::path db = MakeDb("names", [](SettingsStore& store) {
        // The names carry escape sequences, a newline, a carriage return and a C1 control written
        // as two UTF-8 bytes.
        AddMacro(store, "\x1B]0;owned\x07\x1B[2Jred", {Step(MacroEventType::KeyDown, 0x41)});
        AddMacro(store, "two\nlines\rback", {Step(MacroEventType::KeyDown, 0x41)});
        AddMacro(store, "c1\xC2\x9B" "31m", {Step(MacroEventType::KeyDown, 0x41)});
    });
    const ProgramRun macros = Ctl({"macros", "--db", db.string()});
    ASSERT_EQ(macros.code, 0) << macros.output;
    // Exactly four newlines in the output, so no newline or return inside a name splits a row.
    EXPECT_EQ(std::count(macros.output.begin(), macros.output.end(), '\n'), 4) << macros.output;
    EXPECT_EQ(macros.output.find_first_of(std::string("\x1B\x07\r", 3)), std::string::npos);
    EXPECT_EQ(macros.output.find("\xC2\x9B"), std::string::npos);
    // Control bytes appear as a backslash, x and two lowercase hex digits. The two-byte C1
    // character becomes a single \x9b.
    EXPECT_THAT(macros.output, HasSubstr("\\x1b]0;owned\\x07\\x1b[2Jred"));
    EXPECT_THAT(macros.output, HasSubstr("two\\x0alines\\x0dback"));
    EXPECT_THAT(macros.output, HasSubstr("c1\\x9b31m"));
    // macro show is checked for the first two macros, and only for ESC, BEL and CR.
    for (const char* id : {"1", "2"}) {
        const ProgramRun show = Ctl({"macro", "show", id, "--db", db.string()});
        EXPECT_EQ(show.output.find_first_of(std::string("\x1B\x07\r", 3)), std::string::npos) << show.output;
    }
}

// Virtual mice live in the runtime folder: one that cannot be used is the
// reason none is seen, and that is what list and read say.
TEST_F(CtlTest, AnUnusableRuntimeFolderIsNamedInsteadOfNoMouse)
{
    const fs::path db = MakeDb("runtime");
    const fs::path others = folder_.path() / "others";
    fs::create_directories(others);
    // When run as root, permissions alone would not keep the folder out of reach, so it is given
    // to another user id and made owner-only. Otherwise it is made open to everyone. Either way it
    // is not this user's own private folder.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(others.c_str(), 0700), 0);
    } else {
        ASSERT_EQ(::chmod(others.c_str(), 0777), 0);
    }
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"list"}, {"read", "--db", db.string()}}) {
        SCOPED_TRACE(args[0]);
        const ProgramRun run = Ctl(args, {{"XDG_RUNTIME_DIR", others.string()}});
        EXPECT_EQ(run.code, 1);
        // The check stops at the colon, so any wording of the reason after it passes.
        EXPECT_THAT(run.output, HasSubstr("the runtime folder " + others.string() + " cannot be used: "));
        EXPECT_THAT(run.output, testing::Not(HasSubstr("no QX-V9 mouse found")));
    }
}

TEST_F(CtlTest, AMacroRefusalNamesTheMacroAndTheLimit)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    const fs::path db = MakeDb("macros", [](SettingsStore& store) {
        AddMacro(store, "Fine", {Step(MacroEventType::KeyDown, 0x41), Step(MacroEventType::KeyUp, 0x41)});
        // A pause run the mouse cannot hold is shortened, not refused; a
        // button number beyond a byte cannot be sent at all.
        AddMacro(store, "Long pause",
                 {Step(MacroEventType::KeyDown, 0x41), Step(MacroEventType::Pause, 70000), Step(MacroEventType::KeyUp, 0x41)});
        AddMacro(store, "Big button", {Step(MacroEventType::MouseDown, 0x101)});
    });
    for (const char* command : {"apply", "dump-macro-image"}) {
        SCOPED_TRACE(command);
        const ProgramRun run = Ctl({command, "--db", db.string()});
        EXPECT_EQ(run.code, 1);
        // The message counts steps from 1 and gives the value in decimal: 0x101 is 257.
        EXPECT_THAT(run.output, HasSubstr("macro \"Big button\", step 1: value 257 is not a button number of 0 to 255"));
    }
    // The mouse received no macro download, so the refusal came before anything was sent.
    EXPECT_THAT(Ctl({"virtual", "show"}).output, HasSubstr(", 0 macro downloads"));
    mouse.Signal(SIGTERM);
}

// Two loops of `qxv9ctl set` on one database that has no profiles yet: every
// set lands, and the defaults are made once.
TEST_F(CtlTest, TwoSetLoopsAtOnceLandEveryValue)
{
    constexpr int kSets = 40;
    const fs::path db = Db("loops");
    {
        // Opening the store creates the file but no profiles, as the zero count checks. Both loops
        // then find no profiles and must not create the defaults twice.
        SettingsStore store;
        ASSERT_TRUE(store.OpenForDevice(folder_.path() / "loops", "loops"));
    }
    ASSERT_EQ(Count(db, "t_profile_data"), 0);
    std::vector<std::string> failures[2];
    auto loop = [&](int n) {
        for (int i = 0; i < kSets; ++i) {
            // Loop n writes dpi_group<n>_value, cycling profiles 1 to 5. Each value, 200 + 100 *
            // i, grows with i, so the last write for each profile is also its largest.
            const std::string value = std::to_string(200 + 100 * i);
            const ProgramRun run = Ctl({"set", "dpi_group" + std::to_string(n) + "_value", value, "--profile",
                                        std::to_string(1 + i % 5), "--db", db.string()});
            // Failures are kept per loop, so each thread writes only to its own vector.
            if (run.code != 0)
                failures[n].push_back(run.output);
        }
    };
    std::thread first(loop, 0);
    std::thread second(loop, 1);
    first.join();
    second.join();
    EXPECT_THAT(failures[0], testing::IsEmpty());
    EXPECT_THAT(failures[1], testing::IsEmpty());
    // Five profiles and exactly one config row per key per profile show the defaults were made
    // once.
    EXPECT_EQ(Count(db, "t_profile_data"), 5);
    EXPECT_EQ(Count(db, "t_configdata"), 5 * static_cast<int>(kConfigKeyCount));
    for (int profile = 1; profile <= 5; ++profile) {
        // A profile's last write is the i among the final five (35 to 39) with i % 5 equal to
        // profile - 1. For example, profile 1 gets i = 35, and 200 + 3500 = 3700.
        const int last = kSets - 5 + (profile - 1);
        for (const char* key : {"dpi_group0_value", "dpi_group1_value"}) {
            EXPECT_EQ(QueryValue(db, "SELECT value FROM t_configdata WHERE profile = " + std::to_string(profile)
                                         + " AND key = '" + key + "'"),
                      std::to_string(200 + 100 * last))
                << profile << " " << key;
        }
    }
}

// Two applies to one mouse at once, from two databases: the mouse takes one
// whole sequence, then the other, never a mix of both.
TEST_F(CtlTest, TwoAppliesAtOnceDoNotInterleave)
{
    ChildProcess mouse;
    const fs::path log = folder_.path() / "reports.log";
    // --latency slows each report so two applies overlap in time, and --log records every report
    // the mouse takes.
    ASSERT_TRUE(StartMouse(mouse, {"--latency", "2", "--log", log.string()}));
    std::vector<MacroRecord> long_macro;
    // With 200 steps per macro, database a's sequence comes out longer than b's, as the check on
    // the sizes requires.
    for (int i = 0; i < 100; ++i) {
        long_macro.push_back(Step(MacroEventType::KeyDown, 0x41 + i % 26));
        long_macro.push_back(Step(MacroEventType::KeyUp, 0x41 + i % 26));
    }
    const fs::path a = MakeDb("a", [&](SettingsStore& store) {
        AddMacro(store, "long one", long_macro);
        AddMacro(store, "long two", long_macro);
        ASSERT_TRUE(store.UpdateConfig(1, [](ConfigValues& values) { values.dpi[0] = 800; }));
    });
    const fs::path b = MakeDb("b", [&](SettingsStore& store) {
        AddMacro(store, "short", {Step(MacroEventType::KeyDown, 0x42), Step(MacroEventType::KeyUp, 0x42)});
        ASSERT_TRUE(store.UpdateConfig(1, [](ConfigValues& values) { values.dpi[0] = 3200; }));
    });

    // Each on its own, for what a whole sequence looks like.
    ASSERT_EQ(Ctl({"apply", "--db", a.string()}).code, 0);
    // The reference sequences are what the log grows by for a alone and then for b alone.
    const std::vector<std::string> only_a = Requests(log);
    ASSERT_EQ(Ctl({"apply", "--db", b.string()}).code, 0);
    const std::vector<std::string> after_b = Requests(log);
    const std::vector<std::string> only_b(after_b.begin() + static_cast<long>(only_a.size()), after_b.end());
    ASSERT_GT(only_a.size(), only_b.size());

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const size_t before = Requests(log).size();
        ProgramRun runs[2];
        std::thread first([&] { runs[0] = Ctl({"apply", "--db", a.string()}); });
        std::thread second([&] { runs[1] = Ctl({"apply", "--db", b.string()}); });
        first.join();
        second.join();
        EXPECT_EQ(runs[0].code, 0) << runs[0].output;
        EXPECT_EQ(runs[1].code, 0) << runs[1].output;
        const std::vector<std::string> all = Requests(log);
        const std::vector<std::string> taken(all.begin() + static_cast<long>(before), all.end());
        // A round's reports must be all of a followed by all of b, or all of b followed by all of
        // a. Any interleaving of the two fails.
        EXPECT_TRUE(taken == Join(only_a, only_b) || taken == Join(only_b, only_a))
            << "the mouse took " << taken.size() << " reports, not the two sequences one after the other";
    }
    mouse.Signal(SIGTERM);
}

// The value of `key` for `profile` in the file.
std::string Stored(const fs::path& db, int profile, const std::string& key)
{
    return QueryValue(db, "SELECT value FROM t_configdata WHERE profile = " + std::to_string(profile) + " AND key = '"
                              + key + "'");
}

// Changes made with qxv9ctl that the mouse has not received are never
// overwritten by a read: the read says which profile and how to choose.
TEST_F(CtlTest, ReadKeepsWhatTheMouseHasNotReceived)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    LightModeFiveOnTheMouse();
    const fs::path db = MakeDb("mine");
    ASSERT_EQ(Ctl({"set", "light_mode", "3", "--db", db.string()}).code, 0);
    // The set marks profile 1 in t_unapplied.
    EXPECT_EQ(QueryValue(db, "SELECT profile FROM t_unapplied"), "1");

    const ProgramRun kept = Ctl({"read", "--db", db.string()});
    // The read refuses with status 1, names both ways out (apply that profile, or read --discard),
    // and leaves light_mode at 3.
    EXPECT_EQ(kept.code, 1);
    EXPECT_THAT(kept.output, HasSubstr("profile 1 holds changes the mouse has not received"));
    EXPECT_THAT(kept.output, HasSubstr("qxv9ctl apply --profile 1"));
    EXPECT_THAT(kept.output, HasSubstr("qxv9ctl read --discard"));
    EXPECT_EQ(Stored(db, 1, "light_mode"), "3");

    const ProgramRun discarded = Ctl({"read", "--discard", "--db", db.string()});
    EXPECT_EQ(discarded.code, 0) << discarded.output;
    // --discard takes the mouse's 5 and clears every mark.
    EXPECT_EQ(Stored(db, 1, "light_mode"), "5");
    EXPECT_EQ(Count(db, "t_unapplied"), 0);

    // Every way of changing the store marks it; an apply sends it and clears the mark.
    const fs::path file = folder_.path() / "profile.xml";
    // The profile is exported from the source database, so the import edit has a file to bring in.
    ASSERT_EQ(Ctl({"export-profile", file.string(), "--db", Db("source").string()}).code, 0);
    const std::vector<std::vector<std::string>> kEdits = {
        {"set", "dpi_index", "4"},
        {"assign", "3", "right-click"},
        {"import-profile", file.string()},
    };
    for (const auto& edit : kEdits) {
        SCOPED_TRACE(edit[0]);
        std::vector<std::string> args = edit;
        // Each edit goes to profile 2. It must then be the only marked profile, be refused by a
        // read of profile 2, and be cleared by applying it.
        args.insert(args.end(), {"--profile", "2", "--db", db.string()});
        const ProgramRun run = Ctl(args);
        ASSERT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(QueryValue(db, "SELECT group_concat(profile) FROM t_unapplied"), "2");
        const ProgramRun read = Ctl({"read", "--profile", "2", "--db", db.string()});
        EXPECT_EQ(read.code, 1);
        EXPECT_THAT(read.output, HasSubstr("profile 2 holds changes the mouse has not received"));
        ASSERT_EQ(Ctl({"apply", "--profile", "2", "--db", db.string()}).code, 0);
        EXPECT_EQ(Count(db, "t_unapplied"), 0);
    }
    // With no marks left, a plain read succeeds.
    const ProgramRun read = Ctl({"read", "--db", db.string()});
    EXPECT_EQ(read.code, 0) << read.output;
    mouse.Signal(SIGTERM);
}

// A read of five profiles that fails at the third stores none of them.
TEST_F(CtlTest, ReadAllStoresEveryProfileOrNone)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    LightModeFiveOnTheMouse();
    const fs::path db = MakeDb("target");
    // The trigger aborts any update to profile 3's config rows, so the read fails after profiles 1
    // and 2 were written in the same run.
    Exec(db, "CREATE TRIGGER refuse_3 BEFORE UPDATE ON t_configdata WHEN NEW.profile = 3 "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // A dump of the whole file taken before the read, so the comparison after it shows everything
    // was rolled back.
    const std::string before = Dump(db);
    const ProgramRun run = Ctl({"read", "--all", "--db", db.string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.output, HasSubstr("reading profile 3 failed"));
    EXPECT_THAT(run.output, HasSubstr("the database was left as it was"));
    EXPECT_EQ(Dump(db), before);
    // Profile 1 keeps 1 rather than the mouse's 5.
    EXPECT_EQ(Stored(db, 1, "light_mode"), "1");

    Exec(db, "DROP TRIGGER refuse_3");
    const ProgramRun again = Ctl({"read", "--all", "--db", db.string()});
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(Stored(db, 1, "light_mode"), "5");
    EXPECT_EQ(Stored(db, 3, "light_mode"), "5");
    mouse.Signal(SIGTERM);
}

// An empty file, or another program's database, at the database's path: only
// read makes the program's database in its place; commands that change the
// store move the file aside and stop; commands that only look leave it be.
TEST_F(CtlTest, AFileThatIsNotTheDatabaseIsNeverFilled)
{
    ChildProcess mouse;
    ASSERT_TRUE(StartMouse(mouse));
    const fs::path file = folder_.path() / "p.xml";
    ASSERT_EQ(Ctl({"export-profile", file.string(), "--db", MakeDb("good").string()}).code, 0);
    struct Foreign {
        const char* name;
        const char* sql;
    };
    const Foreign kFiles[] = {
        {"zero bytes", nullptr},
        {"another program's database", "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT)"},
    };
    const std::vector<std::vector<std::string>> kLooks = {
        {"buttons"}, {"macros"}, {"macro", "show", "1"}, {"export-profile", (folder_.path() / "out.xml").string()},
        {"export-macro", "1", (folder_.path() / "m.xml").string()}, {"dump-macro-image"},
    };
    const std::vector<std::vector<std::string>> kChanges = {
        {"apply"}, {"set", "dpi_index", "2"}, {"assign", "2", "right-click"}, {"import-profile", file.string()},
    };
    for (const Foreign& foreign : kFiles) {
        SCOPED_TRACE(foreign.name);
        const fs::path db = Db("foreign");
        // make rebuilds the foreign file from an empty folder each time and returns its bytes for
        // comparison.
        auto make = [&] {
            fs::remove_all(db.parent_path());
            fs::create_directories(db.parent_path());
            if (foreign.sql)
                Exec(db, foreign.sql);
            else
                WriteBytes(db, "");
            return ReadBytes(db);
        };
        const std::string bytes = make();
        for (auto args : kLooks) {
            SCOPED_TRACE(args[0]);
            args.insert(args.end(), {"--db", db.string()});
            const ProgramRun run = Ctl(args);
            EXPECT_EQ(run.code, 1) << run.output;
            EXPECT_THAT(run.output, HasSubstr(db.string() + " is damaged or not this program's settings database; "
                                                            "it was left as it is"));
            EXPECT_TRUE(SameBytes(ReadBytes(db), bytes));
            // The folder still holds only that one file: a command that only looks leaves no copy
            // or side file beside it.
            EXPECT_EQ(std::distance(fs::directory_iterator(db.parent_path()), fs::directory_iterator()), 1);
        }
        EXPECT_FALSE(fs::exists(folder_.path() / "out.xml"));
        // Each changing command gets a fresh foreign file. It must move the file aside with a
        // .broken- suffix and stop as if no database existed, leaving nothing at the path.
        for (auto args : kChanges) {
            SCOPED_TRACE(args[0]);
            make();
            args.insert(args.end(), {"--db", db.string()});
            const ProgramRun run = Ctl(args);
            EXPECT_EQ(run.code, 1) << run.output;
            EXPECT_THAT(run.output, HasSubstr("it was moved to " + db.string() + ".broken-"));
            EXPECT_THAT(run.output, HasSubstr("no settings database " + db.string()));
            EXPECT_FALSE(fs::exists(db));
        }
        // read also moves the file aside, but then creates a database with five profiles in its
        // place.
        make();
        const ProgramRun read = Ctl({"read", "--db", db.string()});
        EXPECT_EQ(read.code, 0) << read.output;
        EXPECT_THAT(read.output, HasSubstr("it was moved to " + db.string() + ".broken-"));
        EXPECT_EQ(Count(db, "t_profile_data"), 5);
    }
    // None of the runs sent a macro to the mouse.
    EXPECT_THAT(Ctl({"virtual", "show"}).output, HasSubstr(", 0 macro downloads"));
    mouse.Signal(SIGTERM);
}

// While another program is in the middle of a write, an export reads at
// once: it never waits for the lock (which would take the busy timeout).
TEST_F(CtlTest, AnExportGoesThroughWhileAnotherProgramWrites)
{
    const fs::path db = MakeDb("busy");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock in the other connection and holds it while the export
    // runs.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = Ctl({"export-profile", (folder_.path() / "p.xml").string(), "--db", db.string()});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.code, 0) << run.output;
    // The export must finish in under half the busy timeout, which a run that waited for the lock
    // would exceed.
    EXPECT_LT(took, std::chrono::milliseconds(kSQLiteBusyTimeoutMs / 2));
    EXPECT_TRUE(fs::exists(folder_.path() / "p.xml"));
    // After the checks, the other connection ends its transaction and closes.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

}  // namespace
