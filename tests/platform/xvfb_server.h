// Test helper: a private Xvfb server for one test, on a display number the
// server picks itself (-displayfd), so tests running side by side never share
// or lose a server; stopped by its process id, or by the test's death. Not
// started when Xvfb is missing or does not come up; tests then skip.
#pragma once

#include <csignal>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer {
public:
    XvfbServer()
    {
        if (::access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test that dies must not leave the server behind: it would keep
            // the test's output open and CTest waiting for it.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(127);
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            // -noreset: a server that resets when its last client leaves
            // refuses the next one for a moment.
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "640x480x24",
                    "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        // The server writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        while (pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~XvfbServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool started() const { return !name_.empty(); }
    // The DISPLAY value, such as ":1".
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};
