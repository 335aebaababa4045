// The program's own processes, started for a test.
#pragma once

#include "support/child_process.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qxtest {

// Starts qxv9-virtual-mouse (next to the test program) with `args` and waits
// until it has published its socket `name`.sock in `runtime`/qx-v9/devices.
// Without a `runtime` the one of this process's environment is used.
bool StartVirtualMouse(ChildProcess& mouse, const std::vector<std::string>& args, const std::string& name,
                       const std::map<std::string, std::string>& env = {},
                       const std::filesystem::path& runtime = {});

// What a program run to its end did: its exit code (nothing when it had to
// be killed after the time limit) and every line it wrote, standard error
// included.
struct ProgramRun {
    std::optional<int> code;
    std::string output;
};
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}, int timeout_ms = 60000);

// What qxv9ctl (next to the test program) printed on standard output, line
// by line, and its exit code; -1 when it could not start or had to be killed.
struct CtlRun {
    int exit = -1;
    std::vector<std::string> lines;
};
CtlRun RunCtl(const std::vector<std::string>& args);

}  // namespace qxtest
