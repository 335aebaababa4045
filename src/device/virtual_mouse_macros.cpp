/*
 * Reads the virtual mouse's macro memory and prints single events as text. The memory starts with
 * a table of 32 little-endian 16-bit offsets. Each offset leads to a chain of 4-byte events that
 * ends at an event with its last bit set.
 */
#include "device/virtual_mouse_macros.h"

#include <cstdio>

namespace {

constexpr size_t kTableEntries = 32;
constexpr size_t kTableSize = 2 * kTableEntries;
constexpr size_t kEventSize = 4;
constexpr int kKindMove = 6;

VirtualMacroEvent DecodeEvent(std::span<const uint8_t, kEventSize> bytes)
{
    VirtualMacroEvent event;
    event.last = (bytes[2] & 0x80) != 0;
    event.press = (bytes[2] & 0x40) != 0;
    event.kind = bytes[2] & 0x0F;
    event.code = bytes[3];
    // The delay is little-endian over bytes 0 and 1; for a move, only its low 14 bits count.
    event.delay = bytes[0] | bytes[1] << 8;
    // A pointer move keeps its directions in the top bits of the delay.
    if (event.kind == kKindMove) {
        event.left = (bytes[1] & 0x40) != 0;
        event.up = (bytes[1] & 0x80) != 0;
        event.delay &= 0x3FFF;
    }
    return event;
}

}  // namespace

std::vector<VirtualMacro> DecodeMacroMemory(std::span<const uint8_t> memory)
{
    std::vector<VirtualMacro> macros;
    if (memory.size() < kTableSize)
        return macros;
    for (size_t n = 0; n < kTableEntries; ++n) {
        // An entry of 0x40 0x00 points at offset 64, the first byte after the table; a zero entry
        // ends the table.
        size_t at = memory[2 * n] | memory[2 * n + 1] << 8;
        if (at == 0)
            break;
        VirtualMacro& macro = macros.emplace_back();
        // A macro is added even if its offset points into the table or past the end; it then stays
        // empty.
        while (at >= kTableSize && at + kEventSize <= memory.size()) {
            macro.push_back(DecodeEvent(memory.subspan(at).first<kEventSize>()));
            at += kEventSize;
            if (macro.back().last)
                break;
        }
    }
    return macros;
}

std::string DescribeMacroEvent(const VirtualMacroEvent& event)
{
    static const char* const kKinds[] = {"nothing", "modifier", "key", "button", "wheel", "kind 5", "move"};
    const char* kind = event.kind < 7 ? kKinds[event.kind] : "kind ?";
    char text[96];
    if (event.kind == kKindMove)
        std::snprintf(text, sizeof text, "move 0x%02X%s%s, %d ms", event.code, event.left ? " left" : "",
                      event.up ? " up" : "", event.delay);
    else
        std::snprintf(text, sizeof text, "%s %s 0x%02X, %d ms", event.press ? "press" : "release", kind, event.code,
                      event.delay);
    return std::string(text) + (event.last ? " (last)" : "");
}
