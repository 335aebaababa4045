// The worker's task queue: first in, first out, shared by the window, the
// hot-plug handler and the worker itself. Each append and each removal holds
// the queue's lock, so they never interleave.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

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

private:
    mutable std::mutex mutex_;
    std::deque<QueuedTask> tasks_;
    int next_id_ = 1;
};
