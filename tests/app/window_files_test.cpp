// What the window says when a file it needs cannot be used (the settings
// database, config.xml, a language file) or another program holds the
// mouse: it names the file and the reason, never blames the connection, and
// never says "Settings applied" for what it could not store.
#include "app/window_test_support.h"

#include "pages/keys_page.h"
#include "pages/macro_page.h"
#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "pages/performance_page.h"
#include "pages/wait_dlg.h"
#include "platform/device_lock.h"
#include "platform/user_folders.h"
#include "support/forked_child.h"
#include "support/sqlite_probe.h"
#include "support/store_probe.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

#include <sqlite3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ORMUI;
using namespace qxtest;
using namespace std::chrono_literals;
using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// Tab indexes that ShowTab clicks in the frame's tab control. Tab 0 is the home page, and tab 3
// holds the macro page.
constexpr int kKeysTab = 1;
constexpr int kPerformanceTab = 2;
// Upper bound for waits that span another process or a full read of the mouse. Shorter waits use
// WaitFor's default.
constexpr int kPatienceMs = 20000;

// Creates the window without waiting for a read: with a database it cannot
// open, the window never reads the mouse.
bool StartWindow(WindowRig& rig, std::chrono::milliseconds mouse_wait = kDeviceLockWait)
{
    // Same parts as WindowRig::Start, except for how long the window waits for another program's
    // hold on the mouse. The lock test passes 300 ms so the busy message comes soon.
    DeviceMainParts parts = rig.Parts();
    parts.mouse_wait = mouse_wait;
    // Unlike WindowRig::Start, this waits only until the window is shown, because a blocked
    // database leaves the start-up read unshown for good.
    rig.window = std::make_unique<DeviceMainDlg>(std::move(parts));
    return rig.window->CreateMain(true) && WaitFor([&] { return rig.window->LookShown(); });
}

// The path is computed from rig.data_folder on every call. After the Documents case moves
// data_folder, each later call names the new, blocked path.
std::string DatabaseFileOf(const WindowRig& rig)
{
    return SettingsStore::DatabaseFile(rig.data_folder, "QX-V9").string();
}

TEST(WindowFiles, ADatabaseInTheWayIsNamedUntilItCanBeOpened)
{
    // arrange puts something in the database's way before the window starts. repair takes it away
    // before the Read click. reason is the text key the message must contain.
    struct Case {
        const char* name;
        void (*arrange)(WindowRig& rig);
        void (*repair)(WindowRig& rig);
        int reason;
    };
    const Case kCases[] = {
        {"a folder where the file should be",
         [](WindowRig& rig) { fs::create_directories(DatabaseFileOf(rig)); },
         [](WindowRig& rig) { fs::remove_all(DatabaseFileOf(rig)); }, kTextDatabaseIsFolder},
        {"the documents folder replaced by a file",
         [](WindowRig& rig) {
             // data_folder is moved under Documents first. A plain file is then written where
             // Documents should be, so no folder can be made inside it.
             rig.data_folder = SettingsStore::ModelFolder(rig.folder / "Documents");
             WriteBytes(rig.folder / "Documents", "not a folder");
         },
         [](WindowRig& rig) { fs::remove(rig.folder / "Documents"); }, kTextDatabaseFolderBlocked},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case, so one case's folder or file cannot leak into the next.
        WindowRig rig;
        c.arrange(rig);
        {
            // Answers the next message box with OK and records it. Each block has its own
            // answerer, so a box seen earlier does not satisfy a later wait.
            BoxAnswerer told(CUIMessageBox::kOkId);
            ASSERT_TRUE(StartWindow(rig));
            ASSERT_TRUE(WaitFor([&] { return told.Seen(); }));
            EXPECT_EQ(told.Box().title, LanText(kTextDatabaseTitle));
            EXPECT_THAT(told.Box().message, HasSubstr(DatabaseFileOf(rig)));
            EXPECT_THAT(told.Box().message, HasSubstr(LanText(c.reason)));
            // The home page's line says it too; over another page it would
            // cover the controls.
            EXPECT_EQ(rig.window->GetMessage(), "");
            // Home is tab 0, where the message returns. Tab 1 clears it again.
            ASSERT_TRUE(rig.ShowTab(0));
            EXPECT_EQ(rig.window->GetMessage(), told.Box().message);
            ASSERT_TRUE(rig.ShowTab(1));
            EXPECT_EQ(rig.window->GetMessage(), "");
        }
        // The store stayed closed, and no start-up read was shown, since the read needs the
        // database open.
        EXPECT_FALSE(rig.store.IsOpened());
        EXPECT_FALSE(rig.window->InitialReadShown());

        // Apply says why nothing can be sent, and sends nothing.
        {
            BoxAnswerer told(CUIMessageBox::kOkId);
            // With the store closed, Apply explains itself by naming the file, not with the
            // generic apply-failed text or the title with key 115.
            ASSERT_TRUE(rig.Click(kApplyButton));
            ASSERT_TRUE(WaitFor([&] { return told.Seen(); }));
            EXPECT_THAT(told.Box().message, HasSubstr(DatabaseFileOf(rig)));
            EXPECT_NE(told.Box().message, LanText(kTextApplyFailed));
            EXPECT_NE(told.Box().title, LanText(115));
        }
        // The virtual mouse's macro download counter stays at zero, which shows that nothing
        // reached the device.
        EXPECT_EQ(rig.device.Memory().macro_downloads, 0);

        // Repaired: the next read opens it and reads the mouse into it.
        c.repair(rig);
        // Read tries the open again. The wait ends only once the store is open and the window's
        // wait dialog exists and has finished.
        ASSERT_TRUE(rig.Click(kReadButton));
        ASSERT_TRUE(WaitFor([&] { return rig.store.IsOpened() && rig.window->Wait() && rig.window->Wait()->IsFinished(); }));
        // The read fills five rows of t_profile_data in the newly opened file.
        EXPECT_EQ(Count(DatabaseFileOf(rig), "t_profile_data"), 5);
        ASSERT_TRUE(rig.ShowTab(0));
        EXPECT_EQ(rig.window->GetMessage(), "");
    }
}

