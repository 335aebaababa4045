// The virtual mouse's command set: one handler per command code, each reading
// and changing VirtualMouseMemory the way the real mouse does. Every command
// names the profile it concerns; the one a setting command named last is the
// profile the mouse runs with.
#include "device/virtual_mouse.h"

#include <algorithm>

namespace {

// Request byte holding the profile index; ProfileOf rejects values of five or more.
constexpr int kProfileByte = 8;
// Handler data starts here; 9 plus the 56-byte macro chunk fills the 65-byte report exactly.
constexpr int kDataByte = 9;
// Position of the single value in light, stage and rate writes; a stage write's DPI follows in
// bytes 12 and 13.
constexpr int kValueByte = 11;
// Positions 10 to 14 count in report bytes of the configuration block and are read through
// ConfigByte, not as raw request offsets.
constexpr int kLightByte = 10;
constexpr int kRateByte = 11;
constexpr int kStageCountByte = 12;
constexpr int kStageByte = 13;
// Stage n's DPI sits little-endian at bytes 14+2(n-1) and 15+2(n-1): stage 3 reads bytes 18 and
// 19, 60 09, which is 0x0960 = 2400.
constexpr int kDpiByte = 14;
// The three firmware characters go into answer bytes 24..26.
constexpr int kFirmwareByte = 24;
constexpr size_t kMacroChunk = 56;

// The factory configuration, report bytes 9..54 (byte 9 is the profile index).
constexpr std::array<uint8_t, kVirtualConfigSize> kFactoryConfig = {
    0x00, 0x01, 0x02, 0x06, 0x03,                          // 9..13: light 1, 250 Hz, six stages, stage 3
    0xB0, 0x04, 0x40, 0x06, 0x60, 0x09,                    // 1200, 1600, 2400
    0x10, 0x0E, 0x20, 0x1C, 0x40, 0x38,                    // 3600, 7200, 14400
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,  // stage colours
    0xFF, 0xFF, 0x00, 0x80, 0x00, 0x80, 0x00, 0xFF, 0xFF,
    0x00, 0x00, 0x00, 0x00, 0x00,                          // 44..48
    0x00, 0x01, 0x30, 0x08, 0x14, 0x01,                    // 49..54
};

// Left, right, middle, back, forward, the device's own function, wheel up
// and down, and an unassigned ninth slot.
constexpr std::array<uint8_t, kVirtualSlotsSize> kFactorySlots = {
    0x20, 0x01, 0x00, 0x00, 0x20, 0x02, 0x00, 0x00, 0x20, 0x04, 0x00, 0x00,
    0x20, 0x08, 0x00, 0x00, 0x20, 0x10, 0x00, 0x00, 0x21, 0x55, 0x00, 0x00,
    0x21, 0x38, 0x01, 0x00, 0x21, 0x38, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// The profile a request names, or null for an index the mouse does not have.
VirtualProfile* ProfileOf(VirtualMouseMemory& memory, const VirtualReport& request)
{
    const uint8_t index = request[kProfileByte];
    // An index past the last profile gives null; the handlers then change nothing, but the header
    // echo still goes back.
    return index < kVirtualProfiles ? &memory.profiles[index] : nullptr;
}

// The answer repeats the request's header: qualifier, length, offset, profile.
void EchoHeader(const VirtualReport& request, VirtualReport& answer)
{
    // Byte 4 is skipped because AnswerCommand writes the answer's checksum after the handler
    // returns.
    answer[3] = request[3];
    std::copy(request.begin() + 5, request.begin() + kDataByte, answer.begin() + 5);
}

// The running settings follow the profile a setting command named.
void RunProfile(VirtualMouseMemory& memory, const VirtualReport& request)
{
    // Callers run this only after ProfileOf succeeded, so the index is known to be in range; the
    // running settings are copied from the block, not from the request.
    memory.active_profile = request[kProfileByte];
    const VirtualProfile& profile = memory.profiles[memory.active_profile];
    memory.light_mode = ConfigByte(profile, kLightByte);
    memory.report_rate = ConfigByte(profile, kRateByte);
    memory.dpi_stage = ConfigByte(profile, kStageByte);
}

void ReadFirmwareVersion(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    for (size_t i = 0; i < 3 && i < memory.firmware.size(); ++i)
        answer[kFirmwareByte + i] = static_cast<uint8_t>(memory.firmware[i]);
}

void ReadButtonSlots(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    if (const VirtualProfile* profile = ProfileOf(memory, request))
        std::copy(profile->slots.begin(), profile->slots.end(), answer.begin() + kDataByte);
}

void WriteButtonSlots(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    if (VirtualProfile* profile = ProfileOf(memory, request))
        std::copy_n(request.begin() + kDataByte, profile->slots.size(), profile->slots.begin());
}

void WriteMacroData(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    // The offset is little-endian in bytes 6 and 7; the chunk length is byte 5.
    const size_t offset = request[6] | request[7] << 8;
    const size_t length = request[5];
    // A chunk at offset 0 starts a new image; the old one is gone.
    if (offset == 0)
        std::fill(memory.macro_memory.begin(), memory.macro_memory.end(), uint8_t{0});
    // At offset 4200, a 56-byte chunk would end at 4256, past the 4224-byte memory, so nothing is
    // copied.
    if (length > kMacroChunk || offset + length > memory.macro_memory.size())
        return;
    std::copy_n(request.begin() + kDataByte, length, memory.macro_memory.begin() + static_cast<long>(offset));
}

void EndMacroData(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    // The image itself is not touched; only the completed-download count rises.
    ++memory.macro_downloads;
}

void ReadConfig(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    if (const VirtualProfile* profile = ProfileOf(memory, request)) {
        // Stored byte 9 is never read back; the answer carries the requested index there instead.
        // An invalid index leaves bytes 9..54 zero.
        std::copy(profile->config.begin() + 1, profile->config.end(), answer.begin() + kDataByte + 1);
        answer[kDataByte] = request[kProfileByte];
    }
}

void WriteConfig(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    VirtualProfile* profile = ProfileOf(memory, request);
    if (!profile)
        return;
    // All 46 bytes from 9..54 are copied, byte 9 included, then that profile becomes the running
    // one.
    std::copy_n(request.begin() + kDataByte, profile->config.size(), profile->config.begin());
    RunProfile(memory, request);
}

void WriteLightMode(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    VirtualProfile* profile = ProfileOf(memory, request);
    if (!profile)
        return;
    ConfigByte(*profile, kLightByte) = request[kValueByte];
    RunProfile(memory, request);
}

void WriteDpiStage(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    VirtualProfile* profile = ProfileOf(memory, request);
    const uint8_t stage = request[kValueByte];
    // An out-of-range stage changes nothing, not even the active profile.
    if (!profile || stage < 1 || stage > 6)
        return;
    ConfigByte(*profile, kStageByte) = stage;
    // Stage 2 stores its DPI in configuration bytes 16 and 17.
    ConfigByte(*profile, kDpiByte + 2 * (stage - 1)) = request[kValueByte + 1];
    ConfigByte(*profile, kDpiByte + 2 * (stage - 1) + 1) = request[kValueByte + 2];
    RunProfile(memory, request);
}

void WriteReportRate(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    VirtualProfile* profile = ProfileOf(memory, request);
    if (!profile)
        return;
    // Any value is stored, with no check against the four known rates.
    ConfigByte(*profile, kRateByte) = request[kValueByte];
    RunProfile(memory, request);
}

void ReadBattery(VirtualMouseMemory& memory, const VirtualReport& request, VirtualReport& answer)
{
    EchoHeader(request, answer);
    // Battery level goes in byte 9 and charge state in byte 10.
    answer[kDataByte] = memory.battery_level;
    answer[kDataByte + 1] = memory.charge_state;
}

}  // namespace

std::array<VirtualProfile, kVirtualProfiles> FactoryProfiles()
{
    std::array<VirtualProfile, kVirtualProfiles> profiles;
    for (size_t i = 0; i < profiles.size(); ++i) {
        profiles[i].config = kFactoryConfig;
        // Configuration byte 9 carries each profile's own index, 0..4.
        profiles[i].config[0] = static_cast<uint8_t>(i);
        profiles[i].slots = kFactorySlots;
    }
    return profiles;
}

void EraseConfiguration(VirtualMouseMemory& memory)
{
    for (VirtualProfile& profile : memory.profiles) {
        // Only the stored profiles become 0xFF, index bytes included; the running settings in
        // memory keep their values.
        profile.config.fill(0xFF);
        profile.slots.fill(0xFF);
    }
}

const std::map<uint8_t, VirtualCommandHandler>& VirtualCommandHandlers()
{
    // Built once, on first call, as a function-local static; a code with no entry is still
    // answered, with zeros after the header.
    static const std::map<uint8_t, VirtualCommandHandler> handlers = {
        {0x03, ReadFirmwareVersion}, {0x08, ReadButtonSlots}, {0x09, WriteButtonSlots},
        {0x0D, WriteMacroData},      {0x0E, ReadConfig},      {0x0F, WriteConfig},
        {0x10, EndMacroData},        {0x21, WriteLightMode},  {0x22, WriteDpiStage},
        {0x23, WriteReportRate},     {0x30, ReadBattery},
    };
    return handlers;
}
