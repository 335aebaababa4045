/*
 * Turns one text command line into changes to a virtual mouse's memory, a text reply and the
 * notification reports the mouse should send, and carries such lines over a control socket from
 * the client side. RunVirtualMouseCommand splits the line into words and checks the word count and
 * number ranges. It then edits the running settings and the active profile's config bytes together
 * inside WithMemory, and asks the mouse to build the matching notification. The server sends
 * VirtualControlReply's text back; SendVirtualMouseCommand writes the line with a newline, reads
 * until the connection ends, and splits off the final ok or failed line.
 */
#include "device/virtual_mouse_control.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "device/virtual_mouse_macros.h"
#include "platform/local_socket.h"
#include "platform/text.h"

namespace {

constexpr uint8_t kStageAndRate = 0x10;
constexpr uint8_t kLightMode = 0x11;
constexpr uint8_t kEmoji = 0x50;
constexpr uint8_t kBattery = 0xD0;
// Offsets into a profile's config block as read through ConfigByte; DescribeVirtualMouse reads the
// same four bytes as the literals 10 to 13, so those must move with these.
constexpr int kStageCountByte = 12;
constexpr int kStageByte = 13;
constexpr int kRateByte = 11;
constexpr int kLightByte = 10;
// The reply ends with this line: 0 done, 1 refused.
constexpr std::string_view kOkEnd = "ok\n";
constexpr std::string_view kFailEnd = "failed\n";

// Splits on any run of whitespace, so leading, trailing or doubled spaces yield no empty words,
// and an all-blank line yields none.
std::vector<std::string> Words(std::string_view line)
{
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// A whole number in decimal, or hexadecimal with 0x.
bool Number(const std::string& word, int min, int max, int& value)
{
    if (word.empty())
        return false;
    // A lone "0x" is not hex because the size must exceed 2, so it falls to the decimal check and
    // fails on the 'x'. Signs are not digits, so "-1" and "+1" are refused.
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const size_t digits = word.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789", hex ? 2 : 0);
    if (digits != std::string::npos)
        return false;
    value = hex ? ParseHex(word) : ParseDecimal(word);
    // The range check runs after parsing: "7" against 1..6 parses to 7 and returns false, with
    // value already overwritten.
    return value >= min && value <= max;
}

VirtualControlResult Refuse(std::string text)
{
    return {false, std::move(text) + "\n", {}};
}

// The running profile's stage and rate as the mouse reports them.
std::vector<uint8_t> StageReport(VirtualMouse& mouse)
{
    uint8_t stage = 0;
    uint8_t rate = 0;
    // The two bytes are copied out inside WithMemory, and the notification is built after it
    // returns.
    mouse.WithMemory([&](VirtualMouseMemory& memory) {
        stage = memory.dpi_stage;
        rate = memory.report_rate;
    });
    return mouse.SendNotification(kStageAndRate, stage, rate);
}

// Keeps the running stage and the active profile's stage byte equal; both callers pass a stage in
// 1..6.
void SetStage(VirtualMouseMemory& memory, int stage)
{
    memory.dpi_stage = static_cast<uint8_t>(stage);
    ConfigByte(memory.profiles[memory.active_profile], kStageByte) = memory.dpi_stage;
}

}  // namespace

std::string VirtualMouseCommandHelp()
{
    return "dpi                  press the DPI button: next stage\n"
           "dpi N                stage N (1..6)\n"
           "rate N               report rate 1 125 Hz, 2 250 Hz, 3 500 Hz, 4 1000 Hz (any byte)\n"
           "light N              lighting mode 0..6\n"
           "battery LEVEL [STATE]  battery level 0..255, charge state 0..255\n"
           "emoji N              press a button carrying emoji N (1..109)\n"
           "raw KIND FIRST SECOND  send any notification (bytes, decimal or 0x..)\n"
           "online, offline      switch the mouse behind a receiver on or off\n"
           "show                 what the mouse holds\n"
           "macros               the macros in its memory\n";
}

VirtualControlResult RunVirtualMouseCommand(VirtualMouse& mouse, std::string_view line)
{
    const std::vector<std::string> words = Words(line);
    // Every command below also checks its exact word count. A known word with the wrong count,
    // such as "rate" alone, falls through to the unknown-command refusal at the end, which quotes
    // the whole line.
    if (words.empty())
        return Refuse("empty command; try help");
    const std::string& command = words[0];
    const size_t count = words.size();
    int a = 0;
    int b = 0;
    int c = 0;
    if (command == "help" && count == 1)
        return {true, VirtualMouseCommandHelp(), {}};
    if (command == "show" && count == 1)
        return {true, DescribeVirtualMouse(mouse), {}};
    if (command == "macros" && count == 1) {
        std::string text;
        mouse.WithMemory([&text](VirtualMouseMemory& memory) {
            const auto macros = DecodeMacroMemory(memory.macro_memory);
            text = std::to_string(macros.size()) + " macros\n";
            for (size_t n = 0; n < macros.size(); ++n) {
                text += "macro " + std::to_string(n + 1) + ":\n";
                for (const VirtualMacroEvent& event : macros[n])
                    text += "  " + DescribeMacroEvent(event) + "\n";
            }
        });
        return {true, text, {}};
    }
    if ((command == "online" || command == "offline") && count == 1) {
        // Only receiver-connected kinds may toggle, and the online change adds no notification to
        // the result.
        if (mouse.Kind() == VirtualKind::Cable || mouse.Kind() == VirtualKind::Bluetooth)
            return Refuse("only a mouse behind a receiver goes on and off");
        mouse.SetMouseOnline(command == "online");
        return {true, "mouse " + command + "\n", {}};
    }
    if (command == "dpi" && count <= 2) {
        if (count == 2 && !Number(words[1], 1, 6, a))
            return Refuse("dpi takes a stage 1..6");
        mouse.WithMemory([&](VirtualMouseMemory& memory) {
            if (count == 1) {
                // The stage count comes from the active profile and is clamped to 1..6, so the
                // modulo never divides by zero. With 4 stages, stage 3 goes to 4, stage 4 wraps to
                // 1, and a running stage of 0 goes to 1.
                const int stages = std::clamp<int>(ConfigByte(memory.profiles[memory.active_profile], kStageCountByte), 1, 6);
                a = memory.dpi_stage % stages + 1;
            }
            SetStage(memory, a);
        });
        return {true, "stage " + std::to_string(a) + "\n", {StageReport(mouse)}};
    }
    if (command == "rate" && count == 2) {
        // A real mouse may hold a code the program does not list.
        if (!Number(words[1], 0, 255, a))
            return Refuse("rate takes 0..255");
        mouse.WithMemory([a](VirtualMouseMemory& memory) {
            memory.report_rate = static_cast<uint8_t>(a);
            // As in SetStage, the running value and the active profile's byte are written together
            // so show reports them alike. The resulting notification repeats the current stage
            // alongside the new rate.
            ConfigByte(memory.profiles[memory.active_profile], kRateByte) = memory.report_rate;
        });
        return {true, "report rate " + std::to_string(a) + "\n", {StageReport(mouse)}};
    }
    if (command == "light" && count == 2) {
        if (!Number(words[1], 0, 6, a))
            return Refuse("light takes a mode 0..6");
        mouse.WithMemory([a](VirtualMouseMemory& memory) {
            memory.light_mode = static_cast<uint8_t>(a);
            ConfigByte(memory.profiles[memory.active_profile], kLightByte) = memory.light_mode;
        });
        return {true, "lighting mode " + std::to_string(a) + "\n",
                {mouse.SendNotification(kLightMode, static_cast<uint8_t>(a), 0)}};
    }
    // With only a level, b keeps its initial 0, so "battery 80" stores level 80 with charge state
    // 0.
    if (command == "battery" && (count == 2 || count == 3)) {
        if (!Number(words[1], 0, 255, a) || (count == 3 && !Number(words[2], 0, 255, b)))
            return Refuse("battery takes a level and a charge state, 0..255 each");
        mouse.WithMemory([a, b](VirtualMouseMemory& memory) {
            memory.battery_level = static_cast<uint8_t>(a);
            memory.charge_state = static_cast<uint8_t>(b);
        });
        return {true, "battery " + std::to_string(a) + " state " + std::to_string(b) + "\n",
                {mouse.SendNotification(kBattery, static_cast<uint8_t>(a), static_cast<uint8_t>(b))}};
    }
    if (command == "emoji" && count == 2) {
        if (!Number(words[1], 0, 255, a))
            return Refuse("emoji takes 0..255");
        return {true, "emoji " + std::to_string(a) + "\n", {mouse.SendNotification(kEmoji, static_cast<uint8_t>(a), 0)}};
    }
    if (command == "raw" && count == 4) {
        if (!Number(words[1], 0, 255, a) || !Number(words[2], 0, 255, b) || !Number(words[3], 0, 255, c))
            return Refuse("raw takes three bytes");
        // Any three bytes go straight to SendNotification. The reply shows the report it built in
        // hex, and that same report is returned for sending.
        auto report = mouse.SendNotification(static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c));
        return {true, HexBytes(report) + "\n", {std::move(report)}};
    }
    return Refuse("unknown command '" + std::string(line) + "'; try help");
}

