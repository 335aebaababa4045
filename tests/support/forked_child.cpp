/*
 * Runs a function in a forked child whose return value becomes the exit code, and reaps it by
 * polling until a deadline. ProcessSignal passes one-byte notices over a pipe. Its pipe is shared
 * only by processes forked after it was made.
 */
#include "support/forked_child.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxtest {

ForkedChild::ForkedChild(const std::function<int()>& body)
{
    pid_ = ::fork();
    // The child leaves through _exit, so the parent's static destructors and atexit handlers never
    // run in it.
    if (pid_ == 0)
        ::_exit(body());
}

ForkedChild::~ForkedChild()
{
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        // Reaps the killed child so it does not linger as a zombie.
        Wait(5000);
    }
}

std::optional<int> ForkedChild::Wait(int timeout_ms)
{
    if (status_ || pid_ <= 0)
        return status_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The do/while runs waitpid at least once, even with a zero timeout.
    do {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

ProcessSignal::ProcessSignal()
{
    if (::pipe(fds_) != 0)
        fds_[0] = fds_[1] = -1;
}

ProcessSignal::~ProcessSignal()
{
    for (int fd : fds_) {
        if (fd >= 0)
            ::close(fd);
    }
}

void ProcessSignal::Send()
{
    const char byte = 1;
    // When pipe failed, both descriptors are -1; the write fails and Wait's poll never sees input.
    static_cast<void>(::write(fds_[1], &byte, 1));
}

bool ProcessSignal::Wait(int timeout_ms)
{
    pollfd fd{fds_[0], POLLIN, 0};
    if (::poll(&fd, 1, timeout_ms) <= 0)
        return false;
    char byte = 0;
    // Each successful Wait consumes one byte, so each Send wakes at most one Wait.
    return ::read(fds_[0], &byte, 1) == 1;
}

}  // namespace qxtest
