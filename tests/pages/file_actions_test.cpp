// The file actions the window and the macro page call: the dialogs they ask,
// the files they write and read through a real store, the folder they
// remember, and the message box a failure or an export shows (none for an
// import that worked or a cancel).
#include "pages/file_actions.h"

#include "support/box_answerer.h"
#include "support/file_dialog_answers.h"
#include "support/qt_app.h"
#include "support/sqlite_probe.h"
#include "support/store_probe.h"
#include "support/test_store.h"

#include "macros/macro_model.h"
#include "pages/message_box.h"
#include "platform/per_user_settings.h"
#include "platform/user_folders.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "text/user_settings.h"
#include "ui/ormui.h"
#include "files/file_exchange.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qxtest;
namespace fs = std::filesystem;

namespace {

// Fills the first %s of the given language text with detail, the way the message boxes show paths
// and values.
std::string WithDetail(int text, const std::string& detail)
{
    std::string message = LanText(text);
    message.replace(message.find("%s"), 2, detail);
    return message;
}

// Each test gets a temporary home, a store, scripted dialog answers, an owner window and an empty
// folder for files. Members are built in declaration order, so the home exists before the store.
// Settings are created in the body, once every member exists.
class FileActionsTest : public ::testing::Test {
protected:
    FileActionsTest()
    {
        owner.Create(nullptr, "owner", 0, 0, {0, 0, 300, 200});
        EXPECT_TRUE(CreateSettings());
    }

    // Bundles what each file action takes: the store, the dialog answers and the window the
    // dialogs belong to.
    FileActionContext Context() { return {data.store, dialogs, &owner}; }
    // A dump of the store's file, compared before and after an action to show whether it changed
    // anything.
    std::string DumpNow() { return Dump(data.File()); }
    int AddMacro(const std::string& name)
    {
        const int id = data.store.AddMacro(name);
        EXPECT_GT(id, 0);
        return id;
    }

    TempHome home;
    TestStore data;
    FileDialogAnswers dialogs;
    ORMUI::MWindow owner;
    TempFolder files;
};

TEST_F(FileActionsTest, AProfileGoesToTheChosenFileSaysSoAndComesBackFromIt)
{
    // Each Answer queues the path the next dialog returns. A dialog with nothing queued acts as a
    // cancel, as the cancel test shows.
    dialogs.Answer(files / "mine");
    const fs::path file = files / "mine.xml";
    {
        // The box is answered with OK and recorded, so its title and message can be checked.
        BoxAnswerer box(ORMUI::CUIMessageBox::kOkId);
        EXPECT_TRUE(ExportProfileWithDialog(Context(), 1));
        EXPECT_TRUE(fs::exists(file)) << "a name without an extension gets .xml";
        EXPECT_EQ(box.Box().title, LanText(114));
        EXPECT_EQ(box.Box().message, WithDetail(kTextProfileSavedTo, file.string()));
    }

    std::string text = ReadBytes(file);
    // Changes the exported 2400 to 3000 in the file, so the import's effect on profile 3 can be
    // seen.
    text.replace(text.find("\"2400\""), 6, "\"3000\"");
    WriteBytes(file, text);
    dialogs.Answer(file);
    // An answerer is still in place so that any box the import raised would be caught;
    // ProcessEvents lets a queued box show first.
    BoxAnswerer no_box(ORMUI::CUIMessageBox::kOkId);
    EXPECT_TRUE(ImportProfileWithDialog(Context(), 3));
    EXPECT_EQ(StoredValue(data.store, 3, DpiValueKey(2)), 3000);
    ProcessEvents();
    EXPECT_FALSE(no_box.Seen()) << "an import that worked says nothing";

    // One save dialog for the export and one open dialog for the import, each with its own filter.
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].kind, "save");
    EXPECT_EQ(dialogs.Asked()[0].text, "Profile (*.xml)");
    EXPECT_EQ(dialogs.Asked()[0].owner, &owner);
    // The first export starts in the documents folder, proposing the profile's display name.
    EXPECT_EQ(dialogs.Asked()[0].start, DocumentsFolder() / (ProfileDisplayName(data.store, 1) + ".xml"));
    EXPECT_EQ(dialogs.Asked()[1].kind, "open");
    EXPECT_EQ(dialogs.Asked()[1].text, "MouseKey (*.xml)");
    EXPECT_EQ(dialogs.Asked()[1].start, files.path()) << "the import starts where the export went";
}