TEST(WindowFiles, ADatabaseLockedAtStartIsOpenedWhenTheMouseArrives)
{
    // With no kind given, the rig's device starts unplugged, so nothing reads the mouse until
    // Plug.
    WindowRig rig(std::nullopt);
    {
        // Creates the database file and then closes it at the end of the scope, so the child has a
        // file to lock.
        SettingsStore earlier;
        ASSERT_TRUE(earlier.OpenForDevice(rig.data_folder, "QX-V9"));
    }
    const std::string file = DatabaseFileOf(rig);
    ProcessSignal holding;
    ProcessSignal release;
    // The child runs in its own process and opens the file directly. Exclusive locking mode, BEGIN
    // EXCLUSIVE and a DELETE take a lock that keeps other connections out until close. The child
    // exits with 0 only if the SQL succeeded.
    ForkedChild other([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const int rc = sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; DELETE FROM t_key_otherdata;",
                                    nullptr, nullptr, nullptr);
        // Sent only once the lock is taken, so the wait below guarantees the window starts against
        // a locked file.
        holding.Send();
        release.Wait(kPatienceMs);
        sqlite3_close(db);
        return rc == SQLITE_OK ? 0 : 1;
    });
    ASSERT_TRUE(holding.Wait(kPatienceMs));
    // A 100 ms busy timeout makes the open fail soon instead of waiting out the lock.
    rig.store.SetBusyTimeout(100);
    {
        BoxAnswerer told(CUIMessageBox::kOkId);
        ASSERT_TRUE(StartWindow(rig));
        ASSERT_TRUE(WaitFor([&] { return told.Seen(); }));
        EXPECT_THAT(told.Box().message, HasSubstr(file));
        EXPECT_THAT(told.Box().message, HasSubstr(LanText(kTextDatabaseBusy)));
    }
    release.Send();
    // Closing the connection with its transaction still open rolls the DELETE back, so the later
    // read finds the database whole.
    ASSERT_EQ(other.Wait(kPatienceMs), 0);
    // Plugging in makes the window try the open again, and then it reads the mouse.
    rig.Plug();
    ASSERT_TRUE(WaitFor([&] { return rig.window->InitialReadShown(); }, kPatienceMs));
    EXPECT_TRUE(rig.store.IsOpened());
    EXPECT_EQ(Count(file, "t_profile_data"), 5);
    EXPECT_EQ(rig.window->GetMessage(), "");
}

