/*
 * Serves a virtual mouse over a local socket on a single thread: Run polls a waker, the device
 * listener, the control listener and every connection, then handles whatever became readable.
 * Device connections send framed requests (an op byte, a 32-bit length read from offset 1, then
 * the payload), which Handle passes to the mouse. Their answers wait in the session until the
 * fault latency passes, and input reports wait in per-connection queues with a due time until
 * Service sends them. Control connections carry one text line each, run through
 * RunVirtualMouseCommand. Other threads reach the loop only through Stop and PushInputReport, via
 * the waker and a mutex-guarded inbox.
 */
#include "device/virtual_mouse_server.h"

#include "device/virtual_link.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>

namespace {

using SteadyTime = std::chrono::steady_clock::time_point;
using std::chrono::milliseconds;

// Per connection; when a queue is full, Broadcast drops the oldest report to make room.
constexpr size_t kMaxQueued = 64;
constexpr int kSendTimeoutMs = 1000;
// A control command is one short line.
constexpr size_t kMaxControlLine = 256;

SteadyTime Now()
{
    return std::chrono::steady_clock::now();
}

}  // namespace

// One connection's state, used for both device and control connections; closed marks it for
// removal at the end of the loop pass.
struct VirtualMouseServer::Session {
    struct Queued {
        SteadyTime ready_at;
        std::vector<uint8_t> report;
    };
    LocalSocket socket;
    std::vector<uint8_t> received;
    // Input reports for a listening connection, each sent once it is due.
    bool listening = false;
    std::deque<Queued> queue;
    // The reply to the one request in progress, due at a time.
    std::optional<SteadyTime> reply_at;
    std::vector<uint8_t> reply;
    bool closed = false;

    // A failed send within kSendTimeoutMs marks the session closed rather than returning an error.
    void Send(std::vector<uint8_t> bytes)
    {
        if (!socket.SendAll(bytes, kSendTimeoutMs))
            closed = true;
    }
};

VirtualMouseServer::VirtualMouseServer(std::shared_ptr<VirtualMouse> mouse, std::filesystem::path socket_path)
    : mouse_(std::move(mouse)), path_(std::move(socket_path))
{
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    listener_ = LocalListener::Publish(path_);
}

VirtualMouseServer::~VirtualMouseServer() = default;

bool VirtualMouseServer::PublishControl(ControlSeen seen)
{
    control_seen_ = std::move(seen);
    control_listener_ = LocalListener::Publish(VirtualControlPath(path_));
    return control_listener_.IsOpen();
}

void VirtualMouseServer::Stop()
{
    // Setting the flag alone would not end a WaitReadable with no timeout; the wake makes the loop
    // come round and see it.
    stop_ = true;
    waker_.Wake();
}

void VirtualMouseServer::PushInputReport(std::vector<uint8_t> report)
{
    {
        // Only the inbox is touched under the lock; broadcasting happens later on the serving
        // thread.
        std::lock_guard lock(inbox_mutex_);
        inbox_.push_back(std::move(report));
    }
    waker_.Wake();
}

