// The worker's reads and stored changes the mouse has not received: the
// start-up read keeps them and says which profile it kept, the Read the user
// asked for takes the mouse's values, an apply clears the marks; and a
// database another program holds locked, which the read waits out.
#include <algorithm>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "buttons/button_function.h"
#include "buttons/button_store.h"
#include "protocol/device_commands.h"
#include "support/store_probe.h"
#include "worker_test_support.h"

using namespace qxtest;

namespace {

using worker_test::WorkerRig;

const FunctionCode kOnMouse = {0x10, 0x05, 0x04, 0x00};
const FunctionCode kInStore = {0x10, 0x00, 0x3E, 0x00};

// Position 2 of profile `profile` (1..5) in the mouse's memory.
void SetMouseSlot(WorkerRig& rig, int profile, const FunctionCode& code)
{
    rig.device.mouse->WithMemory([&](VirtualMouseMemory& m) {
        std::copy(code.begin(), code.end(), m.profiles[static_cast<size_t>(profile - 1)].slots.begin() + 8);
    });
}

// The function the store holds for position 2 of `profile`.
FunctionCode StoredSlot(WorkerRig& rig, int profile)
{
    return EncodeProfileButtons(rig.t.store, profile)[2];
}

// A user's edit of profile 1 that was never applied: a button and a setting.
void EditProfileOne(WorkerRig& rig)
{
    std::vector<MacroData> none;
    const auto button = DecodeFunctionCode(2, kInStore, 1, none);
    ASSERT_TRUE(button);
    ASSERT_GT(rig.t.store.SaveKeyAssignment(*button), 0);
    ASSERT_TRUE(rig.t.store.UpdateConfig(1, [](ConfigValues& v) { v.light_mode = 2; }));
}

class UnappliedReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<ProfileData> profiles;
        ASSERT_EQ(rig.t.store.LoadProfiles(profiles), 1);
        // The mouse differs from the store in profiles 1 and 2.
        rig.device.mouse->WithMemory([](VirtualMouseMemory& m) { ConfigByte(m.profiles[0], 10) = 6; });
        SetMouseSlot(rig, 1, kOnMouse);
        SetMouseSlot(rig, 2, kOnMouse);
        EditProfileOne(rig);
    }

    ManualClock clock;
    WorkerRig rig{clock};
};

TEST_F(UnappliedReadTest, TheStartUpReadKeepsTheEditAndReadsTheRest)
{
    ASSERT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
    EXPECT_TRUE(rig.worker.InitialReadDone());
    EXPECT_EQ(StoredSlot(rig, 1), kInStore);
    EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 2);
    EXPECT_EQ(StoredSlot(rig, 2), kOnMouse) << "the rest is read";
    EXPECT_EQ(rig.observer.Kept(), (std::vector<std::vector<int>>{{1}}));
    EXPECT_TRUE(rig.t.store.HasUnappliedChanges(1));

    // An arrival reads again and keeps it again.
    rig.device.Unplug();
    rig.Run(kTaskRemoval);
    rig.device.Plug();
    ASSERT_EQ(rig.Run(kTaskArrival).result, TaskResult::Succeeded);
    EXPECT_EQ(StoredSlot(rig, 1), kInStore);
    EXPECT_EQ(rig.observer.Kept().size(), 2u);
}

TEST_F(UnappliedReadTest, TheReadTheUserAskedForTakesTheMousesValues)
{
    ASSERT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
    ASSERT_EQ(rig.Run(kTaskReadDevice).result, TaskResult::Succeeded);
    EXPECT_EQ(StoredSlot(rig, 1), kOnMouse);
    EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 6);
    EXPECT_FALSE(rig.t.store.HasUnappliedChanges(1));
    EXPECT_EQ(rig.observer.Kept().size(), 1u) << "only the start-up read kept it";
}

TEST_F(UnappliedReadTest, AnApplyClearsTheMarkAndTheNextReadTakesTheMouse)
{
    ASSERT_EQ(rig.Run(kTaskApply).result, TaskResult::Succeeded);
    EXPECT_EQ(rig.device.ButtonSlot(1, 2), kInStore);
    std::vector<int> marked;
    EXPECT_EQ(rig.t.store.UnappliedProfiles(marked), 0);
    ASSERT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::Succeeded);
    EXPECT_TRUE(rig.observer.Kept().empty());
}

TEST_F(UnappliedReadTest, AFailedApplyKeepsTheMark)
{
    VirtualFaults faults;
    faults.no_answer = true;
    faults.only_code = kCmdWriteConfig;
    rig.device.mouse->SetFaults(faults);
    EXPECT_EQ(rig.Run(kTaskApply).result, TaskResult::PartlyApplied);
    EXPECT_EQ(rig.t.store.UnappliedParts(1), kUnappliedButtons | kUnappliedSettings);
}

// Another program's connection in a write transaction.
class Locker {
public:
    explicit Locker(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~Locker() { sqlite3_close(db_); }
    Locker(const Locker&) = delete;
    Locker& operator=(const Locker&) = delete;
    bool Lock() { return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK; }
    bool Unlock() { return sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* db_ = nullptr;
};

TEST(LockedDatabase, TheStartUpReadSaysSoAndRunsWhenTheLockGoes)
{
    ManualClock clock;
    WorkerRig rig(clock);
    rig.t.store.Close();
    rig.t.store.SetBusyTimeout(50);
    ASSERT_TRUE(rig.t.store.OpenForDevice(rig.t.folder.path(), "QX-V9"));
    std::vector<ProfileData> profiles;
    ASSERT_EQ(rig.t.store.LoadProfiles(profiles), 1);
    rig.device.mouse->WithMemory([](VirtualMouseMemory& m) { ConfigByte(m.profiles[0], 10) = 6; });

    Locker other(rig.t.store.DatabasePath());
    ASSERT_TRUE(other.Lock());
    EXPECT_EQ(rig.Run(kTaskInitialRead).result, TaskResult::DatabaseBusy);
    EXPECT_FALSE(rig.worker.InitialReadDone());
    EXPECT_EQ(rig.Run(kTaskReadDevice).result, TaskResult::DatabaseBusy);

    // While the lock stays, the idle worker only looks, without waiting.
    const size_t finished = rig.observer.AllFinished().size();
    for (int i = 0; i < 100; ++i) {
        rig.worker.Step();
        clock.Advance(kWorkerIntervalMs);
    }
    EXPECT_EQ(rig.observer.AllFinished().size(), finished);
    EXPECT_FALSE(rig.worker.InitialReadDone());

    ASSERT_TRUE(other.Unlock());
    for (int i = 0; i < 100 && !rig.worker.InitialReadDone(); ++i) {
        rig.worker.Step();
        clock.Advance(kWorkerIntervalMs);
    }
    EXPECT_TRUE(rig.worker.InitialReadDone());
    EXPECT_EQ(rig.observer.LastFinished().code, kTaskInitialRead);
    EXPECT_EQ(rig.observer.LastFinished().result, TaskResult::Succeeded);
    EXPECT_EQ(StoredValue(rig.t.store, 1, ConfigKey::LightMode), 6);
}

}  // namespace
