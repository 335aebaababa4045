/*
 * Runs the derived Step() on its own thread, once or in a paused loop, and lets other threads stop
 * it by joining outright or by a bounded wait on the ended_ flag Run() sets last.
 */
#include "worker/thread_basic.h"

#include <utility>

CThreadBasic::CThreadBasic(Clock& clock) : clock_(clock), stop_(stop_source_.get_token()) {}

CThreadBasic::~CThreadBasic()
{
    Stop();
}

void CThreadBasic::Start(uint32_t interval_ms, bool loop)
{
    if (thread_.joinable())
        return;
    interval_ms_ = interval_ms;
    loop_ = loop;
    start_tick_ = clock_.NowMs();
    // A fresh source, since a stopped one cannot be reset: a restart after Stop() would end at
    // once.
    stop_source_ = std::stop_source();
    stop_ = stop_source_.get_token();
    {
        std::lock_guard lock(ended_mutex_);
        ended_ = false;
    }
    running_ = true;
    thread_ = std::thread([this] { Run(); });
}

void CThreadBasic::Stop()
{
    if (!thread_.joinable())
        return;
    stop_source_.request_stop();
    thread_.join();
    running_ = false;
}

bool CThreadBasic::StopWithin(std::chrono::milliseconds limit)
{
    if (!thread_.joinable())
        return true;
    stop_source_.request_stop();
    std::unique_lock lock(ended_mutex_);
    // Waits on ended_ instead of joining, as join has no limit; on false the thread stays
    // joinable.
    if (!ended_changed_.wait_for(lock, limit, [this] { return ended_; }))
        return false;
    lock.unlock();
    thread_.join();
    running_ = false;
    return true;
}

bool CThreadBasic::Pause(uint32_t ms)
{
    return PauseUnlessStopped(clock_, ms, stop_);
}

void CThreadBasic::Run()
{
    if (!loop_) {
        Step();
    } else {
        while (!stop_.stop_requested()) {
            Step();
            // Reads and clears the flag, so a skip covers one step.
            if (!std::exchange(skip_pause_, false))
                Pause(interval_ms_);
        }
    }
    running_ = false;
    std::lock_guard lock(ended_mutex_);
    ended_ = true;
    ended_changed_.notify_all();
}
