// The program's one clock: millisecond ticks, pauses and waits. Retries,
// throttles, pauses and idle waits all go through it, so tests check timing
// without waiting.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <stop_token>

#include "platform/readiness.h"

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a steady clock (wraps like a 32-bit tick count).
    virtual uint32_t NowMs() const = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // A pause of `ms` that ends soon after `stop` is requested; false when it
    // ended so. Here: short sleeps, each a look at `stop`.
    virtual bool SleepUnlessStopped(uint32_t ms, const std::stop_token& stop);
    // WaitReadable measured on this clock (timeout_ms -1: no limit). Here:
    // a look at the items between short sleeps, which on a clock that only
    // moves on sleeps costs no real time.
    virtual int WaitReadable(std::span<PollItem> items, int timeout_ms);
};

// The real clock: std::chrono::steady_clock, and pauses and waits that block
// until their time or their event, without waking in between.
Clock& SystemClock();

// clock.SleepUnlessStopped(ms, stop).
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
