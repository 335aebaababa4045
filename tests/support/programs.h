// The program's own processes and a private X server, started for a test.
#pragma once

#include "support/child_process.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qxtest {

// Starts qxv9-virtual-mouse (next to the test program) with `args` and waits
// until it has published its socket `name`.sock in `runtime`/qx-v9/devices.
// Without a `runtime` the one of this process's environment is used.
bool StartVirtualMouse(ChildProcess& mouse, const std::vector<std::string>& args, const std::string& name,
                       const std::map<std::string, std::string>& env = {},
                       const std::filesystem::path& runtime = {});

// An Xvfb server on a free display, stopped when it goes. Display() is empty
// when Xvfb is not installed or could not start; tests skip then.
class Xvfb {
public:
    explicit Xvfb(const std::string& screen = "1280x900x24");
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":97" and the like.
    const std::string& Display() const { return display_; }

private:
    std::string display_;
    std::unique_ptr<ChildProcess> server_;
};

}  // namespace qxtest