// The database opens, but another program's write lock keeps the start-up
// read out: the window says so and names the file, and reads the mouse once
// the lock is gone. A Read the lock keeps out says so too.
TEST(WindowFiles, AReadTheDatabaseLockKeepsOutIsToldAndTriedAgain)
{
    WindowRig rig;
    {
        SettingsStore earlier;
        ASSERT_TRUE(earlier.OpenForDevice(rig.data_folder, "QX-V9"));
    }
    const std::string file = DatabaseFileOf(rig);
    ProcessSignal holding;
    ProcessSignal release;
    ProcessSignal held_again;
    ProcessSignal release_again;
    // The child holds the write lock twice, each time handshaking with the parent. holding is sent
    // once per hold, and the parent waits for it once before each step.
    ForkedChild other([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // rc collects every step's result with |=, and SQLITE_OK is 0. If BEGIN gives 0 but COMMIT
        // gives 5, rc becomes 5 and the child exits with 1.
        int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        holding.Send();
        release.Wait(kPatienceMs);
        rc |= sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // Held again for the Read button.
        held_again.Wait(kPatienceMs);
        rc |= sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        holding.Send();
        release_again.Wait(kPatienceMs);
        sqlite3_close(db);
        return rc == SQLITE_OK ? 0 : 1;
    });
    ASSERT_TRUE(holding.Wait(kPatienceMs));
    // The database opens, but a write under the lock gives up after 100 ms.
    rig.store.SetBusyTimeout(100);
    {
        BoxAnswerer told(CUIMessageBox::kOkId);
        ASSERT_TRUE(StartWindow(rig));
        ASSERT_TRUE(WaitFor([&] { return told.Seen(); }, kPatienceMs));
        // The exact start-up message, with the file's path put into the text.
        EXPECT_EQ(told.Box().message, FormatText(LanText(kTextStartupReadLocked), {file}));
        EXPECT_FALSE(rig.window->InitialReadShown());
    }
    release.Send();
    // No click is needed, because the window tries the start-up read again on its own once the
    // lock is gone.
    ASSERT_TRUE(WaitFor([&] { return rig.window->InitialReadShown(); }, kPatienceMs));

    // Asks the child to take the lock again, then waits for its second holding signal.
    held_again.Send();
    ASSERT_TRUE(holding.Wait(kPatienceMs));
    {
        BoxAnswerer told(CUIMessageBox::kOkId);
        rig.Click(kReadButton);
        ASSERT_TRUE(WaitFor([&] { return told.Seen(); }, kPatienceMs));
        // A Read kept out has its own text, distinct from the start-up one.
        EXPECT_EQ(told.Box().message, FormatText(LanText(kTextReadLocked), {file}));
    }
    release_again.Send();
    ASSERT_EQ(other.Wait(kPatienceMs), 0);
}

