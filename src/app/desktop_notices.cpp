/*
 * Shows desktop notices by sending Notify method calls to the freedesktop notification service
 * over D-Bus. The default object connects to the session bus at its first notice; the other
 * constructor connects a private bus by address under a name of its own, which the destructor
 * disconnects.
 */
#include "app/desktop_notices.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The service picks how long a notice stays.
constexpr int kServiceTimeout = -1;

}  // namespace

DbusDesktopNotices::DbusDesktopNotices() = default;

DbusDesktopNotices::DbusDesktopNotices(const std::string& bus_address)
    : private_name_("qx-v9-notices-" + std::to_string(reinterpret_cast<uintptr_t>(this)))
{
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromStdString(bus_address), QString::fromStdString(private_name_)));
}

DbusDesktopNotices::~DbusDesktopNotices()
{
    // The connection object is released before its named connection is disconnected.
    bus_.reset();
    if (!private_name_.empty())
        QDBusConnection::disconnectFromBus(QString::fromStdString(private_name_));
}

bool DbusDesktopNotices::Notify(const std::string& title, const std::string& body)
{
    if (!bus_)
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::sessionBus());
    if (!bus_->isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    QVariantMap hints;
    hints.insert("desktop-entry", QStringLiteral("qx-v9"));
    // The arguments follow Notify's order: application name, replaces-id 0 (a new notice), icon,
    // summary, body, no actions, hints and timeout.
    call << QStringLiteral("QX-V9") << uint(0) << QStringLiteral("qx-v9") << QString::fromStdString(title)
         << QString::fromStdString(body) << QStringList() << hints << kServiceTimeout;
    return bus_->send(call);
}
