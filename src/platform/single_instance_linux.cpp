/*
 * Keeps one running copy per user with an flock on a lock file and a local socket, both in a
 * folder set to owner-only permissions. The constructor takes the lock without waiting and
 * publishes the listener only when it got the lock, or when locking failed for a reason other than
 * another holder. A later copy connects, sends the show request and waits for the shown reply. The
 * first copy, once its listen descriptor turns readable, calls TakeActivations to accept and
 * answer each waiting client.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <string_view>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kShow = "show\n";
constexpr std::string_view kShown = "shown\n";
// How long the first copy waits for a request it has accepted.
constexpr int kRequestTimeoutMs = 500;

}  // namespace

SingleInstance::SingleInstance(const fs::path& folder, const std::string& name)
    : socket_(folder / (name + ".sock"))
{
    std::error_code error;
    fs::create_directories(folder, error);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    const fs::path lock = folder / (name + ".lock");
    lock_fd_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // When the lock file cannot be opened, this copy stays first but publishes no listener, so
    // ListenFd gives -1.
    if (lock_fd_ < 0)
        return;
    // The kernel lets go of the lock when this process ends, however it ends.
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        // Only EWOULDBLOCK means another process holds the lock; any other flock failure leaves
        // this copy first and lets it listen.
        first_ = errno != EWOULDBLOCK;
        if (!first_)
            return;
    }
    listener_ = LocalListener::Publish(socket_);
}

SingleInstance::~SingleInstance()
{
    Release();
}

void SingleInstance::Release()
{
    listener_ = LocalListener();
    if (lock_fd_ >= 0)
        ::close(lock_fd_);
    lock_fd_ = -1;
}

bool SingleInstance::ActivateFirst(int timeout_ms) const
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const std::span<const uint8_t> request(reinterpret_cast<const uint8_t*>(kShow.data()), kShow.size());
    // Each send and each receive gets only what remains of the one deadline, never less than zero,
    // so the whole exchange stays within timeout_ms.
    auto left_ms = [&deadline] {
        return std::max<int>(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    // The first copy may hold the lock a moment before it listens.
    do {
        LocalSocket socket = LocalSocket::Connect(socket_);
        if (!socket.IsOpen()) {
            // In a do-while, continue jumps to the deadline check, so a failed connect is retried
            // every 20 ms until timeout_ms has passed.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        std::array<uint8_t, kShown.size()> reply{};
        return socket.SendAll(request, left_ms()) && socket.ReceiveAll(reply, left_ms())
            && std::string_view(reinterpret_cast<const char*>(reply.data()), reply.size()) == kShown;
    } while (Clock::now() < deadline);
    return false;
}

int SingleInstance::TakeActivations()
{
    int count = 0;
    // Accepts until Accept gives a closed socket. A client that does not send exactly the show
    // request in time is dropped, neither counted nor answered.
    for (LocalSocket socket = listener_.Accept(); socket.IsOpen(); socket = listener_.Accept()) {
        std::array<uint8_t, kShow.size()> request{};
        if (!socket.ReceiveAll(request, kRequestTimeoutMs)
            || std::string_view(reinterpret_cast<const char*>(request.data()), request.size()) != kShow)
            continue;
        ++count;
        const std::span<const uint8_t> reply(reinterpret_cast<const uint8_t*>(kShown.data()), kShown.size());
        static_cast<void>(socket.SendAll(reply, kRequestTimeoutMs));
    }
    return count;
}