std::string DescribeVirtualMouse(VirtualMouse& mouse)
{
    std::string text = std::string(VirtualKindName(mouse.Kind())) + (mouse.MouseOnline() ? "" : " (mouse off)") + "\n";
    mouse.WithMemory([&text](VirtualMouseMemory& memory) {
        char line[160];
        // Fields print as raw numbers, except the profile, which is shown from 1. The 160-byte
        // buffer is reused, and snprintf truncates any longer line.
        std::snprintf(line, sizeof line,
                      "running: profile %d, stage %d, report rate %d, lighting %d, battery %d state %d, "
                      "%d macro downloads\n",
                      memory.active_profile + 1, memory.dpi_stage, memory.report_rate, memory.light_mode,
                      memory.battery_level, memory.charge_state, memory.macro_downloads);
        text += line;
        for (size_t p = 0; p < memory.profiles.size(); ++p) {
            const VirtualProfile& profile = memory.profiles[p];
            std::snprintf(line, sizeof line, "profile %zu: light %d, rate %d, stages %d, stage %d, dpi", p + 1,
                          ConfigByte(profile, 10), ConfigByte(profile, 11), ConfigByte(profile, 12),
                          ConfigByte(profile, 13));
            text += line;
            // Six DPI values as little-endian byte pairs from offset 14 to 25; bytes 0x20 and 0x03
            // give 800.
            for (int s = 0; s < 6; ++s)
                text += " " + std::to_string(ConfigByte(profile, 14 + 2 * s) | ConfigByte(profile, 15 + 2 * s) << 8);
            std::snprintf(line, sizeof line,
                          ", scroll %d, lift-off %d, sensor 0x%02X, response %d, sleep %d, e-sports %d\n",
                          ConfigByte(profile, 49), ConfigByte(profile, 50), ConfigByte(profile, 51),
                          ConfigByte(profile, 52), ConfigByte(profile, 53), ConfigByte(profile, 54));
            text += line;
            text += "  buttons: " + HexBytes(profile.slots) + "\n";
        }
        text += std::to_string(DecodeMacroMemory(memory.macro_memory).size()) + " macros in memory\n";
    });
    return text;
}

