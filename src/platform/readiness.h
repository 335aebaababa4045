// Sleeping until something happens: a wait on several file descriptors at
// once, and a waker that ends such a wait from another thread (or a signal
// handler). What lets an idle thread cost nothing.
#pragma once

#include <span>

// Wakes a thread that waits in WaitReadable, from any thread.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    // Stays readable until cleared.
    void Wake();
    void Clear();
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

struct PollItem {
    int fd = -1;
    bool readable = false;  // out: data waiting, or the peer closed
};

// Waits until one item is readable or timeout_ms passes (-1 waits without
// limit). Returns the number of readable items, 0 on time-out, -1 on error;
// an interrupting signal counts as a time-out. Items with fd -1 are ignored.
int WaitReadable(std::span<PollItem> items, int timeout_ms);
