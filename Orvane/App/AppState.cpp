#include "Orvane/App/AppState.h"

#include "Orvane/App/ShellServices.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/AppInfo.h"
#include "Orvane/Settings/AttributedString.h"
#include "Orvane/Settings/CallbackMenu.h"
#include "Orvane/Settings/SettingsKeys.h"
#include "Orvane/Settings/SettingsStore.h"
#include "Orvane/Settings/SymbolImage.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Screens/BuiltInDisplay.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Platform/Tray/StatusTray.h"
#include "Runtime/Animation.h"
#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

Q_LOGGING_CATEGORY(lcAppState, "com.pruvelkaston.Orvane.AppState")

using LiveActivity = NotchController::LiveActivity;

AppState::AppState(Collaborators collaborators, QObject* parent) : QObject(parent), m_c(collaborators)
{
    m_c.scheduler.post([self = QPointer(this)] {
        if (self) self->launch();
    });
}

AppState::~AppState() { *m_alive = false; }

AppState& AppState::shared()
{
    auto& platform = Platform::current();
    static AppState* instance = new AppState({
        SettingsStore::shared(),
        Scheduler::main(),
        platform.get<SystemVersion>(),
        platform.get<StatusTray>(),
        platform.get<NetworkPathMonitor>(),
        platform.get<LoginItem>(),
        platform.get<BuiltInDisplay>(),
        platform.get<Screens>(),
        ShellServices::live(),
        MediaManager::shared(),
        CalendarManager::shared(),
        UpdateManager::shared(),
        XPCManager::shared(),
    });
    return *instance;
}

void AppState::post(std::function<void()> task) { m_c.scheduler.post(std::move(task)); }

// launch

void AppState::launch()
{
    if (m_hasLaunched) return;
    m_hasLaunched = true;
    // There is no main menu with "Edit" and "View" items to hide: the application
    // has no menu bar, its commands live in the settings window's menu.
    validateDisplaySelection();
    migrateNowPlayingStyle();
    observeSettings();
    if (m_c.settings.get(SettingsKeys::isFirstLaunch)) {
        post([&services = m_c.services] { services.showOnboarding(); });
    } else {
        startReachabilityMonitor();
    }
    // The status item and its menu are built on a later turn: the first turn of the
    // loop is for answering whoever waits on the launch.
    post([self = QPointer(this)] {
        if (self) self->updateStatusItemVisibility();
    });
}

void AppState::validateDisplaySelection()
{
    auto& s = m_c.settings;
    if (s.get(SettingsKeys::showOnDisplay) == DisplayType::builtInDisplay && !m_c.builtInDisplay.isPresent())
        s.set(SettingsKeys::showOnDisplay, DisplayType::mainScreen);
    if (s.get(SettingsKeys::showOnDisplay) == DisplayType::specificDisplay) {
        const auto uuid = s.get(SettingsKeys::showOnDisplayUUID);
        if (!uuid || uuid->isEmpty()) s.set(SettingsKeys::showOnDisplay, DisplayType::mainScreen);
    }
}

void AppState::migrateNowPlayingStyle()
{
    if (!m_c.systemVersion.isAtLeast(27)) return;
    if (m_c.settings.get(SettingsKeys::nowPlayingStyle) == NowPlayingStyle::frosted)
        m_c.settings.set(SettingsKeys::nowPlayingStyle, NowPlayingStyle::glass);
}

// network path

void AppState::startReachabilityMonitor()
{
    m_c.network.cancel();
    m_lastReachabilityStatus.reset();
    m_reachabilityMonitorStarted = true;
    // Reports may come from any thread; they only queue the handling on the main thread.
    std::weak_ptr<bool> alive = m_alive;
    QPointer<AppState> self(this);
    Scheduler* scheduler = &m_c.scheduler;
    m_c.network.start([alive, self, scheduler](NetworkPathMonitor::Status status) {
        if (alive.expired()) return;
        scheduler->post([self, status] {
            if (self) self->handlePathUpdate(status);
        });
    });
}

