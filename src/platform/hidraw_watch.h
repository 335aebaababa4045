// A second, read-only descriptor on a hidraw node that only tells when input
// arrives. hidapi does every read and write of the mouse but keeps its own
// descriptor to itself; the kernel gives each open descriptor a copy of every
// input report, so a thread can sleep on this one beside its other events.
#pragma once

#include <string>

class HidrawWatch {
public:
    // Opens `node` (a /dev/hidrawN path); Fd() is -1 when that fails.
    explicit HidrawWatch(const std::string& node);
    ~HidrawWatch();
    HidrawWatch(const HidrawWatch&) = delete;
    HidrawWatch& operator=(const HidrawWatch&) = delete;

    // Readable once a report arrived since the last Clear (or the node went).
    int Fd() const { return fd_; }
    // Drops the copies of what arrived so far. Clear first, then look at the
    // device itself: a report that comes in between makes Fd() readable.
    void Clear();

private:
    int fd_ = -1;
};
