#pragma once

// The lock model over the simulated platform, with real notch controllers on two
// simulated displays, a recording helper link and neighbours the test sets, in
// virtual time.
#include "Orvane/LockScreen/LockManager.h"
#include "Orvane/LockScreen/LockNeighbours.h"
#include "Orvane/Notch/NotchCoordinator.h"
#include "Orvane/Notch/StateMachineFixture.h"
#include "Orvane/NowPlaying/SimulatedHelperProxy.h"
#include "Platform/LockScreenOverlay/LockScreenOverlay.h"
#include "Platform/LoginWindow/LoginWindow.h"
#include "Platform/Notifications/DistributedNotificationCenter.h"
#include "Platform/PowerAssertions/PowerAssertions.h"
#include "Platform/SessionLock/SessionLock.h"
#include "Platform/SystemEvents/SystemEvents.h"
#include "Platform/UserAccounts/UserAccounts.h"

#include <QCoreApplication>
#include <QStringList>

struct FakeLockNeighbours final : LockNeighbours {
    NotchCoordinator* notch = nullptr;
    int calendarStatus = 0;
    bool weatherAlways = false;
    bool upcomingEvent = false;
    bool nowPlaying = false;
    HelperProtocolProxy* link = nullptr;
    std::optional<bool> wallpaperAnswer;
    QStringList calls;   // sounds, panel and notch refreshes, in order
    QList<QRectF> sampled;

    NotchCoordinator* coordinator() override { return notch; }
    int calendarAuthorizationStatus() override { return calendarStatus; }
    bool isWeatherAuthorizedAlways() override { return weatherAlways; }
    bool shouldShowUpcomingEventActivity() override { return upcomingEvent; }
    bool shouldShowNowPlaying() override { return nowPlaying; }
    HelperProtocolProxy* helper() override { return link; }
    void loadAlertSound(const QString& name, const QString& type) override { calls << "load " + name + "." + type; }
    void playAlertSound(const QString& name) override { calls << "play " + name; }
    void refreshNotches() override { calls << "refreshNotches"; }
    std::optional<bool> sampleWallpaperIsNearlyWhite(const ScreenInfo& screen, const QRectF& rect) override
    {
        calls << "sample " + screen.uuid;
        sampled << rect;
        return wallpaperAnswer;
    }
    void showPanel() override { calls << "showPanel"; }
    void hidePanel() override { calls << "hidePanel"; }
    void repositionPanel(const ScreenInfo& screen) override { calls << "reposition " + screen.uuid; }
};

struct LockFixture {
    using LiveActivity = NotchController::LiveActivity;
    static inline const QString builtIn = QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230");
    static inline const QString external = QStringLiteral("5E8F1A20-4B3C-4D2E-9F10-AA11BB22CC33");