void AppState::handlePathUpdate(NetworkPathMonitor::Status status)
{
    if (m_lastReachabilityStatus == status) return;
    m_lastReachabilityStatus = status;
    if (status == NetworkPathMonitor::Status::satisfied) {
        m_c.scheduler.after(2.0, [self = QPointer(this)] {
            if (!self) return;
            self->confirmNetworkSatisfied();
            self->m_c.services.refreshControllers();
        });
        return;
    }
    if (m_c.services.isNetworkSatisfied()) {
        m_c.services.setNetworkSatisfied(false);
        m_c.services.scheduleUpdateChecks();
    }
    m_c.services.refreshControllers();
}

void AppState::confirmNetworkSatisfied()
{
    if (m_lastReachabilityStatus != NetworkPathMonitor::Status::satisfied || m_c.services.isNetworkSatisfied()) return;
    m_c.services.setNetworkSatisfied(true);
    m_c.services.scheduleUpdateChecks();
}

// launch at login

void AppState::applyLaunchAtLogin(bool enabled)
{
    QString error;
    const bool done = enabled ? m_c.loginItem.registerItem(&error) : m_c.loginItem.unregisterItem(&error);
    if (done) return;
    qCWarning(lcAppState) << (enabled ? "Cannot start Orvane at login:" : "Cannot stop starting Orvane at login:")
                          << error;
    // The setting must say what is true, not what was asked for.
    const bool registered = m_c.loginItem.isRegistered();
    if (m_c.settings.get(SettingsKeys::launchAtLogin) != registered)
        m_c.settings.set(SettingsKeys::launchAtLogin, registered);
}

// settings observers

template <class Key, class Handler>
void AppState::subscribe(const Key& key, Handler handler)
{
    // Every change arrives on a later turn of the main loop, never inside the write.
    Scheduler* scheduler = &m_c.scheduler;
    m_cancellables.append(m_c.settings.subscribe(key, this, [scheduler, handler](auto now, auto) {
        scheduler->post([handler, now] { handler(now); });
    }));
}

void AppState::checkNowPlayingObservation()
{
    auto& s = m_c.services;
    if (s.shouldObserveNowPlaying()) {
        if (!s.isNowPlayingObservationEnabled()) {
            s.setNowPlayingObservationEnabled(true);
            s.startHelperNowPlayingObservation();
            s.refreshNowPlaying();
        }
    } else {
        s.stopNowPlayingObservation();
    }
}

void AppState::reevaluateBattery()
{
    auto& s = m_c.services;
    if (s.shouldMonitorBattery()) s.startBatteryTimer();
    else s.cancelBatteryTimer();
}

void AppState::withdrawActivity(LiveActivity activity)
{
    auto& s = m_c.services;
    if (s.hasAnyLiveActivity() && s.liveActivity() == activity) s.hideLiveActivity();
}

void AppState::handOverNowPlaying(bool force)
{
    if (m_c.services.shouldShowNowPlaying()) m_c.services.showNowPlayingActivity(force);
}

void AppState::endQuickPeekIfAny()
{
    if (m_c.services.isAnyQuickPeeking()) m_c.services.endQuickPeeks();
}

