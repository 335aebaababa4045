/*
 * Builds the mouse's macro memory image and cuts it into transfer chunks. BuildMacroImage starts
 * from a zeroed offset table, then for each macro writes the image's current length as that
 * macro's little-endian offset and appends its 4-byte events. EncodeMacroStep fills an event's
 * kind, press bit and code. AddDelay ORs a wait into bytes 0 and 1 only once the next non-pause
 * step shows which wait belongs to the event before it. Any refusal clears the bytes and returns a
 * status with a message naming the macro. The three chunk functions then split the finished bytes
 * into 56-byte pieces.
 */
#include "protocol/macro_image.h"

#include <algorithm>
#include <limits>

#include "buttons/key_codes.h"
#include "macros/macro_model.h"

namespace {

constexpr uint8_t kKindModifier = 0x01;
constexpr uint8_t kKindKey = 0x02;
constexpr uint8_t kKindButton = 0x03;
constexpr uint8_t kKindWheel = 0x04;
constexpr uint8_t kKindMove = 0x06;
constexpr uint8_t kWheelUp = 0x01;
constexpr uint8_t kWheelDown = 0xFF;
constexpr int kDefaultDelay = 10;
// 65535, the most two delay bytes can hold.
constexpr int kMaxDelay = std::numeric_limits<uint16_t>::max();
// A pointer move keeps its directions in the top bits of the delay.
constexpr int kMaxMoveDelay = 0x3FFF;

using T = MacroEventType;

bool Has(const std::string& text, std::string_view part)
{
    return text.find(part) != std::string::npos;
}

// The kind goes in the low bits of byte 2 and the press bit beside it. Wheel and move events are
// always written as pressed.
void SetKind(MacroEvent& event, uint8_t kind, bool press, uint8_t code)
{
    event[2] = static_cast<uint8_t>(kind | (press ? kMacroPress : 0));
    event[3] = code;
}

bool IsMove(const MacroEvent& event)
{
    // Only the low nibble is compared, so the press bit (0x40) and the last-event bit (0x80) never
    // hide a move.
    return (event[2] & 0x0F) == kKindMove;
}

// ORs a delay into an event's delay bytes, as the mouse reads them; false
// when it does not fit beside the event's own bits.
bool AddDelay(MacroEvent& event, long long delay)
{
    // A move keeps its direction bits (0x40, 0x80) in byte 1, so its delay must stay within 14
    // bits. Other events get the full 16. For a delay of 300, byte 0 gets 0x2C and byte 1 gets
    // 0x01. The OR needs both bytes to start with no delay in them; each event receives at most
    // one call.
    if (delay > (IsMove(event) ? kMaxMoveDelay : kMaxDelay))
        return false;
    event[0] |= static_cast<uint8_t>(delay & 0xFF);
    event[1] |= static_cast<uint8_t>(delay >> 8);
    return true;
}

// The limit a step's value must keep to, for a refusal.
std::string StepLimit(const MacroRecord& step)
{
    // Only the refusal text depends on the type; the checks themselves are in EncodeMacroStep.
    switch (static_cast<T>(step.type)) {
    case T::MoveBy:
        return "a pointer move of at most " + std::to_string(kMaxMoveDistance) + " each way";
    case T::MoveUp:
    case T::MoveDown:
    case T::MoveLeft:
    case T::MoveRight:
        return "a distance of 0 to 255";
    default:
        return "a button number of 0 to 255";
    }
}

std::string MacroName(const std::vector<std::string>& names, size_t n)
{
    // The user's name is preferred; without one the number is 1-based, so index 0 reads "macro 1".
    if (n < names.size() && !names[n].empty())
        return "macro \"" + names[n] + "\"";
    return "macro " + std::to_string(n + 1);
}

std::string LongPause(const std::string& where, long long delay, const MacroEvent& after)
{
    return where + ": a pause of " + std::to_string(delay) + " ms, longer than the "
        + std::to_string(IsMove(after) ? kMaxMoveDelay : kMaxDelay) + " ms the mouse can wait after "
        + (IsMove(after) ? "a pointer move" : "an event");
}

}  // namespace

bool EncodeMacroStep(const MacroRecord& step, MacroEvent& event)
{
    // Zeroing first leaves the delay bytes clear for AddDelay's OR, and leaves the direction byte
    // clear for steps that are not moves.
    event = {};
    const int value = step.value;
    switch (static_cast<T>(step.type)) {
    case T::KeyDown:
    case T::KeyUp: {
        // A key without a usage goes as code 0, which the mouse ignores.
        const int usage = VirtualKeyToUsage(value);
        // A usage that is a modifier goes as kind 1, any other as kind 2; only KeyDown sets the
        // press bit.
        SetKind(event, IsModifierUsage(usage) ? kKindModifier : kKindKey, step.type == static_cast<int>(T::KeyDown),
                static_cast<uint8_t>(usage));
        return true;
    }
    case T::MouseDown:
    case T::MouseUp:
        // Wheel steps made in the editor are button steps that say so.
        if (Has(step.desc, kScrollUpText)) {
            SetKind(event, kKindWheel, true, kWheelUp);
            return true;
        }
        if (Has(step.desc, kScrollDownText)) {
            SetKind(event, kKindWheel, true, kWheelDown);
            return true;
        }
        // The byte is written even for an out-of-range value; the false return is what makes the
        // caller refuse it.
        SetKind(event, kKindButton, step.type == static_cast<int>(T::MouseDown), static_cast<uint8_t>(value));
        return value >= 0 && value <= 0xFF;
    case T::WheelUp:
        SetKind(event, kKindWheel, true, kWheelUp);
        return true;
    case T::WheelDown:
        SetKind(event, kKindWheel, true, kWheelDown);
        return true;
    case T::MoveUp:
    case T::MoveDown:
    case T::MoveLeft:
    case T::MoveRight:
        SetKind(event, kKindMove, true, static_cast<uint8_t>(value));
        return value >= 0 && value <= 0xFF;
    case T::MoveBy: {
        const PointerMove move = DecodePointerMove(value);
        // The x distance goes in the high nibble of byte 3 and y in the low one. Directions go in
        // byte 1. For x=3, y=5, moving left: byte 3 is 0x35 and byte 1 is 0x40.
        SetKind(event, kKindMove, true, static_cast<uint8_t>((move.x & 0x0F) << 4 | (move.y & 0x0F)));
        event[1] = static_cast<uint8_t>((move.left ? kMoveLeft : 0) | (move.up ? kMoveUp : 0));
        return value >= 0 && value <= 0xFFFF && move.x <= kMaxMoveDistance && move.y <= kMaxMoveDistance;
    }
    default:
        // Any other step type leaves the all-zero event and is accepted.
        return true;
    }
}

