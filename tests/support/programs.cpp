#include "support/programs.h"

#include "platform/user_folders.h"

#include <csignal>
#include <chrono>
#include <thread>

namespace qxtest {

namespace fs = std::filesystem;

namespace {

constexpr int kPatienceMs = 10000;

bool WaitForFile(const fs::path& file, ChildProcess& owner)
{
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

Xvfb::Xvfb(const std::string& screen)
{
    const fs::path program = "/usr/bin/Xvfb";
    if (!fs::exists(program))
        return;
    for (int number = 90; number < 160 && display_.empty(); ++number) {
        if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        const std::string name = ":" + std::to_string(number);
        server_ = std::make_unique<ChildProcess>();
        if (!server_->Start(program.string(), {name, "-screen", "0", screen, "-nolisten", "tcp"}))
            continue;
        if (WaitForFile("/tmp/.X11-unix/X" + std::to_string(number), *server_))
            display_ = name;
    }
}

Xvfb::~Xvfb()
{
    if (!server_)
        return;
    server_->Signal(SIGTERM);
    server_->Wait(kPatienceMs);
}

}  // namespace qxtest
