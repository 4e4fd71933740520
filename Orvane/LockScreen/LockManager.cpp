#include "Orvane/LockScreen/LockManager.h"

#include "Orvane/LockScreen/LockNeighbours.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Platform/LockScreenOverlay/LockScreenOverlay.h"
#include "Platform/LoginWindow/LoginWindow.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/PowerAssertions/PowerAssertions.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SessionLock/SessionLock.h"
#include "Platform/SystemEvents/SystemEvents.h"
#include "Platform/UserAccounts/UserAccounts.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlEngine>
#include <QThreadPool>

#include <memory>

Q_LOGGING_CATEGORY(lcLock, "com.pruvelkaston.Orvane.LockManager")

namespace {
LockManager::Services platformServices(SettingsStore& settings, DistributedNotificationCenter& distributed,
                                       Scheduler& scheduler, LockNeighbours& neighbours, bool inBackground)
{
    auto& p = Platform::current();
    return {settings,
            distributed,
            scheduler,
            p.get<SessionLock>(),
            p.get<SystemEvents>(),
            p.get<Screens>(),
            p.get<PowerAssertions>(),
            p.get<LockScreenOverlay>(),
            p.get<LoginWindow>(),
            p.get<UserAccounts>(),
            neighbours,
            [inBackground](std::function<void()> work) {
                if (inBackground) QThreadPool::globalInstance()->start(std::move(work));
                else work();
            }};
}
}

LockManager::LockManager(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)), m_settings(m_services.settings), m_scheduler(m_services.scheduler)
{
    m_services.neighbours.loadAlertSound(QStringLiteral("lock"), QStringLiteral("caf"));
    m_services.neighbours.loadAlertSound(QStringLiteral("unlock"), QStringLiteral("caf"));
    observeLockState();
    refreshUserAccountCount(false);
    // At once rather than on a later turn: what the model was made with may not
    // outlive that turn where a model is made only to be asked a question.
    refreshWallpaperBrightness();
}

LockManager::LockManager(SettingsStore& settings, DistributedNotificationCenter& distributed, Scheduler& scheduler,
                         QObject* parent)
    // Counts in line: a model without neighbours lives in tests, whose platform may go.
    : LockManager(platformServices(settings, distributed, scheduler, LockNeighbours::inert(), false), parent)
{
}

LockManager::~LockManager()
{
    for (const auto& c : m_connections) disconnect(c);
}

LockManager& LockManager::shared()
{
    static LockManager* instance = [] {
        // The session's lock source posts the lock notifications this model follows.
        Platform::current().get<SessionLock>();
        return new LockManager(platformServices(SettingsStore::shared(),
                                                Platform::current().get<DistributedNotificationCenter>(),
                                                Scheduler::main(), LockNeighbours::application(), true));
    }();
    // Outside the one-time creation: what a locked session sets in motion asks
    // other models, which may ask for this one in turn.
    static bool checked = false;
    if (!checked) {
        checked = true;
        instance->checkLockedAtLaunch();
    }
    return *instance;
}

LockManager* LockManager::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(&shared(), QQmlEngine::CppOwnership);
    return &shared();
}

void LockManager::checkLockedAtLaunch()
{
    SessionLock& lock = m_services.sessionLock;
    if (lock.hasAnswered()) {
        if (isSessionLockedNow()) handleLockedAtLaunch();
        return;
    }
    // The lock state is read asynchronously: decide on the answer, once. A lock that was
    // announced before it has been handled as a lock already.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(&lock, &SessionLock::answered, this, [this, once] {
        disconnect(*once);
        if (isSessionLockedNow() && !isLocked()) handleLockedAtLaunch();
    });
}

bool LockManager::isSessionLocked() { return Platform::current().get<SessionLock>().isSessionLocked(); }

bool LockManager::isSessionLockedNow() const { return m_services.sessionLock.isSessionLocked(); }

bool LockManager::isLockScreenActive() const
{
    return m_settings.get(SettingsKeys::enableLockScreen) && isLocked()
        && (m_settings.get(SettingsKeys::showOnScreenSaver) || !hasScreensaver());
}

// Subscriptions

void LockManager::observeLockState()
{
    auto& d = m_services.distributed;
    m_connections << connect(&d, &DistributedNotificationCenter::received, this,
                             [this](const QString& name, const QString&) {
                                 if (name == QLatin1String(SessionLock::screensaverDidStart)) handleScreensaverDidStart();
                                 else if (name == QLatin1String(SessionLock::screensaverDidStop)) handleScreensaverDidStop();
                                 else if (name == QLatin1String(SessionLock::screenLockUIIsShown)) handleLockUIShown();
                                 else if (name == QLatin1String(SessionLock::screenLockUIIsHidden)) handleLockUIHidden();
                                 else if (name == QLatin1String(SessionLock::screenIsLocked)) playLockSound();
                                 else if (name == QLatin1String(SessionLock::screenIsUnlocked)) {
                                     playUnlockSound();
                                     handleUnlock();
                                 }
                             });
    m_connections << connect(&m_services.systemEvents, &SystemEvents::screensDidSleep, this,
                             [this] { m_isSleeping.set(true); });
    m_connections << connect(&m_services.systemEvents, &SystemEvents::screensDidWake, this,
                             [this] { m_isSleeping.set(false); });
    m_connections << connect(&m_services.screens, &Screens::screenParametersChanged, this,
                             &LockManager::handleScreenParametersChange);
}

