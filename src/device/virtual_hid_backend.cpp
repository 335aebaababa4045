/*
 * Simulates HID devices in process: each plugged VirtualMouse gets a Port that the backend and
 * every handle opened on it share, guarded by the port's mutex. Writes and feature reports pass
 * through the mouse under that lock and are logged. The answers are broadcast to each handle's
 * InputQueue, stamped with a ready time on the injected clock. Read polls its own queue in short
 * slices. Test-side calls can unplug, stall, deny access, push reports and read back the request
 * log and read count.
 */
#include "device/virtual_hid_backend.h"

#include <algorithm>
#include <deque>

#include "platform/readiness.h"

namespace {

// When a queue is full the oldest report is dropped, so a handle that never reads holds at most
// 64.
constexpr size_t kMaxQueued = 64;
// Waits for a report are cut into slices so that a report pushed from another
// thread is seen.
constexpr uint32_t kWaitSliceMs = 10;

struct QueuedReport {
    // The clock tick before which Read will not hand this report out; it carries latency and
    // delayed pushes.
    uint32_t ready_at = 0;
    std::vector<uint8_t> bytes;
};

// One open handle's reports. Its waker is readable while a report waits or
// the mouse is gone, as a hidraw descriptor is.
struct InputQueue {
    std::deque<QueuedReport> reports;
    Waker waiting;
};

// How long a stalled mouse keeps a request before it is given up, as the
// socket link gives up a mouse process that stopped.
constexpr uint32_t kStallGiveUpMs = 2000;

// Whether tick `a` lies before tick `b` on a wrapping millisecond clock.
bool Before(uint32_t a, uint32_t b)
{
    // The wrap is handled by the signed difference: with a=0xFFFFFFF0 and b=0x10, a-b is
    // 0xFFFFFFE0, which is -32 as int32, so a counts as before b.
    return static_cast<int32_t>(a - b) < 0;
}

}  // namespace

struct VirtualHidBackend::Port {
    std::shared_ptr<VirtualMouse> mouse;
    std::mutex mutex;
    bool plugged = true;
    bool accessible = true;
    bool stalled = false;
    // Handles add their queue when built and remove it when destroyed, so a broadcast reaches
    // exactly the handles open at that moment.
    std::vector<std::shared_ptr<InputQueue>> queues;  // one per open handle
    std::vector<VirtualRequest> requests;
    // Counts calls to Read, including those that time out or fail.
    size_t reads = 0;

    void Broadcast(uint32_t ready_at, const std::vector<uint8_t>& report)
    {
        for (const auto& queue : queues) {
            if (queue->reports.size() == kMaxQueued)
                queue->reports.pop_front();
            queue->reports.push_back({ready_at, report});
            queue->waiting.Wake();
        }
    }

    // Pulled out: every open handle's descriptor turns readable, and fails.
    void Pull()
    {
        // Nothing sets plugged back to true. Plugging the same name again creates a new Port, and
        // handles on this one keep failing.
        plugged = false;
        for (const auto& queue : queues)
            queue->waiting.Wake();
    }
};

namespace {

class VirtualDevice : public HidDevice {
public:
    VirtualDevice(std::shared_ptr<VirtualHidBackend::Port> port, Clock& clock)
        : port_(std::move(port)), clock_(clock), queue_(std::make_shared<InputQueue>())
    {
        std::lock_guard lock(port_->mutex);
        port_->queues.push_back(queue_);
    }

    ~VirtualDevice() override
    {
        std::lock_guard lock(port_->mutex);
        std::erase(port_->queues, queue_);
    }

    int Write(std::span<const uint8_t> report) override
    {
        // The latency is applied twice: once as a sleep before the lock, and again as the answers'
        // ready offset, so answers show up 2×latency after the call began.
        const uint32_t latency = port_->mouse->Faults().latency_ms;
        if (latency)
            clock_.SleepMs(latency);
        if (GiveUpWhenStalled())
            return -1;
        std::lock_guard lock(port_->mutex);
        const uint32_t now = clock_.NowMs();
        // A write on an unusable handle is still logged, with result -1.
        if (!Usable()) {
            Log(VirtualRequest::Kind::Write, report, -1, now);
            return -1;
        }
        VirtualMouse::Output output = port_->mouse->TakeOutputReport(report);
        Log(VirtualRequest::Kind::Write, report, output.result, now);
        for (const auto& answer : output.reports)
            port_->Broadcast(now + latency, answer);
        // Read checks Usable before its queue, so answers queued just before the mouse vanished
        // are never delivered.
        if (output.vanish)
            port_->Pull();
        return output.result;
    }

