// A real Wayland compositor for one test: sway on its headless backend with
// the pixman renderer and no input devices, in a runtime folder of its own.
// sway refuses to run as root, so a test run by root starts it as the
// unprivileged account `nobody`, which owns the runtime folder; the test
// connects to its socket by path. Never touches the user's session.
#pragma once

#include "support/child_process.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qxtest {

class HeadlessSway {
public:
    // With `xwayland`, X programs run too, through XWayland (started when
    // the first one connects).
    explicit HeadlessSway(bool xwayland = false);
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // Empty when sway is missing or did not start; Problem() says why.
    const std::string& Socket() const { return socket_; }
    const std::string& Problem() const { return problem_; }
    // XWayland's display name; empty without XWayland.
    const std::string& XDisplay() const { return x_display_; }

    // The environment a client of this compositor needs.
    std::map<std::string, std::string> ClientEnv() const;
    // swaymsg with `args` against this compositor: its output, empty on failure.
    std::string Message(const std::vector<std::string>& args) const;

private:
    std::filesystem::path runtime_;
    ChildProcess sway_;
    std::string socket_;
    std::string ipc_;
    std::string x_display_;
    std::string problem_;
};

// Runs `program` with `args` for a test as a client of `sway`, its standard
// error joined to its standard output.
bool StartClient(ChildProcess& client, const HeadlessSway& sway, const std::string& program,
                 const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

// A native Wayland client that shows the keys it gets (wev), read as it
// prints them: each key's press line, then its symbol line with the
// character; each keymap it gets with its size.
class KeyRecorder {
public:
    // False when wev is missing.
    bool Start(const HeadlessSway& sway);
    // Reads until a line holds `text`.
    bool WaitFor(const std::string& text);
    // Reads until `count` characters have been typed, or nothing more comes.
    std::string Typed(size_t count);
    // Reads until two keymaps or more came after the first `after` and the
    // last one has `size` bytes.
    bool WaitForKeymap(size_t after, const std::string& size);
    const std::vector<std::string>& KeymapSizes() const { return keymap_sizes_; }

private:
    bool ReadOne();
    size_t Characters() const;

    ChildProcess wev_;
    std::string last_;  // the line read last
    std::string typed_;
    bool pressed_ = false;
    std::vector<std::string> keymap_sizes_;
};

}  // namespace qxtest
