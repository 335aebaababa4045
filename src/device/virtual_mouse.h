// The mouse's side of every exchange, so that the program can be tried and
// tested without the hardware: report framing and checksum check, answers,
// the receiver status, the version feature report, the reports the mouse
// sends by itself, and faults on request. Timing is left to whoever carries
// the reports (the in-process backend or the virtual mouse process).
#pragma once

#include "device/device_descriptor.h"
#include "device/hid_backend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class VirtualKind { Cable, Receiver, ReceiverOffline, Receiver3, Bluetooth };

// "cable", "receiver", "receiver-offline", "receiver3", "bluetooth".
const char* VirtualKindName(VirtualKind kind);
bool ParseVirtualKind(std::string_view text, VirtualKind& kind);
// The link a kind shows up on (a receiver whose mouse is off is still a receiver).
LinkState DevModeOfKind(VirtualKind kind);
// The vid and pid of the first mode entry with the kind's dev_mode; false when there is none.
bool IdentityForKind(const std::vector<DeviceModeEntry>& modes, VirtualKind kind, uint16_t& vid, uint16_t& pid);

struct VirtualFaults {
    bool no_answer = false;     // takes every request, answers none
    int wrong_mark = 0;         // the next N answers are marked 0x55, not 0xAA (status byte 2 not 0x8C); -1 all
    int wrong_echo = 0;         // the next N command answers echo another command code; -1 all
    bool short_answer = false;  // answers cut to their first 8 bytes
    uint32_t latency_ms = 0;    // every report, written or answered, takes this long
    int vanish_after = 0;       // goes away right after taking this many output reports; 0 never
    int answer_after = 0;       // answers a request only on its N-th try; 0 or 1 at once
    int refuse_writes = 0;      // the next N output reports are not taken
    int only_code = -1;         // the answer faults above hit only this command code; -1 every request
};

constexpr int kVirtualProfiles = 5;
constexpr size_t kVirtualConfigSize = 46;  // report bytes 9..54
constexpr size_t kVirtualSlotsSize = 36;   // nine 4-byte button slots
constexpr size_t kVirtualMacroMemory = 4224;

struct VirtualProfile {
    std::array<uint8_t, kVirtualConfigSize> config{};  // index 0 is report byte 9
    std::array<uint8_t, kVirtualSlotsSize> slots{};
};

// The five profiles as the mouse leaves the factory: the program's default
// settings and the default function of every button.
std::array<VirtualProfile, kVirtualProfiles> FactoryProfiles();

// What the mouse keeps in its memory. The command handlers read and change it.
struct VirtualMouseMemory {
    std::array<VirtualProfile, kVirtualProfiles> profiles = FactoryProfiles();
    uint8_t active_profile = 0;  // the profile index the last setting command named
    uint8_t dpi_stage = 3;       // 1..6
    uint8_t report_rate = 2;     // 1 125 Hz, 2 250 Hz, 3 500 Hz, 4 1000 Hz
    uint8_t light_mode = 1;      // 0..6
    uint8_t battery_level = 100;
    uint8_t charge_state = 0;
    std::vector<uint8_t> macro_memory = std::vector<uint8_t>(kVirtualMacroMemory, 0);
    int macro_downloads = 0;  // EndMacroData commands taken
    std::string firmware = "103";  // the three characters of the firmware version
    std::string mouse_version = "1.0.3";
    std::string receiver_version = "2.1.0";
};

// A memory that never got a configuration, as erased flash reads: every
// configuration byte 0xFF, which makes the program send its own.
void EraseConfiguration(VirtualMouseMemory& memory);

// Report byte `report_byte` (9..54) of a profile's configuration block.
inline uint8_t& ConfigByte(VirtualProfile& profile, int report_byte)
{
    return profile.config[static_cast<size_t>(report_byte - 9)];
}
inline uint8_t ConfigByte(const VirtualProfile& profile, int report_byte)
{
    return profile.config[static_cast<size_t>(report_byte - 9)];
}

// A command report on the wire: report id, 0x55, code, qualifier, checksum, data.
using VirtualReport = std::array<uint8_t, 65>;

// One command's work: reads the request, changes the memory, fills the
// answer's data bytes. The answer mark, the echo and the checksum are set
// around it.
using VirtualCommandHandler = void (*)(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer);

// The handlers by command code. A well-formed command without a handler is
// answered with the mark, the echo and zeros.
const std::map<uint8_t, VirtualCommandHandler>& VirtualCommandHandlers();

// Thread-safe: every call locks the mouse.
class VirtualMouse {
public:
    VirtualMouse(VirtualKind kind, uint16_t vid, uint16_t pid);

    VirtualKind Kind() const { return kind_; }
    uint16_t Vid() const { return vid_; }
    uint16_t Pid() const { return pid_; }
    // The collections the mouse shows, all under one path.
    std::vector<HidInterfaceInfo> Interfaces(const std::string& path) const;

    void SetFaults(const VirtualFaults& faults);
    VirtualFaults Faults() const;
    // Behind a receiver: whether the mouse itself is switched on.
    void SetMouseOnline(bool online);
    bool MouseOnline() const;
    void WithMemory(const std::function<void(VirtualMouseMemory&)>& use);

    // Every report the mouse takes (`received`) and every report it answers
    // or sends by itself, in order, from whichever thread carries it.
    using ReportLog = std::function<void(bool received, std::span<const uint8_t> report)>;
    void SetReportLog(ReportLog log);

    struct Output {
        int result = -1;                          // bytes taken, -1 not taken
        std::vector<std::vector<uint8_t>> reports;  // input reports to send, report id first
        bool vanish = false;                      // the mouse is gone after this report
    };
    Output TakeOutputReport(std::span<const uint8_t> report);
    int TakeFeatureReport(std::span<const uint8_t> report);
    // Fills the feature report asked for by buffer[0]; returns its length with the id, or -1.
    int AnswerFeatureReport(std::span<uint8_t> buffer);

    // An input report the mouse sends by itself (report bytes 1, 2 = AA FA; 9 kind; 10, 11 values).
    static std::vector<uint8_t> Notification(uint8_t kind, uint8_t first, uint8_t second);
    // The same report, logged as sent by this mouse.
    std::vector<uint8_t> SendNotification(uint8_t kind, uint8_t first, uint8_t second);

private:
    std::vector<std::vector<uint8_t>> Answer(std::span<const uint8_t> report);
    std::vector<uint8_t> AnswerCommand(const VirtualReport& request);
    std::vector<uint8_t> AnswerReceiver(std::span<const uint8_t> payload);
    bool Targeted(std::span<const uint8_t> report) const;
    void Log(bool received, std::span<const uint8_t> report);

    const VirtualKind kind_;
    const uint16_t vid_;
    const uint16_t pid_;
    mutable std::mutex mutex_;
    VirtualFaults faults_;
    bool mouse_online_;
    VirtualMouseMemory memory_;
    int taken_ = 0;  // output reports taken so far
    int tries_ = 0;  // requests not answered since the last answer
    bool receiver_text_asked_ = false;
    ReportLog log_;
};
