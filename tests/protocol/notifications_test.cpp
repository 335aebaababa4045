// The reports the mouse sends by itself, read through the real transport from
// a virtual mouse: what each kind stores, what it asks the window to show,
// the 0xFF write-back, the marks that are not notifications and the throttle.
#include <gtest/gtest.h>

#include "protocol/notifications.h"
#include "support/mouse_rig.h"
#include "support/sqlite_probe.h"
#include "support/store_probe.h"
#include "support/test_store.h"

using namespace qxtest;

namespace {

using qxtest::Bytes;
using qxtest::TestDevice;
using qxtest::TestStore;
using Kind = PollOutcome::Kind;

// Each test gets a fresh store, a virtual mouse and a poller, all on one manual clock. The clock
// is declared first because members are built in declaration order, and device and poller take it
// by reference.
class NotificationTest : public ::testing::Test {
protected:
    // Sends one report and polls once, far enough from the last poll.
    PollOutcome Receive(uint8_t kind, uint8_t first, uint8_t second)
    {
        // The report is queued on the backend, so the poll reads it through the same transport
        // path a real device uses.
        device.Backend().PushInputReport(device.path, VirtualMouse::Notification(kind, first, second));
        return PollNow();
    }

    PollOutcome PollNow()
    {
        // Advancing by the throttle before each poll means every poll counts as far enough from
        // the last one. A test that calls this twice therefore reads twice.
        clock.Advance(kNotificationThrottleMs);
        // Whatever the poll decodes is written to profile kProfile of the test store.
        return poller.Poll(*device.manager, t.store, kProfile, {});
    }

    int Stored(ConfigKey key) { return StoredValue(t.store, kProfile, key); }

