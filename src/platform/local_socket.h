// Unix-domain stream sockets: how a virtual mouse process publishes itself as
// a file and how the program talks to it. Every wait here is bounded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/readiness.h"

// One connected stream socket; closes itself.
class LocalSocket {
public:
    LocalSocket() = default;
    explicit LocalSocket(int fd) : fd_(fd) {}
    ~LocalSocket() { Close(); }
    LocalSocket(LocalSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LocalSocket& operator=(LocalSocket&& other) noexcept;
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    // Connects to the socket file; `refused` tells a stale file (no process behind it).
    static LocalSocket Connect(const std::filesystem::path& path, bool* refused = nullptr);

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void Close();

    // All bytes, or false when the peer took nothing for timeout_ms or went away.
    bool SendAll(std::span<const uint8_t> bytes, int timeout_ms);
    // Exactly bytes.size() bytes within timeout_ms in all; false on time-out or close.
    bool ReceiveAll(std::span<uint8_t> bytes, int timeout_ms);
    // What is there now: byte count, 0 when nothing is waiting, -1 when closed or failed.
    int ReceiveSome(std::span<uint8_t> bytes);

private:
    int fd_ = -1;
};

// A listening socket published under a file name. The file appears only once
// the socket accepts connections, and is removed again by the destructor.
class LocalListener {
public:
    LocalListener() = default;
    ~LocalListener();
    LocalListener(LocalListener&& other) noexcept;
    LocalListener& operator=(LocalListener&& other) noexcept;
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // Fails when a live process already serves that name; a stale file is replaced.
    static LocalListener Publish(const std::filesystem::path& path);

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    const std::filesystem::path& Path() const { return path_; }
    // A waiting connection, or a closed socket when none waits.
    LocalSocket Accept();

private:
    void Release();

    int fd_ = -1;
    std::filesystem::path path_;
    uint64_t inode_ = 0;
};