TEST_F(FileActionsTest, EachKindOfFileRemembersItsOwnFolder)
{
    TempFolder macros;
    const int id = AddMacro("greet");
    {
        BoxAnswerer box(ORMUI::CUIMessageBox::kOkId);
        dialogs.Answer(files / "p.xml");
        ASSERT_TRUE(ExportProfileWithDialog(Context(), 1));
    }
    {
        BoxAnswerer box(ORMUI::CUIMessageBox::kOkId);
        dialogs.Answer(macros / "greet.xml");
        ASSERT_TRUE(ExportMacroWithDialog(Context(), id));
    }
    // After the successful exports, each kind has stored the folder its own file went to.
    EXPECT_EQ(ReadFileFolder(FileKind::Profile), files.path());
    EXPECT_EQ(ReadFileFolder(FileKind::Macro), macros.path());

    // No answers are queued, so these three dialogs are cancelled; only where each one started is
    // checked.
    ExportProfileWithDialog(Context(), 2);
    ExportMacroWithDialog(Context(), id);
    ImportMacroWithDialog(Context());
    ASSERT_EQ(dialogs.Asked().size(), 5u);
    // A later profile export starts in the remembered folder with its own file name proposed. The
    // macro export proposes the macro's name there, and the macro import starts at the folder
    // itself.
    EXPECT_EQ(dialogs.Asked()[2].start.parent_path(), files.path());
    EXPECT_EQ(dialogs.Asked()[3].start, macros / "greet.xml");
    EXPECT_EQ(dialogs.Asked()[4].start, macros.path());
}

TEST_F(FileActionsTest, AFailedExportOrAFolderThatIsGoneIsNotWhereDialogsStart)
{
    {
        BoxAnswerer box(ORMUI::CUIMessageBox::kOkId);
        // /proc/self takes no new files, so the export fails and no profile folder is stored.
        dialogs.Answer("/proc/self/p.xml");
        EXPECT_FALSE(ExportProfileWithDialog(Context(), 1));
        EXPECT_EQ(ReadSetting("ProfileFolder"), std::nullopt);
    }
    {
        BoxAnswerer box(ORMUI::CUIMessageBox::kOkId);
        // This folder is removed when the block ends, after the export has remembered it.
        TempFolder gone;
        dialogs.Answer(gone / "p.xml");
        ASSERT_TRUE(ExportProfileWithDialog(Context(), 1));
        EXPECT_EQ(ReadFileFolder(FileKind::Profile), gone.path());
    }
    // A remembered folder that no longer exists reads as empty, and the import dialog then starts
    // in the documents folder.
    EXPECT_EQ(ReadFileFolder(FileKind::Profile), fs::path());
    ImportProfileWithDialog(Context(), 1);
    EXPECT_EQ(dialogs.Asked().back().start, DocumentsFolder());
}

TEST_F(FileActionsTest, ACancelledDialogDoesNothing)
{
    AddMacro("m");
    const std::string before = DumpNow();
    // No answers are queued, so every dialog is cancelled.
    BoxAnswerer no_box(ORMUI::CUIMessageBox::kOkId);
    EXPECT_FALSE(ExportProfileWithDialog(Context(), 1));
    EXPECT_FALSE(ImportProfileWithDialog(Context(), 1));
    EXPECT_FALSE(ExportMacroWithDialog(Context(), 1));
    EXPECT_EQ(ImportMacroWithDialog(Context()), 0);
    ProcessEvents();
    EXPECT_FALSE(no_box.Seen());
    // Each of the four actions asked exactly one dialog before stopping.
    EXPECT_EQ(dialogs.Asked().size(), 4u);
    EXPECT_EQ(DumpNow(), before);
    EXPECT_TRUE(fs::is_empty(files.path()));
}

TEST_F(FileActionsTest, AFailureSaysWhatWentWrongAndChangesNothing)
{
    // Seeds a cut-off XML file, a file with an out-of-range value, a profile to offer as a macro,
    // and a folder with an XML name.
    WriteBytes(files / "cut.xml", "<profile><keyitems>");
    WriteBytes(files / "bad.xml", "<profile><Mouse><report_rate value=\"256\"/></Mouse></profile>");
    WriteBytes(files / "profile.xml", "<profile><keyitems/></profile>");
    fs::create_directory(files / "folder.xml");
    // The store is filled to kMaxMacros, yet the profile-as-macro case expects the not-a-macro
    // message, so the file is judged before the macro limit.
    for (int i = 0; i < kMaxMacros; ++i)
        AddMacro("m");
    struct Case {
        const char* what;
        fs::path answer;
        std::function<bool(FileActionContext)> act;
        int title;
        std::string message;
    };
    const fs::path missing = files / "missing.xml";
    // Titles by case: 113 for a failed profile import, 114 for a profile export, 26 for a macro
    // import and 27 for a macro export. The bad-value message names the element and attribute, not
    // the file.
    const Case kCases[] = {
        {"a profile file that is not there", missing,
         [](FileActionContext c) { return ImportProfileWithDialog(c, 2); }, 113,
         WithDetail(kTextFileUnreadable, missing.string())},
        {"a damaged profile file", files / "cut.xml",
         [](FileActionContext c) { return ImportProfileWithDialog(c, 2); }, 113,
         WithDetail(kTextNotAProfileFile, (files / "cut.xml").string())},
        {"a value out of range", files / "bad.xml", [](FileActionContext c) { return ImportProfileWithDialog(c, 2); },
         113, WithDetail(kTextFileBadValue, "Mouse/report_rate value=\"256\"")},
        {"an export onto a folder", files / "folder.xml",
         [](FileActionContext c) { return ExportProfileWithDialog(c, 1); }, 114,
         WithDetail(kTextFileNotWritten, (files / "folder.xml").string())},
        {"a profile file as a macro", files / "profile.xml",
         [](FileActionContext c) { return ImportMacroWithDialog(c) != 0; }, 26,
         WithDetail(kTextNotAMacroFile, (files / "profile.xml").string())},
        {"a macro export into a folder that takes no files", "/proc/self/m.xml",
         [](FileActionContext c) { return ExportMacroWithDialog(c, 1); }, 27,
         WithDetail(kTextFileNotWritten, "/proc/self/m.xml")},
    };
    const std::string before = DumpNow();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        dialogs.Answer(c.answer);
        BoxAnswerer box(ORMUI::CUIMessageBox::kOkId);
        EXPECT_FALSE(c.act(Context()));
        EXPECT_TRUE(box.Seen());
        EXPECT_EQ(box.Box().title, LanText(c.title));
        EXPECT_EQ(box.Box().message, c.message);
        // Every failure leaves the store exactly as it was.
        EXPECT_EQ(DumpNow(), before);
    }
    // No failed action leaves a file behind, so only the four seeded entries remain.
    std::vector<std::string> left = files.Files();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"bad.xml", "cut.xml", "folder.xml", "profile.xml"}));
}