    static constexpr int kProfile = 2;
    ManualClock clock;
    TestStore t;
    TestDevice device{clock};
    NotificationPoller poller{clock};
};

TEST_F(NotificationTest, StageAndRateChangeTheStore)
{
    // Stage byte 2 gives index 1: the index, and the stored DpiIndex, are the byte minus one.
    PollOutcome outcome = Receive(kNotifyStageAndRate, 2, 4);
    EXPECT_EQ(outcome.kind, Kind::StageAndRate);
    EXPECT_EQ(outcome.stage_index, 1);
    EXPECT_EQ(outcome.report_rate, 4);
    EXPECT_EQ(Stored(ConfigKey::DpiIndex), 1);
    EXPECT_EQ(Stored(ConfigKey::ReportRate), 4);

    // Stage bytes of none of the six stages are kept as the mouse sent them.
    outcome = Receive(kNotifyStageAndRate, 0, 3);
    EXPECT_TRUE(outcome.stage_changed);
    // Byte 0 maps to −1, which is stored as is. LastStage still keeps the raw byte 0.
    EXPECT_EQ(outcome.stage_index, -1);
    EXPECT_EQ(outcome.report_rate, 3);
    EXPECT_EQ(Stored(ConfigKey::DpiIndex), -1);
    EXPECT_EQ(Stored(ConfigKey::ReportRate), 3);
    EXPECT_EQ(poller.LastStage(), 0);

    // Byte 9 lies beyond the six stages but still maps to 8 by the same rule of minus one.
    outcome = Receive(kNotifyStageAndRate, 9, 1);
    EXPECT_TRUE(outcome.stage_changed);
    EXPECT_EQ(outcome.stage_index, 8);
    EXPECT_EQ(Stored(ConfigKey::DpiIndex), 8);
    EXPECT_EQ(poller.LastStage(), 9);
    EXPECT_EQ(poller.LastRate(), 1);
}

// A stage of none of the six, reported again and again, is stored and shown
// once: later polls write nothing and show nothing new.
TEST_F(NotificationTest, AnOddStageReportedAgainChangesNothing)
{
    // Three stage bytes outside the six stages: below, just above, and far above.
    for (const uint8_t byte : {uint8_t{0}, uint8_t{7}, uint8_t{200}}) {
        SCOPED_TRACE(int(byte));
        PollOutcome outcome = Receive(kNotifyStageAndRate, byte, 2);
        EXPECT_TRUE(outcome.stage_changed);
        // The trigger is created after the first report, so only the repeated reports are counted;
        // each UPDATE of t_configdata adds one to n.
        Exec(t.File(), "CREATE TABLE writes(n INTEGER); INSERT INTO writes VALUES (0);"
                       "CREATE TRIGGER count AFTER UPDATE ON t_configdata BEGIN UPDATE writes SET n = n + 1; END;");
        for (int poll = 0; poll < 3; ++poll) {
            outcome = Receive(kNotifyStageAndRate, byte, 2);
            EXPECT_EQ(outcome.kind, Kind::StageAndRate);
            EXPECT_FALSE(outcome.stage_changed);
        }
        // Zero updates means neither the repeated stage nor the unchanged rate 2 was written
        // again.
        EXPECT_EQ(QueryValue(t.File(), "SELECT n FROM writes"), "0");
        // The stored index is always the byte minus one, so byte 200 is stored as 199.
        EXPECT_EQ(Stored(ConfigKey::DpiIndex), byte - 1);
        // Both are dropped so the next byte's iteration can create them again under the same
        // names.
        Exec(t.File(), "DROP TRIGGER count; DROP TABLE writes;");
    }
}

TEST_F(NotificationTest, AnUnchangedStageChangesOnlyTheRate)
{
    // The store already holds index 0, which is what stage byte 1 maps to, so only the rate
    // differs.
    EXPECT_TRUE(t.store.SetConfigValue(kProfile, KeyName(ConfigKey::DpiIndex), "0"));
    const PollOutcome outcome = Receive(kNotifyStageAndRate, 1, 3);
    EXPECT_EQ(outcome.kind, Kind::StageAndRate);
    EXPECT_FALSE(outcome.stage_changed);
    EXPECT_EQ(Stored(ConfigKey::DpiIndex), 0);
    EXPECT_EQ(Stored(ConfigKey::ReportRate), 3);
}

TEST_F(NotificationTest, AStageSetInTheWindowAndChangedOnTheMouseReachesTheStore)
{
    Receive(kNotifyStageAndRate, 3, 4);
    ASSERT_EQ(Stored(ConfigKey::DpiIndex), 2);
    EXPECT_TRUE(t.store.SetConfigValue(kProfile, KeyName(ConfigKey::DpiIndex), "4"));  // the window
    // The mouse goes back to the stage it reported last.
    const PollOutcome outcome = Receive(kNotifyStageAndRate, 3, 4);
    // stage_changed compares the report with the store, which the window set to 4. The poller
    // still remembers 3 as its last stage, yet the report counts as a change.
    EXPECT_TRUE(outcome.stage_changed);
    EXPECT_EQ(outcome.stage_index, 2);
    EXPECT_EQ(Stored(ConfigKey::DpiIndex), 2);
}

TEST_F(NotificationTest, AnUnknownRateIsStoredAsTheMouseSentIt)
{
    // Rate codes 7, 0 and 5 are all stored unchanged, with no mapping or clamping.
    for (const int code : {7, 0, 5}) {
        const PollOutcome outcome = Receive(kNotifyStageAndRate, 1, static_cast<uint8_t>(code));
        EXPECT_EQ(outcome.report_rate, code);
        EXPECT_EQ(Stored(ConfigKey::ReportRate), code);
    }
}

TEST_F(NotificationTest, LightingBatteryAndEmoji)
{
    PollOutcome outcome = Receive(kNotifyLightMode, 9, 0);
    EXPECT_EQ(outcome.kind, Kind::LightMode);
    EXPECT_EQ(outcome.light_mode, 9) << "a mode the mouse holds is kept as it sent it";
    EXPECT_EQ(Stored(ConfigKey::LightMode), 9);
    outcome = Receive(kNotifyLightMode, 3, 0);
    EXPECT_EQ(Stored(ConfigKey::LightMode), 3);

    // A level of 150 is reported as 100. The second byte is passed through as battery_state.
    outcome = Receive(kNotifyBattery, 150, 1);
    EXPECT_EQ(outcome.kind, Kind::Battery);
    EXPECT_EQ(outcome.battery_level, 100);
    EXPECT_EQ(outcome.battery_state, 1);
    outcome = Receive(kNotifyBattery, 42, 0);
    EXPECT_EQ(outcome.battery_level, 42);

    // Both emoji kinds give the same Emoji outcome with the first byte as the emoji.
    for (const uint8_t kind : {kNotifyEmoji, kNotifyEmojiAlt}) {
        outcome = Receive(kind, 17, 0);
        EXPECT_EQ(outcome.kind, Kind::Emoji);
        EXPECT_EQ(outcome.emoji, 17);
    }
    // A kind the poller does not know is reported as Other.
    EXPECT_EQ(Receive(0x77, 1, 1).kind, Kind::Other);
}

TEST_F(NotificationTest, FFAsksForTheStoredStageAndChangesNothing)
{
    const struct {
        uint8_t kind;
        uint8_t first;
        uint8_t second;
    } cases[] = {{kNotifyStageAndRate, 0xFF, 2}, {kNotifyStageAndRate, 2, 0xFF}, {kNotifyLightMode, 0xFF, 0},
                 {kNotifyEmoji, 0xFF, 0}};
    // A 0xFF in either byte of these kinds yields StageWriteBack. The store keeps the default
    // DpiIndex 2, ReportRate 2 and LightMode 1 after every case.
    for (const auto& c : cases) {
        const PollOutcome outcome = Receive(c.kind, c.first, c.second);
        EXPECT_EQ(outcome.kind, Kind::StageWriteBack);
        EXPECT_EQ(Stored(ConfigKey::DpiIndex), 2);
        EXPECT_EQ(Stored(ConfigKey::ReportRate), 2);
        EXPECT_EQ(Stored(ConfigKey::LightMode), 1);
    }
    // Every report here was a write-back, so no stage was recorded.
    EXPECT_EQ(poller.LastStage(), -1) << "no stage reported yet";
}

TEST_F(NotificationTest, ReportsWithoutTheMarksAreDropped)
{
    Bytes report = VirtualMouse::Notification(kNotifyLightMode, 4, 0);
    // Changing bytes 3 and 4, or zeroing byte 2 below, turns a valid report into one the poller
    // drops as Nothing.
    report[3] = report[4] = 0x38;
    device.Backend().PushInputReport(device.path, report);
    EXPECT_EQ(PollNow().kind, Kind::Nothing);

    report = VirtualMouse::Notification(kNotifyLightMode, 4, 0);
    report[2] = 0x00;
    device.Backend().PushInputReport(device.path, report);
    EXPECT_EQ(PollNow().kind, Kind::Nothing);
    // Neither dropped report reached the store, which still holds the default light mode 1.
    EXPECT_EQ(Stored(ConfigKey::LightMode), 1);

    // Nothing to read: the poll waits its second and finds nothing.
    const uint32_t before = clock.NowMs();
    EXPECT_EQ(PollNow().kind, Kind::Nothing);
    // With nothing queued, the poll waits kNotificationWaitMs on the manual clock, on top of the
    // throttle step PollNow adds first.
    EXPECT_GE(clock.NowMs() - before, kNotificationThrottleMs + kNotificationWaitMs);
}

TEST_F(NotificationTest, PollsCloserThan200MsReadOnce)
{
    device.Backend().PushInputReport(device.path, VirtualMouse::Notification(kNotifyLightMode, 4, 0));
    device.Backend().PushInputReport(device.path, VirtualMouse::Notification(kNotifyLightMode, 5, 0));
    // Two reports are queued, and the first poll reads only the first of them.
    EXPECT_EQ(PollNow().light_mode, 4);
    clock.Advance(100);
    // Only 100 ms after the last poll, this poll is throttled: it reads nothing and leaves the
    // second report queued.
    EXPECT_EQ(poller.Poll(*device.manager, t.store, kProfile, {}).kind, Kind::Nothing);
    EXPECT_EQ(Stored(ConfigKey::LightMode), 4);
    clock.Advance(100);
    // Two hundred milliseconds after the first poll, the queued report is read.
    EXPECT_EQ(poller.Poll(*device.manager, t.store, kProfile, {}).light_mode, 5);
}

TEST(DecodeNotification, ReadsKindAndValues)
{
    // A 21-byte report with 0xAA, 0xFA in bytes 0 and 1, the kind in byte 8 and the two values in
    // bytes 9 and 10.
    Bytes report(21, 0);
    report[0] = 0xAA;
    report[1] = 0xFA;
    report[8] = 0xD0;
    report[9] = 80;
    report[10] = 1;
    Notification n;
    ASSERT_TRUE(DecodeNotification(report, n));
    EXPECT_EQ(n.kind, 0xD0);
    EXPECT_EQ(n.first, 80);
    EXPECT_EQ(n.second, 1);
    // A report cut to 10 bytes ends before the second value and is refused. An all-zero report
    // lacks the leading bytes and is refused too.
    EXPECT_FALSE(DecodeNotification(Bytes(report.begin(), report.begin() + 10), n));
    EXPECT_FALSE(DecodeNotification(Bytes(21, 0), n));
}

}  // namespace
