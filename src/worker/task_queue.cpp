/*
 * Implements the queue's operations, each under mutex_, so ids are unique and increasing and each
 * task is taken only once.
 */
#include "worker/task_queue.h"

int TaskQueue::Append(int code)
{
    std::lock_guard lock(mutex_);
    const int id = next_id_++;
    tasks_.push_back({id, code});
    // Rung after the push, so a waiter that clears the wake and then looks at the queue finds this
    // task.
    waker_.Wake();
    return id;
}

std::optional<QueuedTask> TaskQueue::TakeFirst()
{
    std::lock_guard lock(mutex_);
    if (tasks_.empty())
        return std::nullopt;
    const QueuedTask task = tasks_.front();
    tasks_.pop_front();
    return task;
}

bool TaskQueue::IsEmpty() const
{
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

size_t TaskQueue::Size() const
{
    std::lock_guard lock(mutex_);
    return tasks_.size();
}
