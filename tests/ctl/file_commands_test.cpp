// qxv9ctl's file commands as a user runs them: exit codes, what they say on
// standard error, and the database they leave.
#include "platform/user_folders.h"
#include "store/settings_store.h"
#include "support/child_process.h"
#include "support/sqlite_probe.h"
#include "support/store_probe.h"
#include "support/temp_folder.h"
#include "files/file_exchange.h"

#include <gtest/gtest.h>

using namespace qxtest;
namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string output;  // standard output and standard error
};

class CtlFileTest : public ::testing::Test {
protected:
    CtlFileTest()
    {
        // The store is opened on files/data, two levels above the database file, so this only
        // works once the db folder exists.
        fs::create_directories(db.parent_path());
        // A database with its default profiles, as the window leaves it.
        SettingsStore store;
        EXPECT_TRUE(store.OpenForDevice(db.parent_path().parent_path(), "Test"));
        std::vector<ProfileData> profiles;
        // Before any command runs, LoadProfiles must give 1 on the freshly opened database.
        EXPECT_EQ(store.LoadProfiles(profiles), 1);
        // fresh.xml is exported with no --profile before any test changes the database. The first
        // test compares it with the window's export, and the third cuts and edits it into its bad
        // files.
        EXPECT_EQ(Run({"export-profile", (files / "fresh.xml").string()}).code, 0);
    }

    // Appends --db with the fixture's database and puts the qxv9ctl path first. Each command
    // therefore runs against the same file that the fixture and the tests read.
    Result Run(std::vector<std::string> args)
    {
        args.push_back("--db");
        args.push_back(db.string());
        args.insert(args.begin(), (ExecutableFolder() / "qxv9ctl").string());
        ChildProcess ctl;
        Result result;
        // sh -c takes the first argument after the script as $0, so exec runs qxv9ctl with the
        // rest as "$@". The 2>&1 merges standard error into the one stream that ReadLine reads.
        if (!ctl.Start("/bin/sh", [&] {
                std::vector<std::string> sh{"-c", "exec \"$0\" \"$@\" 2>&1"};
                sh.insert(sh.end(), args.begin(), args.end());
                return sh;
            }()))
            return result;
        // Each line is read with a 10000 timeout, and reading stops when ReadLine gives no value.
        // The newline is put back so the text can be compared whole.
        while (const auto line = ctl.ReadLine(10000))
            result.output += *line + "\n";
        // A Wait that gives no value also leaves the code at -1.
        result.code = ctl.Wait(10000).value_or(-1);
        return result;
    }

    // A snapshot of the database, taken so that failed commands can be checked for leaving it
    // unchanged.
    std::string DumpNow() { return Dump(db); }

    TempFolder files;
    // The db path is files/data/db/Test_data_qvd.db, so db.parent_path().parent_path() is
    // files/data.
    fs::path db = files / "data" / "db" / "Test_data_qvd.db";
};

TEST_F(CtlFileTest, AProfileGoesOutAndComesBackIntoAnotherProfile)
{
    const fs::path file = files / "one.xml";
    const Result exported = Run({"export-profile", file.string(), "--profile", "1"});
    ASSERT_EQ(exported.code, 0) << exported.output;
    WriteBytes(file, [&] {
        std::string text = ReadBytes(file);
        // Six characters is the length of "2400" with its quotes, so only the first quoted 2400
        // becomes 3300. If the text is absent, find gives npos and replace throws.
        text.replace(text.find("\"2400\""), 6, "\"3300\"");
        return text;
    }());
    const Result imported = Run({"import-profile", file.string(), "--profile", "3"});
    ASSERT_EQ(imported.code, 0) << imported.output;

    SettingsStore store;
    ASSERT_TRUE(store.OpenForDevice(files / "data", "Test"));
    // The edited value lands in profile 3, and profile 1, which was exported from, keeps 2400.
    EXPECT_EQ(StoredValue(store, 3, DpiValueKey(2)), 3300);
    EXPECT_EQ(StoredValue(store, 1, DpiValueKey(2)), 2400);
    // The same bytes the window's export writes.
    ASSERT_TRUE(ExportProfileFile(store, 1, files / "window.xml").Ok());
    // fresh.xml came from the command before the import, and window.xml comes from
    // ExportProfileFile on profile 1 after it. They must match byte for byte.
    EXPECT_EQ(ReadBytes(files / "fresh.xml"), ReadBytes(files / "window.xml"));
}