TEST_F(FileActionsTest, AMacroExportProposesItsNameAsAPlainFileName)
{
    // In the proposed file name each '.' and '/' becomes '_' and the space stays, so "../up/and
    // away" gives "___up_and away".
    const int id = AddMacro("../up/and away");
    const std::string name = "___up_and away.xml";
    dialogs.Answer(files / "___up_and away");
    {
        BoxAnswerer box(ORMUI::CUIMessageBox::kOkId);
        EXPECT_TRUE(ExportMacroWithDialog(Context(), id));
        EXPECT_EQ(box.Box().message, WithDetail(kTextMacroSavedTo, (files / name).string()));
    }
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].kind, "save");
    EXPECT_EQ(dialogs.Asked()[0].text, "Macro (*.xml)");
    EXPECT_EQ(dialogs.Asked()[0].start, DocumentsFolder() / name);
    EXPECT_EQ(files.Files(), std::vector<std::string>{name});

    dialogs.Answer(files / name);
    // Importing the exported file adds a second macro. Its id is above the original's, and its
    // name gets " (2)" because the original name is still in use.
    const int copy = ImportMacroWithDialog(Context());
    EXPECT_GT(copy, id);
    MacroData macro;
    ASSERT_TRUE(data.store.GetMacro(copy, macro));
    EXPECT_EQ(macro.name, "../up/and away (2)") << "the name inside the file, told apart from the one there";
    // The import filter says "Macros"; the export's said "Macro".
    EXPECT_EQ(dialogs.Asked()[1].text, "Macros (*.xml)");
}

TEST_F(FileActionsTest, NoMacroSelectedAsksNothing)
{
    // With id 0 the export fails without asking any dialog.
    EXPECT_FALSE(ExportMacroWithDialog(Context(), 0));
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(FileActionsTest, AMacroGoneBeforeItsExportIsSaid)
{
    const int id = AddMacro("m");
    // The id is kept after the macro is deleted, so the export is asked for a macro that no longer
    // exists.
    ASSERT_TRUE(data.store.DeleteMacro(id));
    BoxAnswerer box(ORMUI::CUIMessageBox::kOkId);
    EXPECT_FALSE(ExportMacroWithDialog(Context(), id));
    // The box shows the plain macro-gone text, with nothing filled in.
    EXPECT_EQ(box.Box().message, LanText(kTextMacroGone));
    EXPECT_TRUE(fs::is_empty(files.path()));
}

TEST_F(FileActionsTest, AtThirtyTwoMacrosAnImportIsRefusedWithTheLimitsMessage)
{
    const int id = AddMacro("m");
    // Writes the file directly, without a dialog, while the store holds a single macro.
    ASSERT_TRUE(ExportMacroFile(data.store, id, files / "m.xml").Ok());
    // Brings the store to kMaxMacros macros in all.
    for (int i = 1; i < kMaxMacros; ++i)
        AddMacro("m");
    const std::string before = DumpNow();
    dialogs.Answer(files / "m.xml");
    BoxAnswerer box(ORMUI::CUIMessageBox::kOkId);
    // The import returns 0, shows text 415 under the macro import title, and leaves the store
    // unchanged.
    EXPECT_EQ(ImportMacroWithDialog(Context()), 0);
    EXPECT_EQ(box.Box().title, LanText(26));
    EXPECT_EQ(box.Box().message, LanText(415));
    EXPECT_EQ(DumpNow(), before);
}

}  // namespace