// Transitions

void LockManager::handleLockStateChange()
{
    if (!m_settings.get(SettingsKeys::enableLockScreen)) {
        m_isLocked.set(true);
        m_scheduler.post([self = QPointer(this)] {
            if (self) self->resetNotchesForDisabledLayer();
        });
        return;
    }
    m_lockDebounce.cancel();
    m_unlockDebounce.cancel();
    m_isLocked.set(true);
    refreshUserAccountCount(false);
    m_scheduler.post([self = QPointer(this)] {
        if (self) self->refreshWallpaperBrightness();
    });
    updateLockScreenVisibility();
    m_lockDebounce = m_scheduler.after(0.2, [self = QPointer(this)] {
        if (self) self->presentLockActivity(true);
    });
}

void LockManager::handleLockedAtLaunch()
{
    m_isLocked.set(true);
    if (!isLockScreenActive()) return;
    updateLockScreenVisibility();
    m_lockDebounce = m_scheduler.after(0.2, [self = QPointer(this)] {
        if (self) self->presentLockActivity(false);
    });
}

void LockManager::handleLockUIShown()
{
    m_screensaverPresentationTask.cancel();
    m_hasScreensaver.set(false);
    m_services.neighbours.refreshNotches();
    handleLockStateChange();
}

void LockManager::handleLockUIHidden()
{
    m_screensaverPresentationTask.cancel();
    if (!isSessionLockedNow()) {
        handleUnlock();
        return;
    }
    // A hidden lock interface on a locked session counts as a running screen saver.
    m_hasScreensaver.set(true);
    if (!m_settings.get(SettingsKeys::showOnScreenSaver)) {
        m_isLocked.set(true);
        hideLockScreen();
        m_lockDebounce.cancel();
        m_unlockDebounce.cancel();
        m_scheduler.post([self = QPointer(this)] {
            if (self) self->withdrawLockActivity();
        });
        return;
    }
    handleLockStateChange();
    m_services.neighbours.refreshNotches();
}

void LockManager::handleScreensaverDidStart()
{
    m_hasScreensaver.set(true);
    m_screensaverPresentationTask.cancel();
    if (!m_settings.get(SettingsKeys::showOnScreenSaver)) {
        hideLockScreen();
        m_lockDebounce.cancel();
        m_scheduler.post([self = QPointer(this)] {
            if (self) self->withdrawLockActivity();
        });
        return;
    }
    m_screensaverPresentationTask = m_scheduler.after(0.35, [self = QPointer(this)] {
        if (!self || !self->hasScreensaver() || !self->m_settings.get(SettingsKeys::showOnScreenSaver)) return;
        self->handleLockStateChange();
    });
}

void LockManager::handleScreensaverDidStop()
{
    m_screensaverPresentationTask.cancel();
    m_hasScreensaver.set(false);
    // A screen saver presented over an unlocked session leaves nothing to unlock
    // later: no unlock notification follows, so its end is the unlock.
    if (isLocked() && !isSessionLockedNow()) {
        handleUnlock();
        return;
    }
    m_services.neighbours.refreshNotches();
}

void LockManager::handleUnlock()
{
    m_screensaverPresentationTask.cancel();
    if (!isLocked() && !hasScreensaver() && !isVisible()) return;
    m_hasScreensaver.set(false);
    if (isLocked() && m_settings.get(SettingsKeys::enableLockScreen)) {
        hideLockScreen();
        m_lockDebounce.cancel();
        m_unlockDebounce.cancel();
        withAnimation(m_scheduler, Animation::springWithDuration(0.35, 0.3), [this] { m_isLocked.set(false); });
        m_scheduler.post([self = QPointer(this)] {
            if (!self) return;
            self->clearHiddenLockActivity();
            self->updateNotchVisibility();
        });
        m_unlockDebounce = m_scheduler.after(0.475, [self = QPointer(this)] {
            if (self) self->restoreActivityAfterUnlock();
        });
        return;
    }
    m_lockDebounce.cancel();
    m_unlockDebounce.cancel();
    m_isLocked.set(false);
    // The layer never outlives the lock, nor does keeping the display awake for it.
    hideLockScreen();
    stopKeepAwake();
    m_scheduler.post([self = QPointer(this)] {
        if (!self) return;
        self->clearHiddenLockActivity();
        self->restoreActivityAfterUnlock();
        self->updateNotchVisibility();
    });
}

// Sounds

void LockManager::playLockSound()
{
    if (m_settings.get(SettingsKeys::playSoundOnLock) && !isSleeping())
        m_services.neighbours.playAlertSound(QStringLiteral("lock"));
}

void LockManager::playUnlockSound()
{
    if (m_settings.get(SettingsKeys::playSoundOnUnlock)) m_services.neighbours.playAlertSound(QStringLiteral("unlock"));
}