    int Read(std::span<uint8_t> buffer, int timeout_ms) override
    {
        // A negative timeout becomes 0: a single check that returns a ready report or 0.
        const uint32_t deadline = clock_.NowMs() + static_cast<uint32_t>(std::max(timeout_ms, 0));
        {
            std::lock_guard lock(port_->mutex);
            ++port_->reads;
        }
        for (;;) {
            uint32_t wait;
            {
                std::lock_guard lock(port_->mutex);
                if (!Usable())
                    return -1;
                const uint32_t now = clock_.NowMs();
                // Reports leave in queue order. A front report that is not ready yet holds back
                // everything behind it.
                if (!queue_->reports.empty() && !Before(now, queue_->reports.front().ready_at))
                    return Take(buffer);
                if (!Before(now, deadline))
                    return 0;
                // Sleep until the earlier of the front's ready time and the deadline, at most 10
                // ms. For example, now=100, deadline=1100, front ready at 130: until=130, so
                // wait=min(30,10)=10.
                const uint32_t until = !queue_->reports.empty() && Before(queue_->reports.front().ready_at, deadline)
                                         ? queue_->reports.front().ready_at
                                         : deadline;
                wait = std::min(until - now, kWaitSliceMs);
            }
            clock_.SleepMs(wait);
        }
    }

    int SendFeatureReport(std::span<const uint8_t> report) override
    {
        Delay();
        if (GiveUpWhenStalled())
            return -1;
        std::lock_guard lock(port_->mutex);
        const int result = Usable() ? port_->mouse->TakeFeatureReport(report) : -1;
        Log(VirtualRequest::Kind::SendFeature, report, result, clock_.NowMs());
        return result;
    }

    int GetFeatureReport(std::span<uint8_t> buffer) override
    {
        Delay();
        if (GiveUpWhenStalled())
            return -1;
        std::lock_guard lock(port_->mutex);
        // The request is copied first because AnswerFeatureReport overwrites buffer, and the log
        // must hold what was asked.
        const std::vector<uint8_t> asked(buffer.begin(), buffer.end());
        const int result = Usable() ? port_->mouse->AnswerFeatureReport(buffer) : -1;
        Log(VirtualRequest::Kind::GetFeature, asked, result, clock_.NowMs());
        return result;
    }

    std::string Manufacturer() override { return Info().manufacturer; }
    std::string Product() override { return Info().product; }

    int InputFd() override { return queue_->waiting.Fd(); }
    bool ReadReady() override
    {
        std::lock_guard lock(port_->mutex);
        // True only when a read would fail at once. Waiting reports are signalled through
        // InputFd's waker instead.
        return !Usable();
    }

private:
    // Call with the port's lock held.
    bool Usable() const { return port_->plugged && !given_up_; }

    // A stalled mouse keeps the request until the program gives up on it;
    // from then on this handle fails, as a closed connection does.
    bool GiveUpWhenStalled()
    {
        {
            std::lock_guard lock(port_->mutex);
            // Once given up, the handle stays failed even after the port is unstalled.
            if (given_up_ || !port_->stalled)
                return given_up_;
        }
        // The sleep runs without the lock, so other handles and test calls can go on during the
        // 2000 ms.
        clock_.SleepMs(kStallGiveUpMs);
        std::lock_guard lock(port_->mutex);
        given_up_ = true;
        // The wake makes the descriptor readable, so a thread waiting on InputFd returns and finds
        // the failure.
        queue_->waiting.Wake();
        return true;
    }

    // Asked with an empty path; only the first interface's name fields are used.
    HidInterfaceInfo Info() const { return port_->mouse->Interfaces({}).front(); }

    void Delay()
    {
        if (const uint32_t latency = port_->mouse->Faults().latency_ms)
            clock_.SleepMs(latency);
    }

    // Like hidraw through hidapi: report id 0 is not returned, a long report is cut.
    int Take(std::span<uint8_t> buffer)
    {
        // Precondition: the lock is held and the front report is ready.
        const std::vector<uint8_t> report = std::move(queue_->reports.front().bytes);
        queue_->reports.pop_front();
        // The waker stays readable while any report is queued, ready or not.
        if (queue_->reports.empty())
            queue_->waiting.Clear();
        // For example, report 00 AA 01 into a 64-byte buffer: skip=1, so 2 bytes (AA 01) come
        // back.
        const size_t skip = !report.empty() && report[0] == 0 ? 1 : 0;
        const size_t n = std::min(buffer.size(), report.size() - skip);
        std::copy_n(report.begin() + static_cast<std::ptrdiff_t>(skip), n, buffer.begin());
        return static_cast<int>(n);
    }

