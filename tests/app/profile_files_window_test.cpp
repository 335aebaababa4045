// The window's profile files as a user meets them: the export and import
// buttons and window message 1705, a file edited between them, the profile
// shown and applied afterwards, and a damaged file that changes nothing.
#include "app/window_test_support.h"

#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "pages/performance_page.h"
#include "protocol/config_block.h"
#include "support/sqlite_probe.h"
#include "support/store_probe.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "worker/task_codes.h"

#include <gtest/gtest.h>

using namespace ORMUI;
using namespace qxtest;
namespace fs = std::filesystem;

namespace {

constexpr int kPerformanceTab = 2;

// Only the first occurrence of `what` is replaced. A missing `what` is recorded as a non-fatal
// failure naming it, and the text comes back unchanged, so later comparisons fail as well. For
// example, Replaced("saved to %s", "%s", "/t/a.xml") gives "saved to /t/a.xml".
std::string Replaced(std::string text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
    return text;
}

// Profiles are numbered from 1 but the list's rows from 0, so profile 3 is row 2. The result is
// whatever UserSelect reports.
bool SelectProfile(WindowRig& rig, int profile)
{
    return rig.window->GetControl<MComboBox>(kProfileList)->UserSelect(profile - 1);
}

// Profile 1 is exported through the file dialog, and its third DPI stage is raised in the file
// from 2400 to 3100. The file is then imported into profile 3, and the store, the page and, after
// Apply, the mouse are all checked.
TEST(ProfileFilesWindow, AnExportedProfileEditedByHandGoesIntoAnotherProfileAndToTheMouse)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    TempFolder files;
    const fs::path file = files / "profile 1.xml";
    // The file dialog that the export opens gets this path as its answer.
    rig.dialogs.Answer(file);
    {
        // Answers the export's box with OK and keeps what it showed; the block ends this answerer
        // before the import starts.
        BoxAnswerer saved(CUIMessageBox::kOkId);
        ASSERT_TRUE(rig.Click(kExportProfileButton));
        // The text behind kTextProfileSavedTo holds a %s, which the file's path fills.
        EXPECT_EQ(saved.Box().message, Replaced(LanText(kTextProfileSavedTo), "%s", file.string()));
    }
    ASSERT_TRUE(fs::exists(file));
    // The file names the profile by its display text, LanText(800). This is the same key the
    // settings test expects on the profile list's first row.
    EXPECT_NE(ReadBytes(file).find("name=\"" + LanText(800) + "\""), std::string::npos);
    // DPI3 in the file is stage index 2 (DpiValueKey(2), kFirstStage + 2). If the exported value
    // is not 2400, Replaced fails the test.
    WriteBytes(file, Replaced(ReadBytes(file), "<DPI3 value=\"2400\"", "<DPI3 value=\"3100\""));

    // The import goes into the profile that is selected, so profile 3 is chosen before the dialog
    // opens.
    ASSERT_TRUE(SelectProfile(rig, 3));
    ASSERT_TRUE(rig.ShowTab(kPerformanceTab));
    rig.dialogs.Answer(file);
    ASSERT_TRUE(rig.Click(kImportProfileButton));
    EXPECT_EQ(StoredValue(rig.store, 3, DpiValueKey(2)), 3100);
    // Only the target changes: profile 1, the source of the file, keeps 2400.
    EXPECT_EQ(StoredValue(rig.store, 1, DpiValueKey(2)), 2400);
    EXPECT_EQ(rig.window->GetControl<DPIControl>(PerformancePage::kFirstStage + 2)->GetValue(), 3100);
    // An import does not switch the current profile.
    EXPECT_EQ(rig.window->CurrentProfile(), 3);
    // The mouse still holds the old values: Apply is marked, as after any edit.
    EXPECT_TRUE(WaitFor([&] { return rig.window->HasUnappliedChanges(); }));
    EXPECT_TRUE(rig.window->GetControl<MButton>(kApplyButton)->IsMarked());

