// The worker's task queue: first in, first out, shared by the window, the
// hot-plug handler and the worker itself. Each append and each removal holds
// the queue's lock, so they never interleave. Each append also rings the
// queue's waker, so that a worker asleep on it starts the task at once.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/readiness.h"

struct QueuedTask {
    int id = 0;  // ties a wait dialog to its task
    int code = 0;
};

class TaskQueue {
public:
    // Appends a task code and returns its id (1, 2, ...).
    int Append(int code);
    std::optional<QueuedTask> TakeFirst();
    bool IsEmpty() const;
    size_t Size() const;

    // Readable from an append (or Wake) until ClearWake; a waiter clears it
    // before it looks at the queue, so no append is missed.
    int WakeFd() const { return waker_.Fd(); }
    void ClearWake() { waker_.Clear(); }
    // Ends a wait on WakeFd without a task (the worker is stopping).
    void Wake() { waker_.Wake(); }

private:
    mutable std::mutex mutex_;
    std::deque<QueuedTask> tasks_;
    int next_id_ = 1;
    Waker waker_;
};