MacroImage BuildMacroImage(const std::vector<std::vector<MacroRecord>>& macros, const std::vector<std::string>& names)
{
    MacroImage image;
    // Returns a copy of the image with its bytes emptied, so a refused build never carries a
    // partial image.
    auto fail = [&image](MacroImageStatus status, std::string problem) {
        image.status = status;
        image.bytes.clear();
        image.problem = std::move(problem);
        return image;
    };
    // The table has one 2-byte slot per macro, so more macros than slots cannot be addressed.
    if (macros.size() > kMacroTableEntries)
        return fail(MacroImageStatus::TooManyMacros,
                    std::to_string(macros.size()) + " macros, but the mouse holds at most "
                        + std::to_string(kMacroTableEntries));

    std::vector<uint8_t>& bytes = image.bytes;
    // Unused table slots stay zero.
    bytes.assign(kMacroTableSize, 0);
    for (size_t n = 0; n < macros.size(); ++n) {
        const std::string where = MacroName(names, n);
        // The first macro starts right after the 64-byte table, giving slot bytes 40 00. If that
        // macro has three events, the next one starts at 76 (4C 00).
        const size_t offset = bytes.size();
        bytes[2 * n] = static_cast<uint8_t>(offset & 0xFF);
        bytes[2 * n + 1] = static_cast<uint8_t>(offset >> 8);

        std::vector<MacroEvent> events;
        long long pending = 0;  // pauses since the event written last
        for (size_t i = 0; i < macros[n].size(); ++i) {
            const MacroRecord& step = macros[n][i];
            if (step.type == static_cast<int>(T::Pause)) {
                // A pause before the macro's first event has nothing to wait after.
                if (!events.empty())
                    pending += step.value;
                continue;
            }
            // The previous event's wait is settled only now that another event follows. It is the
            // sum of the pauses between the two, or 10 ms when that sum is not positive. Key down,
            // pause 50, pause 30, key up gives the first event 80 ms.
            if (!events.empty() && !AddDelay(events.back(), pending > 0 ? pending : kDefaultDelay))
                return fail(MacroImageStatus::TooLarge, LongPause(where, pending, events.back()));
            MacroEvent event;
            if (!EncodeMacroStep(step, event))
                return fail(MacroImageStatus::BadValue, where + ", step " + std::to_string(i + 1) + ": value "
                                                            + std::to_string(step.value) + " is not "
                                                            + StepLimit(step));
            events.push_back(event);
            pending = 0;
        }
        if (events.empty()) {
            // An empty macro still needs one event, carrying the last-event bit, so its table
            // offset points at a valid end.
            events.push_back({0x00, 0x00, kMacroLastEvent, 0x00});
        } else {
            events.back()[2] |= kMacroLastEvent;
            // Trailing pauses are added only when positive, so the last event gets no 10 ms
            // default.
            if (pending > 0 && !AddDelay(events.back(), pending))
                return fail(MacroImageStatus::TooLarge, LongPause(where, pending, events.back()));
        }
        // The check counts every earlier macro plus this one before anything is appended, so a
        // refused image is never half-written.
        if (const size_t size = bytes.size() + events.size() * kMacroEventSize; size > kMacroImageMax)
            return fail(MacroImageStatus::TooLarge, where + " does not fit: the macros up to it take "
                                                        + std::to_string(size) + " bytes of the mouse's "
                                                        + std::to_string(kMacroImageMax));
        for (const MacroEvent& event : events)
            bytes.insert(bytes.end(), event.begin(), event.end());
    }
    return image;
}

size_t MacroChunkCount(size_t image_length)
{
    // Rounds up: a 120-byte image needs 3 chunks.
    return (image_length + kMacroChunkSize - 1) / kMacroChunkSize;
}

size_t MacroChunkLength(size_t image_length, size_t index)
{
    const size_t start = index * kMacroChunkSize;
    // For a 120-byte image, chunks 0 and 1 are 56 bytes and chunk 2 is 8. An index past the end
    // gives 0.
    return start >= image_length ? 0 : std::min(kMacroChunkSize, image_length - start);
}

std::array<uint8_t, kMacroChunkSize> MacroChunk(std::span<const uint8_t> image, size_t index)
{
    // Value-initialised, so bytes past the image's end are sent as zeros.
    std::array<uint8_t, kMacroChunkSize> chunk{};
    const size_t length = MacroChunkLength(image.size(), index);
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(index * kMacroChunkSize), length, chunk.begin());
    return chunk;
}
