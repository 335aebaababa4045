// The tray icon and the battery notices: the icon's picture, tooltip and menu
// follow the mouse; choosing a stage or a profile in the menu reaches the
// mouse as the window's own controls would; notices go to the desktop's
// notification service once per crossing; closing keeps the program in the
// tray only after an autostart, where there is a tray. Offscreen, on a real
// store and an in-process virtual mouse through the real transport.
#include "app/window_test_support.h"

#include "app/desktop_notices.h"
#include "app/tray_model.h"
#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "protocol/battery_notices.h"
#include "protocol/notifications.h"
#include "support/private_bus.h"
#include "support/store_probe.h"
#include "text/lan_text.h"
#include "store/sqlite_db.h"
#include "text/text_keys.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace ORMUI;
using namespace qxtest;
using testing::HasSubstr;
using testing::Not;

namespace {

// ---- The model alone -------------------------------------------------------------------

DeviceLook Look(LinkState link, bool usable = true)
{
    // Builds a connected look whose link is given; `usable` sets `pages_enabled`, which the tests
    // below treat as whether the mouse takes commands.
    DeviceLook look;
    look.connected = true;
    look.pages_enabled = usable;
    look.link_state = link;
    return look;
}

// A receiver whose mouse does not answer.
DeviceLook OfflineLook()
{
    return Look(LinkState::None, false);
}

// Each link the tray may show, and whether the mouse behind it takes commands.
std::vector<std::pair<DeviceLook, bool>> LooksAndWhetherTheyTakeCommands()
{
    // Bluetooth is passed as unusable and so counts as not taking commands here. The last entry is
    // a default look, which is not connected, and must behave like no mouse at all.
    return {{Look(LinkState::Cable), true},
            {Look(LinkState::Receiver), true},
            {Look(LinkState::Receiver3), true},
            {OfflineLook(), false},
            {Look(LinkState::Bluetooth, false), false},
            {DeviceLook{}, false}};
}

TEST(TrayModel, ThePictureShowsTheBatteryInStepsAndGreysWithoutAMouse)
{
    struct Case {
        DeviceLook look;
        int level;
        int state;
        const char* file;
    };
    const DeviceLook none;
    // Steps as traced through these cases: 0–10 gives step 0, 11 gives 1, 50 gives 2, 51 gives 3,
    // and 100 gives 4. A level of 250 while charging still gives step 4. An unknown charge state
    // shows the unknown picture whatever the level. An unconnected or offline mouse is grey even
    // at 80%. Bluetooth at 47% still shows its battery.
    const Case cases[] = {
        {none, 80, kChargeDischarging, "tray/tray_offline.png"},
        {OfflineLook(), 80, kChargeDischarging, "tray/tray_offline.png"},
        {Look(LinkState::Receiver), 80, kChargeUnknown, "tray/tray_unknown.png"},
        {Look(LinkState::Cable), 0, kChargeUnknown, "tray/tray_unknown.png"},
        {Look(LinkState::Receiver), 0, kChargeDischarging, "tray/tray_battery_0.png"},
        {Look(LinkState::Receiver), 10, kChargeDischarging, "tray/tray_battery_0.png"},
        {Look(LinkState::Receiver), 11, kChargeDischarging, "tray/tray_battery_1.png"},
        {Look(LinkState::Receiver), 50, kChargeDischarging, "tray/tray_battery_2.png"},
        {Look(LinkState::Receiver), 51, kChargeDischarging, "tray/tray_battery_3.png"},
        {Look(LinkState::Receiver), 100, kChargeDischarging, "tray/tray_battery_4.png"},
        {Look(LinkState::Cable), 40, kChargeCharging, "tray/tray_charging_2.png"},
        {Look(LinkState::Cable), 250, kChargeCharging, "tray/tray_charging_4.png"},
        {Look(LinkState::Bluetooth, false), 47, kChargeDischarging, "tray/tray_battery_2.png"},
    };
    for (const Case& c : cases) {
        TrayState state;
        state.look = c.look;
        state.battery_level = c.level;
        state.battery_state = c.state;
        // The link, level and state are streamed into the failure message, because a bare
        // file-name mismatch would not say which case failed.
        EXPECT_EQ(TrayIconFile(state), c.file) << int(c.look.link_state) << " " << c.level << " " << c.state;
        // Each picture the model names must exist under the skin path, so renaming an image
        // without updating the model fails here.
        EXPECT_TRUE(std::filesystem::is_regular_file(SkinPath(TrayIconFile(state)))) << TrayIconFile(state);
    }
}

TEST(TrayModel, OnlyAMouseThatTakesCommandsOffersProfilesAndStages)
{
    TrayState state;
    state.profiles = {{1, "Profile 1"}, {2, "Profile 2"}};
    state.profile = 2;
    state.stage_dpi = {400, 800, 1600};
    state.stage_index = 1;
    // Every look builds the same entries; only `enabled` differs. A disabled menu still shows the
    // profiles and stages.
    for (const auto& [look, usable] : LooksAndWhetherTheyTakeCommands()) {
        SCOPED_TRACE(int(look.link_state));
        state.look = look;
        const TrayMenu menu = BuildTrayMenu(state);
        ASSERT_EQ(menu.profiles.size(), 2u);
        ASSERT_EQ(menu.stages.size(), 3u);
        // Stage text counts from one: index 2, holding 1600, reads "DPI stage 3".
        EXPECT_EQ(menu.stages[2].text, "DPI stage 3: 1600 DPI");
        for (const TrayEntry& entry : menu.profiles) {
            EXPECT_EQ(entry.enabled, usable);
            // The check marks go by value: the profile by its id (2), and the stage by its
            // zero-based index (1).
            EXPECT_EQ(entry.checked, entry.value == 2);
        }
        for (const TrayEntry& entry : menu.stages) {
            EXPECT_EQ(entry.enabled, usable);
            EXPECT_EQ(entry.checked, entry.value == 1);
        }
        // Show and Quit stay enabled whatever the link, so the window can always be reached or
        // closed from the tray.
        EXPECT_TRUE(menu.show.enabled);
        EXPECT_TRUE(menu.quit.enabled);
    }
}

TEST(TrayModel, TheTooltipNamesTheProfileAndStageOnlyWhereTheMouseTakesCommands)
{
    TrayState state;
    state.profiles = {{1, "Profile 1"}, {2, "Profile 2"}};
    state.profile = 2;
    state.stage_dpi = {400, 800};
    state.stage_index = 1;
    state.battery_level = 47;
    state.battery_state = kChargeDischarging;
    for (const auto& [look, usable] : LooksAndWhetherTheyTakeCommands()) {
        SCOPED_TRACE(int(look.link_state));
        state.look = look;
        const std::string tooltip = TrayTooltip(state);
        // With `stage_index` 1 and `stage_dpi` {400, 800}, the stage line is "DPI stage 2: 800
        // DPI". It and the profile line appear only for looks paired with true.
        EXPECT_EQ(tooltip.find("Profile: Profile 2") != std::string::npos, usable) << tooltip;
        EXPECT_EQ(tooltip.find("DPI stage 2: 800 DPI") != std::string::npos, usable) << tooltip;
    }
    // Bluetooth cannot take commands, yet its battery line must still be shown.
    state.look = Look(LinkState::Bluetooth, false);
    EXPECT_THAT(TrayTooltip(state), HasSubstr("Battery: 47%")) << "the battery is known over Bluetooth";
}

// ---- The window's tray -----------------------------------------------------------------

std::string Tooltip(WindowRig& rig)
{
    return rig.window->Tray()->ToolTip();
}

// `value` selects a profile by id or a stage by zero-based index. Show and Quit are found with the
// default 0.
QAction* Entry(WindowRig& rig, TrayAction action, int value = 0)
{
    return rig.window->Tray()->FindAction(action, value);
}

void Push(WindowRig& rig, uint8_t kind, uint8_t first, uint8_t second)
{
    // The report is injected through the backend on the device's path, so the window learns of it
    // only through its normal read of input reports.
    rig.device.Backend().PushInputReport(rig.device.path, VirtualMouse::Notification(kind, first, second));
}

TEST(WindowTray, TheTooltipAndMenuFollowTheBatteryLinkProfileAndStage)
{
    WindowRig rig(VirtualKind::Receiver);
    // 64% while not charging should give "Battery: 64%" with no charging note, and the step-3
    // picture, since 64 lies between 51 and 99.
    rig.device.mouse->WithMemory([](VirtualMouseMemory& m) {
        m.battery_level = 64;
        m.charge_state = 0;
    });
    ASSERT_TRUE(rig.Start());
    ASSERT_NE(rig.window->Tray(), nullptr);
    ConfigValues stored;
    ASSERT_TRUE(rig.store.ReadConfig(1, stored));
    // The expected stage line is built from the stored config rather than fixed numbers, so it
    // holds whatever defaults the store writes.
    const std::string stage = "DPI stage " + std::to_string(stored.dpi_index + 1) + ": "
                              + std::to_string(stored.dpi[size_t(stored.dpi_index)]) + " DPI";
    EXPECT_EQ(Tooltip(rig), "QX-V9\n2.4G wireless\nBattery: 64%\nProfile: Profile 1\n" + stage);
    EXPECT_EQ(rig.window->Tray()->IconFile(), "tray/tray_battery_3.png");
    ASSERT_NE(Entry(rig, TrayAction::Profile, 1), nullptr);
    EXPECT_TRUE(Entry(rig, TrayAction::Profile, 1)->isChecked());
    EXPECT_TRUE(Entry(rig, TrayAction::Stage, stored.dpi_index)->isChecked());
    EXPECT_EQ(rig.window->Tray()->Model().stages.size(), size_t(stored.dpi_count));

    // The mouse's own reports: battery, then the DPI button.
    Push(rig, kNotifyBattery, 14, 1);
    // The bytes 14 and 1 read as 14% and charging, so the tooltip gains ", charging" and the
    // picture becomes `charging_1`.
    ASSERT_TRUE(WaitFor([&] { return Tooltip(rig).find("Battery: 14%, charging") != std::string::npos; }))
        << Tooltip(rig);
    EXPECT_EQ(rig.window->Tray()->IconFile(), "tray/tray_charging_1.png");
    // The mouse reports stage 2 counting from one. That is menu index 1 and `stored.dpi[1]`.
    Push(rig, kNotifyStageAndRate, 2, 1);
    const std::string second = "DPI stage 2: " + std::to_string(stored.dpi[1]) + " DPI";
    ASSERT_TRUE(WaitFor([&] { return Tooltip(rig).ends_with(second); })) << Tooltip(rig);
    EXPECT_TRUE(Entry(rig, TrayAction::Stage, 1)->isChecked());

    // Another profile chosen in the window's list.
    ASSERT_TRUE(rig.window->GetControl<MComboBox>(kProfileList)->UserSelect(2));
    // Row 2 of the list holds profile 3, so the check moves from id 1 to id 3.
    ASSERT_TRUE(WaitFor([&] { return Tooltip(rig).find("Profile: Profile 3") != std::string::npos; }))
        << Tooltip(rig);
    EXPECT_TRUE(Entry(rig, TrayAction::Profile, 3)->isChecked());
    EXPECT_FALSE(Entry(rig, TrayAction::Profile, 1)->isChecked());

    // In another language, with the window.
    SetCurrentLanguage(3082);
    rig.window->ApplyLanguage();
    EXPECT_EQ(Entry(rig, TrayAction::Quit)->text().toStdString(), "Salir");
    EXPECT_THAT(Tooltip(rig), HasSubstr("Perfil: Perfil 3"));
    SetCurrentLanguage(1033);
    rig.window->ApplyLanguage();

    // The mouse switched off behind its receiver, then the receiver gone.
    rig.device.mouse->SetMouseOnline(false);
    // An offline mouse behind a present receiver keeps the window connected but clears
    // `pages_enabled`, which disables the stage and profile entries.
    ASSERT_TRUE(WaitFor([&] { return !rig.window->Look().pages_enabled; }));
    EXPECT_THAT(Tooltip(rig), HasSubstr("Mouse offline"));
    EXPECT_FALSE(Entry(rig, TrayAction::Stage, 0)->isEnabled());
    EXPECT_FALSE(Entry(rig, TrayAction::Profile, 2)->isEnabled());
    // With the receiver gone, the tooltip and picture fall back to "No device". Show stays enabled
    // so the window can still be opened.
    rig.Unplug();
    ASSERT_TRUE(WaitFor([&] { return !rig.window->Look().connected; }));
    EXPECT_THAT(Tooltip(rig), HasSubstr("No device\nBattery: unknown"));
    EXPECT_EQ(rig.window->Tray()->IconFile(), "tray/tray_offline.png");
    EXPECT_TRUE(Entry(rig, TrayAction::ShowWindow)->isEnabled());
}

TEST(WindowTray, AStageChosenInTheMenuIsStoredAndReachesTheMouseAtOnce)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    // The mouse stores its stage counting from one, so the menu index 4 is expected as `dpi_stage`
    // 5. The stored DpiIndex keeps the menu's zero-based 4.
    for (int stage : {1, 4, 0}) {
        SCOPED_TRACE(stage);
        QAction* entry = Entry(rig, TrayAction::Stage, stage);
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        ASSERT_TRUE(WaitFor([&] {
            int on_mouse = 0;
            rig.device.mouse->WithMemory([&](VirtualMouseMemory& m) { on_mouse = m.dpi_stage; });
            return on_mouse == stage + 1;
        }));
        EXPECT_EQ(StoredValue(rig.store, 1, ConfigKey::DpiIndex), stage);
        EXPECT_TRUE(Entry(rig, TrayAction::Stage, stage)->isChecked());
        // Sent on its own: nothing waits for apply once the mouse took it.
        EXPECT_TRUE(WaitFor([&] { return !rig.window->HasUnappliedChanges(); }));
    }
}