    void Log(VirtualRequest::Kind kind, std::span<const uint8_t> bytes, int result, uint32_t at)
    {
        port_->requests.push_back({kind, at, {bytes.begin(), bytes.end()}, result});
    }

    std::shared_ptr<VirtualHidBackend::Port> port_;
    Clock& clock_;
    std::shared_ptr<InputQueue> queue_;
    bool given_up_ = false;  // guarded by the port's lock
};

}  // namespace

VirtualHidBackend::VirtualHidBackend(Clock& clock) : clock_(clock) {}

VirtualHidBackend::~VirtualHidBackend() = default;

std::string VirtualHidBackend::Plug(std::shared_ptr<VirtualMouse> mouse, const std::string& name)
{
    const std::string path = "virtual:" + name;
    auto port = std::make_shared<Port>();
    port->mouse = std::move(mouse);
    std::lock_guard lock(mutex_);
    if (ports_.count(path)) {
        // The lock order is backend mutex, then port mutex; the same order is used in Unplug.
        std::lock_guard old(ports_[path]->mutex);
        ports_[path]->Pull();
    } else {
        // Re-plugging a name keeps its original place in the enumeration order.
        order_.push_back(path);
    }
    ports_[path] = std::move(port);
    return path;
}

void VirtualHidBackend::Unplug(const std::string& path)
{
    std::lock_guard lock(mutex_);
    const auto it = ports_.find(path);
    if (it == ports_.end())
        return;
    {
        std::lock_guard port(it->second->mutex);
        it->second->Pull();
    }
    // Open handles still own the Port through their shared pointer; they see it as pulled.
    ports_.erase(it);
    std::erase(order_, path);
}

std::shared_ptr<VirtualHidBackend::Port> VirtualHidBackend::PortOf(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    const auto it = ports_.find(path);
    // A shared pointer is returned so that callers can lock the port after the backend lock is
    // released.
    return it == ports_.end() ? nullptr : it->second;
}

void VirtualHidBackend::SetAccessible(const std::string& path, bool accessible)
{
    if (const auto port = PortOf(path)) {
        std::lock_guard lock(port->mutex);
        port->accessible = accessible;
    }
}

void VirtualHidBackend::SetStalled(const std::string& path, bool stalled)
{
    if (const auto port = PortOf(path)) {
        std::lock_guard lock(port->mutex);
        port->stalled = stalled;
    }
}

size_t VirtualHidBackend::ReadCount(const std::string& path) const
{
    const auto port = PortOf(path);
    if (!port)
        return 0;
    std::lock_guard lock(port->mutex);
    return port->reads;
}

void VirtualHidBackend::PushInputReport(const std::string& path, std::vector<uint8_t> report, uint32_t after_ms)
{
    if (const auto port = PortOf(path)) {
        std::lock_guard lock(port->mutex);
        port->Broadcast(clock_.NowMs() + after_ms, report);
    }
}

std::vector<VirtualRequest> VirtualHidBackend::Requests(const std::string& path) const
{
    const auto port = PortOf(path);
    if (!port)
        return {};
    std::lock_guard lock(port->mutex);
    return port->requests;
}

std::vector<HidInterfaceInfo> VirtualHidBackend::Enumerate()
{
    std::vector<std::pair<std::string, std::shared_ptr<Port>>> ports;
    {
        // Snapshot taken under the backend lock; each port is then locked on its own, never while
        // the backend lock is held.
        std::lock_guard lock(mutex_);
        for (const std::string& path : order_)
            ports.emplace_back(path, ports_.at(path));
    }
    std::vector<HidInterfaceInfo> found;
    for (const auto& [path, port] : ports) {
        std::lock_guard lock(port->mutex);
        // Stalled ports are hidden from enumeration. A port that is merely inaccessible is still
        // listed, but Open refuses it.
        if (!port->plugged || port->stalled)
            continue;
        auto collections = port->mouse->Interfaces(path);
        found.insert(found.end(), collections.begin(), collections.end());
    }
    return found;
}

std::unique_ptr<HidDevice> VirtualHidBackend::Open(const std::string& path)
{
    const auto port = PortOf(path);
    if (!port)
        return nullptr;
    {
        std::lock_guard lock(port->mutex);
        if (!port->plugged || !port->accessible || port->stalled)
            return nullptr;
    }
    return std::make_unique<VirtualDevice>(port, clock_);
}

bool VirtualHidBackend::Handles(const std::string& path) const
{
    // rfind from position 0 tests the prefix only.
    return path.rfind("virtual:", 0) == 0;
}
