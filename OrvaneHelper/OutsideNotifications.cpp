#include "OrvaneHelper/OutsideNotifications.h"

#include "Platform/Notifications/DistributedNotificationCenter.h"

#include <QDBusMessage>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOutside, "com.pruvelkaston.OrvaneHelper.OutsideNotifications")

OutsideNotifications::OutsideNotifications(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

void OutsideNotifications::post(const QString& name, const QString& object)
{
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(DistributedNotificationCenter::dbusPath),
                                                     QString::fromLatin1(DistributedNotificationCenter::dbusInterface),
                                                     QStringLiteral("Posted"));
    signal << name << object;
    if (!m_bus.send(signal)) qCWarning(lcOutside) << "could not post" << name;
    m_posted.append(QJsonObject{{"name", name}, {"object", object}});
    while (m_posted.size() > 50) m_posted.removeFirst();
    emit didPost(name, object);
}
