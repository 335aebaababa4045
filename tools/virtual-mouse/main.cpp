// qxv9-virtual-mouse: a QX-V9 mouse without the hardware. It publishes itself
// as a socket in $XDG_RUNTIME_DIR/qx-v9/devices/, where the program and
// qxv9ctl find it; starting it plugs the mouse in, stopping it pulls it out.
// Commands on its standard input (or `qxv9ctl virtual`) play its user.
#include "device/device_descriptor.h"
#include "device/hid_device_manager.h"
#include "device/virtual_mouse_control.h"
#include "device/virtual_mouse_server.h"
#include "platform/device_notifications.h"
#include "platform/text.h"
#include "platform/user_folders.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr const char* kUsage =
    "usage: qxv9-virtual-mouse [options]\n"
    "\n"
    "Plays a QX-V9 mouse until stopped with Ctrl+C (or SIGTERM). Its vendor and\n"
    "product ids come from config.xml next to the program (../share/qx-v9 when\n"
    "installed).\n"
    "\n"
    "  --kind KIND        cable (default), receiver, receiver-offline (receiver\n"
    "                     with the mouse switched off), receiver3 (second\n"
    "                     receiver kind) or bluetooth\n"
    "  --name NAME        socket name (default: the kind); two mice need two names\n"
    "  --vid HEX --pid HEX  other ids than config.xml's, e.g. an unsupported device\n"
    "  --latency MS       every report, written or answered, takes MS milliseconds\n"
    "  --no-answer        take every request, answer none\n"
    "  --wrong-mark       answer with a wrong answer mark\n"
    "  --short-answer     answer with only 8 bytes\n"
    "  --answer-after N   answer a request only on its N-th try\n"
    "  --vanish-after N   go away right after taking N output reports\n"
    "  --unconfigured     a memory that never got a configuration (all 0xFF)\n"
    "  --log FILE         write every report taken (\"> \") and sent (\"< \") to FILE,\n"
    "                     one line of hex bytes each, in order\n"
    "  --help             this text\n"
    "\n"
    "While it runs it takes these commands on its standard input, and from\n"
    "`qxv9ctl virtual COMMAND` through its control socket NAME.ctl:\n"
    "\n";

VirtualMouseServer* g_server = nullptr;

// Runs on SIGINT or SIGTERM and only asks the server to stop. The null check makes a signal that
// arrives after main clears g_server do nothing, because the handlers stay installed until exit.
extern "C" void OnSignal(int)
{
    if (g_server)
        g_server->Stop();
}

// Parsed command line. A vid or pid of -1 means not given. An empty name means the kind's name is
// used, and an empty log means no report log.
struct Options {
    VirtualKind kind = VirtualKind::Cable;
    std::string name;
    int vid = -1;
    int pid = -1;
    VirtualFaults faults;
    bool unconfigured = false;
    std::string log;
};

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// Lines of standard input go to the mouse's control socket, like any other
// client's; the serving thread shows them with their replies.
void ForwardStandardInput(std::filesystem::path control)
{
    // Runs on a detached thread for the program's whole life. Its replies are discarded here
    // because the server passes each command and its result to PrintControl.
    std::string line;
    while (std::getline(std::cin, line)) {
        // Lines that are only spaces, tabs or carriage returns are not sent.
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::string reply;
        // A failed send ends the loop only once the control socket file is gone, meaning the mouse
        // was unplugged. While the socket still exists, a failed line is skipped. Input ending
        // also ends the loop.
        if (!SendVirtualMouseCommand(control, line, reply) && !std::filesystem::exists(control))
            return;
    }
}

void PrintControl(const std::string& line, const VirtualControlResult& result)
{
    // The reply is printed as it comes, with no newline added, so it must carry its own. The flush
    // makes output show at once when stdout is a pipe.
    std::printf("> %s\n%s", line.c_str(), result.reply.c_str());
    std::fflush(stdout);
}

