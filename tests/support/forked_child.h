// A function run in a forked copy of the test process, for tests that need a
// second program on the same files at the same time. The child never returns
// into the test: it ends with the function's result as its exit code.
#pragma once

#include <functional>
#include <optional>

#include <sys/types.h>

namespace qxtest {

class ForkedChild {
public:
    explicit ForkedChild(const std::function<int()>& body);
    // Kills the child if it still runs.
    ~ForkedChild();
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    // The exit code (128 + signal when killed), or nothing after `timeout_ms`.
    std::optional<int> Wait(int timeout_ms);
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A one-way signal between two processes: one side waits until the other
// says so (or ends).
class ProcessSignal {
public:
    ProcessSignal();
    ~ProcessSignal();
    ProcessSignal(const ProcessSignal&) = delete;
    ProcessSignal& operator=(const ProcessSignal&) = delete;

    void Send();
    // False after `timeout_ms` without a signal.
    bool Wait(int timeout_ms);

private:
    int fds_[2] = {-1, -1};
};

}  // namespace qxtest