TEST(WindowTray, AProfileChosenInTheMenuIsAppliedAsTheListAndApplyWould)
{
    WindowRig rig;
    ASSERT_TRUE(rig.Start());
    {
        // The block ends this answerer before the refusal case below sets up its own.
        BoxAnswerer answer(CUIMessageBox::kOkId);
        Entry(rig, TrayAction::Profile, 4)->trigger();
        ASSERT_TRUE(WaitFor([&] { return answer.Seen(); }));
        // Switching profiles from the tray shows the same confirmation box, with text 115, that
        // the window's list and apply would show.
        EXPECT_EQ(answer.Box().title, LanText(115));
    }
    EXPECT_EQ(rig.window->CurrentProfile(), 4);
    EXPECT_EQ(rig.window->GetControl<MComboBox>(kProfileList)->GetCurData(), 4);
    std::vector<ProfileData> profiles;
    // Choosing profile 4 must not add a profile; the store still loads exactly four.
    EXPECT_EQ(rig.store.LoadProfiles(profiles), 4);
    uint8_t on_mouse = 0;
    rig.device.mouse->WithMemory([&](VirtualMouseMemory& m) { on_mouse = m.active_profile; });
    // The mouse counts profiles from zero, so id 4 arrives as `active_profile` 3.
    EXPECT_EQ(on_mouse, 3);

    // The mouse refuses: the same failure message as apply's.
    VirtualFaults faults;
    faults.no_answer = true;
    rig.device.mouse->SetFaults(faults);
    BoxAnswerer answer(CUIMessageBox::kOkId);
    Entry(rig, TrayAction::Profile, 2)->trigger();
    // The 30 seconds allow for the transport's waiting on a mouse that stays silent before apply
    // reports failure.
    ASSERT_TRUE(WaitFor([&] { return answer.Seen(); }, 30000));
    EXPECT_EQ(answer.Box().title, LanText(kTextApplyFailedTitle));
    EXPECT_EQ(answer.Box().message, LanText(kTextApplyFailed));
}

