// A private X server for one test: Xvfb on a display number the server picks
// itself among the free ones, its keyboard layout set with setxkbmap, keys and
// buttons injected through its input devices. Never touches another display.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "support/temp_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace qxtest {

// Runs a program to its end; true when it exits with 0.
inline bool Run(const char* const* argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvp(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class PrivateXvfb {
public:
    explicit PrivateXvfb(const char* screen = "640x480x24")
    {
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        int pipe_fds[2];
        if (pipe(pipe_fds) != 0)
            return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A test that dies takes its server with it (and must not leave it
            // holding CTest's output open).
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            close(pipe_fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            const std::string fd = std::to_string(pipe_fds[1]);
            // -noreset: the layout a test sets survives its helper programs' disconnects.
            execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                  "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipe_fds[1]);
        if (pid_ > 0)
            name_ = ReadDisplayNumber(pipe_fds[0]);
        close(pipe_fds[0]);
        if (!name_.empty())
            display_ = XOpenDisplay(name_.c_str());
    }
    ~PrivateXvfb()
    {
        if (display_)
            XCloseDisplay(display_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    ::Display* display() const { return display_; }

    // Maps a window of "another program" and gives it the keyboard focus, so
    // that what a test reads comes from the desktop, not its own window.
    void FocusAnotherWindow() const
    {
        const Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(display_, other, StructureNotifyMask);
        XMapWindow(display_, other);
        for (XEvent event; event.type != MapNotify;)
            XNextEvent(display_, &event);
        XSetInputFocus(display_, other, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    const std::string& name() const { return name_; }

    // Stops the server now, as a desktop session ending would. The test's own
    // connection goes first: Xlib would end the process on losing it.
    void Stop()
    {
        if (display_)
            XCloseDisplay(display_);
        display_ = nullptr;
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    bool SetLayout(const char* layout) const
    {
        const char* argv[] = {"setxkbmap", "-display", name_.c_str(), layout, nullptr};
        return Run(argv);
    }

    // A device of the server, found by its XInput 2 use and a part of its name.
    int DeviceId(int use, std::string_view name_part) const
    {
        int count = 0;
        int id = -1;
        XIDeviceInfo* devices = XIQueryDevice(display_, XIAllDevices, &count);
        for (int i = 0; i < count && id < 0; ++i) {
            if (devices[i].use == use && std::string_view(devices[i].name).find(name_part) != std::string_view::npos)
                id = devices[i].deviceid;
        }
        XIFreeDeviceInfo(devices);
        return id;
    }

private:
    // Xvfb writes the display number it took, then a newline, once it accepts clients.
    static std::string ReadDisplayNumber(int fd)
    {
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0)
                continue;
            char c = 0;
            if (read(fd, &c, 1) != 1)
                return {};
            if (c == '\n')
                return number.empty() ? std::string() : ":" + number;
            number += c;
        }
        return {};
    }

    std::string name_;
    pid_t pid_ = -1;
    ::Display* display_ = nullptr;
};

// An XInput 1 handle of one device, for XTest presses that the server reports
// as coming from that device rather than from its core synthetic devices.
class InjectingDevice {
public:
    InjectingDevice(::Display* display, int id) : display_(display)
    {
        if (id >= 0)
            device_ = XOpenDevice(display, static_cast<XID>(id));
    }
    ~InjectingDevice()
    {
        if (device_)
            XCloseDevice(display_, device_);
    }
    InjectingDevice(const InjectingDevice&) = delete;
    InjectingDevice& operator=(const InjectingDevice&) = delete;

    bool IsOpen() const { return device_ != nullptr; }

    void Key(unsigned keycode, bool press)
    {
        XTestFakeDeviceKeyEvent(display_, device_, keycode, press ? True : False, nullptr, 0, CurrentTime);
        XSync(display_, False);
    }
    void Tap(unsigned keycode)
    {
        Key(keycode, true);
        Key(keycode, false);
    }
    void Button(unsigned button, bool press)
    {
        XTestFakeDeviceButtonEvent(display_, device_, button, press ? True : False, nullptr, 0, CurrentTime);
        XSync(display_, False);
    }

private:
    ::Display* display_;
    XDevice* device_ = nullptr;
};

}  // namespace qxtest
