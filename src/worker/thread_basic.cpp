#include "worker/thread_basic.h"

#include <algorithm>

namespace {

// Long pauses are cut into slices so that a stop request is seen quickly.
constexpr uint32_t kSliceMs = 10;

}  // namespace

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
    const uint32_t start = clock_.NowMs();
    for (;;) {
        if (stop_.stop_requested())
            return false;
        const uint32_t elapsed = clock_.NowMs() - start;
        if (elapsed >= ms)
            return true;
        clock_.SleepMs(std::min(ms - elapsed, kSliceMs));
    }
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
