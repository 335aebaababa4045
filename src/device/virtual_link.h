// The framing between the program and a virtual mouse process over its Unix
// socket. A request is op (1 byte), length (4, little-endian), payload. The
// mouse sends frames of kind (1), result (4, signed), length (4), payload:
// the reply to each request in turn, and once the connection listens, each
// input report as the mouse sends it, as a hidraw node does.
#pragma once

#include "device/hid_backend.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class LinkOp : uint8_t {
    Enumerate = 1,    // -> count, then each collection
    Write = 2,        // output report -> bytes taken
    SendFeature = 4,  // feature report -> bytes taken
    GetFeature = 5,   // buffer with its report id -> length and the report
    Listen = 6,       // no reply: from now on input reports come as they are sent
};

enum class LinkFrame : uint8_t {
    Reply = 1,
    InputReport = 2,  // result: the report's length; payload: the report
};

constexpr size_t kLinkHeaderSize = 5;
constexpr size_t kLinkFrameHeaderSize = 9;
constexpr size_t kMaxLinkPayload = 4096;

void PutU32(std::vector<uint8_t>& out, uint32_t value);
uint32_t GetU32(std::span<const uint8_t> bytes);

std::vector<uint8_t> EncodeLinkRequest(LinkOp op, std::span<const uint8_t> payload);
std::vector<uint8_t> EncodeLinkReply(int32_t result, std::span<const uint8_t> payload);
std::vector<uint8_t> EncodeLinkReport(std::span<const uint8_t> report);

// A frame from the mouse. TakeLinkFrame removes the first whole frame from
// the front of `bytes`; false while it is incomplete, or (with `bad` set)
// when it cannot be a frame.
struct LinkFrameData {
    LinkFrame kind = LinkFrame::Reply;
    int32_t result = 0;
    std::vector<uint8_t> payload;
};
bool TakeLinkFrame(std::vector<uint8_t>& bytes, LinkFrameData& frame, bool& bad);

// The collections of one mouse, without their path (the socket is the path).
std::vector<uint8_t> EncodeInterfaces(const std::vector<HidInterfaceInfo>& interfaces);
bool DecodeInterfaces(std::span<const uint8_t> bytes, const std::string& path, std::vector<HidInterfaceInfo>& out);
