// The program's own processes, started for a test.
#pragma once

#include "support/child_process.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qxtest {

// Starts qxv9-virtual-mouse (next to the test program) with `args` and waits
// until it has published its socket `name`.sock in `runtime`/qx-v9/devices.
// Without a `runtime` the one of this process's environment is used.
bool StartVirtualMouse(ChildProcess& mouse, const std::vector<std::string>& args, const std::string& name,
                       const std::map<std::string, std::string>& env = {},
                       const std::filesystem::path& runtime = {});

}  // namespace qxtest
