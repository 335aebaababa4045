// Unix-domain stream sockets: how a virtual mouse process publishes itself as
// a file and how the program talks to it. Every wait here is bounded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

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

// Wakes a thread that waits in WaitReadable, from any thread.
class Waker {
public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    void Wake();
    void Clear();
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

struct PollItem {
    int fd = -1;
    bool readable = false;  // out: data waiting, or the peer closed
};

// Waits until one item is readable or timeout_ms passes (-1 waits without
// limit). Returns the number of readable items, 0 on time-out, -1 on error;
// an interrupting signal counts as a time-out.
int WaitReadable(std::span<PollItem> items, int timeout_ms);