// Every page's edit: refused with the message, the control showing the stored
// value again, the store unchanged.
TEST(WindowFiles, AnEditTheDatabaseDoesNotTakeIsRefusedAtOnce)
{
    // shown and stored turn the control and the store into text, so a capture before the edit
    // compares with one after.
    struct Case {
        const char* name;
        int tab;
        std::function<bool(WindowRig&)> edit;
        // What the control shows, and what the store holds, as text.
        std::function<std::string(WindowRig&)> shown;
        std::function<std::string(WindowRig&)> stored;
    };
    const Case kCases[] = {
        {"DPI stage", kPerformanceTab,
         [](WindowRig& rig) {
             // The typed value always differs from the stored one. If 800 is stored, 900 is typed,
             // and otherwise 800.
             const int now = StoredValue(rig.store, 1, DpiValueKey(0));
             return rig.window->GetControl<DPIControl>(PerformancePage::kFirstStage)
                 ->UserType(std::to_string(now == 800 ? 900 : 800));
         },
         [](WindowRig& rig) {
             return std::to_string(rig.window->GetControl<DPIControl>(PerformancePage::kFirstStage)->GetValue());
         },
         [](WindowRig& rig) { return std::to_string(StoredValue(rig.store, 1, DpiValueKey(0))); }},
        {"response time", kKeysTab,
         [](WindowRig& rig) { return rig.window->GetControl<NumberEdit>(KeysPage::kResponseTime)->UserType("17"); },
         [](WindowRig& rig) { return rig.window->GetControl<NumberEdit>(KeysPage::kResponseTime)->GetEditText(); },
         [](WindowRig& rig) { return std::to_string(StoredValue(rig.store, 1, ConfigKey::ButtonRespondTime)); }},
        {"button function", kKeysTab,
         [](WindowRig& rig) { return rig.window->GetControl<MComboBox>(KeysPage::ListOfLabel(5))->UserSelect(2); },
         [](WindowRig& rig) {
             return std::to_string(rig.window->GetControl<MComboBox>(KeysPage::ListOfLabel(5))->GetCurSel());
         },
         [](WindowRig& rig) {
             KeyMacroData row;
             // When the store has no assignment row, the text is "default", so a missing row still
             // compares equal before and after.
             return rig.store.GetKeyAssignment(1, 5, row) ? std::to_string(row.macro_type) : "default";
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        WindowRig rig;
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(rig.ShowTab(c.tab));
        const std::string shown = c.shown(rig);
        const std::string stored = c.stored(rig);
        // From now on the database takes no change.
        ASSERT_EQ(SettingsStoreProbe::Database(rig.store).Execute("PRAGMA query_only = ON"), kSQLiteOk);
        BoxAnswerer told(CUIMessageBox::kOkId);
        ASSERT_TRUE(c.edit(rig));
        ASSERT_TRUE(WaitFor([&] { return told.Seen(); }));
        EXPECT_EQ(told.Box().message, FormatText(LanText(kTextChangeNotStored), {DatabaseFileOf(rig)}));
        // The control shows the stored value again, and the store holds what it held before the
        // edit.
        EXPECT_EQ(c.shown(rig), shown);
        EXPECT_EQ(c.stored(rig), stored);
    }
}

TEST(WindowFiles, AMacroEditTheDatabaseDoesNotTakeIsRefusedAtOnce)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // AddMacro returns the new macro's id, which must be positive for the records to be attached.
    const int id = rig.store.AddMacro("Held");
    ASSERT_GT(id, 0);
    // One pause event of 30, whose description the event list shows.
    MacroRecord pause;
    pause.macro_id = id;
    pause.type = static_cast<int>(MacroEventType::Pause);
    pause.value = 30;
    pause.desc = PauseText(30);
    pause.delay_time = 1;
    ASSERT_TRUE(rig.store.ReplaceMacroRecords(id, {pause}));
    ASSERT_TRUE(rig.ShowTab(3));
    auto* events = rig.window->GetControl<CRecordList>(MacroPage::kEventList);
    ASSERT_EQ(events->GetCount(), 1);

    ASSERT_EQ(SettingsStoreProbe::Database(rig.store).Execute("PRAGMA query_only = ON"), kSQLiteOk);
    BoxAnswerer told(CUIMessageBox::kOkId);
    // Selects the only event, so that typing into the value edit changes it.
    ASSERT_TRUE(events->ClickItem(0));
    ASSERT_TRUE(rig.window->GetControl<MEdit>(MacroPage::kValue)->UserType("45"));
    ASSERT_TRUE(WaitFor([&] { return told.Seen(); }));
    EXPECT_EQ(told.Box().message, FormatText(LanText(kTextChangeNotStored), {DatabaseFileOf(rig)}));
    // The list line keeps the old description, and the store keeps value 30, not the typed 45.
    EXPECT_EQ(events->GetItem(0)->text, PauseText(30));
    std::vector<MacroRecord> stored;
    rig.store.ListMacroRecords(id, stored);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].value, 30);
}

TEST(WindowFiles, AConfigFileThatCannotBeReadIsNamed)
{
    struct Case {
        const char* name;
        // With no bytes the file is never written, which is the missing case. The damaged case
        // writes XML cut off mid-attribute.
        std::optional<std::string> bytes;
        int text;
    };
    const Case kCases[] = {
        {"missing", std::nullopt, kTextDescriptorMissing},
        {"damaged", "<config><device><mouse name=", kTextDescriptorDamaged},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempFolder resources;
        const fs::path config = resources / "config.xml";
        if (c.bytes)
            WriteBytes(config, *c.bytes);
        // The rig is pointed at this folder's config.xml instead of the shipped one.
        WindowRig rig(VirtualKind::Cable, config);
        BoxAnswerer told(CUIMessageBox::kOkId);
        ASSERT_TRUE(StartWindow(rig));
        ASSERT_TRUE(WaitFor([&] { return told.Seen(); }));
        const std::string message = FormatText(LanText(c.text), {config.string()});
        EXPECT_EQ(told.Box().message, message);
        EXPECT_EQ(rig.window->GetMessage(), message);
        // A config file that cannot be read leaves the window not connected.
        EXPECT_FALSE(rig.window->Look().connected);
    }
}

