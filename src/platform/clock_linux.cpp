#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A stop request is seen within this long.
constexpr uint32_t kPauseSliceMs = 10;

class SteadyClock : public Clock {
public:
    uint32_t NowMs() const override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

}  // namespace

Clock& SystemClock()
{
    static SteadyClock clock;
    return clock;
}

bool PauseUnlessStopped(Clock& clock, uint32_t ms, const std::stop_token& stop)
{
    const uint32_t start = clock.NowMs();
    for (;;) {
        if (stop.stop_requested())
            return false;
        const uint32_t elapsed = clock.NowMs() - start;
        if (elapsed >= ms)
            return true;
        clock.SleepMs(std::min(ms - elapsed, kPauseSliceMs));
    }
}
