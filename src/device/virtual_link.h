// The framing between the program and a virtual mouse process over its Unix
// socket. A request is op (1 byte), length (4, little-endian), payload; a
// reply is result (4, signed), length (4), payload. One request at a time.
#pragma once

#include "device/hid_backend.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class LinkOp : uint8_t {
    Enumerate = 1,    // -> count, then each collection
    Write = 2,        // output report -> bytes taken
    Read = 3,         // u32 length, i32 timeout ms -> bytes and the report
    SendFeature = 4,  // feature report -> bytes taken
    GetFeature = 5,   // buffer with its report id -> length and the report
};

constexpr size_t kLinkHeaderSize = 5;
constexpr size_t kLinkReplyHeaderSize = 8;
constexpr size_t kMaxLinkPayload = 4096;

void PutU32(std::vector<uint8_t>& out, uint32_t value);
uint32_t GetU32(std::span<const uint8_t> bytes);

std::vector<uint8_t> EncodeLinkRequest(LinkOp op, std::span<const uint8_t> payload);
std::vector<uint8_t> EncodeLinkReply(int32_t result, std::span<const uint8_t> payload);

// The collections of one mouse, without their path (the socket is the path).
std::vector<uint8_t> EncodeInterfaces(const std::vector<HidInterfaceInfo>& interfaces);
bool DecodeInterfaces(std::span<const uint8_t> bytes, const std::string& path, std::vector<HidInterfaceInfo>& out);
