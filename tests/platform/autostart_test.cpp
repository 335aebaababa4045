/*
 * Tests the login autostart entry, a desktop entry file under the config folder of a private
 * TempHome, through its write, refresh, remove and exists calls. Every test builds its own home,
 * so AutostartEntryPath resolves inside it. kExecCases pairs program paths with the Exec value
 * DesktopExecValue must produce. The same table also goes through the system's
 * desktop-file-validate tool when it is installed, so the quoting is checked both against fixed
 * strings and by an outside parser.
 */
#include "platform/autostart.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>

#include "support/temp_folder.h"

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

// Reads the entry as it stands; the result is empty when no entry exists.
std::string EntryText()
{
    std::ifstream in(AutostartEntryPath());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct ExecCase {
    const char* program;
    const char* exec;
};
constexpr ExecCase kExecCases[] = {
    {"/usr/bin/qx-v9", "/usr/bin/qx-v9"},
    {"/home/ana maria/qx-v9", "\"/home/ana maria/qx-v9\""},
    {"/opt/$HOME/qx-v9", "\"/opt/\\\\$HOME/qx-v9\""},
    {"/opt/a\"b/qx-v9", "\"/opt/a\\\\\"b/qx-v9\""},
    {"/opt/a\\b/qx-v9", "\"/opt/a\\\\\\\\b/qx-v9\""},
    {"/opt/it's/qx-v9", "\"/opt/it's/qx-v9\""},
    {"/opt/100%/qx-v9", "/opt/100%%/qx-v9"},
    {"/opt/ñandú/qx-v9", "/opt/ñandú/qx-v9"},
};

TEST(Autostart, EntryStartsTheProgramAndGoesAwayAgain)
{
    TempHome home;
    // The entry's name and folder come from the temporary home's config folder.
    EXPECT_EQ(AutostartEntryPath(), home.config() / "autostart" / "QX-V9.desktop");
    EXPECT_FALSE(AutostartEntryExists());

    // The Exec line holds the program path followed by -hide.
    ASSERT_TRUE(WriteAutostartEntry("/opt/qx-v9/bin/qx-v9"));
    EXPECT_TRUE(AutostartEntryExists());
    EXPECT_EQ(EntryText(),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=QX-V9\n"
              "Exec=/opt/qx-v9/bin/qx-v9 -hide\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");

    // Writing again with another path replaces the Exec line.
    ASSERT_TRUE(WriteAutostartEntry("/usr/bin/qx-v9"));
    EXPECT_NE(EntryText().find("Exec=/usr/bin/qx-v9 -hide\n"), std::string::npos);

    EXPECT_TRUE(RemoveAutostartEntry());
    EXPECT_FALSE(AutostartEntryExists());
    // Removing deletes only the file; the autostart folder stays.
    EXPECT_TRUE(fs::is_directory(AutostartEntryPath().parent_path()));
}

TEST(Autostart, RefreshRewritesAMovedOrOlderEntryAndMakesNone)
{
    TempHome home;
    // With no entry present, a refresh succeeds without creating one, so it never turns starting
    // at login on.
    EXPECT_TRUE(RefreshAutostartEntry("/usr/bin/qx-v9"));
    EXPECT_FALSE(AutostartEntryExists()) << "a refresh switched starting at login on";

    // An entry of an older version started the window at every login.
    fs::create_directories(AutostartEntryPath().parent_path());
    // This entry lacks -hide and names another path; refresh must rewrite it with the current path
    // and -hide.
    std::ofstream(AutostartEntryPath()) << "[Desktop Entry]\nType=Application\nName=QX-V9\nExec=/opt/qx-v9/bin/qx-v9\n";
    ASSERT_TRUE(RefreshAutostartEntry("/usr/bin/qx-v9"));
    EXPECT_NE(EntryText().find("Exec=/usr/bin/qx-v9 -hide\n"), std::string::npos) << EntryText();

    // The time and text are recorded so the next refresh can be shown to leave a current entry
    // untouched, modification time included.
    const auto written = fs::last_write_time(AutostartEntryPath());
    const std::string before = EntryText();
    ASSERT_TRUE(RefreshAutostartEntry("/usr/bin/qx-v9"));
    EXPECT_EQ(EntryText(), before);
    EXPECT_EQ(fs::last_write_time(AutostartEntryPath()), written) << "a current entry was written again";
}

TEST(Autostart, RemovingWhenNothingExistsChangesNothing)
{
    TempHome home;
    EXPECT_TRUE(RemoveAutostartEntry());
    // Removal creates nothing, not even the config folder.
    EXPECT_FALSE(fs::exists(home.config()));
}

TEST(Autostart, UnusableEntryIsOff)
{
    TempHome home;
    // A folder at the entry's path counts as no entry and cannot be written over.
    fs::create_directories(AutostartEntryPath() / "inside");
    EXPECT_FALSE(AutostartEntryExists());
    EXPECT_FALSE(WriteAutostartEntry("/usr/bin/qx-v9"));
}

TEST(Autostart, ExecValueQuotesReservedCharacters)
{
    for (const auto& c : kExecCases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(DesktopExecValue(c.program), c.exec);
    }
}

// What the desktop's own validator says of a file: its exit status and output.
std::pair<int, std::string> ValidateDesktopEntry(const fs::path& file)
{
    // Single quotes keep the path one argument even with spaces, and 2>&1 gathers the validator's
    // complaints into the same output.
    const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {-1, "cannot run desktop-file-validate"};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // pclose returns the wait status, which is 0 only when the validator exited with 0.
    return {::pclose(pipe), output};
}

TEST(Autostart, TheDesktopValidatorAcceptsEveryEntryWritten)
{
    // The test needs the external tool, so it is skipped when the shell cannot find it.
    if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "desktop-file-validate is missing (desktop-file-utils, installed by scripts/deps.sh)";
    TempHome home;
    for (const auto& c : kExecCases) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(WriteAutostartEntry(c.program));
        const auto [status, output] = ValidateDesktopEntry(AutostartEntryPath());
        EXPECT_EQ(status, 0);
        // The validator prints nothing for a clean file, so any warning fails the case.
        EXPECT_EQ(output, "");
    }
}

}  // namespace
