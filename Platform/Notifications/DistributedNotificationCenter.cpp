#include "Platform/Notifications/DistributedNotificationCenter.h"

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

NativeDistributedNotificationCenter::NativeDistributedNotificationCenter()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcDistributed) << "no session bus; distributed notifications stay local";
        return;
    }
    bus.connect(QString(), QString::fromLatin1(dbusPath), QString::fromLatin1(dbusInterface),
                QStringLiteral("Posted"), this, SLOT(onSignal(QString,QString)));
}

void NativeDistributedNotificationCenter::post(const QString& name, const QString& object)
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        emit received(name, object);
        return;
    }
    // Our own signal comes back to us through the bus like everyone else's.
    auto message = QDBusMessage::createSignal(QString::fromLatin1(dbusPath), QString::fromLatin1(dbusInterface),
                                              QStringLiteral("Posted"));
    message << name << object;
    bus.send(message);
}

void NativeDistributedNotificationCenter::onSignal(const QString& name, const QString& object)
{
    emit received(name, object);
}
