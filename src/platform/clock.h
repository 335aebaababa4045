// The program's one clock: millisecond ticks and pauses. Retries, throttles
// and pauses all go through it, so tests check timing without waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <stop_token>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a steady clock (wraps like a 32-bit tick count).
    virtual uint32_t NowMs() const = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The real clock: std::chrono::steady_clock and a real sleep.
Clock& SystemClock();

// A pause of `ms` through `clock`, cut into short sleeps so that it ends
// soon after `stop` is requested; false when it ended so.
bool PauseUnlessStopped(Clock& clock, uint32_t ms, const std::stop_token& stop);

// A clock for tests: sleeping only moves time forward, at once.
class ManualClock : public Clock {
public:
    uint32_t NowMs() const override { return now_.load(); }
    void SleepMs(uint32_t ms) override { now_ += ms; }
    void Advance(uint32_t ms) { now_ += ms; }

private:
    std::atomic<uint32_t> now_{1000};
};
