#pragma once

#include "Runtime/Observable.h"
#include "Runtime/TaskHandle.h"

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class DistributedNotificationCenter;
class LockNeighbours;
class LockScreenOverlay;
class LoginWindow;
class PowerAssertions;
class QJSEngine;
class QQmlEngine;
class Scheduler;
class Screens;
class SessionLock;
class SettingsStore;
class SystemEvents;
class UserAccounts;
struct ScreenInfo;

// Whether the user's session is locked, a screen saver runs or the displays
// sleep, and everything the application does around the lock screen: the
// widget layer over it, the notch's hand-over to the lock activity and back,
// the lock and unlock sounds, keep-awake, and what the login window shows.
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
    struct Services {
        SettingsStore& settings;
        DistributedNotificationCenter& distributed;
        Scheduler& scheduler;
        SessionLock& sessionLock;
        SystemEvents& systemEvents;
        Screens& screens;
        PowerAssertions& power;
        LockScreenOverlay& overlay;
        LoginWindow& loginWindow;
        UserAccounts& accounts;
        LockNeighbours& neighbours;
        // Runs work off the main thread (the directory query).
        std::function<void(std::function<void()>)> runInBackground;
    };

    explicit LockManager(Services services, QObject* parent = nullptr);
    // The platform's services and no neighbours: nothing is drawn, played or sent.
    LockManager(SettingsStore& settings, DistributedNotificationCenter& distributed, Scheduler& scheduler,
                QObject* parent = nullptr);
    ~LockManager() override;
    static LockManager& shared();
    static LockManager* create(QQmlEngine*, QJSEngine*);
    // Handles a session already locked when the model starts (the shared model
    // runs it right after its creation), as soon as the lock state has been read.
    void checkLockedAtLaunch();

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
    // The last widget visibility reported to the helper program.
    bool isLockScreenWidgetNotificationVisible() const { return m_isLockScreenWidgetNotificationVisible; }

    // The now-playing widget's distance from the bottom of a screen of that height, in points:
    // the login window's own items sit there, so the fraction follows what it shows.
    static double nowPlayingWidgetBottomFraction(int userAccountCount, bool hasMessage, bool hasAvatar);
    Q_INVOKABLE double nowPlayingWidgetBottomOffset(double screenHeight) const;
    // Where the now-playing widget sits on a screen (model coordinates).
    QRectF nowPlayingWidgetFrame(const ScreenInfo& screen) const;
    // The lock-screen widget layer is in charge: enabled, locked, and shown over a screensaver or none runs.
    bool isLockScreenActive() const;

    // Keeps the display awake for the minutes of the keepAwake setting.
    void startKeepAwake(const QString& reason);
    void stopKeepAwake();
    // The minutes a start holds the display awake for a keepAwake value: none for
    // a value that is not a number or not above 0; at most a day; whole minutes.
    static std::optional<qint64> keepAwakeMinutes(double keepAwake);
    static constexpr qint64 longestKeepAwakeMinutes = 1440;

    // Records whether any widget is on screen and tells the helper program when that changes.
    Q_INVOKABLE void setLockScreenWidgetNotificationVisible(bool visible);
    void updateLockScreenVisibility();
    void hideLockScreen();
    void handleScreenParametersChange();

    // The login window's preferences, read again each time the layer shows.
    void refreshLoginPreferences();
    // Reads the preferences once: `done` gets the reader's text, or none when it
    // could not start, wrote no UTF-8 or took longer than the time-out.
    void fetchLoginPreferences(std::function<void(std::optional<QString>)> done);
    static constexpr double loginPreferencesTimeout = 2.0;
    void refreshUserAccountCount(bool adding);
    static int fetchUserAccountCount(const UserAccounts& accounts);
    // A preference's value read as a switch; none when it does not read as one.
    static std::optional<bool> preferenceBool(const QVariant& value);
    // An XML property list's top-level value (a dictionary is a QVariantMap);
    // none, with the reason in *error, when the text is not a property list.
    static std::optional<QVariant> parsePropertyList(const QByteArray& text, QString* error);
    // The names the login window's preferences use for the five things read.
    struct PreferenceKeys {
        static constexpr const char* clock = "showsClock";
        static constexpr const char* messageText = "messageText";
        static constexpr const char* messageEnabled = "showsMessage";
        // In this application's own preferences, used when the dictionary has no switch.
        static constexpr const char* messageEnabledFallback = "loginWindowShowsMessage";
        static constexpr const char* hidePicture = "hidesUserPicture";
        static constexpr const char* extraEntry = "showsOtherUserEntry";
    };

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
    // transitions
    void observeLockState();
    void handleLockStateChange();
    void handleLockedAtLaunch();
    void handleLockUIShown();
    void handleLockUIHidden();
    void handleScreensaverDidStart();
    void handleScreensaverDidStop();
    void handleUnlock();
    void playLockSound();
    void playUnlockSound();
    bool isSessionLockedNow() const;

    // the notch hand-over
    void presentLockActivity(bool collapsingExpanded);
    void collapseExpandedNotches();
    void resetNotchesForDisabledLayer();
    void withdrawLockActivity();
    void clearHiddenLockActivity();
    void restoreActivityAfterUnlock();
    void placeActivity(int activity, bool force);
    void updateNotchVisibility();
    bool isAnyWidgetAllowed() const;

    // probes
    void refreshWallpaperBrightness();
    void applyLoginPreferences(const QString& text);

    Services m_services;
    SettingsStore& m_settings;
    Scheduler& m_scheduler;
    QList<QMetaObject::Connection> m_connections;
    TaskHandle m_lockDebounce;
    TaskHandle m_unlockDebounce;
    TaskHandle m_screensaverPresentationTask;
    TaskHandle m_hideDebounce;
    TaskHandle m_sleepTask;
    quint32 m_idleAssertionID = 0;
    quint32 m_noDisplayAssertionID = 0;
    quint32 m_preventUserIdleDisplayAssertionID = 0;
    bool m_isLockScreenWidgetNotificationVisible = false;
    bool m_loggedUnsupportedOverlay = false;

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
};
