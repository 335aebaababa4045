/*
 * Serialises work on one device across processes with an exclusive flock on a per-device file in
 * the given folder. The lock is polled without blocking, so the wait can honour both a deadline
 * and a stop token. The DeviceLock owns the descriptor, and closing it drops the lock: in Release,
 * in the destructor, or when a move assignment replaces it.
 */
#include "platform/device_lock.h"

#include "platform/user_folders.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::chrono::milliseconds kRetryStep{10};
constexpr size_t kMaxNameLength = 200;

// The device path as a file name: every character but letters, digits and
// ".-_" becomes '_'. Two paths that come out alike only share a lock.
std::string LockFileName(std::string_view device)
{
    std::string name;
    for (const char c : device) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == '_';
        name += plain ? c : '_';
    }
    // Overlong names keep their last 200 characters, then take the ".lock" suffix.
    if (name.size() > kMaxNameLength)
        name.erase(0, name.size() - kMaxNameLength);
    return name + ".lock";
}

}  // namespace

fs::path DeviceLockFolder()
{
    const fs::path runtime = RuntimeFolder();
    return runtime.empty() ? fs::path() : runtime / "qx-v9" / "locks";
}

DeviceLock DeviceLock::Take(const fs::path& folder, std::string_view device, std::chrono::milliseconds wait,
                            std::stop_token stop)
{
    DeviceLock lock;
    if (folder.empty())
        return lock;
    std::error_code ec;
    // Errors are ignored here: a folder that cannot be made shows up as a failed open, which
    // leaves the state Failed.
    fs::create_directories(folder, ec);
    lock.file_ = folder / LockFileName(device);
    // O_NOFOLLOW refuses a symbolic link at the lock's name; mode 0600 applies only when the file
    // is created.
    lock.fd_ = ::open(lock.file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock.fd_ < 0)
        return lock;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Polled every 10 ms so the deadline and stop are checked; the default 10000 ms wait gives
    // about 1000 tries. EINTR retries, and any other error leaves the state Failed.
    while (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            lock.Release();
            return lock;
        }
        if (std::chrono::steady_clock::now() >= deadline || stop.stop_requested()) {
            lock.Release();
            lock.state_ = State::Busy;
            return lock;
        }
        std::this_thread::sleep_for(kRetryStep);
    }
    lock.state_ = State::Held;
    return lock;
}

// The moved-from lock is left with fd -1 and Failed, so its destructor closes nothing.
DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::Failed)), file_(std::move(other.file_))
{
}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept
{
    if (this != &other) {
        // The lock this object holds is let go before it takes over the other's.
        Release();
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::Failed);
        file_ = std::move(other.file_);
    }
    return *this;
}

DeviceLock::~DeviceLock()
{
    Release();
}

void DeviceLock::Release()
{
    // Closing the only descriptor of the open file lets go of its flock.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
