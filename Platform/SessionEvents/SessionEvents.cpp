#include "Platform/SessionEvents/SessionEvents.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcSessionEvents, "com.pruvelkaston.Orvane.SessionEvents")

namespace {
const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
}

std::unique_ptr<SessionEvents> SessionEvents::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedSessionEvents>();
    return std::make_unique<LogindSessionEvents>();
}

void SimulatedSessionEvents::setSleeping(bool sleeping)
{
    if (sleeping == m_sleeping) return;
    m_sleeping = sleeping;
    if (sleeping) emit willSleep();
    else emit didWake();
}

void SimulatedSessionEvents::setSessionActive(bool active)
{
    if (active == m_active) return;
    m_active = active;
    if (active) emit sessionDidBecomeActive();
    else emit sessionDidResignActive();
}

LogindSessionEvents::LogindSessionEvents(QDBusConnection bus) : m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        qCWarning(lcSessionEvents) << "no system bus; sleep and session changes are not followed";
        return;
    }
    m_bus.connect(login1, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                  SLOT(prepareForSleep(bool)));
    QDBusMessage ask = QDBusMessage::createMethodCall(login1, managerPath, managerInterface,
                                                      QStringLiteral("GetSessionByPID"));
    ask << uint(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            qCWarning(lcSessionEvents) << "no login session to follow:" << reply.error().message();
            emit sessionLookupFinished();
            return;
        }
        watchSession(reply.value().path());
    });
}

void LogindSessionEvents::watchSession(const QString& path)
{
    m_bus.connect(login1, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                  this, SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get = QDBusMessage::createMethodCall(login1, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << sessionInterface << QStringLiteral("Active");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (!reply.isError()) m_active = reply.value().variant().toBool();
        emit sessionLookupFinished();
    });
}

void LogindSessionEvents::prepareForSleep(bool start)
{
    if (start) emit willSleep();
    else emit didWake();
}

void LogindSessionEvents::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                   const QStringList&)
{
    if (interface != sessionInterface || !changed.contains(QStringLiteral("Active"))) return;
    const bool active = changed.value(QStringLiteral("Active")).toBool();
    if (active == m_active) return;
    m_active = active;
    if (active) emit sessionDidBecomeActive();
    else emit sessionDidResignActive();
}
