// Fine timing for the device worker: while a FineTimerScope lives, the calling
// thread's short sleeps end on time (the worker holds one for each step, so
// the protocol's 10 ms and 16 ms pauses and a 1 ms report take what they say).
#pragma once

class FineTimerScope {
public:
    FineTimerScope();
    ~FineTimerScope();
    FineTimerScope(const FineTimerScope&) = delete;
    FineTimerScope& operator=(const FineTimerScope&) = delete;

private:
    long previous_ = -1;
};
