// The worker on its own thread with the real clock: tasks queued from several
// threads while the mouse is unplugged and plugged in again, every task
// finished exactly once, and a stop in the middle of a task against a mouse
// that stopped answering. Meant to run under ThreadSanitizer as well.
#include <atomic>
#include <chrono>
#include <map>
#include <span>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/device_commands.h"
#include "worker_test_support.h"

namespace {

using worker_test::Finished;
using worker_test::WorkerRig;

// Waits for a condition that the worker thread brings about; the test's own
// time limit catches a worker that never does.
template <typename Condition>
void WaitFor(Condition condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TEST(WorkerThread, TasksFromSeveralThreadsDuringHotPlugAllFinishOnce)
{
    WorkerRig rig(SystemClock());
    rig.worker.QueueTask(kTaskInitialRead);
    rig.worker.Start(kWorkerIntervalMs);

    std::mutex ids_mutex;
    std::vector<int> ids;
    auto record = [&](int id) {
        std::lock_guard lock(ids_mutex);
        ids.push_back(id);
    };
    std::vector<std::thread> producers;
    const int codes[] = {kTaskProfileChanged, kTaskApply, kTaskReadDevice, kTaskLighting, kTaskDpiStage};
    for (int p = 0; p < 3; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < 12; ++i) {
                record(rig.worker.QueueTask(codes[(p + i) % 5]));
                rig.worker.SetLightMode(i % 7);
                rig.worker.SetCurrentProfile(1 + (p + i) % 5);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
    }
    std::thread hot_plug([&] {
        for (int i = 0; i < 2; ++i) {
            rig.device.Unplug();
            record(rig.worker.QueueTask(kTaskRemoval));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            rig.device.Plug();
            record(rig.worker.QueueTask(kTaskArrival));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (auto& producer : producers)
        producer.join();
    hot_plug.join();

    WaitFor([&] {
        std::map<int, int> finished;
        for (const Finished& f : rig.observer.AllFinished())
            ++finished[f.id];
        std::lock_guard lock(ids_mutex);
        for (const int id : ids) {
            if (finished[id] == 0)
                return false;
        }
        return true;
    });
    rig.worker.Stop();

    std::map<int, int> finished;
    for (const Finished& f : rig.observer.AllFinished())
        ++finished[f.id];
    for (const int id : ids)
        EXPECT_EQ(finished[id], 1) << "task " << id;
    // The last arrival left the mouse plugged in and read.
    EXPECT_TRUE(rig.worker.IsConnected());
    EXPECT_TRUE(rig.observer.Looks().back().connected);
}

TEST(WorkerThread, StopInTheMiddleOfATaskWithASilentMouse)
{
    WorkerRig rig(SystemClock());
    rig.device.mouse->SetFaults({.no_answer = true});
    rig.worker.Start(kWorkerIntervalMs);
    const int id = rig.worker.QueueTask(kTaskApply);
    // The worker is now waiting for an answer that never comes.
    WaitFor([&] { return rig.device.CommandCount() > 0; });
    rig.worker.Stop();
    EXPECT_FALSE(rig.worker.IsRunning());
    const Finished finished = rig.observer.LastFinished();
    EXPECT_EQ(finished.id, id);
    EXPECT_EQ(finished.result, TaskResult::Failed);
}

TEST(WorkerThread, StopWhileIdleAndWhileWaitingForAnArrival)
{
    WorkerRig idle(SystemClock());
    idle.worker.Start(kWorkerIntervalMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    idle.worker.Stop();

    WorkerRig arriving(SystemClock());
    arriving.worker.Start(kWorkerIntervalMs);
    arriving.worker.QueueTask(kTaskArrival);
    WaitFor([&] { return arriving.worker.PendingTasks() == 0; });
    arriving.worker.Stop();
    EXPECT_FALSE(arriving.worker.IsRunning());
}

TEST(WorkerThread, AnIdleWorkerReadsNothingAndStopsAtOnce)
{
    WorkerRig rig(SystemClock());
    const int id = rig.worker.QueueTask(kTaskInitialRead);
    rig.worker.Start(kWorkerIntervalMs);
    WaitFor([&] { return rig.observer.LastFinished().id == id; });
    // Past the pause after the task: asleep in the idle wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(kAfterTaskMs + 100));
    const size_t reads = rig.device.Backend().ReadCount(rig.device.path);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.device.Backend().ReadCount(rig.device.path), reads);

    const auto asked = std::chrono::steady_clock::now();
    rig.worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(100));
    EXPECT_FALSE(rig.worker.IsRunning());
}

TEST(WorkerThread, AStopWithATimeLimitLeavesAWriteTheKernelHolds)
{
    WorkerRig rig(SystemClock());
    std::atomic<bool> writing{false};
    rig.device.mouse->SetReportLog([&writing](bool received, std::span<const uint8_t> report) {
        if (!received || report.size() < 3 || report[2] != kCmdWriteLightMode)
            return;
        writing = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    });
    rig.worker.Start(kWorkerIntervalMs);
    const int id = rig.worker.QueueTask(kTaskLighting);
    WaitFor([&] { return writing.load(); });
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_FALSE(rig.worker.StopWithin(std::chrono::milliseconds(200)));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(1000));
    EXPECT_TRUE(rig.worker.IsRunning());
    // Once the write ends the step finishes its task and the thread ends.
    EXPECT_TRUE(rig.worker.StopWithin(std::chrono::seconds(10)));
    EXPECT_FALSE(rig.worker.IsRunning());
    EXPECT_EQ(rig.observer.LastFinished().id, id);
}

}  // namespace
