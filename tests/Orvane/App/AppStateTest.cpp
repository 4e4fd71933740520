#include "RecordingShellServices.h"
#include "ShellFixture.h"

#include "Orvane/App/AppState.h"
#include "Orvane/Calendar/CalendarManager.h"
#include "Orvane/Calendar/CalendarScene.h"
#include "Orvane/NowPlaying/MediaManager.h"
#include "Orvane/NowPlaying/SimulatedHelperProxy.h"
#include "Orvane/NowPlaying/RecordingNowPlayingNeighbours.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/SessionEvents/SessionEvents.h"
#include "Orvane/NowPlaying/XPCManager.h"
#include "Orvane/Settings/CallbackMenu.h"
#include "Orvane/Updates/UpdateManager.h"
#include "Platform/LoginItem/LoginItem.h"
#include "Platform/Permissions/Applications.h"
#include "Platform/Players/Players.h"
#include "Platform/Screens/BuiltInDisplay.h"
#include "Platform/Screens/Screens.h"
#include "Platform/SystemVersion/SystemVersion.h"
#include "Platform/Tray/StatusTray.h"
#include "Platform/Urls/UrlOpener.h"
#include "Platform/Workspace/Workspace.h"
#include "Runtime/Clock.h"

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTest>

namespace {
class RecordingHelper final : public SimulatedHelperProxy {
public:
    using SimulatedHelperProxy::SimulatedHelperProxy;
    QList<double> rates;
    bool delivers = true;
    bool setPlaybackRate(double rate) override
    {
        if (delivers) rates.append(rate);
        return delivers;
    }
};

QStringList titles(const QJsonArray& menu)
{
    QStringList out;
    for (const auto& v : menu) {
        const auto o = v.toObject();
        out.append(o.value("separator").toBool() ? QStringLiteral("---") : o.value("title").toString());
    }
    return out;
}

QJsonObject find(const QJsonArray& menu, const QString& title)
{
    for (const auto& v : menu)
        if (v.toObject().value("title").toString() == title) return v.toObject();
    return {};
}
}

class AppStateTest : public QObject {
    Q_OBJECT

    struct Harness : ShellFixture {
        FixedSystemVersion version;
        SimulatedStatusTray tray;
        SimulatedNetworkPathMonitor network;
        SimulatedLoginItem loginItem;
        SimulatedScreens& screens = dynamic_cast<SimulatedScreens&>(get<Screens>());
        SimulatedBuiltInDisplay builtIn{screens};
        RecordingShellServices services;
        RecordingHelper* helper = new RecordingHelper(scheduler);
        XPCManager xpc{std::unique_ptr<HelperLink>(helper), *settings, scheduler};
        SettableClock clock;
        RecordingNowPlayingNeighbours neighbours;
        SimulatedSessionEvents sessionEvents;
        SimulatedHttpClient http;
        MediaManager media{{*settings, get<Workspace>(), xpc, scheduler, clock, neighbours, sessionEvents, http}};
        SimulatedCalendarStore calendarStore;
        SimulatedDirections directions;
        SimulatedSystemEvents systemEvents;
        RecordingSoundOutput soundOutput;
        SoundManager sounds{soundOutput, scheduler};
        RecordingCalendarNeighbours calendarNeighbours;
        CalendarManager calendar{{*settings, get<Applications>(), get<UrlOpener>(), scheduler, clock, calendarStore,
                                  directions, systemEvents, sessionEvents, sounds, calendarNeighbours}};
        UpdateManager updates{*settings, scheduler};
        std::unique_ptr<AppState> state;

        explicit Harness(bool firstLaunch = false, QVersionNumber v = QVersionNumber(15, 0)) : version(v)
        {
            settings->set(SettingsKeys::isFirstLaunch, firstLaunch);
        }
        void launch()
        {
            state = std::make_unique<AppState>(AppState::Collaborators{*settings, scheduler, version, tray, network,
                                                                       loginItem, builtIn, screens, services, media,
                                                                       calendar, updates, xpc});
            scheduler.runUntilIdle();
        }
        QJsonArray menu() { return state->statusMenuJson(); }
    };

private slots:
    void firstLaunchOpensOnboardingWithoutNetworkMonitor()
    {
        Harness h(true);
        h.launch();
        QVERIFY(h.services.calls.contains("showOnboarding"));
        QVERIFY(!h.state->isReachabilityMonitorRunning());
        QVERIFY(!h.network.isStarted());
        QVERIFY(h.tray.isVisible());
        h.scheduler.advance(5);
        QVERIFY(!h.services.calls.contains("refreshControllers"));
        QVERIFY(!h.services.networkSatisfied);
    }

