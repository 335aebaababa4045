// Start-up of qx-v9 against its floor, side by side: the time from starting
// the process to its window shown with the mouse read (a virtual mouse
// process with no latency), and the most memory the process held, against a
// minimal Qt Widgets program that shows one empty window of the same size.
// Both run on the platform QT_QPA_PLATFORM names (offscreen when unset).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

// The process environment, which Environment copies so that each child inherits everything except
// the variables it replaces.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The folder holding this executable; startup_floor, qx-v9 and qxv9-virtual-mouse are all run from
// it.
fs::path g_bin;
// A temporary home made in main and removed at its end; every child gets its config and runtime
// folders inside it.
fs::path g_home;
// Mean seconds and mean peak resident MB per benchmark, keyed "floor" or "window"; main prints the
// comparison only when both keys are present.
std::map<std::string, double> g_seconds;
std::map<std::string, double> g_rss_mb;

// One start: the seconds to the marker, the child's peak resident memory, and ok, which is true
// only when the marker line arrived.
struct Run {
    double seconds = 0;
    double rss_mb = 0;
    bool ok = false;
};

// Builds the null-terminated array execve needs; the pointers point into `texts`, which must
// outlive the result and must not be resized meanwhile.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> Environment()
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind at position 0 is a prefix test, so an entry such as "HOME=/x" is dropped here and
        // re-added below with the bench's own value.
        for (const char* name : {"HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=", "QT_QPA_PLATFORM="}) {
            if (entry.rfind(name, 0) == 0)
                goto skip;
        }
        env.push_back(entry);
    skip:;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // An unset or empty QT_QPA_PLATFORM becomes offscreen; any other value is passed through
    // unchanged.
    env.push_back(std::string("QT_QPA_PLATFORM=") + (platform && *platform ? platform : "offscreen"));
    env.push_back("HOME=" + g_home.string());
    env.push_back("XDG_CONFIG_HOME=" + (g_home / ".config").string());
    // With the runtime folder inside g_home, the virtual mouse's socket appears under g_home/run,
    // where main waits for it.
    env.push_back("XDG_RUNTIME_DIR=" + (g_home / "run").string());
    env.push_back("QXV9_REPORT=1");
    return env;
}

// Starts `program` with `args` and the bench environment, with its stdout on a pipe whose read end
// goes to *out; returns the pid, or -1 when the pipe or the fork fails.
pid_t Spawn(const fs::path& program, std::vector<std::string> args, int* out)
{
    std::vector<std::string> env = Environment();
    args.insert(args.begin(), program.string());
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the new program; dup2 makes a copy without that flag,
    // so only stdout carries the write end across execve, and 127 is the exit status if execve
    // fails.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::execve(program.c_str(), Pointers(args).data(), Pointers(env).data());
        ::_exit(127);
    }
    ::close(fds[1]);
    *out = fds[0];
    return pid;
}

// Reads the child's output until `marker` is a whole line; false after 20 s.
bool WaitForMarker(int fd, const std::string& marker)
{
    std::string buffer;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        pollfd item{fd, POLLIN, 0};
        // Polling in 100 ms slices keeps the deadline checked even while the child prints nothing.
        if (::poll(&item, 1, 100) <= 0)
            continue;
        char bytes[256];
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        // A read of 0 is end of file: the child closed its stdout, which is possible because Spawn
        // closed the parent's write end.
        if (got <= 0)
            return false;
        buffer.append(bytes, size_t(got));
        // Each whole line is compared and then erased; comparing `end` characters matches only a
        // line exactly equal to marker, so "ready\n" matches but "ready now\n" does not, and a
        // partial last line waits for the next read.
        for (size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1)) {
            if (buffer.compare(0, end, marker) == 0)
                return true;
        }
    }
    return false;
}

// Times one start from just before the fork to the marker line, then ends the child with SIGTERM
// and reaps it.
Run StartOnce(const fs::path& program, const std::string& marker)
{
    Run run;
    int out = -1;
    const auto start = Clock::now();
    const pid_t pid = Spawn(program, {}, &out);
    if (pid <= 0)
        return run;
    run.ok = WaitForMarker(out, marker);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::kill(pid, SIGTERM);
    int status = 0;
    // wait4 reaps the child and fills in its resource usage; on Linux ru_maxrss is in kilobytes,
    // so dividing by 1024 gives MB.
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ::close(out);
    run.rss_mb = double(usage.ru_maxrss) / 1024.0;
    return run;
}

// Manual timing makes each iteration's time exactly the spawn-to-marker seconds; the means of time
// and memory go to the counters and to the globals under `name`.
void Measure(benchmark::State& state, const fs::path& program, const std::string& marker, const std::string& name)
{
    double total_rss = 0;
    double total_seconds = 0;
    for (auto _ : state) {
        const Run run = StartOnce(program, marker);
        // A missing marker ends this benchmark, and `name` then stays absent from the globals.
        if (!run.ok) {
            state.SkipWithError(("no \"" + marker + "\" from " + program.string()).c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        total_rss += run.rss_mb;
        total_seconds += run.seconds;
    }
    const double n = double(state.iterations());
    state.counters["rss_MB"] = total_rss / n;
    g_seconds[name] = total_seconds / n;
    g_rss_mb[name] = total_rss / n;
}

void BM_StartupFloor(benchmark::State& state)
{
    Measure(state, g_bin / "startup_floor", "shown", "floor");
}
BENCHMARK(BM_StartupFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartupWindowWithMouseRead(benchmark::State& state)
{
    Measure(state, g_bin / "qx-v9", "ready", "window");
}
BENCHMARK(BM_StartupWindowWithMouseRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    // /proc/self/exe resolves to this binary, so the programs beside it are found wherever the
    // build puts them.
    g_bin = fs::canonical("/proc/self/exe").parent_path();
    char folder[] = "/tmp/qxv9-startup-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    g_home = folder;
    fs::create_directories(g_home / ".config");
    fs::create_directories(g_home / "run");
    // The runtime folder is made owner-only, the 0700 access the XDG base directory rules ask of
    // XDG_RUNTIME_DIR.
    fs::permissions(g_home / "run", fs::perms::owner_all, fs::perm_options::replace);

    int mouse_out = -1;
    // One virtual mouse serves every start of both benchmarks.
    const pid_t mouse = Spawn(g_bin / "qxv9-virtual-mouse", {"--kind", "cable"}, &mouse_out);
    const fs::path socket = g_home / "run" / "qx-v9" / "devices" / "cable.sock";
    // Waits up to 500 x 10 ms = 5 s for the socket, then goes on whether or not it appeared.
    for (int i = 0; i < 500 && !fs::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Both keys exist only when both benchmarks ran to the end, which is not the case when a
    // filter selects only one of them.
    if (g_seconds.count("floor") && g_seconds.count("window")) {
        std::printf("\nstart-up to the window shown with the mouse read: %.1f ms, floor %.1f ms, ratio %.2f\n",
                    g_seconds["window"] * 1000, g_seconds["floor"] * 1000, g_seconds["window"] / g_seconds["floor"]);
        std::printf("most memory held: %.1f MB, floor %.1f MB, ratio %.2f\n", g_rss_mb["window"],
                    g_rss_mb["floor"], g_rss_mb["window"] / g_rss_mb["floor"]);
    }
    ::kill(mouse, SIGTERM);
    ::waitpid(mouse, nullptr, 0);
    ::close(mouse_out);
    fs::remove_all(g_home);
    return 0;
}
