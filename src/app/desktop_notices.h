// Desktop notices: the freedesktop notification service on the session bus.
// Nothing is shown, and nothing fails, when there is no such service.
#pragma once

#include <memory>
#include <string>

class QDBusConnection;

class DesktopNotices {
public:
    virtual ~DesktopNotices() = default;
    // Sends without waiting for an answer: a slow service never holds up the
    // window. False when there is no bus to send on.
    virtual bool Notify(const std::string& title, const std::string& body) = 0;
};

class DbusDesktopNotices : public DesktopNotices {
public:
    // The session's own bus, connected at the first notice: most runs never
    // send one, and the connection would cost every start.
    DbusDesktopNotices();
    // A bus of its own, given by its address (tests).
    explicit DbusDesktopNotices(const std::string& bus_address);
    ~DbusDesktopNotices() override;

    bool Notify(const std::string& title, const std::string& body) override;

private:
    std::unique_ptr<QDBusConnection> bus_;  // none until the first notice on the session bus
    std::string private_name_;
};
