#pragma once

#include "Platform/Platform.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>

// Sleep, wake and the user session becoming active or inactive. Natively from
// logind: the manager's PrepareForSleep and this session's Active property.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    static std::unique_ptr<SessionEvents> create(Platform::Mode mode);

signals:
    void willSleep();
    void didWake();
    void sessionDidResignActive();
    void sessionDidBecomeActive();
};

class SimulatedSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    void setSleeping(bool sleeping);
    void setSessionActive(bool active);
    bool isSleeping() const { return m_sleeping; }
    bool isSessionActive() const { return m_active; }

private:
    bool m_sleeping = false;
    bool m_active = true;
};

// logind on the system bus (or the bus a test hands in). Without logind it
// logs one line and stays silent.
class LogindSessionEvents final : public SessionEvents {
    Q_OBJECT
public:
    explicit LogindSessionEvents(QDBusConnection bus = QDBusConnection::systemBus());

signals:
    // The lookup of this process's login session has ended, found (and its state read) or not.
    void sessionLookupFinished();

private slots:
    void prepareForSleep(bool start);
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void watchSession(const QString& path);
    QDBusConnection m_bus;
    bool m_active = true;
};
