#include "Platform/SessionLock/SessionLock.h"

#include "Platform/Notifications/DistributedNotificationCenter.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <unistd.h>

#include <utility>

Q_LOGGING_CATEGORY(lcSessionLock, "com.pruvelkaston.Orvane.SessionLock")

namespace {
const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString lockedHint = QStringLiteral("LockedHint");

// The screen savers' names, their objects and interfaces (freedesktop's also at
// the short path some desktops use).
struct ScreenSaver {
    const char* name;
    const char* path;
};
constexpr ScreenSaver screenSavers[] = {
    {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"},
    {"org.freedesktop.ScreenSaver", "/ScreenSaver"},
    {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"},
};
}

bool SessionLock::isLockNotification(const QString& name)
{
    for (const char* n : {screenIsLocked, screenIsUnlocked, screenLockUIIsShown, screenLockUIIsHidden,
                          screensaverDidStart, screensaverDidStop})
        if (name == QLatin1String(n)) return true;
    return false;
}

std::unique_ptr<SessionLock> SessionLock::create(Platform::Mode mode)
{
    if (mode == Platform::Mode::simulated) return std::make_unique<SimulatedSessionLock>();
    return std::make_unique<NativeSessionLock>(Platform::current().get<DistributedNotificationCenter>());
}

NativeSessionLock::NativeSessionLock(DistributedNotificationCenter& centre, QDBusConnection systemBus,
                                     QDBusConnection sessionBus)
    : m_centre(centre), m_system(std::move(systemBus)), m_session(std::move(sessionBus))
{
    if (m_session.isConnected()) {
        // Connected by each screen saver's name, so only the name's current owner is heard.
        for (const auto& s : screenSavers)
            m_session.connect(QString::fromLatin1(s.name), QString::fromLatin1(s.path), QString::fromLatin1(s.name),
                              QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
    }
    if (!m_system.isConnected()) {
        qCWarning(lcSessionLock) << "no system bus; the session's lock is not followed";
        m_answered = true;
        return;
    }
    findSession();
}

void NativeSessionLock::findSession()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(login1, managerPath, managerInterface,
                                                      QStringLiteral("GetSessionByPID"));
    ask << uint(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(ask, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            qCWarning(lcSessionLock) << "no login session to follow:" << reply.error().message();
            setAnswered();
            return;
        }
        watchSession(reply.value().path());
    });
}

void NativeSessionLock::watchSession(const QString& path)
{
    m_system.connect(login1, path, properties, QStringLiteral("PropertiesChanged"), this,
                     SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get = QDBusMessage::createMethodCall(login1, path, properties, QStringLiteral("Get"));
    get << sessionInterface << lockedHint;
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(get, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *watcher;
        const QVariant value = reply.isError() ? QVariant() : reply.value().variant();
        // The state at start is the probe's answer; it is not announced.
        if (value.typeId() == QMetaType::Bool) m_locked = value.toBool();
        else qCWarning(lcSessionLock) << "the session's LockedHint cannot be read";
        setAnswered();
    });
}

void NativeSessionLock::setAnswered()
{
    if (std::exchange(m_answered, true)) return;
    emit answered();
}

void NativeSessionLock::sessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                 const QStringList&)
{
    if (interface != sessionInterface) return;
    const QVariant value = changed.value(lockedHint);
    if (value.typeId() == QMetaType::Bool) setLocked(value.toBool());
}

void NativeSessionLock::setLocked(bool locked)
{
    if (locked == m_locked) return;
    m_locked = locked;
    if (locked) {
        m_centre.deliverLocally(QString::fromLatin1(screenIsLocked));
        m_centre.deliverLocally(QString::fromLatin1(screenLockUIIsShown));
    } else {
        m_centre.deliverLocally(QString::fromLatin1(screenIsUnlocked));
    }
}

void NativeSessionLock::screenSaverActiveChanged(bool active)
{
    // While locked the screen saver is the locker's own; the lock carries it.
    if (m_locked) return;
    m_centre.deliverLocally(QString::fromLatin1(active ? screensaverDidStart : screensaverDidStop));
}
