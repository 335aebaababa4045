// Report framing and exchange with the mouse: a command and its answer with
// checksum and retries, the receiver status query, the version feature report
// and the reads of the mouse's own reports. Meant for the worker thread: every
// wait is bounded, goes through the manager's clock and ends early on `stop`.
#pragma once

#include "device/hid_device_manager.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>

// A command report: byte 0 report id 0, 1 request mark, 2 command code,
// 3 qualifier, 4 checksum of bytes 5..64, 5..64 data. Overwritten by the
// answer, which starts at byte 0 (the input report's id is not part of it).
using WiredReport = std::array<uint8_t, 65>;
// The receiver's 64-byte payload; byte 63 makes all 64 sum to 0xA1.
using ReceiverReport = std::array<uint8_t, 64>;

constexpr uint8_t kRequestMark = 0x55;
constexpr uint8_t kAnswerMark = 0xAA;
constexpr uint8_t kNotificationMark = 0xFA;  // second byte of a report the mouse sends by itself
constexpr uint8_t kReceiverStatusAnswer = 0x8C;
constexpr uint8_t kVersionReportId = 0x51;
constexpr size_t kVersionReportSize = 21;
constexpr size_t kMaxVersionText = 18;

uint8_t WiredChecksum(const WiredReport& report);        // bytes 5..64, modulo 256
uint8_t ReceiverChecksum(const ReceiverReport& payload);  // 0xA1 - bytes 0..62, modulo 256
// An input report (without its id) that the mouse sent by itself: AA FA.
bool IsNotification(std::span<const uint8_t> report);

// The receiver status query payload: 01 00 81 01, zeros, checksum.
ReceiverReport ReceiverStatusQuery();

// Sends one command to the current device and reads its answer into `report`.
// Byte 4 is filled here. True only when an answer marked 0xAA that echoes the
// command code arrived; notifications read meanwhile are kept for
// ReadInputReport. Tries three times (pauses 100 and 1000 ms, reads of
// 1000 ms). On failure `report` holds the last report read (zero-padded), or
// the request when nothing was read. Fails at once without a scan or a
// current device with a handle.
[[nodiscard]] bool SendWiredCommand(HidDeviceManager& manager, WiredReport& report, std::stop_token stop = {});

// The receiver report exchange on `handle` (not the current device). Byte 63
// is filled here; on success the 64-byte answer replaces the payload.
[[nodiscard]] bool ExchangeReceiverReport(HidHandle& handle, ReceiverReport& payload, Clock& clock, std::stop_token stop = {});

// One input report from the current device within timeout_ms, a kept
// notification first. Returns the byte count (buffer[0] is report byte 1),
// 0 on time-out or once `cut_short` (asked every 10 ms) turns true, -1 on
// error, when stopped or without a current device.
int ReadInputReport(HidDeviceManager& manager, std::span<uint8_t> buffer, int timeout_ms, std::stop_token stop = {},
                    const std::function<bool()>& cut_short = {});

enum class InputWait { Report, Woken, TimedOut };

// Sleeps until the current device has an input report for ReadInputReport
// (a kept notification, or one arriving), `wake_fd` turns readable, or
// timeout_ms passes on the manager's clock (-1: no limit); reads nothing.
// Woken wins over a report that came at the same time. Without a current
// device, or with one that failed, only `wake_fd` and the time count. A
// device that cannot be waited on (no descriptor), or whose read would fail
// at once, has a report at once: reading it tells.
InputWait WaitForInput(HidDeviceManager& manager, int wake_fd, int timeout_ms);

// Whose version text a feature report 0x51 asks for.
enum class VersionKind : int { Mouse = 0, Receiver = 1, Receiver3 = 3 };

// The version text by feature report 0x51. `text` is "0.0.0" unless the
// device gave a text, which is what to show either way. False only without a
// scan or a current device.
bool ReadVersionText(HidDeviceManager& manager, VersionKind kind, std::string& text, std::stop_token stop = {});
