#include "Orvane/LockScreen/LockManager.h"

#include "Orvane/App/ScreenManager.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/SessionLock/SessionLock.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcLock, "com.pruvelkaston.Orvane.LockManager")

LockManager::LockManager(SettingsStore& settings, DistributedNotificationCenter& distributed, Scheduler& scheduler,
                         QObject* parent)
    : QObject(parent), m_settings(settings), m_scheduler(scheduler)
{
    connect(&distributed, &DistributedNotificationCenter::received, this, [this](const QString& name, const QString&) {
        bool changed = false;
        if (name == QLatin1String("com.apple.screenIsLocked")) changed = m_isLocked.set(true);
        else if (name == QLatin1String("com.apple.screenIsUnlocked")) changed = m_isLocked.set(false);
        else if (name == QLatin1String("com.apple.screensaver.didstart")) changed = m_hasScreensaver.set(true);
        else if (name == QLatin1String("com.apple.screensaver.didstop")) changed = m_hasScreensaver.set(false);
        // The notch's visibility depends on both flags.
        if (changed) ScreenManager::refreshNotches();
    });
}

LockManager& LockManager::shared()
{
    static LockManager* instance = [] {
        // The session's lock source posts the lock notifications this model follows.
        Platform::current().get<SessionLock>();
        return new LockManager(SettingsStore::shared(), Platform::current().get<DistributedNotificationCenter>(),
                               Scheduler::main());
    }();
    return *instance;
}

LockManager* LockManager::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

bool LockManager::isSessionLocked() { return Platform::current().get<SessionLock>().isSessionLocked(); }

bool LockManager::isLockScreenActive() const
{
    return m_settings.get(SettingsKeys::enableLockScreen) && isLocked()
        && (m_settings.get(SettingsKeys::showOnScreenSaver) || !hasScreensaver());
}

double LockManager::nowPlayingWidgetBottomFraction(int userAccountCount, bool hasMessage, bool hasAvatar)
{
    if (userAccountCount == 3) return 0.255;
    if (userAccountCount >= 2) return 0.1975;
    if (hasMessage) return 0.25;
    if (hasAvatar) return 0.21;
    return 0.14;
}

double LockManager::nowPlayingWidgetBottomOffset(double screenHeight) const
{
    return screenHeight * nowPlayingWidgetBottomFraction(userAccountCount(), hasMessage(), hasAvatar())
        + m_settings.get(SettingsKeys::nowPlayingWidgetOffset);
}

void LockManager::startKeepAwake(const QString& reason)
{
    m_keepAwakeRelease.cancel();
    m_keepAwakeReason = reason;
    qCInfo(lcLock) << "Keep-awake requested (" << reason << "); this platform does not hold the system awake yet";
    const double minutes = m_settings.get(SettingsKeys::keepAwake);
    m_keepAwakeRelease = m_scheduler.after(minutes * 60.0, [self = QPointer(this)] {
        if (self) self->stopKeepAwake();
    });
}

void LockManager::stopKeepAwake()
{
    m_keepAwakeRelease.cancel();
    m_keepAwakeRelease = {};
    m_keepAwakeReason.reset();
}