    void laterLaunchWaitsForTheNetwork()
    {
        Harness h;
        h.launch();
        QVERIFY(!h.services.calls.contains("showOnboarding"));
        QCOMPARE(h.state->lastReachabilityStatus(), NetworkPathMonitor::Status::satisfied);
        h.services.take();
        h.scheduler.advance(1.9);
        QVERIFY(h.services.calls.isEmpty());
        h.scheduler.advance(0.1);
        QCOMPARE(h.services.calls,
                 QStringList({"setNetworkSatisfied(true)", "scheduleUpdateChecks", "refreshControllers"}));

        h.services.take();
        h.network.setStatus(NetworkPathMonitor::Status::satisfied);   // same status: nothing
        h.scheduler.runUntilIdle();
        QVERIFY(h.services.calls.isEmpty());
        h.network.setStatus(NetworkPathMonitor::Status::unsatisfied);
        h.scheduler.runUntilIdle();
        QCOMPARE(h.services.calls,
                 QStringList({"setNetworkSatisfied(false)", "scheduleUpdateChecks", "refreshControllers"}));

        // Up and down again within the confirmation: the flag stays off, the refresh still runs.
        h.services.take();
        h.network.setStatus(NetworkPathMonitor::Status::satisfied);
        h.scheduler.runUntilIdle();
        h.network.setStatus(NetworkPathMonitor::Status::requiresConnection);
        h.scheduler.advance(2.0);
        QCOMPARE(h.services.calls, QStringList({"refreshControllers", "refreshControllers"}));
        QVERIFY(!h.services.networkSatisfied);
    }

    void laterLaunchWithTheNetworkDownBringsNotchesUpAtOnce()
    {
        Harness h;
        h.network.setStatus(NetworkPathMonitor::Status::unsatisfied);
        h.launch();
        QVERIFY(h.services.calls.contains("refreshControllers"));
    }