// A choice the database does not take sends nothing, says why as the window's
// own controls do, and leaves the menu's marks where they were.
TEST(WindowTray, AChoiceTheDatabaseRefusesSendsNothing)
{
    struct Case {
        TrayAction action;
        int value;
    };
    // The store is made read-only below, so each choice fails when written. Stage 0 and profile 5
    // are not the current marks, so a wrongly moved check would show.
    for (const Case c : {Case{TrayAction::Stage, 0}, Case{TrayAction::Profile, 5}}) {
        SCOPED_TRACE(int(c.action));
        WindowRig rig;
        ASSERT_TRUE(rig.Start());
        const std::string before = Tooltip(rig);
        VirtualMouseMemory held;
        rig.device.mouse->WithMemory([&](VirtualMouseMemory& m) { held = m; });
        // `query_only` makes SQLite refuse every write while reads still work, so only the store's
        // write fails.
        ASSERT_EQ(SettingsStoreProbe::Database(rig.store).Execute("PRAGMA query_only = ON"), kSQLiteOk);
        BoxAnswerer told(CUIMessageBox::kOkId);
        Entry(rig, c.action, c.value)->trigger();
        ASSERT_TRUE(WaitFor([&] { return told.Seen(); }));
        // The message names the database file, as the window's own controls do when a change is
        // not stored.
        EXPECT_EQ(told.Box().message,
                  FormatText(LanText(kTextChangeNotStored), {rig.store.DatabasePath().string()}));
        EXPECT_EQ(Tooltip(rig), before);
        EXPECT_FALSE(Entry(rig, c.action, c.value)->isChecked());
        EXPECT_EQ(rig.window->CurrentProfile(), 1);
        EXPECT_TRUE(Entry(rig, TrayAction::Profile, 1)->isChecked());
        // Nothing was sent meanwhile.
        WaitFor([] { return false; }, 200);
        rig.device.mouse->WithMemory([&](VirtualMouseMemory& m) {
            EXPECT_EQ(m.dpi_stage, held.dpi_stage);
            EXPECT_EQ(m.active_profile, held.active_profile);
            EXPECT_EQ(m.macro_downloads, held.macro_downloads);
        });
    }
}

