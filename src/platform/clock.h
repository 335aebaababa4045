// The program's one clock: millisecond ticks and pauses. Retries, throttles
// and pauses all go through it, so tests check timing without waiting.
#pragma once

#include <atomic>
#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a steady clock (wraps like a 32-bit tick count).
    virtual uint32_t NowMs() const = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The real clock: std::chrono::steady_clock and a real sleep.
Clock& SystemClock();

// A clock for tests: sleeping only moves time forward, at once.
class ManualClock : public Clock {
public:
    uint32_t NowMs() const override { return now_.load(); }
    void SleepMs(uint32_t ms) override { now_ += ms; }
    void Advance(uint32_t ms) { now_ += ms; }

private:
    std::atomic<uint32_t> now_{1000};
};
