/*
 * Starts a program with fork and execve, with its standard output on a pipe and, optionally, its
 * standard error on the same pipe. It offers line reads and exit waits that each stop at a
 * deadline. Start must come first. ReadLine keeps unread bytes in buffer_, so one read that brings
 * several lines serves later calls. Wait caches the exit code, so Signal and the destructor leave
 * a child that has already been reaped alone.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace qxtest {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll blocks without limit on a negative time.
int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

}  // namespace

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, bool with_errors)
{
    // The inherited environment goes into a map so that entries from `env` replace names already
    // present; entries with no '=' are dropped.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos)
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env)
        merged[name] = value;
    std::vector<std::string> env_texts;
    for (const auto& [name, value] : merged)
        env_texts.push_back(name + "=" + value);
    // argv and envp point into env_texts and arg_texts, which stay alive until execve.
    std::vector<char*> envp;
    for (std::string& text : env_texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_texts{program};
    arg_texts.insert(arg_texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : arg_texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the executed program. The dup2 copies on descriptors 1
    // and 2 lose the flag, so only they survive.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pid_ = ::fork();
    // In the child, a failed execve ends it with code 127 through _exit, so it never returns into
    // the test.
    if (pid_ == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        if (with_errors)
            ::dup2(fds[1], STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent keeps only the read end, so read sees end of output once the child's copies
    // close.
    out_ = fds[0];
    return pid_ > 0;
}

ChildProcess::~ChildProcess()
{
    // A child already reaped by Wait is left alone; otherwise it is killed and reaped.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        ::close(out_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Whole lines are served from the buffer first, without their newline. Example: the buffer
        // "a\nb" gives "a" and keeps "b".
        if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        pollfd item{out_, POLLIN, 0};
        // On a time-out or a poll error, nothing is returned and a partial line stays buffered.
        if (::poll(&item, 1, MsLeft(deadline)) <= 0)
            return std::nullopt;
        char bytes[256];
        const ssize_t got = ::read(out_, bytes, sizeof bytes);
        // End of output also gives nothing, even when a partial line is buffered.
        if (got <= 0)
            return std::nullopt;
        buffer_.append(bytes, size_t(got));
    }
}

bool ChildProcess::WaitForLine(const std::string& line, int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Each read gets only the time left, so the whole search stays within `timeout_ms`; lines that
    // do not match are discarded.
    while (const auto next = ReadLine(MsLeft(deadline))) {
        if (*next == line)
            return true;
    }
    return false;
}

std::optional<int> ChildProcess::Wait(int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!status_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Example: exit(3) gives 3, and a child killed by SIGKILL (9) gives 137.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // The check comes after one waitpid, so Wait(0) still reaps a child that has already
        // ended.
        if (MsLeft(deadline) == 0)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
}

void ChildProcess::Signal(int signal) const
{
    if (pid_ > 0 && !status_)
        ::kill(pid_, signal);
}

}  // namespace qxtest