TEST_F(CtlFileTest, AMacroGoesOutAndComesBackAsANewMacro)
{
    const fs::path file = files / "m.xml";
    // A minimal macro file with one item, named Jump, that becomes macro 1 in the empty macro
    // table.
    WriteBytes(file, "<macro><macroinfo macro_name=\"Jump\" macro_type=\"0\" play_times=\"2\" delay_type=\"1\" "
                     "delay_time=\"0\"/><macroitems><item desc=\"x\" index=\"0\" type=\"1\" value=\"20\" "
                     "timestamp=\"4\"/></macroitems></macro>");
    const Result first = Run({"import-macro", file.string()});
    ASSERT_EQ(first.code, 0) << first.output;
    // The whole output is compared, so the import must print exactly this one line.
    EXPECT_EQ(first.output, "macro 1 \"Jump\" taken from " + file.string() + "\n");
    const fs::path out = files / "out.xml";
    const Result exported = Run({"export-macro", "1", out.string()});
    ASSERT_EQ(exported.code, 0) << exported.output;
    const Result again = Run({"import-macro", out.string()});
    ASSERT_EQ(again.code, 0) << again.output;
    // The second "Jump" is told apart from the first.
    EXPECT_EQ(again.output, "macro 2 \"Jump (2)\" taken from " + out.string() + "\n");
}

TEST_F(CtlFileTest, FilesThatCannotBeUsedGiveTheirExitCodeAndChangeNothing)
{
    // The first 120 bytes of a valid profile file, cut off mid-document.
    WriteBytes(files / "cut.xml", ReadBytes(files / "fresh.xml").substr(0, 120));
    std::string bad = ReadBytes(files / "fresh.xml");
    // 99999 lies outside the 50..26000 range that the expected message gives for dpi_group2_value.
    bad.replace(bad.find("\"2400\""), 6, "\"99999\"");
    WriteBytes(files / "bad.xml", bad);
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    const std::string missing = (files / "missing.xml").string();
    // Exit code 1 is expected where a file cannot be read or written or a macro id names no macro.
    // Exit code 2 is expected for unusable content or wrong arguments.
    const Case kCases[] = {
        {{"import-profile", missing}, 1, "cannot read " + missing},
        {{"import-profile", files.path().string()}, 1, "it is not a file"},
        {{"import-profile", (files / "cut.xml").string()}, 2, "not a valid profile file"},
        {{"import-profile", (files / "bad.xml").string(), "--profile", "2"}, 2,
         "Mouse_DPI/DPI3 value=\"99999\": dpi_group2_value takes 50..26000"},
        {{"import-macro", (files / "fresh.xml").string()}, 2, "its root element is not macro"},
        {{"import-macro", missing}, 1, "cannot read"},
        {{"export-profile", "/proc/self/p.xml"}, 1, "cannot write /proc/self/p.xml"},
        {{"export-macro", "9", (files / "m.xml").string()}, 1, "there is no macro 9"},
        {{"export-macro", "one", (files / "m.xml").string()}, 2, "a macro id is a number"},
        {{"import-profile"}, 2, "usage: qxv9ctl import-profile FILE"},
        {{"export-profile", "a.xml", "b.xml"}, 2, "usage: qxv9ctl export-profile FILE"},
    };
    // Every case is compared against this one snapshot, so no failing case may change the
    // database.
    const std::string before = DumpNow();
    for (const Case& c : kCases) {
        // The trace names the command and its first argument, so a failure shows which case it
        // came from.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        const Result result = Run(c.args);
        EXPECT_EQ(result.code, c.code) << result.output;
        // Only a substring is required, since the command may say more than the expected words.
        EXPECT_NE(result.output.find(c.said), std::string::npos) << result.output;
        EXPECT_EQ(DumpNow(), before);
    }
    // Both export-macro cases name m.xml, and both fail, so neither may create the file.
    EXPECT_FALSE(fs::exists(files / "m.xml"));
}

}  // namespace
