// The mouse's macro memory image: an offset table of 32 entries followed by
// every macro's 4-byte events, built from the store's macros and cut into
// the 56-byte chunks that WriteMacroData carries.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/records.h"

constexpr size_t kMacroImageMax = 4224;
constexpr size_t kMacroTableEntries = 32;
constexpr size_t kMacroTableSize = 2 * kMacroTableEntries;
constexpr size_t kMacroEventSize = 4;
constexpr size_t kMacroChunkSize = 56;

// Event byte 2.
constexpr uint8_t kMacroLastEvent = 0x80;
constexpr uint8_t kMacroPress = 0x40;
// Event byte 1 of a pointer move.
constexpr uint8_t kMoveLeft = 0x40;
constexpr uint8_t kMoveUp = 0x80;

using MacroEvent = std::array<uint8_t, kMacroEventSize>;

// Bytes 2 and 3 of a step's event (and the direction bits of a pointer
// move in byte 1), without delay and last-event bit. False when the step's
// value does not fit its field.
bool EncodeMacroStep(const MacroRecord& step, MacroEvent& event);

enum class MacroImageStatus {
    Built,
    TooManyMacros,  // more than the 32 entries of the offset table
    TooLarge,       // the events would pass 4224 bytes, or a delay 16 bits
    BadValue,       // a step whose value does not fit its event
};

struct MacroImage {
    MacroImageStatus status = MacroImageStatus::Built;
    std::vector<uint8_t> bytes;  // the image, its length L; empty unless built
    std::string problem;         // which macro and step, and the limit it passed, when not built
};

// The image of `macros` (each one's steps in order). Every event but a
// macro's last waits for the sum of the pause steps after it, or 10 ms when
// none follows; the last carries the sum of the trailing pauses and the
// last-event bit. Pauses before a macro's first event are dropped, and a
// macro without events is the single event 00 00 80 00, so building one
// macro never changes another's events. A refusal names the macro by its
// entry in `names` (by its number when there is none).
MacroImage BuildMacroImage(const std::vector<std::vector<MacroRecord>>& macros,
                           const std::vector<std::string>& names = {});

// Chunk `index` of an image as WriteMacroData sends it: its length (56, or
// what remains for the last) and 56 data bytes, zero past the image.
size_t MacroChunkCount(size_t image_length);
size_t MacroChunkLength(size_t image_length, size_t index);
std::array<uint8_t, kMacroChunkSize> MacroChunk(std::span<const uint8_t> image, size_t index);
