// The virtual mouse's reading of its macro memory: the offset table and the
// 4-byte events of every macro, as the mouse plays them. For tests, and for
// qxv9-virtual-mouse to show what it was given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct VirtualMacroEvent {
    int delay = 0;      // milliseconds after the event
    bool last = false;  // the macro's last event
    bool press = false;
    int kind = 0;       // 1 modifier key, 2 key, 3 mouse button, 4 wheel, 6 move
    uint8_t code = 0;   // usage, button bits, wheel direction or distance
    bool left = false;  // a pointer move's directions
    bool up = false;
};

using VirtualMacro = std::vector<VirtualMacroEvent>;

// The macros of the memory in table order, up to the first empty table entry.
// A table entry or an event chain that leaves the memory ends the reading.
std::vector<VirtualMacro> DecodeMacroMemory(std::span<const uint8_t> memory);

// "press key 0x04, 50 ms" and the like, one event.
std::string DescribeMacroEvent(const VirtualMacroEvent& event);