    explicit LockFixture(bool start = true)
    {
        for (const QString& key : settings->storedValues().keys()) settings->setStoredValue(key, QJsonValue::Undefined);
        sessionLock().answer(false);
        auto parsed = SimulatedScreens::parse(QStringLiteral(
            R"([{"uuid":"%1","frame":[0,0,1512,982],"builtIn":true,"main":true,
                 "notch":{"safeAreaTop":38,"leftWidth":662,"rightWidth":662}},
                {"uuid":"%2","frame":[1512,0,1920,1080],"main":false}])").arg(builtIn, external).toUtf8());
        screens().setScreens(*parsed);
        coordinator = std::make_unique<NotchCoordinator>(scheduler, screens(), *settings, notchNeighbours);
        coordinator->reloadDisplays(false);
        scheduler.advance(5);
        neighbours.notch = coordinator.get();
        neighbours.link = &helper;
        if (start) this->start();
    }
    ~LockFixture()
    {
        lock.reset();
        coordinator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One platform, settings file and clock for the whole run: the notch's views
    // make the application's shared models on first use, and those keep them.
    struct Environment {
        Environment()
        {
            Platform::reset(Platform::Mode::simulated);
            Scheduler::setMain(&scheduler);
            Clock::setMain(&clock);
            settings = std::make_unique<SettingsStore>(dir.filePath("com.pruvelkaston.Orvane.json"));
            SettingsStore::setShared(settings.get());
        }
        QTemporaryDir dir;
        ManualScheduler scheduler;
        SettableClock clock;
        std::unique_ptr<SettingsStore> settings;
    };
    static Environment& envOf()
    {
        static auto* environment = new Environment;
        return *environment;
    }
    template <class S>
    S& get()
    {
        return Platform::current().get<S>();
    }
    SimulatedScreens& screens() { return static_cast<SimulatedScreens&>(get<Screens>()); }
    SimulatedPowerAssertions& power() { return powerService; }
    SimulatedLoginWindow& loginWindow() { return loginWindowService; }
    SimulatedUserAccounts& accounts() { return accountsService; }
    SimulatedSessionLock& sessionLock() { return static_cast<SimulatedSessionLock&>(get<SessionLock>()); }
    void setSessionLocked(bool locked) { sessionLock().setLocked(locked); }

    void start()
    {
        lock = std::make_unique<LockManager>(LockManager::Services{
            *settings, distributed, scheduler, get<SessionLock>(), get<SystemEvents>(),
            screens(), powerService, *overlay, loginWindowService, accountsService,
            neighbours, [](std::function<void()> work) { work(); }});
        // The notch reads the lock state as the application's notch neighbours do.
        QObject::connect(lock.get(), &LockManager::isLockedChanged, lock.get(), [this] { syncNotch(); });
        QObject::connect(lock.get(), &LockManager::hasScreensaverChanged, lock.get(), [this] { syncNotch(); });
        lock->checkLockedAtLaunch();
        syncNotch();
    }
    void syncNotch()
    {
        notchNeighbours.locked = lock->isLocked();
        notchNeighbours.lockScreenActive = lock->isLockScreenActive();
    }
    void post(const char* name) { distributed.post(QString::fromLatin1(name), QString()); }
    void lockScreen()
    {
        setSessionLocked(true);
        post(SessionLock::screenIsLocked);
        post(SessionLock::screenLockUIIsShown);
    }
    void unlockScreen()
    {
        setSessionLocked(false);
        post(SessionLock::screenIsUnlocked);
    }
    void advance(double seconds) { scheduler.advance(seconds); }
    LiveActivity activityOn(const QString& uuid)
    {
        NotchController* c = coordinator->controllersByDisplayUUID().value(uuid);
        return c && c->hasLiveActivity() ? c->liveActivity() : LiveActivity::none;
    }
    QStringList helperRequests() const { return helper.requests(); }
    // Only one kind of widget allowed; every other off.
    void allowOnly(const Key<bool>* key)
    {
        for (const Key<bool>* k : {&SettingsKeys::allowBatteryWidgetWhenLocked, &SettingsKeys::allowConnectivityWidgetWhenLocked,
                                   &SettingsKeys::allowFocusWidgetWhenLocked, &SettingsKeys::allowNowPlayingWidgetWhenLocked,
                                   &SettingsKeys::allowCalendarWidgetWhenLocked, &SettingsKeys::allowWeatherWidgetWhenLocked})
            settings->set(*k, k == key);
    }

    ManualScheduler& scheduler = envOf().scheduler;
    std::unique_ptr<SettingsStore>& settings = envOf().settings;
    FakeNotchNeighbours notchNeighbours;
    std::unique_ptr<NotchCoordinator> coordinator;
    SimulatedHelperProxy helper{scheduler};
    FakeLockNeighbours neighbours;
    // The model's own, so the application's shared lock model (which the notch's
    // views may make) hears none of it.
    DistributedNotificationCenter distributed;
    SimulatedPowerAssertions powerService;
    SimulatedLoginWindow loginWindowService;
    SimulatedUserAccounts accountsService;
    std::unique_ptr<LockScreenOverlay> overlay = std::make_unique<SimulatedLockScreenOverlay>();
    std::unique_ptr<LockManager> lock;
};