// ---- Notices ---------------------------------------------------------------------------

// The desktop's notification service, played on the test's own bus.
class NotificationService : public QDBusVirtualObject {
public:
    explicit NotificationService(const std::string& address)
        : bus_(QDBusConnection::connectToBus(QString::fromStdString(address), "tray-test-service"))
    {
        // Each of the three steps must succeed for `Ready`. The object sits at the standard
        // notification path, and the well-known name is claimed so that clients find it.
        ready_ = bus_.isConnected() && bus_.registerVirtualObject("/org/freedesktop/Notifications", this)
                 && bus_.registerService("org.freedesktop.Notifications");
    }
    ~NotificationService() override
    {
        // The object is unregistered and the named connection dropped, so a later test can connect
        // under the same name.
        bus_.unregisterObject("/org/freedesktop/Notifications");
        QDBusConnection::disconnectFromBus("tray-test-service");
    }
    bool Ready() const { return ready_; }

    struct Seen {
        std::string app;
        std::string summary;
        std::string body;
    };
    std::vector<Seen> Notices() const
    {
        // A copy taken under the lock, so the test never reads the vector while `handleMessage`
        // appends to it.
        std::lock_guard lock(mutex_);
        return seen_;
    }

    QString introspect(const QString&) const override
    {
        // Describes only `Notify`, with the standard arguments: application name, replaced id,
        // icon, summary, body, actions, hints and timeout, returning an id.
        return R"(<interface name="org.freedesktop.Notifications"><method name="Notify">
  <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
  <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
  <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
</method></interface>)";
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QList<QVariant> args = message.arguments();
        // Any other call, or `Notify` with another signature, returns false and is left unhandled.
        // The arguments are indexed only after this check.
        if (message.interface() != "org.freedesktop.Notifications" || message.member() != "Notify"
            || message.signature() != "susssasa{sv}i")
            return false;
        uint id = 0;
        {
            std::lock_guard lock(mutex_);
            // Arguments 0, 3 and 4 are the application name, the summary and the body.
            seen_.push_back({args[0].toString().toStdString(), args[3].toString().toStdString(),
                             args[4].toString().toStdString()});
            // The reply id is the running count, so the first notice gets 1 and each later one a
            // new id.
            id = uint(seen_.size());
        }
        connection.send(message.createReply(QVariant::fromValue(id)));
        return true;
    }

