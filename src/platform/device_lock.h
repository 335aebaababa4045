// An advisory lock on one mouse across processes: a command sequence (apply,
// read, reset, restore) holds it from its first report to its last, so two
// programs never interleave their reports. One lock file per device in the
// runtime folder, taken with flock; the kernel lets go of it when its holder
// ends, however it ends.
#pragma once

#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string_view>

// How long a sequence waits for another program's sequence on the same mouse.
inline constexpr std::chrono::milliseconds kDeviceLockWait{10000};

// <runtime folder>/qx-v9/locks; empty when the runtime folder cannot be used.
std::filesystem::path DeviceLockFolder();

class DeviceLock {
public:
    enum class State {
        Held,
        Busy,    // another holder kept it for the whole wait (or stopping)
        Failed,  // no lock file could be made
    };

    // The lock of `device` (its interface path) in `folder`, waiting at most
    // `wait` for another holder; the wait ends early when `stop` is asked.
    static DeviceLock Take(const std::filesystem::path& folder, std::string_view device,
                           std::chrono::milliseconds wait, std::stop_token stop = {});

    DeviceLock() = default;
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();

    State state() const { return state_; }
    bool Held() const { return state_ == State::Held; }
    const std::filesystem::path& file() const { return file_; }

private:
    void Release();

    int fd_ = -1;
    State state_ = State::Failed;
    std::filesystem::path file_;
};