// Replaces or adds the extension: "mouse.sock" gives "mouse.ctl", and so does "mouse".
std::filesystem::path VirtualControlPath(const std::filesystem::path& device_socket)
{
    std::filesystem::path path = device_socket;
    return path.replace_extension(".ctl");
}

bool SendVirtualMouseCommand(const std::filesystem::path& control_socket, std::string_view line, std::string& reply,
                             int timeout_ms)
{
    // The reply is cleared first, so every early false leaves it empty.
    reply.clear();
    LocalSocket socket = LocalSocket::Connect(control_socket);
    if (!socket.IsOpen())
        return false;
    std::string request(line);
    // The server acts on the first newline, so the line must end with one.
    request += '\n';
    if (!socket.SendAll(std::span(reinterpret_cast<const uint8_t*>(request.data()), request.size()), timeout_ms))
        return false;
    // The mouse closes the connection after its reply.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string received;
    // The read deadline starts after SendAll, which was given its own timeout_ms.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        PollItem item{socket.Fd()};
        // A wait that ends without data, or with an error, just loops back to recheck the
        // deadline.
        if (WaitReadable(std::span(&item, 1), static_cast<int>(left.count())) <= 0)
            continue;
        std::array<uint8_t, 4096> chunk;
        const int n = socket.ReceiveSome(chunk);
        // Reading stops only when ReceiveSome returns a negative count; the bytes gathered so far
        // are then judged by their last line.
        if (n < 0)
            break;
        received.append(reinterpret_cast<const char*>(chunk.data()), static_cast<size_t>(n));
        // More than 1 MiB of reply is treated as a failure.
        if (received.size() > (1u << 20))
            return false;
    }
    if (received.ends_with(kOkEnd)) {
        reply = received.substr(0, received.size() - kOkEnd.size());
        return true;
    }
    // A refused command returns false but still hands back its text; an answer with neither ending
    // leaves reply empty.
    if (received.ends_with(kFailEnd))
        reply = received.substr(0, received.size() - kFailEnd.size());
    return false;
}

std::string VirtualControlReply(const VirtualControlResult& result)
{
    // Appends the status line that SendVirtualMouseCommand looks for at the end.
    return result.reply + std::string(result.ok ? kOkEnd : kFailEnd);
}
