/*
 * Starts a session dbus-daemon of its own, found on PATH and listening on a socket in the object's
 * temporary folder, and takes the bus address the daemon prints as its first line.
 */
#include "support/private_bus.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace qxtest {

namespace fs = std::filesystem;

std::string OnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // `<=` lets the last segment after the final colon be checked; an empty segment is skipped by
    // the end > start test.
    while (start <= folders.size()) {
        const size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

PrivateBus::PrivateBus()
{
    const std::string program = OnPath("dbus-daemon");
    const std::string listen = "unix:path=" + (folder_.path() / "bus").string();
    if (program.empty()
        || !daemon_.Start(program, {"--session", "--nofork", "--print-address=1", "--address=" + listen}))
        return;
    // Waits at most 5 s; the address stays empty if no line comes.
    address_ = daemon_.ReadLine(5000).value_or("");
}

}  // namespace qxtest
