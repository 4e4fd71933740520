/*
 * Turns posts into the `received` signal, either directly in this process or by a round trip over
 * the D-Bus session bus. The base class emits at once. The native one sends a D-Bus signal, which
 * its own subscription from the constructor brings back to onSignal(), where the sender is checked
 * before `received` is emitted.
 */
#include "Platform/Notifications/DistributedNotificationCenter.h"

#include "Platform/SessionLock/SessionLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDistributed, "com.pruvelkaston.Orvane.DistributedNotificationCenter")

void DistributedNotificationCenter::post(const QString& name, const QString& object)
{
    emit received(name, object);
}

std::unique_ptr<DistributedNotificationCenter> DistributedNotificationCenter::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<DistributedNotificationCenter>();
    return std::make_unique<NativeDistributedNotificationCenter>();
}

NativeDistributedNotificationCenter::NativeDistributedNotificationCenter(QDBusConnection bus) : m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        qCWarning(lcDistributed) << "no session bus; distributed notifications stay local";
        return;
    }
    // The empty service name matches any sender, so other processes can post too; telling them
    // apart is left to onSignal().
    m_bus.connect(QString(), QString::fromLatin1(dbusPath), QString::fromLatin1(dbusInterface),
                  QStringLiteral("Posted"), this, SLOT(onSignal(QString,QString,QDBusMessage)));
}

void NativeDistributedNotificationCenter::post(const QString& name, const QString& object)
{
    if (!m_bus.isConnected()) {
        // Without a bus nothing would bring the signal back, so observers in this process are
        // served directly, before post() returns.
        emit received(name, object);
        return;
    }
    // Our own signal comes back to us through the bus like everyone else's.
    auto message = QDBusMessage::createSignal(QString::fromLatin1(dbusPath), QString::fromLatin1(dbusInterface),
                                              QStringLiteral("Posted"));
    message << name << object;
    m_bus.send(message);
}

void NativeDistributedNotificationCenter::onSignal(const QString& name, const QString& object,
                                                  const QDBusMessage& message)
{
    // The lock state comes only from the session's own lock source; any other
    // program posting it would lock or unlock the application at will.
    if (SessionLock::isLockNotification(name) && message.service() != m_bus.baseService()) {
        qCWarning(lcDistributed).noquote() << "Dropped" << name << "posted by" << message.service();
        return;
    }
    // A lock notification gets this far only if this connection sent it; other names pass from any
    // sender.
    emit received(name, object);
}