void AppState::observeSettings()
{
    using namespace SettingsKeys;
    auto& s = m_c.services;
    auto& settings = m_c.settings;
    auto task = [this](std::function<void()> work) { post(std::move(work)); };

    subscribe(launchAtLogin, [this](bool on) { applyLaunchAtLogin(on); });
    applyLaunchAtLogin(settings.get(launchAtLogin));

    m_cancellables.append(connect(&s, &ShellServices::wallpaperDidChange, this, [this, &s] {
        post([this, &s] { post([&s] { s.resampleBackdropLuminance(); }); });
    }));
    s.startWallpaperMonitor();

    subscribe(hideMenuBarIcon, [this](bool) { updateStatusItemVisibility(); });
    subscribe(hideFromScreenCapture, [task, &s](bool hidden) { task([&s, hidden] { s.setHiddenFromScreenCapture(hidden); }); });
    subscribe(forceSimulatedNotch, [task, &s](bool) { task([&s] { s.reloadDisplays(true); }); });
    auto displayChange = [task, &s](auto) {
        task([&s] {
            s.refreshBrightness();
            s.reloadDisplays(false);
        });
    };
    subscribe(showOnDisplay, displayChange);
    subscribe(showOnDisplayUUID, displayChange);
    subscribe(swipeToDismiss, [task, &s](bool on) {
        task([&s, on] {
            if (!on && s.hasRestorableLiveActivity()) s.restoreLiveActivity();
        });
    });
    subscribe(warnOnLowConnectBattery, [this](bool) { reevaluateBattery(); });
    auto connectivityChange = [this, &s](bool) {
        reevaluateBattery();
        s.updateConnectivityMonitoring();
    };
    subscribe(enableConnectivity, connectivityChange);
    subscribe(enableLockScreen, [this, task, &s](bool) {
        reevaluateBattery();
        s.updateConnectivityMonitoring();
        s.updateFocusMonitoring();
        task([this, &s] {
            checkNowPlayingObservation();
            s.scheduleFetchEvents(0.0);
            s.updateScreenObserver();
            s.updateVisibility();
        });
    });
    subscribe(allowConnectivityWhenLocked, connectivityChange);
    subscribe(allowConnectivityWidgetWhenLocked, [&s](bool) { s.updateConnectivityMonitoring(); });
    subscribe(lowConnectBatteryThreshold, [&s](auto) { s.updateBatteryMonitoring(true); });
    subscribe(enableFocus, [&s](bool) { s.updateFocusMonitoring(); });
    subscribe(enableNowPlaying, [this, task, &settings](bool on) {
        task([this, &settings, on] {
            checkNowPlayingObservation();
            if (on) {
                if (!settings.get(SettingsKeys::enableCalendar))
                    settings.set(SettingsKeys::idleActivity, ExpandedActivity::nowPlaying);
                handOverNowPlaying(false);
            } else {
                if (settings.get(SettingsKeys::enableCalendar))
                    settings.set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
                withdrawActivity(LiveActivity::isPlaying);
            }
        });
    });
    subscribe(songTitleBadge, [task, &s](auto) { task([&s] { s.fetchNowPlayingInfo(); }); });
    auto quickPeekChange = [this, task](bool on) {
        task([this, on] {
            if (!on) endQuickPeekIfAny();
        });
    };
    subscribe(enableQuickPeek, quickPeekChange);
    auto mediaKeysChange = [task, &s](bool) {
        task([&s] {
            s.refreshMediaKeyMonitoring();
            s.reloadDisplays(false);
        });
    };
    subscribe(enableBrightness, mediaKeysChange);
    subscribe(enableVolume, mediaKeysChange);
    subscribe(hideWhileInMissionControl, [this, task, &s](bool) {
        task([this, &s] {
            s.applyMissionControlSetting();
            s.updateScreenObserver();
            post([&s] { s.refreshNotches(); });
        });
    });
    subscribe(hideWhileGaming, [task, &s](bool) {
        s.updateGameMonitoring();
        task([&s] { s.refreshGameNotchVisibility(); });
    });
    subscribe(keepAwake, [&s](double minutes) {
        if (s.isLocked() && minutes > 0.0) s.startKeepAwake(QStringLiteral("Lock Screen"));
        else s.stopKeepAwake();
    });
    subscribe(hideIdleDuration, [&s](double minutes) {
        if (!s.isPlaying()) s.scheduleHideIdle(minutes);
    });
    subscribe(mostRecentActivity, [task, &s, &settings](bool on) {
        task([&s, &settings, on] {
            if (on) {
                const auto activity = s.liveActivity();
                if (activity == LiveActivity::isCalendar)
                    settings.set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
                else if (activity == LiveActivity::isPlaying)
                    settings.set(SettingsKeys::idleActivity, ExpandedActivity::nowPlaying);
            }
            s.refreshIdleActivity();
        });
    });
    auto idleChange = [task, &s](auto) { task([&s] { s.refreshIdleActivity(); }); };
    subscribe(idleActivity, idleChange);
    subscribe(forceEnableActivity, idleChange);
    subscribe(enableCalendar, [this, task, &s, &settings](bool on) {
        if (on) {
            if (!settings.get(SettingsKeys::enableNowPlaying))
                settings.set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
        } else {
            task([this, &s, &settings] {
                if (settings.get(SettingsKeys::enableNowPlaying))
                    settings.set(SettingsKeys::idleActivity, ExpandedActivity::nowPlaying);
                if (!s.shouldShowNowPlaying()) withdrawActivity(LiveActivity::isCalendar);
                else handOverNowPlaying(true);
            });
        }
        task([&s] { s.scheduleFetchEvents(0.0); });
    });
    auto fetchChange = [task, &s](auto) { task([&s] { s.scheduleFetchEvents(0.0); }); };
    subscribe(allowCalendarWidgetWhenLocked, fetchChange);
    subscribe(timeBeforeEvent, [&s](auto) { s.updateNextEventActivity(); });
    subscribe(disableActivityDuringEvents, [&s](auto) { s.updateNextEventActivity(); });
    auto sectionsChange = [task, &s](auto) { task([&s] { s.rebuildSections(); }); };
    subscribe(alwaysShowMonthView, sectionsChange);
    subscribe(useEventIndicators, sectionsChange);
    subscribe(playHourlyChime, [&s](bool on) {
        if (on) s.scheduleHourlyChime();
        else s.cancelHourlyChime();
    });
    subscribe(notifyWhenTimeToLeave, [&s](bool on) {
        if (on) s.updateNextEventActivity();
        else s.resetTimeToLeave();
    });
    auto timeToLeaveChange = [task, &s](auto) { task([&s] { s.updateTimeToLeaveForNextEvent(); }); };
    subscribe(timeToLeaveBuffer, timeToLeaveChange);
    subscribe(timeToLeaveDuration, timeToLeaveChange);
    subscribe(defaultTransportType, timeToLeaveChange);
    subscribe(excludedCalendars, fetchChange);
    subscribe(calendarDisplayModes, [task, &s](auto) {
        task([&s] {
            s.updateNextEventActivity();
            s.scheduleFetchEvents(0.0);
        });
    });
    subscribe(enableCalendarQuickPeek, quickPeekChange);
    subscribe(allowFocusWhenLocked, [&s](bool) { s.updateFocusMonitoring(); });
    subscribe(allowFocusWidgetWhenLocked, [&s](bool) { s.updateFocusMonitoring(); });
    subscribe(allowNowPlayingWidgetWhenLocked, [this, task](bool) { task([this] { checkNowPlayingObservation(); }); });
    subscribe(automaticallyCheckForUpdates, [&s](bool) { s.scheduleUpdateChecks(); });

    s.scheduleUpdateChecks();

    subscribe(earlyBirdUpdates, [this, task, &s, &settings](bool) {
        task([this, &s, &settings] {
            s.resetUpdateState();
            if (!settings.get(SettingsKeys::automaticallyCheckForUpdates)) return;
            // The window follows the check's verdict, which comes later.
            s.checkForUpdates([self = QPointer(this), &s] {
                if (!self) return;
                if (s.isUpdateAvailable()) s.showUpdateWindowIfAvailable();
                else if (s.isUpdateWindowOpen()) self->post([&s] { s.closeUpdateWindow(); });
            });
        });
    });
}
