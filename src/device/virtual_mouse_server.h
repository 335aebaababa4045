// A virtual mouse served over a Unix socket in the virtual device folder, so
// that a running program sees it arrive, talks to it like to a real mouse and
// sees it go; beside it, optionally, a control socket that takes the text
// commands of virtual_mouse_control.h. Used by qxv9-virtual-mouse and by tests.
#pragma once

#include "device/virtual_mouse.h"
#include "device/virtual_mouse_control.h"
#include "platform/local_socket.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class VirtualMouseServer {
public:
    // Publishes the socket; IsPublished tells whether that worked (a live
    // mouse of the same name, or a folder that cannot be written, stop it).
    VirtualMouseServer(std::shared_ptr<VirtualMouse> mouse, std::filesystem::path socket_path);
    // Also takes control commands at VirtualControlPath(socket_path); each
    // command that ran is shown to `seen` (on the serving thread).
    using ControlSeen = std::function<void(const std::string& line, const VirtualControlResult& result)>;
    bool PublishControl(ControlSeen seen = {});
    ~VirtualMouseServer();
    VirtualMouseServer(const VirtualMouseServer&) = delete;
    VirtualMouseServer& operator=(const VirtualMouseServer&) = delete;

    bool IsPublished() const { return listener_.IsOpen(); }
    const std::filesystem::path& SocketPath() const { return path_; }

    // Serves every connection until Stop, or until the mouse vanishes by a
    // fault; the socket file is gone when it returns.
    void Run();
    // Safe from any thread and from a signal handler.
    void Stop();
    // Queues an input report (report id first) for every connection.
    void PushInputReport(std::vector<uint8_t> report);

    struct Session;

private:
    void Accept();
    void Receive(Session& session);
    void Handle(Session& session, uint8_t op, std::span<const uint8_t> payload);
    void Service();
    int NextTimeoutMs() const;
    void Broadcast(std::vector<uint8_t> report, std::chrono::steady_clock::time_point ready_at);
    void AcceptControl();
    void ReceiveControl(Session& session);

    std::shared_ptr<VirtualMouse> mouse_;
    std::filesystem::path path_;
    LocalListener listener_;
    Waker waker_;
    std::atomic<bool> stop_{false};
    bool vanished_ = false;
    std::vector<std::unique_ptr<Session>> sessions_;
    LocalListener control_listener_;
    ControlSeen control_seen_;
    std::vector<std::unique_ptr<Session>> control_sessions_;
    std::mutex inbox_mutex_;
    std::vector<std::vector<uint8_t>> inbox_;
};
