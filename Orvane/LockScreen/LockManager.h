#pragma once

#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QString>

class DistributedNotificationCenter;
class Scheduler;
class SettingsStore;

// The lock and screen-saver state of the user's session, from the system's
// lock and screen-saver notifications.
class LockManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY isLockedChanged)
    Q_PROPERTY(bool hasScreensaver READ hasScreensaver NOTIFY hasScreensaverChanged)
public:
    LockManager(SettingsStore& settings, DistributedNotificationCenter& distributed, Scheduler& scheduler,
                QObject* parent = nullptr);
    static LockManager& shared();

    bool isLocked() const { return m_isLocked.value(); }
    // Whether the login session is locked right now, from the session's lock source.
    static bool isSessionLocked();
    bool hasScreensaver() const { return m_hasScreensaver.value(); }
    // The lock-screen widget layer is in charge: enabled, locked, and shown over a screensaver or none runs.
    bool isLockScreenActive() const;

    // Keeping the system awake while locked is not provided on this platform
    // yet: the request is recorded (and ends after keepAwake minutes), nothing more.
    void startKeepAwake(const QString& reason);
    void stopKeepAwake();
    bool isKeepAwakeRequested() const { return m_keepAwakeReason.has_value(); }

signals:
    void isLockedChanged();
    void hasScreensaverChanged();

private:
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    Observable<bool> m_isLocked{this, &LockManager::isLockedChanged, false};
    Observable<bool> m_hasScreensaver{this, &LockManager::hasScreensaverChanged, false};
    std::optional<QString> m_keepAwakeReason;
    TaskHandle m_keepAwakeRelease;
};
