// An open interface shared by the device table and the exchange using it: a
// rescan only drops the table's reference, the device closes with its last user.
#pragma once

#include "device/hid_backend.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HidHandle {
public:
    HidHandle(std::unique_ptr<HidDevice> device, std::string path);

    const std::string& Path() const { return path_; }
    HidDevice& Device() { return *device_; }

    // Held for a whole exchange so that a request and its answer are never
    // interleaved with another request or a poll.
    std::mutex& ExchangeMutex() { return exchange_; }

    // Notifications read while waiting for an answer, kept for the idle poll.
    // Call with the exchange mutex held. The oldest goes when the queue is full.
    void KeepNotification(std::span<const uint8_t> report);
    bool TakeNotification(std::vector<uint8_t>& report);
    bool HasKept() const { return !kept_.empty(); }
    void DropKept() { kept_.clear(); }

    // A read or write failed: the device behind this handle is lost (gone, or
    // its connection given up) and the interface must be opened again. Any thread.
    void MarkFailed() { failed_ = true; }
    bool Failed() const { return failed_; }

    static constexpr size_t kMaxKept = 16;

private:
    std::unique_ptr<HidDevice> device_;
    std::string path_;
    std::mutex exchange_;
    std::deque<std::vector<uint8_t>> kept_;
    std::atomic<bool> failed_{false};
};