    void launchRepairsSettings_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("expectedDisplay");
        QTest::addColumn<QString>("expectedStyle");
        QTest::newRow("built-in on a desktop") << 15 << "builtInDisplay" << "" << "frosted" << "mainScreen" << "frosted";
        QTest::newRow("specific without uuid") << 26 << "specificDisplay" << "" << "frosted" << "mainScreen" << "frosted";
        QTest::newRow("specific, disconnected uuid kept")
            << 27 << "specificDisplay" << "AAAA" << "frosted" << "specificDisplay" << "glass";
        QTest::newRow("clear stays") << 27 << "mainScreen" << "" << "clear" << "mainScreen" << "clear";
    }
    void launchRepairsSettings()
    {
        QFETCH(int, major);
        QFETCH(QString, display);
        QFETCH(QString, uuid);
        QFETCH(QString, style);
        QFETCH(QString, expectedDisplay);
        QFETCH(QString, expectedStyle);
        Harness h(false, QVersionNumber(major, 0));
        h.builtIn.setPresent(false);   // a desktop
        h.settings->setStoredValue("showOnDisplay", display);
        if (!uuid.isEmpty()) h.settings->set(SettingsKeys::showOnDisplayUUID, uuid);
        else h.settings->setStoredValue("showOnDisplayUUID", QString());
        h.settings->setStoredValue("nowPlayingStyle", style);
        h.launch();
        QCOMPARE(rawValue(h.settings->get(SettingsKeys::showOnDisplay)), expectedDisplay);
        QCOMPARE(rawValue(h.settings->get(SettingsKeys::nowPlayingStyle)), expectedStyle);
    }

    void statusItemVisibility()
    {
        Harness before(false, QVersionNumber(15, 0));
        before.settings->set(SettingsKeys::hideMenuBarIcon, true);
        before.launch();
        QVERIFY(!before.tray.isVisible());
        QVERIFY(before.settings->get(SettingsKeys::hideMenuBarIcon));
        before.settings->set(SettingsKeys::hideMenuBarIcon, false);
        before.scheduler.runUntilIdle();
        QVERIFY(before.tray.isVisible());

        Harness later(false, QVersionNumber(26, 0));
        later.settings->set(SettingsKeys::hideMenuBarIcon, true);
        later.launch();
        QVERIFY(later.tray.isVisible());
        QVERIFY(!later.settings->get(SettingsKeys::hideMenuBarIcon));
    }

    void launchAtLoginFollowsTheRealState()
    {
        Harness h;
        h.settings->set(SettingsKeys::launchAtLogin, true);
        h.launch();
        QCOMPARE(h.loginItem.calls, QStringList{"register"});
        QVERIFY(h.loginItem.isRegistered());
        h.settings->set(SettingsKeys::launchAtLogin, false);
        h.scheduler.runUntilIdle();
        QVERIFY(!h.loginItem.isRegistered());

        // A refused registration must not leave the setting claiming a login item.
        h.loginItem.setRefuses(true);
        h.settings->set(SettingsKeys::launchAtLogin, true);
        h.scheduler.runUntilIdle();
        QVERIFY(!h.loginItem.isRegistered());
        QVERIFY(!h.settings->get(SettingsKeys::launchAtLogin));
    }

    void observersReachTheirServices_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("forceSimulatedNotch") << "forceSimulatedNotch" << QJsonValue(true) << QStringList{"reloadDisplays(true)"};
        QTest::newRow("showOnDisplay") << "showOnDisplay" << QJsonValue("allDisplays")
                                       << QStringList{"refreshBrightness", "reloadDisplays(false)"};
        QTest::newRow("hideFromScreenCapture") << "hideFromScreenCapture" << QJsonValue(true)
                                               << QStringList{"setHiddenFromScreenCapture(true)"};
        QTest::newRow("swipeToDismiss off") << "swipeToDismiss" << QJsonValue(false) << QStringList{"restoreLiveActivity"};
        QTest::newRow("enableQuickPeek off") << "enableQuickPeek" << QJsonValue(false) << QStringList{"endQuickPeeks"};
        QTest::newRow("enableQuickPeek on") << "enableQuickPeek" << QJsonValue(true) << QStringList{};
        QTest::newRow("idleActivity") << "idleActivity" << QJsonValue("calendar") << QStringList{"refreshIdleActivity"};
        QTest::newRow("enableVolume") << "enableVolume" << QJsonValue(false)
                                      << QStringList{"refreshMediaKeyMonitoring", "reloadDisplays(false)"};
        QTest::newRow("hideWhileInMissionControl")
            << "hideWhileInMissionControl" << QJsonValue(false)
            << QStringList{"applyMissionControlSetting", "updateScreenObserver", "refreshNotches"};
        QTest::newRow("hideWhileGaming") << "hideWhileGaming" << QJsonValue(true)
                                         << QStringList{"updateGameMonitoring", "refreshGameNotchVisibility"};
        QTest::newRow("songTitleBadge") << "songTitleBadge" << QJsonValue("format") << QStringList{"fetchNowPlayingInfo"};
        QTest::newRow("hideIdleDuration") << "hideIdleDuration" << QJsonValue(5.0) << QStringList{"scheduleHideIdle(5)"};
        QTest::newRow("enableLockScreen")
            << "enableLockScreen" << QJsonValue(false)
            << QStringList{"cancelBatteryTimer", "updateConnectivityMonitoring", "updateFocusMonitoring",
                           "stopNowPlayingObservation", "scheduleFetchEvents(0)", "updateScreenObserver",
                           "updateVisibility"};
        QTest::newRow("keepAwake while unlocked") << "keepAwake" << QJsonValue(10.0) << QStringList{"stopKeepAwake"};
        QTest::newRow("enableConnectivity") << "enableConnectivity" << QJsonValue(false)
                                            << QStringList{"cancelBatteryTimer", "updateConnectivityMonitoring"};
        QTest::newRow("lowConnectBatteryThreshold") << "lowConnectBatteryThreshold" << QJsonValue(10.0)
                                                    << QStringList{"updateBatteryMonitoring(true)"};
        QTest::newRow("enableFocus") << "enableFocus" << QJsonValue(false) << QStringList{"updateFocusMonitoring"};
        QTest::newRow("calendarDisplayModes") << "calendarDisplayModes" << QJsonValue(QJsonArray{"both"})
                                              << QStringList{"updateNextEventActivity", "scheduleFetchEvents(0)"};
        QTest::newRow("timeBeforeEvent") << "timeBeforeEvent" << QJsonValue(15.0) << QStringList{"updateNextEventActivity"};
        QTest::newRow("alwaysShowMonthView") << "alwaysShowMonthView" << QJsonValue(true) << QStringList{"rebuildSections"};
        QTest::newRow("playHourlyChime off") << "playHourlyChime" << QJsonValue(false) << QStringList{"cancelHourlyChime"};
        QTest::newRow("notifyWhenTimeToLeave off") << "notifyWhenTimeToLeave" << QJsonValue(false)
                                                   << QStringList{"resetTimeToLeave"};
        QTest::newRow("timeToLeaveBuffer") << "timeToLeaveBuffer" << QJsonValue(20.0)
                                           << QStringList{"updateTimeToLeaveForNextEvent"};
        QTest::newRow("automaticallyCheckForUpdates") << "automaticallyCheckForUpdates" << QJsonValue(false)
                                                      << QStringList{"scheduleUpdateChecks"};
        QTest::newRow("earlyBirdUpdates with checks on")
            << "earlyBirdUpdates" << QJsonValue(true)
            << QStringList{"resetUpdateState", "checkForUpdates", "closeUpdateWindow"};
    }
    void observersReachTheirServices()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QStringList, expected);
        Harness h;
        h.services.restorable = true;
        h.services.quickPeeking = true;
        h.services.updateWindowOpen = true;
        h.launch();
        h.services.take();
        h.settings->setStoredValue(key, value);
        QVERIFY(h.services.calls.isEmpty());   // delivered on a later turn, never inside the write
        h.scheduler.runUntilIdle();
        QCOMPARE(h.services.calls, expected);
        QCOMPARE(h.state->subscriptionCount(), 46);
    }

    // Early-bird updates check at once; the update window opens on the check's verdict.
    void earlyBirdOpensTheWindowWhenTheCheckFindsAnUpdate()
    {
        Harness h;
        h.launch();
        h.services.holdUpdateChecks = true;
        h.services.take();
        h.settings->set(SettingsKeys::earlyBirdUpdates, true);
        h.scheduler.runUntilIdle();
        QCOMPARE(h.services.calls, (QStringList{"resetUpdateState", "checkForUpdates"}));
        h.services.updateAvailable = true;
        h.services.finishUpdateCheck();
        h.scheduler.runUntilIdle();
        QCOMPARE(h.services.calls, (QStringList{"resetUpdateState", "checkForUpdates", "showUpdateWindowIfAvailable"}));
    }

    void wallpaperChangeResamplesTheBackdrop()
    {
        Harness h;
        h.launch();
        h.services.take();
        emit h.services.wallpaperDidChange();
        QVERIFY(h.services.calls.isEmpty());
        h.scheduler.runUntilIdle();
        QCOMPARE(h.services.calls, QStringList{"resampleBackdropLuminance"});
    }

    void nowPlayingAndCalendarSwitchesHandOver()
    {
        Harness h;
        h.launch();
        h.services.showNowPlaying = true;
        h.services.observeNowPlaying = true;
        h.services.take();
        h.settings->set(SettingsKeys::enableCalendar, false);
        h.scheduler.runUntilIdle();
        QVERIFY(h.services.calls.contains("showNowPlayingActivity(true)"));
        QCOMPARE(h.settings->get(SettingsKeys::idleActivity), ExpandedActivity::nowPlaying);

        h.services.take();
        h.services.anyLiveActivity = true;
        h.services.activity = NotchController::LiveActivity::isPlaying;
        h.settings->set(SettingsKeys::enableCalendar, true);
        h.settings->set(SettingsKeys::enableNowPlaying, false);
        h.scheduler.runUntilIdle();
        QVERIFY(h.services.calls.contains("hideLiveActivity"));
        QCOMPARE(h.settings->get(SettingsKeys::idleActivity), ExpandedActivity::calendar);
    }

    void menuOnFirstLaunch()
    {
        Harness h(true);
        h.launch();
        QCOMPARE(titles(h.menu()), QStringList({"---", "common.version", "---", "---", "menu.quit"}));
        QVERIFY(!h.menu()[1].toObject().value("enabled").toBool());
    }

    void menuWhenIdle()
    {
        Harness h;
        h.launch();
        QCOMPARE(titles(h.menu()), QStringList({"---", "common.display", "---", "---", "common.version",
                                                 "menu.settings", "---", "---", "menu.quit"}));
        const auto display = find(h.menu(), "common.display").value("submenu").toArray();
        QVERIFY(display.size() >= 2);
        QVERIFY(display[0].toObject().value("checked").toBool());   // main screen is the stored choice
    }

    void displayNamesAreShownAsPlainText()
    {
        Harness h;
        h.launch();
        auto screens = SimulatedScreens::defaultScreens();
        screens.first().name = QString::fromUtf8("A&B \u202Eevil\u202C");
        h.screens.setScreens(screens);
        h.scheduler.runUntilIdle();
        const auto display = titles(find(h.menu(), "common.display").value("submenu").toArray());
        QVERIFY2(display.contains("A&B evil"), qPrintable(display.join('|')));
        // No letter of the name turns into a shortcut.
        QMenu* submenu = nullptr;
        for (QAction* a : h.state->statusMenu().actions())
            if (a->text() == "common.display") submenu = a->menu();
        QVERIFY(submenu);
        QStringList texts;
        for (QAction* a : submenu->actions()) texts.append(a->text());
        QVERIFY2(texts.contains("A&&B evil"), qPrintable(texts.join('|')));
    }

    void menuWithMediaAndSpeed()
    {
        Harness h;
        h.settings->set(SettingsKeys::automaticMusicApp, false);
        h.launch();
        h.services.anyLiveActivity = true;
        h.services.activity = NotchController::LiveActivity::isPlaying;
        h.media.setIsPlaying(true);
        h.media.setHasPlaybackSpeed(true);
        h.media.setHasNextSkip(true);
        h.media.setHasPreviousSkip(false);
        h.media.setPlaybackSpeed(1.25);
        h.media.setAppBundleId(QStringLiteral("com.apple.Safari"));
        const auto menu = h.menu();
        QCOMPARE(titles(menu).mid(0, 6), QStringList({"menu.media.pause", "menu.media.next", "menu.media.previous",
                                                       "menu.media.speed", "menu.media.showIn", "---"}));
        QVERIFY(find(menu, "menu.media.next").value("enabled").toBool());
        QVERIFY(!find(menu, "menu.media.previous").value("enabled").toBool());
        const auto speeds = find(menu, "menu.media.speed").value("submenu").toArray();
        QCOMPARE(titles(speeds), QStringList({"0.8x", "1.0x", "1.3x", "1.5x", "1.8x", "2.0x"}));
        QVERIFY(find(speeds, "1.3x").value("checked").toBool());   // 1.25 offered on this system, shown as 1.3
        QCOMPARE(titles(find(menu, "common.source").value("submenu").toArray()).size(), 3);

        // Without a playback speed there is neither a speed entry nor an extra control.
        h.media.setPlaybackSpeed(std::nullopt);
        QVERIFY(!titles(h.menu()).contains("menu.media.speed"));
    }

    // The favourite item is offered while the player runs, and chosen only where it can mark one.
    void favouriteItemIsDisabledWhereThePlayerCannotMarkOne()
    {
        Harness h;
        h.settings->set(SettingsKeys::automaticMusicApp, false);
        h.settings->set(SettingsKeys::musicApp, MusicApp::music);
        h.settings->set(SettingsKeys::controlChoice, ControlType::like);
        h.launch();
        h.services.anyLiveActivity = true;
        h.services.activity = NotchController::LiveActivity::isPlaying;
        auto& players = dynamic_cast<SimulatedPlayers&>(h.get<Players>());
        SimulatedPlayers::Player music;
        music.busName = QStringLiteral("org.mpris.MediaPlayer2.GnomeMusic");
        music.properties = {{"PlaybackStatus", "Playing"}};
        players.setPlayer(music);
        const QJsonObject like = find(h.menu(), title(ControlType::like));
        players.removePlayer(music.busName);
        QVERIFY(!like.isEmpty());
        QVERIFY(!like.value("enabled").toBool());
    }

    void speedIsShownOnlyWhenSent()
    {
        Harness h(false, QVersionNumber(26, 0));
        h.launch();
        QAction entry;
        h.helper->delivers = false;
        h.state->setPlaybackSpeed(1.8, &entry);
        QVERIFY(!h.media.playbackSpeed());
        QVERIFY(entry.text().isEmpty());
        h.helper->delivers = true;
        h.state->setPlaybackSpeed(1.8, &entry);
        QCOMPARE(h.helper->rates, QList<double>{1.8});
        QCOMPARE(h.media.playbackSpeed(), std::optional<double>(1.8));
        QCOMPARE(entry.text(), QStringLiteral("menu.media.speed"));
        QVERIFY(!entry.icon().isNull());
    }

    void speedLabels()
    {
        QCOMPARE(AppState::speedLabel(0.75), QStringLiteral("0.8"));
        QCOMPARE(AppState::speedLabel(1.25), QStringLiteral("1.3"));
        QCOMPARE(AppState::speedLabel(1.3), QStringLiteral("1.3"));
        QCOMPARE(AppState::speedLabel(2.0), QStringLiteral("2.0"));
        QVERIFY(!AppState::speedBadgeImage("1.3", 13.5).isNull());
    }

    void menuWithCalendarMeeting()
    {
        Harness h;
        h.launch();
        h.services.anyLiveActivity = true;
        h.services.activity = NotchController::LiveActivity::isCalendar;
        SimulatedCalendarStore::Description description;
        description.status = CalendarStore::fullAccess;
        description.calendars = {{"work", "Work", QColor(Qt::red), StoredCalendar::Kind::local, false, {}}};
        h.calendarStore.setDescription(description);
        StoredEvent event = CalendarScene::event("e1", h.clock.now().addSecs(300), 15, "Standup");
        event.url = QUrl("https://zoom.us/j/1");
        h.calendarStore.setEvents({event});
        h.settings->set(SettingsKeys::enableCalendar, true);
        h.calendar.refreshAuthorizationStatus();
        h.calendar.scheduleFetchEvents(0);
        // Fetches are spaced after the one that cleared the state at start.
        QTRY_VERIFY((h.scheduler.advance(0.5), h.calendar.nextEventActivity().has_value()));
        const auto menu = h.menu();
        QCOMPARE(titles(menu).mid(0, 3), QStringList({"menu.calendar.join", "menu.calendar.dismissEvent", "---"}));
        auto& urls = dynamic_cast<RecordingUrlOpener&>(h.get<UrlOpener>());
        h.state->statusMenu().actions().first()->trigger();
        QCOMPARE(urls.opened, QList<QUrl>{QUrl("https://zoom.us/j/1")});

        h.calendarStore.setEvents({});
        QTRY_VERIFY((h.scheduler.advance(0.5), !h.calendar.nextEventActivity().has_value()));
        QCOMPARE(titles(h.menu()).first(), QStringLiteral("---"));
    }

    void menuWithUpdate()
    {
        Harness h;
        h.launch();
        // An offer always holds its release.
        h.updates.isNetworkSatisfied = true;
        h.updates.setReleaseFetch([](const UpdateManager::FetchResult& done) {
            done(UpdateManager::Release{QStringLiteral("99.0"), std::nullopt}, {});
        });
        h.updates.checkForUpdates();
        h.scheduler.runUntilIdle();
        QCOMPARE(h.updates.updateState(), UpdateManager::UpdateAvailability::available);
        QCOMPARE(titles(h.menu()).mid(0, 2), QStringList({"common.updateNow", "---"}));
    }
};

QTEST_MAIN(AppStateTest)
#include "AppStateTest.moc"