private:
    QDBusConnection bus_;
    bool ready_ = false;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

TEST(WindowNotices, TheLowBatteryNoticeReachesTheServiceOncePerCrossing)
{
    PrivateBus bus;
    // The notice tests need their own bus daemon and are skipped where it cannot run.
    if (bus.Address().empty())
        GTEST_SKIP() << "dbus-daemon could not start (install the dbus-daemon package)";
    NotificationService service(bus.Address());
    ASSERT_TRUE(service.Ready());
    // The notices are pointed at the private bus, so nothing reaches the desktop running the
    // tests.
    DbusDesktopNotices notices(bus.Address());
    WindowRig rig(VirtualKind::Receiver);
    rig.notices = &notices;
    ASSERT_TRUE(rig.Start());

    // Falling: one notice at 15 %, none on the way down to 6 %, charging
    // says nothing, and a new fall after it warns again.
    const std::vector<std::pair<int, int>> readings = {{40, 0}, {14, 0}, {13, 0}, {6, 0}, {30, 1}, {15, 0}, {16, 0}};
    // Trace: 40 gives nothing; 14 crosses the low mark and gives notice one; 13 and 6 give none;
    // 30 while charging gives none but re-arms; 15 falls again and gives notice two; 16 gives
    // none.
    for (const auto& [level, state] : readings) {
        Push(rig, kNotifyBattery, uint8_t(level), uint8_t(state));
        const std::string line = "Battery: " + std::to_string(level) + "%";
        // Waiting for each reading in the tooltip keeps the readings in order before the next
        // push.
        ASSERT_TRUE(WaitFor([&] { return rig.window->Tray()->ToolTip().find(line) != std::string::npos; }));
    }
    ASSERT_TRUE(WaitFor([&] { return service.Notices().size() >= 2; }));
    // Anything late would have arrived by the time the next one does.
    Push(rig, kNotifyBattery, 4, 0);
    ASSERT_TRUE(WaitFor([&] { return service.Notices().size() >= 3; }));
    const std::vector<NotificationService::Seen> seen = service.Notices();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& notice : seen)
        EXPECT_EQ(notice.app, "QX-V9");
    EXPECT_EQ(seen[0].summary, "Battery low");
    EXPECT_EQ(seen[0].body, "The mouse's battery is at 14%. Connect the cable to charge it.");
    EXPECT_EQ(seen[1].summary, "Battery low");
    EXPECT_THAT(seen[1].body, HasSubstr("15%"));
    EXPECT_EQ(seen[2].summary, "Battery almost empty");
    EXPECT_THAT(seen[2].body, HasSubstr("4%"));
}

