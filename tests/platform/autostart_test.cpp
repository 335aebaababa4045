#include "platform/autostart.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "support/temp_folder.h"

using namespace qxtest;

namespace fs = std::filesystem;

namespace {

std::string EntryText()
{
    std::ifstream in(AutostartEntryPath());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(Autostart, EntryStartsTheProgramAndGoesAwayAgain)
{
    TempHome home;
    EXPECT_EQ(AutostartEntryPath(), home.config() / "autostart" / "QX-V9.desktop");
    EXPECT_FALSE(AutostartEntryExists());

    ASSERT_TRUE(WriteAutostartEntry("/opt/qx-v9/bin/qx-v9"));
    EXPECT_TRUE(AutostartEntryExists());
    EXPECT_EQ(EntryText(),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=QX-V9\n"
              "Exec=/opt/qx-v9/bin/qx-v9\n"
              "Terminal=false\n"
              "X-GNOME-Autostart-enabled=true\n");

    ASSERT_TRUE(WriteAutostartEntry("/usr/bin/qx-v9"));
    EXPECT_NE(EntryText().find("Exec=/usr/bin/qx-v9\n"), std::string::npos);

    EXPECT_TRUE(RemoveAutostartEntry());
    EXPECT_FALSE(AutostartEntryExists());
    EXPECT_TRUE(fs::is_directory(AutostartEntryPath().parent_path()));
}

TEST(Autostart, RemovingWhenNothingExistsChangesNothing)
{
    TempHome home;
    EXPECT_TRUE(RemoveAutostartEntry());
    EXPECT_FALSE(fs::exists(home.config()));
}

TEST(Autostart, UnusableEntryIsOff)
{
    TempHome home;
    fs::create_directories(AutostartEntryPath() / "inside");
    EXPECT_FALSE(AutostartEntryExists());
    EXPECT_FALSE(WriteAutostartEntry("/usr/bin/qx-v9"));
}

TEST(Autostart, ExecValueQuotesReservedCharacters)
{
    struct Case {
        const char* program;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/bin/qx-v9", "/usr/bin/qx-v9"},
        {"/home/ana maria/qx-v9", "\"/home/ana maria/qx-v9\""},
        {"/opt/$HOME/qx-v9", "\"/opt/\\\\$HOME/qx-v9\""},
        {"/opt/a\"b/qx-v9", "\"/opt/a\\\\\"b/qx-v9\""},
        {"/opt/a\\b/qx-v9", "\"/opt/a\\\\\\\\b/qx-v9\""},
        {"/opt/100%/qx-v9", "/opt/100%%/qx-v9"},
        {"/opt/ñandú/qx-v9", "/opt/ñandú/qx-v9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(DesktopExecValue(c.program), c.exec);
    }
}

}  // namespace
