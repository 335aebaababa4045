/*
 * Wraps a non-blocking eventfd and poll. Wake raises the eventfd counter, which stays readable
 * until Clear reads it back to zero, so a wake sent before the wait begins still ends that wait.
 */
#include "platform/readiness.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

Waker::Waker() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Waker::~Waker()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Waker::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
}

void Waker::Clear()
{
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
}

int WaitReadable(std::span<PollItem> items, int timeout_ms)
{
    std::vector<pollfd> fds;
    fds.reserve(items.size());
    for (const PollItem& item : items)
        fds.push_back({item.fd, POLLIN, 0});
    const int ready = ::poll(fds.data(), fds.size(), timeout_ms);
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    for (size_t i = 0; i < items.size(); ++i)
        items[i].readable = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
    return ready;
}
