/*
 * Starts the program's own helper executables and waits on them with bounded patience. A virtual
 * mouse counts as ready only once its socket file appears, and the wait ends early if the process
 * exits. RunProgram collects merged output under one overall deadline. RunCtl allows ten seconds
 * per line and ten more for the exit.
 */
#include "support/programs.h"

#include "platform/user_folders.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qxtest {

namespace fs = std::filesystem;

namespace {

constexpr int kPatienceMs = 10000;

bool WaitForFile(const fs::path& file, ChildProcess& owner)
{
    // Checks every 10 ms, 1000 times for the 10000 ms; Wait(0) notices a child that already ended,
    // so a crashed mouse fails at once. The final check covers a file that appeared during the
    // last sleep.
    for (int i = 0; i < kPatienceMs / 10; ++i) {
        if (fs::exists(file))
            return true;
        if (owner.Wait(0))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fs::exists(file);
}

}  // namespace

bool StartVirtualMouse(ChildProcess& mouse, const std::vector<std::string>& args, const std::string& name,
                       const std::map<std::string, std::string>& env, const fs::path& runtime)
{
    const fs::path folder = runtime.empty() ? RuntimeFolder() : runtime;
    if (!mouse.Start((ExecutableFolder() / "qxv9-virtual-mouse").string(), args, env))
        return false;
    return WaitForFile(folder / "qx-v9" / "devices" / (name + ".sock"), mouse);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, int timeout_ms)
{
    ProgramRun run;
    ChildProcess child;
    if (!child.Start(program, args, env, true))
        return run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Each read and the final wait get only what is left of the one deadline.
    auto left = [&deadline] {
        return std::max<int>(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count()));
    };
    while (const auto line = child.ReadLine(left()))
        run.output += *line + "\n";
    // Code stays empty when the child does not end in time.
    run.code = child.Wait(left());
    return run;
}

CtlRun RunCtl(const std::vector<std::string>& args)
{
    CtlRun run;
    ChildProcess ctl;
    if (!ctl.Start((ExecutableFolder() / "qxv9ctl").string(), args))
        return run;
    while (const auto line = ctl.ReadLine(kPatienceMs))
        run.lines.push_back(*line);
    run.exit = ctl.Wait(kPatienceMs).value_or(-1);
    return run;
}

}  // namespace qxtest
