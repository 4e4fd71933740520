#pragma once

#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

class DistributedNotificationCenter;
class QJSEngine;
class QQmlEngine;
class Scheduler;
class SettingsStore;

// The lock and screen-saver state of the user's session, from the system's
// lock and screen-saver notifications.
class LockManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY isLockedChanged)
    Q_PROPERTY(bool hasScreensaver READ hasScreensaver NOTIFY hasScreensaverChanged)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isSleeping READ isSleeping NOTIFY isSleepingChanged)
    Q_PROPERTY(bool isAwake READ isAwake NOTIFY isAwakeChanged)
    Q_PROPERTY(bool isWallpaperNearlyWhite READ isWallpaperNearlyWhite NOTIFY isWallpaperNearlyWhiteChanged)
    Q_PROPERTY(bool hasClock READ hasClock NOTIFY hasClockChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY hasMessageChanged)
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY hasAvatarChanged)
    Q_PROPERTY(int userAccountCount READ userAccountCount NOTIFY userAccountCountChanged)
public:
    LockManager(SettingsStore& settings, DistributedNotificationCenter& distributed, Scheduler& scheduler,
                QObject* parent = nullptr);
    static LockManager& shared();
    static LockManager* create(QQmlEngine*, QJSEngine*);

    bool isLocked() const { return m_isLocked.value(); }
    // Whether the login session is locked right now, from the session's lock source.
    static bool isSessionLocked();
    bool hasScreensaver() const { return m_hasScreensaver.value(); }
    // The widget layer is shown over the lock screen.
    bool isVisible() const { return m_isVisible.value(); }
    bool isSleeping() const { return m_isSleeping.value(); }
    bool isAwake() const { return m_isAwake.value(); }
    // The wallpaper under the now-playing widget is nearly white; the widget picks its colours by it.
    bool isWallpaperNearlyWhite() const { return m_isWallpaperNearlyWhite.value(); }
    // What the login window shows below its clock, which the widgets must leave room for.
    bool hasClock() const { return m_hasClock.value(); }
    bool hasMessage() const { return m_hasMessage.value(); }
    bool hasAvatar() const { return m_hasAvatar.value(); }
    int userAccountCount() const { return m_userAccountCount.value(); }

    // The now-playing widget's distance from the bottom of a screen of that height, in points:
    // the login window's own items sit there, so the fraction follows what it shows.
    static double nowPlayingWidgetBottomFraction(int userAccountCount, bool hasMessage, bool hasAvatar);
    Q_INVOKABLE double nowPlayingWidgetBottomOffset(double screenHeight) const;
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
    void isVisibleChanged();
    void isSleepingChanged();
    void isAwakeChanged();
    void isWallpaperNearlyWhiteChanged();
    void hasClockChanged();
    void hasMessageChanged();
    void hasAvatarChanged();
    void userAccountCountChanged();

private:
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    Observable<bool> m_isLocked{this, &LockManager::isLockedChanged, false};
    Observable<bool> m_hasScreensaver{this, &LockManager::hasScreensaverChanged, false};
    Observable<bool> m_isVisible{this, &LockManager::isVisibleChanged, false};
    Observable<bool> m_isSleeping{this, &LockManager::isSleepingChanged, false};
    Observable<bool> m_isAwake{this, &LockManager::isAwakeChanged, false};
    Observable<bool> m_isWallpaperNearlyWhite{this, &LockManager::isWallpaperNearlyWhiteChanged, false};
    Observable<bool> m_hasClock{this, &LockManager::hasClockChanged, true};
    Observable<bool> m_hasMessage{this, &LockManager::hasMessageChanged, false};
    Observable<bool> m_hasAvatar{this, &LockManager::hasAvatarChanged, true};
    Observable<int> m_userAccountCount{this, &LockManager::userAccountCountChanged, 1};
    std::optional<QString> m_keepAwakeReason;
    TaskHandle m_keepAwakeRelease;
};
