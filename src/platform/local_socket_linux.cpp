#include "platform/local_socket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool FillAddress(const fs::path& path, sockaddr_un& address)
{
    const std::string& text = path.native();
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (text.empty() || text.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, text.data(), text.size());
    return true;
}

int NewSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

uint64_t InodeOf(const fs::path& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return info.st_ino;
}

// Milliseconds left until `deadline`, never negative.
int MsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool WaitFor(int fd, short events, int timeout_ms)
{
    pollfd item{fd, events, 0};
    const int ready = ::poll(&item, 1, timeout_ms);
    return ready > 0;
}

}  // namespace

LocalSocket& LocalSocket::operator=(LocalSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void LocalSocket::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

LocalSocket LocalSocket::Connect(const fs::path& path, bool* refused)
{
    if (refused)
        *refused = false;
    sockaddr_un address;
    if (!FillAddress(path, address))
        return {};
    LocalSocket socket(NewSocket());
    if (!socket.IsOpen())
        return {};
    // A Unix socket connects at once or not at all; EAGAIN means a full backlog.
    if (::connect(socket.fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (refused)
            *refused = errno == ECONNREFUSED;
        return {};
    }
    return socket;
}

bool LocalSocket::SendAll(std::span<const uint8_t> bytes, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLOUT, MsLeft(deadline)))
            continue;
        return false;
    }
    return fd_ >= 0;
}

bool LocalSocket::ReceiveAll(std::span<uint8_t> bytes, int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t got = 0;
    while (fd_ >= 0 && got < bytes.size()) {
        const ssize_t n = ::recv(fd_, bytes.data() + got, bytes.size() - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLIN, MsLeft(deadline)))
            continue;
        return false;
    }
    return fd_ >= 0;
}

int LocalSocket::ReceiveSome(std::span<uint8_t> bytes)
{
    if (fd_ < 0)
        return -1;
    for (;;) {
        const ssize_t n = ::recv(fd_, bytes.data(), bytes.size(), 0);
        if (n > 0)
            return static_cast<int>(n);
        if (n == 0)
            return -1;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

LocalListener::~LocalListener()
{
    Release();
}

LocalListener::LocalListener(LocalListener&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), inode_(other.inode_)
{
    other.fd_ = -1;
    other.inode_ = 0;
}

LocalListener& LocalListener::operator=(LocalListener&& other) noexcept
{
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        inode_ = other.inode_;
        other.fd_ = -1;
        other.inode_ = 0;
    }
    return *this;
}

void LocalListener::Release()
{
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    // Only our own file: a later process may have published the same name.
    if (inode_ != 0 && InodeOf(path_) == inode_)
        ::unlink(path_.c_str());
    inode_ = 0;
}

LocalListener LocalListener::Publish(const fs::path& path)
{
    bool refused = false;
    if (LocalSocket::Connect(path, &refused).IsOpen())
        return {};
    // Bound under a hidden name and renamed once listening, so that whoever
    // sees the file appear can connect at once.
    const fs::path temporary = path.parent_path() / ("." + path.filename().string() + "." + std::to_string(::getpid()));
    sockaddr_un address;
    sockaddr_un final_address;
    if (!FillAddress(temporary, address) || !FillAddress(path, final_address))
        return {};
    LocalListener listener;
    listener.fd_ = NewSocket();
    if (listener.fd_ < 0)
        return {};
    ::unlink(temporary.c_str());
    if (::bind(listener.fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener.fd_, 16) != 0
        || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return {};
    }
    listener.path_ = path;
    listener.inode_ = InodeOf(path);
    return listener;
}

LocalSocket LocalListener::Accept()
{
    if (fd_ < 0)
        return {};
    return LocalSocket(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
}
