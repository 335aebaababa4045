/*
 * Wraps a RawInputSource and a RawInputDecoder so that desktop raw input and the program's own
 * window events go through one decoding path and one held-key set. ReadPending, FeedKey and
 * FeedButton each build or receive a RawInputRecord and pass it to Decode. Decode sends buttons to
 * the stateless mouse decoder and keys to decoder_.Key.
 */
#include "buttons/raw_input_reader.h"

namespace {

// This gives the single transition flag that RawInputDecoder::Mouse tests for. A button value not
// listed gives 0.
unsigned ButtonFlag(RawButton button, bool released)
{
    switch (button) {
    case RawButton::Left:
        return released ? kMouseLeftUp : kMouseLeftDown;
    case RawButton::Right:
        return released ? kMouseRightUp : kMouseRightDown;
    case RawButton::Middle:
        return released ? kMouseMiddleUp : kMouseMiddleDown;
    case RawButton::Back:
        return released ? kMouseButton4Up : kMouseButton4Down;
    case RawButton::Forward:
        return released ? kMouseButton5Up : kMouseButton5Down;
    }
    return 0;
}

}  // namespace

RawInputReader::RawInputReader(bool window_on_wayland)
    : source_(std::make_unique<RawInputSource>(window_on_wayland))
{
    // A display that refused us once may take the second call (a server still starting).
    if (source_->State() != RawInputState::Reading && !window_on_wayland)
        source_ = std::make_unique<RawInputSource>();
}

void RawInputReader::ReadPending(const Sink& sink)
{
    // Records are decoded in the order the source returns them. Each key record updates the held
    // set before the next one is decoded.
    for (const RawInputRecord& record : source_->ReadPending())
        sink(Decode(record));
}

RawInputEvent RawInputReader::FeedKey(unsigned native_scan_code, unsigned native_virtual_key, bool released)
{
    RawInputRecord record;
    record.type = RawInputRecord::Type::Key;
    record.released = released;
    const std::optional<KeyIdentity> live = source_->KeyOfNativeScanCode(native_scan_code);
    // The source's live mapping of the scan code is preferred. KeyOfNativeEvent, given both native
    // values, is used only when the source has none.
    record.key = live ? *live : KeyOfNativeEvent(native_scan_code, native_virtual_key);
    return Decode(record);
}

RawInputEvent RawInputReader::FeedButton(RawButton button, bool released)
{
    RawInputRecord record;
    record.type = RawInputRecord::Type::Button;
    record.released = released;
    record.button = button;
    return Decode(record);
}

RawInputEvent RawInputReader::Decode(const RawInputRecord& record)
{
    // Button records skip the held set, so each press is reported.
    if (record.type == RawInputRecord::Type::Button)
        return RawInputDecoder::Mouse(ButtonFlag(record.button, record.released));
    // A key without a Windows code can be neither stored nor played back.
    if (record.key.virtual_key == 0)
        return RawInputEvent{};
    // Key records from ReadPending and FeedKey share decoder_, so one key seen both ways counts as
    // a single press.
    return decoder_.Key(record.key.virtual_key, record.released, record.key.name);
}
