// A program started for a test: its standard output read line by line with a
// time limit, its exit waited for with a time limit, killed if still running
// when the test ends.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qxtest {

class ChildProcess {
public:
    // Runs `program` with `args`; `env` adds to (or replaces in) this
    // process's environment. With `with_errors` its standard error is read
    // as part of its standard output. False when it could not be started.
    bool Start(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env = {}, bool with_errors = false);
    ~ChildProcess();

    // The next line of standard output, or nothing after `timeout_ms`.
    std::optional<std::string> ReadLine(int timeout_ms);
    // Reads lines until one equals `line`; false on time-out or end of output.
    bool WaitForLine(const std::string& line, int timeout_ms);
    // The exit code (128 + signal when killed), or nothing after `timeout_ms`.
    std::optional<int> Wait(int timeout_ms);
    void Signal(int signal) const;
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
    std::optional<int> status_;
};

}  // namespace qxtest