    BoxAnswerer done(CUIMessageBox::kOkId);
    ASSERT_TRUE(rig.Click(kApplyButton));
    ASSERT_TRUE(WaitFor([&] { return done.Seen(); }));
    EXPECT_EQ(done.Box().message, LanText(210));
    EXPECT_FALSE(rig.window->HasUnappliedChanges());
    // The expected bytes are profile 3's settings encoded as a config block. profiles[2] is
    // profile 3 in the mouse's zero-based memory.
    const auto sent = EncodeConfigBlock(StoredConfig(rig.store, 3), 3);
    ASSERT_TRUE(sent.has_value());
    const VirtualMouseMemory memory = rig.device.Memory();
    const auto& held = memory.profiles[2].config;
    EXPECT_TRUE(std::equal(held.begin(), held.end(), sent->bytes.begin()));

    // One dialog comes from the export and one from the import, each with its own filter. The
    // import's dialog is owned by the window.
    ASSERT_EQ(rig.dialogs.Asked().size(), 2u);
    EXPECT_EQ(rig.dialogs.Asked()[0].text, "Profile (*.xml)");
    EXPECT_EQ(rig.dialogs.Asked()[1].text, "MouseKey (*.xml)");
    EXPECT_EQ(rig.dialogs.Asked()[1].owner, rig.window.get());
}

// wParam carries the action and lParam the profile to export. The import here passes 0 and lands
// in the current profile, 1.
TEST(ProfileFilesWindow, WindowMessageExportsTheProfileItNamesAndImportsIntoTheCurrentOne)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // A report rate of 3 marks profile 4, so its file can be told apart from the defaults.
    ASSERT_TRUE(rig.store.UpdateConfig(4, [](ConfigValues& v) { v.report_rate = 3; }));
    TempFolder files;
    const fs::path file = files / "four.xml";
    rig.dialogs.Answer(file);
    BoxAnswerer saved(CUIMessageBox::kOkId);
    rig.window->PostMessage(kWmProfileFile, kProfileFileExport, 4);
    ASSERT_TRUE(WaitFor([&] { return saved.Seen(); }));
    ASSERT_TRUE(fs::exists(file));
    const std::string text = ReadBytes(file);
    EXPECT_NE(text.find("name=\"" + LanText(821) + "\""), std::string::npos);
    EXPECT_NE(text.find("<report_rate value=\"3\"/>"), std::string::npos);

    rig.dialogs.Answer(file);
    rig.window->PostMessage(kWmProfileFile, kProfileFileImport, 0);
    // The posted message is handled later by the event loop, so the test waits on the store.
    ASSERT_TRUE(WaitFor([&] { return StoredValue(rig.store, 1, ConfigKey::ReportRate) == 3; }));

    // A profile the store does not have, and a wParam of no action: nothing is asked.
    rig.window->PostMessage(kWmProfileFile, kProfileFileExport, 9);
    rig.window->PostMessage(kWmProfileFile, 3, 1);
    // A condition that is never true makes WaitFor pump events for the full 100 ms, so both posted
    // messages are handled before the count.
    WaitFor([] { return false; }, 100);
    // Still only the export's and the import's dialogs: neither message opened one.
    EXPECT_EQ(rig.dialogs.Asked().size(), 2u);
}

TEST(ProfileFilesWindow, ADamagedFileIsToldAndChangesNothing)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    TempFolder files;
    const fs::path file = files / "cut.xml";
    // The export writes whole.xml, and cut.xml is built from it.
    rig.dialogs.Answer(files / "whole.xml");
    {
        BoxAnswerer saved(CUIMessageBox::kOkId);
        ASSERT_TRUE(rig.Click(kExportProfileButton));
    }
    // Only the first 200 bytes are kept, so the file is cut off partway.
    WriteBytes(file, ReadBytes(files / "whole.xml").substr(0, 200));
    // A snapshot of the database's contents, taken to prove the failed import wrote nothing.
    const std::string before = Dump(rig.store.DatabasePath());

    rig.dialogs.Answer(file);
    BoxAnswerer box(CUIMessageBox::kOkId);
    ASSERT_TRUE(rig.Click(kImportProfileButton));
    // Checked with no wait, so the error box is answered before Click returns.
    ASSERT_TRUE(box.Seen());
    EXPECT_EQ(box.Box().title, LanText(113));
    EXPECT_EQ(box.Box().message, Replaced(LanText(kTextNotAProfileFile), "%s", file.string()));
    // Gives any late write a chance to land before the database is compared.
    WaitFor([] { return false; }, 100);
    EXPECT_EQ(Dump(rig.store.DatabasePath()), before);
}

}  // namespace
