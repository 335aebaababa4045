#include "worker/thread_basic.h"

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
    stop_source_ = std::stop_source();
    stop_ = stop_source_.get_token();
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
            Pause(interval_ms_);
        }
    }
    running_ = false;
}
