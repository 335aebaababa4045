/*
 * Encodes and decodes the byte framing used with a virtual mouse process. Requests carry an op
 * byte and a 4-byte little-endian length. Frames from the mouse also carry a 4-byte result, and
 * TakeLinkFrame removes whole frames from a receive buffer as its bytes build up. Interface lists
 * travel as a one-byte count, then per collection six 16-bit fields, a bus byte and two
 * length-prefixed strings. Reader decodes them and latches a failure on any short read, so callers
 * test ok() once at the end.
 */
#include "device/virtual_link.h"

#include <algorithm>

namespace {

// The count travels in one byte; EncodeInterfaces caps at this value and DecodeInterfaces rejects
// any larger count outright.
constexpr size_t kMaxCollections = 16;

// Little-endian: 0x1234 goes out as 34 12.
void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The length prefix is a single byte, so longer text is cut to its first 255 bytes; "abc" goes out
// as 03 followed by its three bytes.
void PutText(std::vector<uint8_t>& out, const std::string& text)
{
    const size_t n = std::min<size_t>(text.size(), 255);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Reads fields off the front of a byte span; any read past the end fails the whole decode.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    uint8_t U8()
    {
        // After the first failed read ok_ stays false and every later read returns 0 or empty, so
        // a whole record can be read before checking.
        if (at_ + 1 > bytes_.size()) {
            ok_ = false;
            return 0;
        }
        return bytes_[at_++];
    }
    uint16_t U16()
    {
        // The low byte is read into its own variable so it is taken first; inside one `|`
        // expression the order of the two U8 calls would be unspecified.
        const uint8_t low = U8();
        return static_cast<uint16_t>(low | (U8() << 8));
    }
    std::string Text()
    {
        const size_t n = U8();
        // ok_ is tested after the length read, because a failed length read returns 0, which would
        // otherwise pass the bounds check.
        if (!ok_ || at_ + n > bytes_.size()) {
            ok_ = false;
            return {};
        }
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
        at_ += n;
        return text;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

// Little-endian, low byte first: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Reads at most four bytes, low byte first; a shorter span leaves the missing high bytes zero, so
// a span holding only 05 gives 5.
uint32_t GetU32(std::span<const uint8_t> bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    return value;
}

std::vector<uint8_t> EncodeLinkRequest(LinkOp op, std::span<const uint8_t> payload)
{
    // A Write with a 3-byte payload gives eight bytes: 02, then 03 00 00 00, then the payload.
    std::vector<uint8_t> out{static_cast<uint8_t>(op)};
    PutU32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

namespace {

std::vector<uint8_t> EncodeFrame(LinkFrame kind, int32_t result, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> out{static_cast<uint8_t>(kind)};
    // The signed result goes out as its two's-complement bits, so -1 is FF FF FF FF, and
    // TakeLinkFrame casts it back.
    PutU32(out, static_cast<uint32_t>(result));
    PutU32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeLinkReply(int32_t result, std::span<const uint8_t> payload)
{
    return EncodeFrame(LinkFrame::Reply, result, payload);
}

std::vector<uint8_t> EncodeLinkReport(std::span<const uint8_t> report)
{
    return EncodeFrame(LinkFrame::InputReport, static_cast<int32_t>(report.size()), report);
}

bool TakeLinkFrame(std::vector<uint8_t>& bytes, LinkFrameData& frame, bool& bad)
{
    bad = false;
    // Fewer than nine bytes cannot hold the header: wait for more, with bad left false.
    if (bytes.size() < kLinkFrameHeaderSize)
        return false;
    const auto header = std::span<const uint8_t>(bytes).first(kLinkFrameHeaderSize);
    const uint32_t length = GetU32(header.subspan(5));
    // Kind and length are checked as soon as the header is complete, before any payload arrives,
    // so an unknown kind or a length over 4096 is flagged at once. The result field is never
    // checked.
    if ((header[0] != static_cast<uint8_t>(LinkFrame::Reply) && header[0] != static_cast<uint8_t>(LinkFrame::InputReport))
        || length > kMaxLinkPayload) {
        bad = true;
        return false;
    }
    // A report frame 02, 03 00 00 00, 03 00 00 00 plus three bytes needs twelve buffered bytes;
    // with eleven the buffer is left untouched.
    if (bytes.size() < kLinkFrameHeaderSize + length)
        return false;
    frame.kind = static_cast<LinkFrame>(header[0]);
    frame.result = static_cast<int32_t>(GetU32(header.subspan(1)));
    const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(kLinkFrameHeaderSize + length);
    frame.payload.assign(bytes.begin() + kLinkFrameHeaderSize, end);
    // Erasing the taken frame puts the next one, possibly still partial, at the front for the
    // following call.
    bytes.erase(bytes.begin(), end);
    return true;
}

std::vector<uint8_t> EncodeInterfaces(const std::vector<HidInterfaceInfo>& interfaces)
{
    std::vector<uint8_t> out;
    // Collections past the sixteenth are dropped without error.
    const size_t count = std::min(interfaces.size(), kMaxCollections);
    out.push_back(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const HidInterfaceInfo& info = interfaces[i];
        PutU16(out, info.vid);
        PutU16(out, info.pid);
        PutU16(out, info.release);
        PutU16(out, info.usage_page);
        PutU16(out, info.usage);
        // Sent as 16 bits and cast back to int16_t by DecodeInterfaces, so -1 survives the round
        // trip as FF FF.
        PutU16(out, static_cast<uint16_t>(info.interface_number));
        out.push_back(static_cast<uint8_t>(info.bus));
        PutText(out, info.manufacturer);
        PutText(out, info.product);
    }
    return out;
}

bool DecodeInterfaces(std::span<const uint8_t> bytes, const std::string& path, std::vector<HidInterfaceInfo>& out)
{
    Reader in(bytes);
    // On empty input the count reads 0 with ok false; the loop is skipped and the ok check below
    // rejects it.
    const size_t count = in.U8();
    if (count > kMaxCollections)
        return false;
    // Decoding into a local vector leaves out unchanged unless the whole list parses; on success
    // entries are appended to what out already holds.
    std::vector<HidInterfaceInfo> decoded;
    for (size_t i = 0; i < count && in.ok(); ++i) {
        HidInterfaceInfo info;
        info.path = path;
        info.vid = in.U16();
        info.pid = in.U16();
        info.release = in.U16();
        info.usage_page = in.U16();
        info.usage = in.U16();
        info.interface_number = static_cast<int16_t>(in.U16());
        const uint8_t bus = in.U8();
        // A bus byte past HidBus::Other maps to Unknown rather than being cast to an unnamed
        // enumerator value.
        info.bus = bus <= static_cast<uint8_t>(HidBus::Other) ? static_cast<HidBus>(bus) : HidBus::Unknown;
        info.manufacturer = in.Text();
        info.product = in.Text();
        decoded.push_back(std::move(info));
    }
    if (!in.ok())
        return false;
    out.insert(out.end(), decoded.begin(), decoded.end());
    return true;
}