bool IsNumber(std::string_view text)
{
    // Only unsigned decimal digits pass, so "-5" and a missing value (empty) are both rejected.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// 0 parsed, 1 help shown, 2 usage error.
int ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool has_value = i + 1 < argc;
        // The next argument is peeked here. Options that take a value consume it with ++i only
        // when it is accepted.
        const std::string_view value = has_value ? argv[i + 1] : "";
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(VirtualMouseCommandHelp().c_str(), stdout);
            return 1;
        } else if (arg == "--no-answer") {
            options.faults.no_answer = true;
        } else if (arg == "--wrong-mark") {
            options.faults.wrong_mark = -1;
        } else if (arg == "--short-answer") {
            options.faults.short_answer = true;
        } else if (arg == "--unconfigured") {
            options.unconfigured = true;
        } else if (arg == "--log" && has_value && !value.empty()) {
            options.log = value;
            ++i;
        } else if (arg == "--kind" && has_value && ParseVirtualKind(value, options.kind)) {
            ++i;
        } else if (arg == "--name" && has_value && !value.empty() && value.find('/') == std::string_view::npos
                   && value[0] != '.') {
            options.name = value;
            ++i;
        } else if ((arg == "--vid" || arg == "--pid") && has_value && !value.empty()) {
            (arg == "--vid" ? options.vid : options.pid) = ParseHex(value) & 0xFFFF;
            ++i;
        } else if ((arg == "--latency" || arg == "--answer-after" || arg == "--vanish-after") && IsNumber(value)) {
            const int number = ParseDecimal(value);
            if (arg == "--latency")
                options.faults.latency_ms = static_cast<uint32_t>(number);
            else
                (arg == "--answer-after" ? options.faults.answer_after : options.faults.vanish_after) = number;
            ++i;
        } else {
            // Any unknown option, or a known one whose value is missing or invalid, ends parsing
            // with usage text on stderr.
            std::fprintf(stderr, "qxv9-virtual-mouse: bad option '%s'\n\n%s%s", argv[i], kUsage,
                         VirtualMouseCommandHelp().c_str());
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    // Shown help exits with 0 and a usage error with 2.
    if (const int parsed = ParseOptions(argc, argv, options); parsed != 0)
        return parsed == 1 ? 0 : 2;

    uint16_t vid = 0;
    uint16_t pid = 0;
    const DeviceDescriptor descriptor = LoadDeviceDescriptor(ResourceFolder() / "config.xml");
    // The configuration supplies both ids for the kind. --vid and --pid then override each one
    // separately.
    const bool listed = IdentityForKind(FilterList(descriptor.modes), options.kind, vid, pid);
    if (options.vid >= 0)
        vid = static_cast<uint16_t>(options.vid);
    if (options.pid >= 0)
        pid = static_cast<uint16_t>(options.pid);
    // This fails only when the configuration lacks the kind and the user did not give both ids. If
    // the kind is listed, a single override is enough.
    if (!listed && (options.vid < 0 || options.pid < 0)) {
        std::fprintf(stderr, "qxv9-virtual-mouse: %s names no %s identity; give --vid and --pid\n",
                     (ResourceFolder() / "config.xml").c_str(), VirtualKindName(options.kind));
        return 1;
    }

    auto mouse = std::make_shared<VirtualMouse>(options.kind, vid, pid);
    mouse->SetFaults(options.faults);
    if (options.unconfigured)
        mouse->WithMemory(EraseConfiguration);
    // Stays empty unless --log is given. It is declared before the server, so the file outlives
    // it.
    File log(nullptr, &std::fclose);
    if (!options.log.empty()) {
        log.reset(std::fopen(options.log.c_str(), "w"));
        if (!log) {
            std::fprintf(stderr, "qxv9-virtual-mouse: cannot write %s: %s\n", options.log.c_str(), std::strerror(errno));
            return 1;
        }
        // The lambda keeps only the raw FILE pointer. Each report is flushed so the file is
        // current while the mouse runs, e.g. "> 01 ff" for a received two-byte report.
        mouse->SetReportLog([file = log.get()](bool received, std::span<const uint8_t> report) {
            std::fputs(received ? ">" : "<", file);
            for (const uint8_t b : report)
                std::fprintf(file, " %02x", b);
            std::fputc('\n', file);
            std::fflush(file);
        });
    }
    // The runtime folder is checked before anything is published inside it.
    const RuntimeFolderCheck runtime = CheckRuntimeFolder();
    if (!runtime.usable()) {
        std::fprintf(stderr, "qxv9-virtual-mouse: the runtime folder %s cannot be used: %s\n", runtime.folder.c_str(),
                     RuntimeFolderProblemText(runtime.problem));
        return 1;
    }
    const std::string name = options.name.empty() ? VirtualKindName(options.kind) : options.name;
    VirtualMouseServer server(mouse, VirtualDeviceFolder() / (name + ".sock"));
    // Failing to publish is fatal, most likely because another mouse already uses this name.
    if (!server.IsPublished()) {
        std::fprintf(stderr, "qxv9-virtual-mouse: cannot publish %s (is a mouse of that name running?)\n",
                     server.SocketPath().c_str());
        return 1;
    }
    // A missing control socket is not fatal. Only commands are lost.
    if (!server.PublishControl(PrintControl))
        std::fprintf(stderr, "qxv9-virtual-mouse: no control socket at %s; commands are off\n",
                     VirtualControlPath(server.SocketPath()).c_str());
    // The input thread is started even without a control socket. It then returns at its first
    // non-blank line because the socket path does not exist.
    std::thread(ForwardStandardInput, VirtualControlPath(server.SocketPath())).detach();
    // g_server is set before the handlers are installed, so any signal they receive finds the
    // server.
    g_server = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("virtual QX-V9 mouse: %s, %04x:%04x, at %s\n"
                "Type a command (help lists them); Ctrl+C unplugs it.\n",
                VirtualKindName(options.kind), vid, pid, server.SocketPath().c_str());
    std::fflush(stdout);
    // Blocks until OnSignal calls Stop.
    server.Run();
    g_server = nullptr;
    // The callback is cleared before the log closes the file on return, because it holds only the
    // raw pointer.
    mouse->SetReportLog({});
    std::printf("unplugged\n");
    return 0;
}
