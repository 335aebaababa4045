/*
 * Supplies the real steady clock and the base class's sliced pauses and waits. SteadyClock blocks
 * once per pause or wait. The base versions, used by clocks like ManualClock, loop through SleepMs
 * in slices of at most kSliceMs, so a clock whose time moves only on sleeps still advances.
 */
#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// How often the sliced pauses and waits of the base class look again.
constexpr uint32_t kSliceMs = 10;

class SteadyClock : public Clock {
public:
    uint32_t NowMs() const override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // Cutting the count to 32 bits makes the tick wrap; the unsigned subtractions below stay
        // right across one wrap.
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // One sleep that a stop request ends at once.
    bool SleepUnlessStopped(uint32_t ms, const std::stop_token& stop) override
    {
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        // The predicate never holds, so the wait ends only by timeout or stop request, and the
        // stop check tells which.
        return !never.wait_for(lock, stop, std::chrono::milliseconds(ms), [] { return false; })
               && !stop.stop_requested();
    }

    int WaitReadable(std::span<PollItem> items, int timeout_ms) override { return ::WaitReadable(items, timeout_ms); }
};

}  // namespace

bool Clock::SleepUnlessStopped(uint32_t ms, const std::stop_token& stop)
{
    const uint32_t start = NowMs();
    for (;;) {
        if (stop.stop_requested())
            return false;
        const uint32_t elapsed = NowMs() - start;
        if (elapsed >= ms)
            return true;
        SleepMs(std::min(ms - elapsed, kSliceMs));
    }
}

int Clock::WaitReadable(std::span<PollItem> items, int timeout_ms)
{
    const uint32_t start = NowMs();
    for (;;) {
        const int ready = ::WaitReadable(items, 0);
        if (ready != 0)
            return ready;
        const uint32_t elapsed = NowMs() - start;
        if (timeout_ms >= 0 && elapsed >= static_cast<uint32_t>(timeout_ms))
            return 0;
        // With no limit each slice is kSliceMs; otherwise the last slice shrinks to what is left,
        // e.g. a 25 ms timeout on a manual clock sleeps 10, 10, then 5.
        const uint32_t left = timeout_ms < 0 ? kSliceMs : static_cast<uint32_t>(timeout_ms) - elapsed;
        SleepMs(std::min(left, kSliceMs));
    }
}

Clock& SystemClock()
{
    static SteadyClock clock;
    return clock;
}

bool PauseUnlessStopped(Clock& clock, uint32_t ms, const std::stop_token& stop)
{
    return clock.SleepUnlessStopped(ms, stop);
}
