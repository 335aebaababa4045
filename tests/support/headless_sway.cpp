/*
 * Starts sway with headless wlroots backends in a fresh runtime folder under /tmp and waits for
 * its Wayland and IPC sockets. When XWayland is wanted, it learns the X display from a file that
 * sway's config writes. ClientEnv gives programs the variables they need to reach sway;
 * StartClient and Message use it to run clients and swaymsg. KeyRecorder runs wev as such a client
 * and parses its output into typed text and keymap sizes. On any failure the constructor records a
 * reason in problem_ and stops; the destructor stops sway and removes the folder.
 */
#include "support/headless_sway.h"

#include "support/private_bus.h"
#include "support/temp_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace qxtest {

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
constexpr int kStartWaitMs = 10000;
constexpr int kPatienceMs = 10000;

// The first entry of `folder` whose name starts with `prefix` and is not a lock.
std::string FindEntry(const fs::path& folder, const std::string& prefix)
{
    // A folder that cannot be read gives an empty result, which callers treat as not there yet.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Lock files share the socket's prefix, so they are skipped.
        if (name.starts_with(prefix) && !name.ends_with(".lock"))
            return entry.path().string();
    }
    return {};
}

template <typename Found>
bool WaitFor(Found found, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Polls every 20 ms until `found` holds or the deadline has passed.
    while (!found()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

HeadlessSway::HeadlessSway(bool xwayland)
{
    const std::string sway = OnPath("sway");
    const std::string setpriv = OnPath("setpriv");
    if (sway.empty()) {
        problem_ = "sway is not installed";
        return;
    }
    // mkdtemp replaces the XXXXXX in place, so `name` then holds the path of the folder it
    // created.
    char name[] = "/tmp/qx-sway-XXXXXX";
    if (!::mkdtemp(name)) {
        problem_ = "no runtime folder";
        return;
    }
    runtime_ = name;
    // As root, sway runs as nobody through setpriv, so the folder and the config are handed to
    // that user first.
    const bool root = ::geteuid() == 0;
    const fs::path config = runtime_ / "config";
    // The display XWayland gets reaches the test through a file: sway hands
    // it to the programs it starts.
    std::ofstream(config) << (xwayland ? "xwayland enable\nexec_always echo $DISPLAY > " + (runtime_ / "x-display").string()
                                       : std::string("xwayland disable"))
                          << "\noutput HEADLESS-1 resolution 1400x900\n";
    if (root && (::chown(runtime_.c_str(), kNobody, kNoGroup) != 0 || ::chown(config.c_str(), kNobody, kNoGroup) != 0)) {
        problem_ = "the runtime folder cannot be given to nobody";
        return;
    }
    // Points sway at the runtime folder and at a headless backend with software rendering and no
    // input devices. It also blanks the inherited display variables.
    const std::map<std::string, std::string> env = {
        {"XDG_RUNTIME_DIR", runtime_.string()}, {"HOME", runtime_.string()}, {"WLR_BACKENDS", "headless"},
        {"WLR_RENDERER", "pixman"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", ""},
    };
    std::vector<std::string> args = {"-c", config.string()};
    std::string program = sway;
    if (root) {
        if (setpriv.empty()) {
            problem_ = "setpriv is not installed (sway cannot run as root)";
            return;
        }
        // setpriv's options come first and then sway's path, so the command becomes setpriv
        // --reuid=nobody … sway -c config.
        args.insert(args.begin(), {"--reuid=nobody", "--regid=nogroup", "--clear-groups", sway});
        program = setpriv;
    }
    if (!sway_.Start(program, args, env)) {
        problem_ = "sway could not be started";
        return;
    }
    // Both sockets must appear; each tick rescans the folder and overwrites both paths.
    const bool up = WaitFor([&] {
        socket_ = FindEntry(runtime_, "wayland-");
        ipc_ = FindEntry(runtime_, "sway-ipc.");
        return !socket_.empty() && !ipc_.empty();
    }, kStartWaitMs);
    if (!up) {
        socket_.clear();
        // Wait(0) tells a sway that has already exited from one that is still running without its
        // sockets.
        problem_ = sway_.Wait(0) ? "sway ended at once" : "sway did not open its socket";
        return;
    }
    if (xwayland) {
        // The result is not checked. Without the file, x_display_ stays empty and ClientEnv passes
        // an empty DISPLAY.
        WaitFor([&] {
            std::ifstream(runtime_ / "x-display") >> x_display_;
            return !x_display_.empty();
        }, kStartWaitMs);
    }
}

HeadlessSway::~HeadlessSway()
{
    // SIGTERM first and SIGKILL after 3 s; the ChildProcess destructor reaps whatever is left.
    sway_.Signal(SIGTERM);
    if (!sway_.Wait(3000))
        sway_.Signal(SIGKILL);
    std::error_code ec;
    if (!runtime_.empty())
        fs::remove_all(runtime_, ec);
}

std::map<std::string, std::string> HeadlessSway::ClientEnv() const
{
    return {{"WAYLAND_DISPLAY", socket_}, {"SWAYSOCK", ipc_}, {"DISPLAY", x_display_}};
}

std::string HeadlessSway::Message(const std::vector<std::string>& args) const
{
    const std::string swaymsg = OnPath("swaymsg");
    ChildProcess run;
    if (swaymsg.empty() || !run.Start(swaymsg, args, ClientEnv()))
        return {};
    std::string output;
    // Reads until swaymsg closes its output or goes 5 s without a line. The output is returned
    // only when swaymsg exits with 0.
    while (const auto line = run.ReadLine(5000))
        output += *line + "\n";
    return run.Wait(5000) == 0 ? output : std::string();
}

bool StartClient(ChildProcess& client, const HeadlessSway& sway, const std::string& program,
                 const std::vector<std::string>& args, const std::map<std::string, std::string>& env)
{
    // The caller's `env` overrides the display variables. Standard error is merged into the output
    // that is read back.
    std::map<std::string, std::string> all = sway.ClientEnv();
    for (const auto& [name, value] : env)
        all[name] = value;
    return client.Start(program, args, all, true);
}

bool KeyRecorder::Start(const HeadlessSway& sway)
{
    const std::string wev = OnPath("wev");
    const std::string stdbuf = OnPath("stdbuf");
    // Line by line: wev's output goes to a pipe.
    return !wev.empty() && !stdbuf.empty() && StartClient(wev_, sway, stdbuf, {"-oL", wev});
}

bool KeyRecorder::ReadOne()
{
    const auto line = wev_.ReadLine(kPatienceMs);
    if (!line)
        return false;
    // A "(pressed)" line only arms pressed_ and does not become last_. The next line carrying
    // "utf8: '" adds its text to typed_ and disarms it.
    if (line->find("(pressed)") != std::string::npos) {
        pressed_ = true;
        return true;
    }
    // Keeps the text after "size: " on keymap lines; 6 is the length of that marker.
    if (const size_t at = line->find("size: "); line->find("keymap:") != std::string::npos && at != line->npos)
        keymap_sizes_.push_back(line->substr(at + 6));
    const size_t utf8 = line->find("utf8: '");
    if (pressed_ && utf8 != std::string::npos) {
        pressed_ = false;
        // Takes the text between "utf8: '" and the line's last quote. Example: utf8: 'a' adds a.
        typed_ += line->substr(utf8 + 7, line->rfind('\'') - utf8 - 7);
    }
    last_ = *line;
    return true;
}

bool KeyRecorder::WaitFor(const std::string& text)
{
    while (ReadOne()) {
        // Only the latest line is searched, so text that appears on a "(pressed)" line is never
        // matched.
        if (last_.find(text) != std::string::npos)
            return true;
    }
    return false;
}

std::string KeyRecorder::Typed(size_t count)
{
    // Stops once `count` characters are typed or a read times out, and returns whatever was typed
    // either way.
    while (Characters() < count && ReadOne()) {
    }
    return typed_;
}

bool KeyRecorder::WaitForKeymap(size_t after, const std::string& size)
{
    // Needs at least after + 2 keymap lines with the newest one matching `size`. Example: after =
    // 1 waits for a third keymap line, and then for later ones while the size differs.
    while (keymap_sizes_.size() < after + 2 || keymap_sizes_.back() != size) {
        if (!ReadOne())
            return false;
    }
    return true;
}

size_t KeyRecorder::Characters() const
{
    size_t n = 0;
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). Example: "aé" is three
    // bytes but two characters.
    for (const char c : typed_)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace qxtest
