// Live key and mouse-button capture for the assignment dialog's key field, the
// macro event editor and macro recording: the desktop's raw input decoded into
// named events. Lives on the UI thread, only while capture runs; never waits.
#pragma once

#include <functional>

#include "buttons/key_codes.h"
#include "platform/raw_input.h"

class RawInputReader {
public:
    using Sink = std::function<void(const RawInputEvent&)>;

    // Starts reading with an empty set of held keys. Connecting is tried twice;
    // when both fail the reader stays quiet and State() says why. A program
    // whose window is a Wayland window reads only that window's keys.
    explicit RawInputReader(bool window_on_wayland = false);

    RawInputState State() const { return source_->State(); }
    bool IsReading() const { return source_->IsReading(); }

    // Readable when input waits; -1 when not reading. The UI loop watches it
    // and then calls ReadPending.
    int FileDescriptor() const { return source_->FileDescriptor(); }

    // Decodes everything received so far and hands each event to `sink`, oldest
    // first, key repeats (kind 0) included.
    void ReadPending(const Sink& sink);

    // A key event of the program's own window (Qt: nativeScanCode(),
    // nativeVirtualKey(), and whether it is a release; an auto-repeated release
    // should not be fed). It goes through the same held set, so a key that also
    // arrives as raw input is one press, its second press a repeat.
    RawInputEvent FeedKey(unsigned native_scan_code, unsigned native_virtual_key, bool released);

    // A mouse button of the program's own window, for when the desktop cannot
    // be read (where it can, the same click also arrives as raw input).
    RawInputEvent FeedButton(RawButton button, bool released);

    // Decodes one record of the platform; what ReadPending does for each.
    RawInputEvent Decode(const RawInputRecord& record);

private:
    std::unique_ptr<RawInputSource> source_;
    RawInputDecoder decoder_;
};
