// Qt's file dialogs behind the FileDialogs interface: what each one asks
// with, and what comes back when a file or folder is chosen or the dialog
// is cancelled.
#include "ui/file_dialogs.h"

#include "support/qt_app.h"
#include "support/temp_folder.h"
#include "ui/ormui.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QObject>

#include <gtest/gtest.h>

using namespace qxtest;
namespace fs = std::filesystem;

namespace {

struct SeenDialog {
    bool seen = false;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QStringList filters;
    QString title;
    QString folder;
    bool modal = false;
    bool confirms_overwrite = false;
    QWidget* parent = nullptr;
    QString default_suffix;
};

// Answers the next file dialog that opens: chooses `path` and closes the
// dialog as accepted once it holds that path, or cancels when the path is
// empty (or the dialog never takes it within ten seconds, so that a test
// fails rather than hangs). It closes the dialog directly rather than through
// its accept(), which can ignore a choice made before its file list was
// filled on another thread: that list is Qt's to test, what the program asks
// and takes back is ours.
class DialogHand : public QObject {
public:
    explicit DialogHand(fs::path path) : path_(std::move(path)), timer_(startTimer(kTickMs)) {}
    ~DialogHand() override { killTimer(timer_); }
    const SeenDialog& Seen() const { return seen_; }

protected:
    void timerEvent(QTimerEvent*) override
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!seen_.seen)
            seen_ = {true,
                     dialog->acceptMode(),
                     dialog->fileMode(),
                     dialog->nameFilters(),
                     dialog->windowTitle(),
                     dialog->directory().absolutePath(),
                     dialog->isModal(),
                     !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                     dialog->parentWidget(),
                     dialog->defaultSuffix()};
        if (path_.empty()) {
            dialog->reject();
            return;
        }
        // The dialog takes the name only once its file list knows the
        // folder: give it again until the dialog holds it, then close.
        const QString wanted = QString::fromStdString(path_.string());
        const QStringList selected = dialog->selectedFiles();
        if (selected.isEmpty() || selected.front() != WithSuffix(*dialog, wanted)) {
            if (++tries_ * kTickMs > kPatienceMs)
                dialog->reject();
            else
                GiveName(*dialog, wanted);
            return;
        }
        // QFileDialog keeps done() protected; QDialog offers it.
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    }

private:
    // A name without an extension comes back with the dialog's own.
    static QString WithSuffix(const QFileDialog& dialog, const QString& name)
    {
        if (dialog.defaultSuffix().isEmpty() || !QFileInfo(name).suffix().isEmpty())
            return name;
        return name + "." + dialog.defaultSuffix();
    }

    // selectFile leaves the name field alone while it has the keyboard
    // focus, which a shown dialog soon gives it: take the focus away first.
    static void GiveName(QFileDialog& dialog, const QString& name)
    {
        if (QWidget* focused = dialog.focusWidget())
            focused->clearFocus();
        dialog.selectFile(name);
    }

    static constexpr int kTickMs = 10;
    static constexpr int kPatienceMs = 10000;

    fs::path path_;
    int timer_;
    int tries_ = 0;
    SeenDialog seen_;
};

class FileDialogsTest : public ::testing::Test {
protected:
    FileDialogsTest() { owner.Create(nullptr, "owner", 0, 0, {0, 0, 200, 100}); }

    ORMUI::MWindow owner;
    ORMUI::QtFileDialogs dialogs;
    TempFolder folder;
};

TEST_F(FileDialogsTest, SaveAsksWithItsFilterAndGivesABareNameTheFiltersExtension)
{
    DialogHand hand(folder / "profile without extension");
    EXPECT_EQ(dialogs.AskSaveFile(&owner, "Profile (*.xml)", folder.path()),
              folder / "profile without extension.xml");
    const SeenDialog& seen = hand.Seen();
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.accept, QFileDialog::AcceptSave);
    EXPECT_EQ(seen.filters, QStringList{"Profile (*.xml)"});
    EXPECT_EQ(seen.folder.toStdString(), folder.path().string());
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.confirms_overwrite);
    EXPECT_EQ(seen.parent, &owner);
    EXPECT_EQ(seen.default_suffix, "xml");
}

TEST_F(FileDialogsTest, SaveKeepsAnExtensionTheUserTyped)
{
    DialogHand hand(folder / "backup.profile");
    EXPECT_EQ(dialogs.AskSaveFile(&owner, "Macros (*.xml)", folder / "proposed.xml"), folder / "backup.profile");
}

TEST_F(FileDialogsTest, OpenTakesAnExistingFileOnly)
{
    const fs::path file = folder / "é profile.xml";
    WriteBytes(file, "<profile/>");
    DialogHand hand(file);
    EXPECT_EQ(dialogs.AskOpenFile(&owner, "MouseKey (*.xml)", folder.path()), file);
    EXPECT_EQ(hand.Seen().accept, QFileDialog::AcceptOpen);
    EXPECT_EQ(hand.Seen().mode, QFileDialog::ExistingFile);
    EXPECT_EQ(hand.Seen().filters, QStringList{"MouseKey (*.xml)"});
}

TEST_F(FileDialogsTest, CancellingAnyOfThemGivesNoPath)
{
    {
        DialogHand hand({});
        EXPECT_TRUE(dialogs.AskSaveFile(&owner, "Profile (*.xml)", folder.path()).empty());
        EXPECT_TRUE(hand.Seen().seen);
    }
    {
        DialogHand hand({});
        EXPECT_TRUE(dialogs.AskOpenFile(&owner, "Macros (*.xml)", folder.path()).empty());
        EXPECT_TRUE(hand.Seen().seen);
    }
}

}  // namespace
