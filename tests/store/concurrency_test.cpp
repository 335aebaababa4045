// The window and the worker use the store at the same time.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "store/settings_store.h"
#include "store_test_support.h"
#include "support/store_probe.h"

namespace {

using namespace qxtest;

using ConcurrencyTest = StoreTest;

TEST_F(ConcurrencyTest, TwoFirstLoadsCreateTheDefaultsOnce)
{
    // Twenty rounds, each starting from an emptied store, give the race between two first loads
    // more chances to show.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(store.ClearAll());
        std::atomic<bool> go{false};
        // Each thread writes only its own slot, and the slots are read after join, so they need no
        // atomics.
        int active[2] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            threads.emplace_back([&, t] {
                // Both threads spin until go is set, so their LoadProfiles calls start as close
                // together as possible.
                while (!go)
                    std::this_thread::yield();
                std::vector<ProfileData> profiles;
                active[t] = store.LoadProfiles(profiles);
            });
        }
        go = true;
        for (auto& thread : threads)
            thread.join();
        EXPECT_EQ(active[0], 1);
        EXPECT_EQ(active[1], 1);
        // The defaults were created once: 5 profiles and 125 config rows (25 per profile). A
        // second creation would show 10 and 250.
        EXPECT_EQ(Count(File(), "t_profile_data"), 5);
        EXPECT_EQ(Count(File(), "t_configdata"), 125);
    }
}

TEST_F(ConcurrencyTest, SliderMovesAndMacroSavesDoNotDisturbEachOther)
{
    std::vector<ProfileData> profiles;
    ASSERT_EQ(store.LoadProfiles(profiles), 1);
    const int macro = store.AddMacro("m");
    ASSERT_NE(macro, 0);
    constexpr int kRounds = 200;
    std::atomic<int> failures{0};

    std::thread window([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Round i writes profile 1 + i % 5, so each of the five profiles is written 40 times
            // with value 200 + i.
            if (!store.SetConfigValue(1 + i % 5, "dpi_group2_value", std::to_string(200 + i)))
                ++failures;
        }
    });
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Step counts cycle from 1 to 7, and every step carries the round number. A
            // half-replaced list would therefore show a wrong count or an older last value.
            std::vector<MacroRecord> steps(1 + i % 7);
            for (size_t s = 0; s < steps.size(); ++s)
                steps[s].value = i;
            if (!store.ReplaceMacroRecords(macro, steps))
                ++failures;
            std::vector<MacroRecord> read;
            // Never a half-replaced list: all steps of one round.
            if (store.ListMacroRecords(macro, read) != static_cast<int>(steps.size())
                || read.back().value != i)
                ++failures;
        }
    });
    window.join();
    worker.join();

    EXPECT_EQ(failures, 0);
    for (int profile = 1; profile <= 5; ++profile) {
        // Profile p was last written in round 195 + (p − 1). For example, profile 1 was written in
        // round 195 with value 395.
        const int last = kRounds - 5 + (profile - 1);
        EXPECT_EQ(StoredValue(store, profile, DpiValueKey(2)), 200 + last) << profile;
    }
    std::vector<MacroRecord> steps;
    // The last round, 199, left 1 + 199 % 7 = 4 steps.
    EXPECT_EQ(store.ListMacroRecords(macro, steps), 1 + (kRounds - 1) % 7);
    // Still 125 rows: the concurrent SetConfigValue calls only updated rows and added none.
    EXPECT_EQ(Count(File(), "t_configdata"), 125);
}

TEST_F(ConcurrencyTest, ATransactionMakesSeveralOperationsOne)
{
    std::vector<ProfileData> profiles;
    ASSERT_EQ(store.LoadProfiles(profiles), 1);
    ASSERT_TRUE(store.SetConfigValue(1, "dpi_group1_value", "1200"));
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    // A reader of the whole record sees both values from the same write,
    // whether the writer brackets two single writes or updates the record.
    std::thread reader([&] {
        while (!stop) {
            // Each read takes the whole record of profile 1 at once.
            const ConfigValues values = StoredConfig(store, 1);
            if (values.dpi[0] != values.dpi[1])
                ++torn;
        }
    });
    for (int i = 0; i < 300; ++i) {
        // Even rounds bracket two single writes in a Transaction. Odd rounds change both fields in
        // one UpdateConfig.
        if (i % 2 == 0) {
            SettingsStore::Transaction transaction(store);
            EXPECT_TRUE(store.SetConfigValue(1, "dpi_group0_value", std::to_string(i)));
            EXPECT_TRUE(store.SetConfigValue(1, "dpi_group1_value", std::to_string(i)));
            EXPECT_TRUE(transaction.Commit());
        } else {
            EXPECT_TRUE(store.UpdateConfig(1, [i](ConfigValues& values) { values.dpi[0] = values.dpi[1] = i; }));
        }
    }
    stop = true;
    reader.join();
    // No read ever saw the two dpi values differ.
    EXPECT_EQ(torn, 0);
}

TEST(StoreInstance, IsOneObjectForEveryThread)
{
    // Each of the four threads writes only its own slot. After join, every address must equal the
    // one the main thread gets.
    SettingsStore* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = &SettingsStore::Instance(); });
    for (auto& thread : threads)
        thread.join();
    for (SettingsStore* store : seen)
        EXPECT_EQ(store, &SettingsStore::Instance());
}

}  // namespace