void VirtualMouseServer::Run()
{
    while (IsPublished() && !stop_ && !vanished_) {
        Service();
        // Poll order is fixed: waker at 0, device listener at 1, control listener at 2, then
        // device sessions, then control sessions. The index arithmetic below depends on this
        // order.
        std::vector<PollItem> items{{waker_.Fd()}, {listener_.Fd()}, {control_listener_.Fd()}};
        for (const auto& session : sessions_)
            items.push_back({session->socket.Fd()});
        for (const auto& session : control_sessions_)
            items.push_back({session->socket.Fd()});
        if (WaitReadable(items, NextTimeoutMs()) < 0)
            break;
        if (items[0].readable) {
            waker_.Clear();
            std::vector<std::vector<uint8_t>> pushed;
            {
                std::lock_guard lock(inbox_mutex_);
                // Swapping under the lock keeps the critical section short; the reports are
                // broadcast with no lock held and are due at once.
                pushed.swap(inbox_);
            }
            for (auto& report : pushed)
                Broadcast(std::move(report), Now());
        }
        // Sessions accepted below were not polled: they come after these.
        constexpr size_t kFirstSession = 3;
        const size_t polled = sessions_.size();
        const size_t polled_control = control_sessions_.size();
        if (items[1].readable)
            Accept();
        if (items[2].readable)
            AcceptControl();
        for (size_t i = 0; i < polled && !vanished_; ++i) {
            if (items[kFirstSession + i].readable)
                Receive(*sessions_[i]);
        }
        for (size_t i = 0; i < polled_control; ++i) {
            if (items[kFirstSession + polled + i].readable)
                ReceiveControl(*control_sessions_[i]);
        }
        // Closed sessions are dropped only here, after all indexing into items is done, so indices
        // stay valid during the pass.
        std::erase_if(sessions_, [](const auto& session) { return session->closed; });
        std::erase_if(control_sessions_, [](const auto& session) { return session->closed; });
    }
    // Gone: connections close and the file disappears, as when a mouse is pulled out.
    sessions_.clear();
    control_sessions_.clear();
    listener_ = LocalListener();
    control_listener_ = LocalListener();
}

void VirtualMouseServer::Accept()
{
    // Accepts until the listener yields a socket that is not open, taking every pending connection
    // in one pass.
    for (;;) {
        LocalSocket socket = listener_.Accept();
        if (!socket.IsOpen())
            return;
        auto session = std::make_unique<Session>();
        session->socket = std::move(socket);
        sessions_.push_back(std::move(session));
    }
}

void VirtualMouseServer::AcceptControl()
{
    for (;;) {
        LocalSocket socket = control_listener_.Accept();
        if (!socket.IsOpen())
            return;
        auto session = std::make_unique<Session>();
        session->socket = std::move(socket);
        control_sessions_.push_back(std::move(session));
    }
}

// One line, one command; the reply closes the connection.
void VirtualMouseServer::ReceiveControl(Session& session)
{
    // At most 256 bytes are read per call; bytes after the first newline are ignored, since the
    // session closes after replying.
    std::array<uint8_t, kMaxControlLine> chunk;
    const int n = session.socket.ReceiveSome(chunk);
    if (n < 0) {
        session.closed = true;
        return;
    }
    session.received.insert(session.received.end(), chunk.begin(), chunk.begin() + n);
    const auto end = std::find(session.received.begin(), session.received.end(), uint8_t{'\n'});
    if (end == session.received.end()) {
        // Without a newline, the session waits for more data unless more than kMaxControlLine
        // bytes have already piled up, which closes it.
        session.closed = session.received.size() > kMaxControlLine;
        return;
    }
    const std::string line(session.received.begin(), end);
    const VirtualControlResult result = RunVirtualMouseCommand(*mouse_, line);
    // Reports are queued as due now, before the reply is sent, so listeners get them on the next
    // Service.
    for (const auto& report : result.reports)
        Broadcast(report, Now());
    const std::string reply = VirtualControlReply(result);
    session.Send(std::vector<uint8_t>(reply.begin(), reply.end()));
    session.closed = true;
    if (control_seen_)
        control_seen_(line, result);
}

void VirtualMouseServer::Receive(Session& session)
{
    std::array<uint8_t, 4096> chunk;
    const int n = session.socket.ReceiveSome(chunk);
    if (n < 0) {
        session.closed = true;
        return;
    }
    session.received.insert(session.received.end(), chunk.begin(), chunk.begin() + n);
    // Frames are parsed while a whole header is buffered; the loop stops once Handle closes the
    // session or the mouse vanishes.
    while (!session.closed && !vanished_ && session.received.size() >= kLinkHeaderSize) {
        const uint32_t length = GetU32(std::span<const uint8_t>(session.received).subspan(1));
        if (length > kMaxLinkPayload) {
            session.closed = true;
            return;
        }
        if (session.received.size() < kLinkHeaderSize + length)
            return;
        const std::vector<uint8_t> payload(session.received.begin() + kLinkHeaderSize,
                                           session.received.begin() + kLinkHeaderSize + length);
        const uint8_t op = session.received[0];
        // The frame is removed before Handle runs, so the op and payload are copied out first.
        session.received.erase(session.received.begin(), session.received.begin() + kLinkHeaderSize + length);
        Handle(session, op, payload);
    }
}

