#pragma once

#include "Platform/Platform.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

class DistributedNotificationCenter;

// Whether the user's session is locked (the probe), and the lock and screen-saver
// changes posted into the application's distributed notification centre under the
// system's names. Natively logind's LockedHint and the screen saver's ActiveChanged.
class SessionLock : public QObject {
    Q_OBJECT
public:
    static constexpr const char* screenIsLocked = "com.apple.screenIsLocked";
    static constexpr const char* screenIsUnlocked = "com.apple.screenIsUnlocked";
    static constexpr const char* screenLockUIIsShown = "com.apple.screenLockUIIsShown";
    static constexpr const char* screenLockUIIsHidden = "com.apple.screenLockUIIsHidden";
    static constexpr const char* screensaverDidStart = "com.apple.screensaver.didstart";
    static constexpr const char* screensaverDidStop = "com.apple.screensaver.didstop";
    // The six names only this service may post.
    static bool isLockNotification(const QString& name);

    static std::unique_ptr<SessionLock> create(Platform::Mode mode);

    // Locked now, as far as is known; false when nothing could be read.
    virtual bool isSessionLocked() const = 0;
    // Whether the state at start has been read (or found unreadable); until then
    // isSessionLocked() says false for want of an answer.
    virtual bool hasAnswered() const { return true; }

signals:
    // The state at start was read; sent once, when hasAnswered() becomes true.
    void answered();
};

// The probe only: the simulator posts the notifications themselves.
class SimulatedSessionLock final : public SessionLock {
    Q_OBJECT
public:
    bool isSessionLocked() const override { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    bool hasAnswered() const override { return m_answered; }
    // As a lock service whose answer is still on its way; answer() delivers it.
    void awaitAnswer() { m_answered = false; }
    void answer(bool locked)
    {
        m_locked = locked;
        m_answered = true;
        emit answered();
    }

private:
    bool m_locked = false;
    bool m_answered = true;
};

class NativeSessionLock final : public SessionLock {
    Q_OBJECT
public:
    NativeSessionLock(DistributedNotificationCenter& centre, QDBusConnection systemBus = QDBusConnection::systemBus(),
                      QDBusConnection sessionBus = QDBusConnection::sessionBus());

    bool isSessionLocked() const override { return m_locked; }
    bool hasAnswered() const override { return m_answered; }

private slots:
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void screenSaverActiveChanged(bool active);

private:
    void findSession();
    void watchSession(const QString& path);
    void setLocked(bool locked);
    void setAnswered();

    DistributedNotificationCenter& m_centre;
    QDBusConnection m_system;
    QDBusConnection m_session;
    bool m_locked = false;
    bool m_answered = false;
};
