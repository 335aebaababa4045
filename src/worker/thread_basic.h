// The worker thread's base: calls Step() once, or again and again with a pause
// after each (unless the step asks for none), until stopped. Stopping never
// waits on a time limit: every wait a Step makes must end early on
// StopToken(), so the join is always quick.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <stop_token>
#include <thread>

#include "platform/clock.h"

class CThreadBasic {
public:
    explicit CThreadBasic(Clock& clock = SystemClock());
    // A derived class must call Stop() in its own destructor: Step() is its
    // member and must not run while it is being destroyed.
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // Starts the thread; nothing happens while it runs. With `loop` false
    // Step() runs once.
    void Start(uint32_t interval_ms = 30, bool loop = true);
    // Asks the thread to end and joins it; the current Step() ends early at
    // its next wait. Safe to call twice, and from any thread but the worker.
    void Stop();
    // Asks the thread to end and joins it if it ends within `limit`. A Step
    // blocked where no stop reaches (a write the kernel holds) is left to
    // finish: false, and a later Stop() joins it.
    bool StopWithin(std::chrono::milliseconds limit);
    bool IsRunning() const { return running_.load(); }
    // The tick at which the thread was started.
    uint32_t StartTick() const { return start_tick_.load(); }

protected:
    virtual void Step() = 0;

    Clock& GetClock() const { return clock_; }
    std::stop_token StopToken() const { return stop_; }
    // A pause through the clock that ends early when stopping; false then.
    bool Pause(uint32_t ms);
    // The step that calls this is not followed by the pause: it did nothing
    // but wait, and the next step waits again.
    void SkipPauseAfterStep() { skip_pause_ = true; }

private:
    void Run();

    Clock& clock_;
    std::atomic<bool> running_{false};
    std::atomic<uint32_t> start_tick_{0};
    bool loop_ = false;
    uint32_t interval_ms_ = 1;
    bool skip_pause_ = false;  // the worker thread's own
    std::mutex ended_mutex_;
    std::condition_variable ended_changed_;
    bool ended_ = false;  // the thread left Run(); guarded by ended_mutex_
    std::stop_source stop_source_;
    std::stop_token stop_;
    std::thread thread_;
};