// A resource folder of its own: the shipped skin and config.xml, the English
// file, and a Spanish file as a test writes it.
class LanguageFolder {
public:
    LanguageFolder()
    {
        const fs::path shipped = ResourceFolder();
        // The skin is linked rather than copied. Only config.xml and the English file are copied,
        // so a test writes the Spanish file itself.
        fs::create_directory_symlink(shipped / "skin", folder_ / "skin");
        fs::copy_file(shipped / "config.xml", folder_ / "config.xml");
        fs::create_directories(folder_ / "language");
        fs::copy_file(shipped / "language" / "1033.lan", folder_ / "language" / "1033.lan");
        // The resource directory variable points at this folder for as long as the object lives.
        resources_.emplace("QXV9_RESOURCE_DIR", folder_.path().c_str());
    }
    // Restores the language that language_ captured when the object was built.
    ~LanguageFolder() { SetCurrentLanguage(language_); }

    fs::path Spanish() const { return folder_ / "language" / "3082.lan"; }

private:
    TempFolder folder_;
    std::optional<ScopedEnv> resources_;
    int language_ = CurrentLanguage();
};

TEST(WindowFiles, ADamagedLanguageFileIsNamedOnceAndEnglishShown)
{
    LanguageFolder languages;
    // The explicit length of 5 keeps the NUL byte and the bytes after it, which a string built
    // from the bare literal would stop at.
    WriteBytes(languages.Spanish(), std::string("\x00\x01[LA", 5));
    // Set before the rig is built, so the window loads the file whose name Spanish() gives.
    SetCurrentLanguage(3082);
    WindowRig rig;
    {
        BoxAnswerer told(CUIMessageBox::kOkId);
        ASSERT_TRUE(rig.Start());
        ASSERT_TRUE(WaitFor([&] { return told.Seen(); }));
        EXPECT_THAT(told.Box().message, HasSubstr(languages.Spanish().string()));
        EXPECT_EQ(told.Box().message, FormatText(LanText(kTextLanguageFileFallback), {languages.Spanish().string()}));
    }
    // The window's texts are the English ones, not blank.
    EXPECT_EQ(rig.Control(kFrameDeviceState)->GetTitle(), "Wired");
    EXPECT_EQ(rig.Control(kApplyButton)->GetTitle(), "Apply");

    // Said once: texts applied again tell nothing new.
    BoxAnswerer again(CUIMessageBox::kOkId);
    rig.window->ApplyLanguage();
    // No box appears within 300 ms.
    EXPECT_FALSE(WaitFor([&] { return again.Seen(); }, 300));
}

// Another program (qxv9ctl, a second window) in the middle of a command
// sequence on the same mouse: the window's task waits for it, and says so
// when it did not end in time, sending nothing.
TEST(WindowFiles, AMouseAnotherProgramHoldsIsWaitedFor)
{
    WindowRig rig;
    // A 300 ms mouse wait, so the window gives up on the held mouse soon.
    ASSERT_TRUE(StartWindow(rig, 300ms));
    ASSERT_TRUE(WaitFor([&] { return rig.window->InitialReadShown(); }, kPatienceMs));
    // The download count after the start-up read, as the baseline for the two Apply clicks.
    const int downloads = rig.device.Memory().macro_downloads;
    const fs::path locks = DeviceLockFolder();
    const std::string device = rig.device.path;
    ProcessSignal taken;
    ProcessSignal release;
    std::optional<ForkedChild> other;
    other.emplace([&] {
        // The child takes the same device's lock from the same lock folder without waiting. It
        // exits with 0 only if the lock was held.
        const DeviceLock lock = DeviceLock::Take(locks, device, 0ms);
        taken.Send();
        release.Wait(kPatienceMs);
        return lock.Held() ? 0 : 1;
    });
    ASSERT_TRUE(taken.Wait(kPatienceMs));
    {
        BoxAnswerer told(CUIMessageBox::kOkId);
        ASSERT_TRUE(rig.Click(kApplyButton));
        ASSERT_TRUE(WaitFor([&] { return told.Seen(); }, kPatienceMs));
        EXPECT_EQ(told.Box().title, LanText(kTextMouseBusyTitle));
        EXPECT_EQ(told.Box().message, LanText(kTextMouseBusy));
    }
    // The refused Apply sent nothing.
    EXPECT_EQ(rig.device.Memory().macro_downloads, downloads);
    release.Send();
    ASSERT_EQ(other->Wait(kPatienceMs), 0);

    BoxAnswerer told(CUIMessageBox::kOkId);
    // With the lock released, Apply goes through, shows the box with text key 210 and adds exactly
    // one download.
    ASSERT_TRUE(rig.Click(kApplyButton));
    ASSERT_TRUE(WaitFor([&] { return told.Seen(); }, kPatienceMs));
    EXPECT_EQ(told.Box().message, LanText(210));
    EXPECT_EQ(rig.device.Memory().macro_downloads, downloads + 1);
}

}  // namespace