void VirtualMouseServer::Handle(Session& session, uint8_t op, std::span<const uint8_t> payload)
{
    const milliseconds latency(mouse_->Faults().latency_ms);
    const SteadyTime now = Now();
    // Every delayed answer uses the session's one reply slot and is due one latency after the
    // request; with latency 0, it goes out on the next Service.
    auto reply_later = [&](int32_t result, std::span<const uint8_t> data) {
        session.reply = EncodeLinkReply(result, data);
        session.reply_at = now + latency;
    };
    switch (static_cast<LinkOp>(op)) {
    case LinkOp::Enumerate:
        session.Send(EncodeLinkReply(0, EncodeInterfaces(mouse_->Interfaces({}))));
        return;
    case LinkOp::Write: {
        VirtualMouse::Output output = mouse_->TakeOutputReport(payload);
        // Taking the report takes one latency, the answer comes one later.
        for (auto& report : output.reports)
            Broadcast(std::move(report), now + 2 * latency);
        // On vanish the reply goes out immediately, and vanished_ ends Run, so the socket
        // disappears.
        if (output.vanish) {
            session.Send(EncodeLinkReply(output.result, {}));
            vanished_ = true;
            return;
        }
        reply_later(output.result, {});
        return;
    }
    case LinkOp::Listen:
        // Listen gets no reply; from now on, Broadcast queues reports for this session.
        session.listening = true;
        return;
    case LinkOp::SendFeature:
        reply_later(mouse_->TakeFeatureReport(payload), {});
        return;
    case LinkOp::GetFeature: {
        std::vector<uint8_t> buffer(payload.begin(), payload.end());
        const int result = mouse_->AnswerFeatureReport(buffer);
        // A positive result is the answer's length: result 8 returns the first 8 bytes of the
        // buffer. A zero or negative result sends the result with no data.
        reply_later(result, result > 0 ? std::span<const uint8_t>(buffer).first(result) : std::span<const uint8_t>());
        return;
    }
    }
    session.closed = true;
}

void VirtualMouseServer::Broadcast(std::vector<uint8_t> report, SteadyTime ready_at)
{
    for (const auto& session : sessions_) {
        if (!session->listening)
            continue;
        if (session->queue.size() == kMaxQueued)
            session->queue.pop_front();
        session->queue.push_back({ready_at, report});
    }
}

// Sends every reply and every input report that is due.
void VirtualMouseServer::Service()
{
    const SteadyTime now = Now();
    for (const auto& session : sessions_) {
        if (session->reply_at && *session->reply_at <= now) {
            session->reply_at.reset();
            session->Send(std::move(session->reply));
        }
        // Reports leave in queue order, so a due report waits behind an earlier-queued one that is
        // not yet due; sending stops once the session is closed.
        while (!session->closed && !session->queue.empty() && session->queue.front().ready_at <= now) {
            std::vector<uint8_t> report = std::move(session->queue.front().report);
            session->queue.pop_front();
            // What hidraw does: report id 0 is dropped.
            const size_t skip = !report.empty() && report[0] == 0 ? 1 : 0;
            session->Send(EncodeLinkReport(std::span<const uint8_t>(report).subspan(skip)));
        }
    }
}

// Until the next reply or report is due; -1 (no limit) when none is waiting:
// an idle mouse sleeps until a request, a command or a stop wakes it.
int VirtualMouseServer::NextTimeoutMs() const
{
    std::optional<SteadyTime> next;
    auto consider = [&next](SteadyTime at) { next = next ? std::min(*next, at) : at; };
    for (const auto& session : sessions_) {
        if (session->reply_at)
            consider(*session->reply_at);
        if (!session->queue.empty())
            consider(session->queue.front().ready_at);
    }
    if (!next)
        return -1;
    // Microseconds rounded up: 1500 µs left waits 2 ms, and a time already past gives 0, an
    // immediate poll.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(*next - Now()).count();
    // Round up so that a wait never ends just before its time.
    return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}
