/*
 * Turns accepted key and mouse-button presses and releases into appended macro events, each
 * preceded by a pause event when the delay type yields one. Held entries record presses not yet
 * released, so a release is accepted only after its press. The count check in Add always leaves
 * room for the releases that Finish appends. Every appended event takes a timestamp the macro does
 * not use yet. Add is called once per input and Finish once at the end.
 */
#include "macros/macro_recorder.h"

#include <algorithm>
#include <utility>

namespace {

using T = MacroEventType;

int EventType(int kind, bool released)
{
    // Any kind other than a mouse button is treated as a key; Add lets only these two kinds
    // through.
    if (kind == kRawMouseButton)
        return static_cast<int>(released ? T::MouseUp : T::MouseDown);
    return static_cast<int>(released ? T::KeyUp : T::KeyDown);
}

}  // namespace

MacroRecorder::MacroRecorder(int macro_id, std::vector<MacroEventItem> events, int delay_type, int fixed_pause,
                             uint32_t start_tick)
    : macro_id_(macro_id),
      events_(std::move(events)),
      delay_type_(std::clamp(delay_type, static_cast<int>(kDelayNone), static_cast<int>(kDelayFixed))),
      fixed_pause_(ClampFixedPause(fixed_pause)),
      counter_(start_tick)
{
    for (const MacroEventItem& item : events_)
        used_stamps_.insert(item.timestamp);
    // The first event has a pause before it only in the fixed mode.
    const size_t first_pause = delay_type_ == kDelayFixed ? 1 : 0;
    // Full when a press, its release and a possible pause no longer fit: in fixed mode, 197
    // existing events still leave room, 198 do not.
    full_ = events_.size() + first_pause + 2 > static_cast<size_t>(kMaxMacroEvents);
}

int MacroRecorder::FindHeld(int kind, int code) const
{
    for (size_t i = 0; i < held_.size(); ++i) {
        if (held_[i].kind == kind && held_[i].code == code)
            return static_cast<int>(i);
    }
    return -1;
}

int MacroRecorder::PauseBefore(uint32_t now) const
{
    switch (delay_type_) {
    case kDelayMeasured: {
        if (!has_last_)
            return 0;
        // Unsigned: right across the tick count's wrap.
        const uint32_t elapsed = now - last_tick_;
        // Capped at the longest pause. An elapsed time of 0 gives no pause event, and the first
        // event of a measured recording has none.
        return static_cast<int>(std::min<uint32_t>(elapsed, kMaxPause));
    }
    case kDelayFixed:
        return fixed_pause_;
    default:
        return 0;
    }
}

uint32_t MacroRecorder::NextStamp()
{
    // Every recorded event is a group of its own, apart from the macro's others.
    do
        ++counter_;
    while (used_stamps_.count(counter_) != 0);
    used_stamps_.insert(counter_);
    return counter_;
}

void MacroRecorder::Append(std::string text, int type, int value)
{
    const uint32_t stamp = NextStamp();
    events_.push_back({std::move(text), type, value, stamp});
}

MacroRecorder::Outcome MacroRecorder::Add(const RawInputEvent& event, uint32_t now)
{
    if (full_)
        return Outcome::Full;
    if ((event.kind != kRawMouseButton && event.kind != kRawKeyboardKey) || event.name.empty() || event.code == 0)
        return Outcome::Ignored;
    const bool released = event.released != 0;
    const int held = FindHeld(event.kind, event.code);
    // A release of a key pressed before recording began would stand alone.
    if (released ? held < 0 : held >= 0)
        return Outcome::Ignored;

    const int pause = PauseBefore(now);
    // The held count once this event is applied; a release only gets here when held_ holds its
    // key, so the subtraction cannot go below zero.
    const size_t held_after = held_.size() + (released ? 0 : 1) - (released ? 1 : 0);
    // Room for the pause, this event and a later release of every held input: 196 events plus a
    // pause and a new press need 196 + 1 + 1 + 1 = 199.
    const size_t needed = events_.size() + (pause > 0 ? 1 : 0) + 1 + held_after;
    if (needed > static_cast<size_t>(kMaxMacroEvents)) {
        full_ = true;
        return Outcome::Full;
    }

    if (pause > 0)
        Append(PauseText(pause), static_cast<int>(T::Pause), pause);
    Append(released ? ReleaseText(event.name) : PressText(event.name), EventType(event.kind, released), event.code);
    has_last_ = true;
    last_tick_ = now;
    if (released)
        held_.erase(held_.begin() + held);
    else
        held_.push_back({event.kind, event.code, event.name});

    // Stopping at the limit keeps the releases that Finish appends within it.
    if (events_.size() + held_.size() >= static_cast<size_t>(kMaxMacroEvents)) {
        full_ = true;
        return Outcome::Full;
    }
    return Outcome::Added;
}

std::vector<MacroEventItem> MacroRecorder::Finish()
{
    while (!held_.empty()) {
        const Held last = held_.back();
        held_.pop_back();
        Append(ReleaseText(last.name), EventType(last.kind, true), last.code);
    }
    return events_;
}