TEST(WindowNotices, WithoutAServiceNothingIsShownAndNothingBreaks)
{
    PrivateBus bus;
    if (bus.Address().empty())
        GTEST_SKIP() << "dbus-daemon could not start (install the dbus-daemon package)";
    // No service is registered on this bus, so each notice call fails. The window must stay shown
    // and running.
    DbusDesktopNotices notices(bus.Address());
    WindowRig rig;
    rig.notices = &notices;
    ASSERT_TRUE(rig.Start());
    Push(rig, kNotifyBattery, 3, 0);
    ASSERT_TRUE(WaitFor([&] { return rig.window->Tray()->ToolTip().find("Battery: 3%") != std::string::npos; }));
    EXPECT_TRUE(rig.window->isVisible());
    EXPECT_FALSE(rig.window->IsShutDown());

    DbusDesktopNotices no_bus("unix:path=/nonexistent/qx-v9-test-bus");
    // A bus address that cannot be reached makes `Notify` report false.
    EXPECT_FALSE(no_bus.Notify("title", "body"));
}

// ---- Closing ---------------------------------------------------------------------------

TEST(WindowTray, ClosingKeepsTheProgramInTheTrayOnlyAfterAnAutostartWithATray)
{
    struct Case {
        bool started_hidden;
        bool tray;
        bool kept;
    };
    // The program is kept only when it started hidden and a tray exists. The other three
    // combinations shut down.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hidden start " << c.started_hidden << ", tray " << c.tray);
        // `kFrameClose` clicks the frame's own button; 0 closes the window the way the desktop
        // does.
        for (int close_by : {int(kFrameClose), 0}) {
            WindowRig rig;
            rig.started_hidden = c.started_hidden;
            // The case's value is captured by copy, so the check returns that value for this rig's
            // lifetime.
            rig.tray_available = [tray = c.tray] { return tray; };
            ASSERT_TRUE(rig.Start());
            // The frame's close button, or the desktop's.
            auto close = [&] { return close_by ? rig.Click(close_by) : rig.window->close(); };
            close();
            EXPECT_EQ(rig.window->IsShutDown(), !c.kept);
            if (!c.kept) {
                // A close that shuts down must not send the "kept in the tray" notice.
                EXPECT_TRUE(rig.notice_log.sent.empty());
                continue;
            }
            EXPECT_FALSE(rig.window->isVisible());
            // The first close that keeps the program sends exactly one notice, titled with the
            // tray-kept text.
            ASSERT_EQ(rig.notice_log.sent.size(), 1u);
            EXPECT_EQ(rig.notice_log.sent[0].title, LanText(kTextTrayKeptTitle));
            // Shown again from the tray and closed again: said only once.
            Entry(rig, TrayAction::ShowWindow)->trigger();
            ASSERT_TRUE(WaitFor([&] { return rig.window->isVisible(); }));
            close();
            EXPECT_FALSE(rig.window->isVisible());
            // A second close after showing again adds no notice.
            EXPECT_EQ(rig.notice_log.sent.size(), 1u);
            // Quit ends it.
            Entry(rig, TrayAction::Quit)->trigger();
            ASSERT_TRUE(WaitFor([&] { return rig.window->IsShutDown(); }));
            // Quit shuts the program down and also removes the tray icon.
            EXPECT_TRUE(rig.window->Tray()->Removed());
        }
    }
}

}  // namespace
