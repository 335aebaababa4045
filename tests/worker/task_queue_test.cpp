// The task queue and the thread base: order, ids, appends and removals from
// several threads at once, one step or many, and a stop that never waits out
// a long pause.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "worker/task_queue.h"
#include "worker/thread_basic.h"

namespace {

TEST(TaskQueue, FirstInFirstOutWithIds)
{
    TaskQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_FALSE(queue.TakeFirst());
    EXPECT_EQ(queue.Append(6), 1);
    EXPECT_EQ(queue.Append(6), 2);
    EXPECT_EQ(queue.Append(3), 3);
    EXPECT_EQ(queue.Size(), 3u);
    for (const auto& [id, code] : std::vector<std::pair<int, int>>{{1, 6}, {2, 6}, {3, 3}}) {
        const auto task = queue.TakeFirst();
        ASSERT_TRUE(task);
        EXPECT_EQ(task->id, id);
        EXPECT_EQ(task->code, code);
    }
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Append(1), 4);
}

TEST(TaskQueue, AppendsAndRemovalsFromSeveralThreadsLoseNothing)
{
    constexpr int kProducers = 4;
    constexpr int kEach = 2000;
    TaskQueue queue;
    std::atomic<bool> done{false};
    std::vector<QueuedTask> taken;
    std::thread consumer([&] {
        for (;;) {
            // Read before the removal: an empty queue after the last append ends it.
            const bool appends_done = done;
            if (auto task = queue.TakeFirst())
                taken.push_back(*task);
            else if (appends_done)
                return;
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < kEach; ++i)
                queue.Append(p);
        });
    for (auto& producer : producers)
        producer.join();
    done = true;
    consumer.join();

    // Every task came out once, in the order it went in.
    ASSERT_EQ(taken.size(), static_cast<size_t>(kProducers * kEach));
    std::vector<int> per_producer(kProducers, 0);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].id, static_cast<int>(i + 1));
        ++per_producer[static_cast<size_t>(taken[i].code)];
    }
    EXPECT_EQ(per_producer, std::vector<int>(kProducers, kEach));
}

class CountingThread : public CThreadBasic {
public:
    explicit CountingThread(uint32_t pause_in_step = 0) : pause_in_step_(pause_in_step) {}
    ~CountingThread() override { Stop(); }
    void Step() override
    {
        ++steps;
        if (pause_in_step_)
            paused_through = Pause(pause_in_step_);
    }
    std::atomic<int> steps{0};
    std::atomic<bool> paused_through{true};

private:
    uint32_t pause_in_step_;
};

TEST(CThreadBasic, OnceOrAgainAndAgain)
{
    CountingThread once;
    once.Start(30, false);
    once.Stop();
    EXPECT_EQ(once.steps, 1);
    EXPECT_FALSE(once.IsRunning());

    CountingThread looping;
    looping.Start(1, true);
    looping.Start(1, true);  // already running: nothing happens
    while (looping.steps < 3)
        std::this_thread::yield();
    EXPECT_TRUE(looping.IsRunning());
    looping.Stop();
    looping.Stop();
    EXPECT_FALSE(looping.IsRunning());
    const int steps = looping.steps;
    EXPECT_GE(steps, 3);

    // Started again after a stop, it runs again.
    looping.Start(1, true);
    while (looping.steps < steps + 2)
        std::this_thread::yield();
    looping.Stop();
}

TEST(CThreadBasic, StopEndsAPauseInsideAStep)
{
    // A step that would pause for an hour: the stop ends it.
    CountingThread thread(3600 * 1000);
    thread.Start();
    while (thread.steps == 0)
        std::this_thread::yield();
    thread.Stop();
    EXPECT_EQ(thread.steps, 1);
    EXPECT_FALSE(thread.paused_through);
}

}  // namespace
