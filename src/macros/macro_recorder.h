// Recording live key and mouse-button input into a macro's event list: the
// pauses of the macro's delay type, the 200-event limit with room kept for
// the releases of whatever is still held, and those releases added at the
// end, so a recorded macro never leaves a key down on the mouse.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "buttons/key_codes.h"
#include "macros/macro_editor.h"

class MacroRecorder {
public:
    // Recording into macro `macro_id`, whose events so far are `events`; new
    // ones are appended. `delay_type` is the macro's (MacroDelayType) and
    // `fixed_pause` its fixed pause, clamped to 10..15000 ms. Group numbers
    // count on from `start_tick`, skipping those the macro already uses.
    // When not even one press with its release fits, it is full at once.
    MacroRecorder(int macro_id, std::vector<MacroEventItem> events, int delay_type, int fixed_pause,
                  uint32_t start_tick);

    enum class Outcome {
        Ignored,  // a repeat, a release of nothing recorded, a press of a held key
        Added,
        Full,     // recording must stop: the event may or may not have been added
    };
    // One decoded input event, received at tick `now`.
    Outcome Add(const RawInputEvent& event, uint32_t now);

    // The events with the releases of everything still held appended, latest
    // press first: what the macro stores.
    std::vector<MacroEventItem> Finish();

    int MacroId() const { return macro_id_; }
    int DelayType() const { return delay_type_; }
    int FixedPause() const { return fixed_pause_; }
    const std::vector<MacroEventItem>& Events() const { return events_; }
    bool IsFull() const { return full_; }
    // What is held down now, in the order it was pressed.
    size_t HeldCount() const { return held_.size(); }

private:
    struct Held {
        int kind;
        int code;
        std::string name;
    };
    int FindHeld(int kind, int code) const;
    // Pause before an event at `now`; 0 for none.
    int PauseBefore(uint32_t now) const;
    uint32_t NextStamp();
    void Append(std::string text, int type, int value);

    int macro_id_;
    std::vector<MacroEventItem> events_;
    int delay_type_;
    int fixed_pause_;
    uint32_t counter_;
    std::unordered_set<uint32_t> used_stamps_;
    bool has_last_ = false;
    uint32_t last_tick_ = 0;
    std::vector<Held> held_;
    bool full_ = false;
};
