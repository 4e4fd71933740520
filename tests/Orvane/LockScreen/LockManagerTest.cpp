// The lock model's transitions, its layer and report, the notch's hand-over and
// keep-awake, over the simulated platform in virtual time.
#include "LockFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using LiveActivity = NotchController::LiveActivity;

class LockManagerTest : public QObject {
    Q_OBJECT
private slots:
    void startLoadsBothSoundsAndFollowsTheDisplaysSleep()
    {
        LockFixture f;
        QCOMPARE(f.neighbours.calls.mid(0, 2), QStringList({"load lock.caf", "load unlock.caf"}));
        f.settings->set(SettingsKeys::playSoundOnLock, true);
        f.neighbours.calls.clear();

        // The lock notification alone changes nothing but the sound.
        f.post(SessionLock::screenIsLocked);
        QVERIFY(!f.lock->isLocked());
        QCOMPARE(f.neighbours.calls, QStringList({"play lock"}));

        static_cast<SimulatedSystemEvents&>(f.get<SystemEvents>()).post("screensDidSleep");
        QVERIFY(f.lock->isSleeping());
        f.post(SessionLock::screenIsLocked);   // silent while the displays sleep
        QCOMPARE(f.neighbours.calls, QStringList({"play lock"}));
        static_cast<SimulatedSystemEvents&>(f.get<SystemEvents>()).post("screensDidWake");
        QVERIFY(!f.lock->isSleeping());
    }

    void lockShowsTheLayerAndTheLockActivityAfterAFifthOfASecond()
    {
        LockFixture f;
        f.neighbours.calls.clear();
        f.lockScreen();
        QVERIFY(f.lock->isLocked());
        QVERIFY(f.lock->isVisible());
        QCOMPARE(f.neighbours.calls.count("showPanel"), 1);
        QCOMPARE(f.neighbours.calls.count("refreshNotches"), 1);
        f.advance(0.19);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::none);
        f.advance(0.02);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isLocked);
        QCOMPARE(f.activityOn(f.external), LiveActivity::none);
    }

    void unlockWithinTheHandOverNeverShowsTheLockActivity()
    {
        LockFixture f;
        f.lockScreen();
        f.advance(0.1);
        f.neighbours.calls.clear();
        f.unlockScreen();
        QCOMPARE(f.neighbours.calls.first(), QStringLiteral("play unlock"));
        QVERIFY(!f.lock->isLocked());
        QVERIFY(!f.lock->isVisible());
        f.advance(0.14);
        QVERIFY(!f.neighbours.calls.contains("hidePanel"));
        f.advance(0.02);   // the panel goes 0.15 s after the fade starts
        QCOMPARE(f.neighbours.calls.count("hidePanel"), 1);
        f.advance(2);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::none);
    }

    void unlockRestoresTheActivityThatQualifies_data()
    {
        QTest::addColumn<bool>("upcoming");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<LiveActivity>("restored");
        QTest::newRow("event") << true << true << LiveActivity::isCalendar;
        QTest::newRow("media") << false << true << LiveActivity::isPlaying;
        QTest::newRow("neither") << false << false << LiveActivity::none;
    }
    void unlockRestoresTheActivityThatQualifies()
    {
        QFETCH(bool, upcoming);
        QFETCH(bool, playing);
        QFETCH(LiveActivity, restored);
        LockFixture f;
        f.lockScreen();
        f.advance(1);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isLocked);
        f.neighbours.upcomingEvent = f.notchNeighbours.upcomingEvent = upcoming;
        f.neighbours.nowPlaying = f.notchNeighbours.nowPlaying = playing;
        f.unlockScreen();
        f.advance(0.47);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isLocked);
        f.advance(0.01);
        f.advance(1);
        QCOMPARE(f.activityOn(f.builtIn), restored);
        // A second unlock notification for the same unlock only plays its sound.
        f.neighbours.calls.clear();
        f.unlockScreen();
        QCOMPARE(f.neighbours.calls, QStringList({"play unlock"}));
    }

    void lockWithinTheRestoreCancelsIt()
    {
        LockFixture f;
        f.lockScreen();
        f.advance(1);
        f.neighbours.upcomingEvent = f.notchNeighbours.upcomingEvent = true;
        f.unlockScreen();
        f.advance(0.3);
        f.lockScreen();
        f.advance(2);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isLocked);
    }

    void screenSaverWithAndWithoutTheLayerOverIt()
    {
        {
            LockFixture f;   // off: the saver hides the layer and withdraws the lock activity
            f.lockScreen();
            f.advance(1);
            f.post(SessionLock::screensaverDidStart);
            QVERIFY(f.lock->hasScreensaver());
            QVERIFY(!f.lock->isVisible());
            f.advance(1);
            QCOMPARE(f.activityOn(f.builtIn), LiveActivity::none);
            QVERIFY(f.lock->isLocked());
        }
        {
            LockFixture f;   // on: presented after 0.35 s, unless it stopped first
            f.settings->set(SettingsKeys::showOnScreenSaver, true);
            f.setSessionLocked(true);
            f.post(SessionLock::screensaverDidStart);
            f.advance(0.3);
            f.post(SessionLock::screensaverDidStop);
            f.advance(1);
            QVERIFY(!f.lock->isLocked());
            QVERIFY(!f.lock->isVisible());

            f.post(SessionLock::screensaverDidStart);
            f.advance(0.34);
            QVERIFY(!f.lock->isVisible());
            f.advance(0.02);
            QVERIFY(f.lock->isLocked());
            QVERIFY(f.lock->isVisible());
            // The session is locked: the saver's end leaves the lock in place.
            f.post(SessionLock::screensaverDidStop);
            f.advance(1);
            QVERIFY(f.lock->isLocked());
            QVERIFY(f.lock->isVisible());
            QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isLocked);
        }
    }

    void screenSaverOverAnUnlockedSessionEndsAsAnUnlock()
    {
        LockFixture f;
        f.settings->set(SettingsKeys::showOnScreenSaver, true);
        f.settings->set(SettingsKeys::keepAwake, 5.0);
        f.post(SessionLock::screensaverDidStart);
        f.advance(1);
        QVERIFY(f.lock->isLocked());
        QVERIFY(f.lock->isVisible());
        QVERIFY(f.lock->isAwake());
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isLocked);

        // No unlock notification follows a saver that never locked.
        f.post(SessionLock::screensaverDidStop);
        QVERIFY(!f.lock->isLocked());
        QVERIFY(!f.lock->isVisible());
        QVERIFY(!f.lock->isAwake());
        QVERIFY(f.power().holds().isEmpty());
        f.advance(1);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::none);
    }

    void lockInterfaceHiddenOnLockedAndUnlockedSessions()
    {
        {
            LockFixture f;
            f.lockScreen();
            f.advance(1);
            f.post(SessionLock::screenLockUIIsHidden);   // still locked: as a screen saver
            QVERIFY(f.lock->isLocked());
            QVERIFY(f.lock->hasScreensaver());
            QVERIFY(!f.lock->isVisible());
            f.advance(1);
            QCOMPARE(f.activityOn(f.builtIn), LiveActivity::none);
        }
        {
            LockFixture f;
            f.lockScreen();
            f.advance(1);
            f.setSessionLocked(false);
            f.post(SessionLock::screenLockUIIsHidden);   // unlocked: as an unlock
            QVERIFY(!f.lock->isLocked());
            QVERIFY(!f.lock->isVisible());
            f.advance(1);
            QCOMPARE(f.activityOn(f.builtIn), LiveActivity::none);
        }
    }

    // Natively the lock state is read after start: the launch waits for the answer.
    void launchWhileLockedShowsTheLayerAndTheActivity_data()
    {
        QTest::addColumn<bool>("answeredLater");
        QTest::newRow("known at start") << false;
        QTest::newRow("read after start") << true;
    }
    void launchWhileLockedShowsTheLayerAndTheActivity()
    {
        QFETCH(bool, answeredLater);
        LockFixture f(false);
        if (answeredLater) f.sessionLock().awaitAnswer();
        else f.setSessionLocked(true);
        f.start();
        if (answeredLater) {
            QVERIFY(!f.lock->isLocked());
            f.sessionLock().answer(true);
        }
        QVERIFY(f.lock->isLocked());
        QVERIFY(f.lock->isVisible());
        f.advance(0.19);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::none);
        f.advance(0.02);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isLocked);
    }

    void disabledLayerWithdrawsWhatTheNotchShows()
    {
        LockFixture f;
        f.settings->set(SettingsKeys::enableLockScreen, false);
        NotchController* c = f.coordinator->controllersByDisplayUUID().value(f.builtIn);
        f.coordinator->showNotification(true, NotchController::Notification::didChangeVolume, false, f.builtIn, {},
                                         0.35, 5);
        f.advance(0.1);
        QVERIFY(c->hasNotification());
        f.lockScreen();
        QVERIFY(f.lock->isLocked());
        QVERIFY(!f.lock->isVisible());
        f.advance(1);
        QVERIFY(!c->hasNotification());
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::none);
        QVERIFY(!f.neighbours.calls.contains("showPanel"));
    }

    void anUnlockNeverLeavesTheLayerShown()
    {
        LockFixture f;
        f.settings->set(SettingsKeys::keepAwake, 10.0);
        f.lockScreen();
        QVERIFY(f.lock->isVisible());
        QVERIFY(f.lock->isAwake());
        // The layer switched off while locked: the unlock takes the plain road.
        f.settings->set(SettingsKeys::enableLockScreen, false);
        f.unlockScreen();
        QVERIFY(!f.lock->isLocked());
        QVERIFY(!f.lock->isVisible());
        QVERIFY(!f.lock->isAwake());
        f.advance(1);
        QCOMPARE(f.neighbours.calls.count("hidePanel"), 1);
    }

    void layerNeedsAWidgetItMayShow()
    {
        LockFixture f;
        f.allowOnly(nullptr);
        f.lockScreen();
        QVERIFY(!f.lock->isVisible());
        f.advance(0.3);   // the rest of the lock goes on
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isLocked);
        f.unlockScreen();
        f.advance(1);

        f.allowOnly(&SettingsKeys::allowCalendarWidgetWhenLocked);
        f.lockScreen();
        QVERIFY(!f.lock->isVisible());   // no full calendar access
        f.unlockScreen();
        f.advance(1);
        f.neighbours.calendarStatus = 3;
        f.lockScreen();
        QVERIFY(f.lock->isVisible());
        f.unlockScreen();
        f.advance(1);

        f.allowOnly(&SettingsKeys::allowWeatherWidgetWhenLocked);
        f.lockScreen();
        QVERIFY(!f.lock->isVisible());
        f.unlockScreen();
        f.advance(1);
        f.neighbours.weatherAlways = true;
        f.lockScreen();
        QVERIFY(f.lock->isVisible());
    }

    void showAndHideHappenOnceAndALockCancelsThePendingRemoval()
    {
        LockFixture f;
        f.settings->set(SettingsKeys::keepAwake, 5.0);
        f.lockScreen();
        f.lock->updateLockScreenVisibility();
        QCOMPARE(f.neighbours.calls.count("showPanel"), 1);
        QCOMPARE(f.power().calls().count("create NoIdleSleepAssertion"), 1);

        f.unlockScreen();
        f.advance(0.1);
        f.lockScreen();   // within the 0.15 s before the panel's removal
        f.advance(1);
        QCOMPARE(f.neighbours.calls.count("hidePanel"), 0);
        QCOMPARE(f.neighbours.calls.count("showPanel"), 2);
        QVERIFY(f.lock->isVisible());

        // Hiding a hidden layer reports nothing and keeps the holds of none.
        f.unlockScreen();
        f.advance(1);
        const QStringList reports = f.helperRequests();
        const QStringList holds = f.power().calls();
        f.lock->hideLockScreen();
        QCOMPARE(f.helperRequests(), reports);
        QCOMPARE(f.power().calls(), holds);
    }

    void theWidgetReportIsSentOncePerChange()
    {
        LockFixture f;
        f.lockScreen();
        f.lock->setLockScreenWidgetNotificationVisible(true);
        f.lock->setLockScreenWidgetNotificationVisible(true);
        QCOMPARE(f.helperRequests(), QStringList({"postLockScreenWidgetIsShown"}));
        f.unlockScreen();   // hiding the layer reports false
        f.lock->setLockScreenWidgetNotificationVisible(false);
        QCOMPARE(f.helperRequests(), QStringList({"postLockScreenWidgetIsShown", "postLockScreenWidgetIsHidden"}));
        QVERIFY(!f.lock->isLockScreenWidgetNotificationVisible());

        // Without a link the flag still moves, and nothing is repeated later.
        f.neighbours.link = nullptr;
        f.lock->setLockScreenWidgetNotificationVisible(true);
        QVERIFY(f.lock->isLockScreenWidgetNotificationVisible());
        f.neighbours.link = &f.helper;
        f.lock->setLockScreenWidgetNotificationVisible(true);
        QCOMPARE(f.helperRequests().size(), 2);
    }

    void restoredActivityGoesToOneOrEveryDisplay()
    {
        for (const bool everyDisplay : {false, true}) {
            LockFixture f;
            if (everyDisplay) {
                f.settings->set(SettingsKeys::showOnDisplay, DisplayType::allDisplays);
                f.coordinator->reloadDisplays(false);
                f.advance(5);
            }
            f.lockScreen();
            f.advance(1);
            f.neighbours.upcomingEvent = f.notchNeighbours.upcomingEvent = true;
            f.unlockScreen();
            f.advance(2);
            QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isCalendar);
            QCOMPARE(f.activityOn(f.external), everyDisplay ? LiveActivity::isCalendar : LiveActivity::none);
        }
    }

    void keepAwakeHoldsForTheWholeMinutesOfTheSetting_data()
    {
        QTest::addColumn<double>("minutes");
        QTest::addColumn<bool>("held");
        QTest::addColumn<double>("releasedAfter");   // seconds
        QTest::newRow("0") << 0.0 << false << 0.0;
        QTest::newRow("negative") << -3.0 << false << 0.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 0.0;
        QTest::newRow("0.5") << 0.5 << true << 0.0;
        QTest::newRow("1.5") << 1.5 << true << 60.0;
        QTest::newRow("10^12") << 1e12 << true << 86400.0;
    }
    void keepAwakeHoldsForTheWholeMinutesOfTheSetting()
    {
        QFETCH(double, minutes);
        QFETCH(bool, held);
        QFETCH(double, releasedAfter);
        LockFixture f;
        f.settings->set(SettingsKeys::keepAwake, minutes);
        f.lockScreen();
        QCOMPARE(f.lock->isAwake(), held);
        if (!held) {
            QVERIFY(f.power().calls().isEmpty());
            return;
        }
        const auto holds = f.power().holds();
        QCOMPARE(holds.size(), 3);
        QCOMPARE(holds[0].type, QStringLiteral("NoIdleSleepAssertion"));
        QCOMPARE(holds[1].type, QStringLiteral("NoDisplaySleepAssertion"));
        QCOMPARE(holds[2].type, QStringLiteral("PreventUserIdleDisplaySleep"));
        QCOMPARE(holds[0].level, 255);
        QCOMPARE(holds[0].name, QStringLiteral("Lock Screen"));
        if (releasedAfter > 0) {
            f.advance(releasedAfter - 0.01);
            QVERIFY(f.lock->isAwake());
        }
        f.advance(0.02);
        QVERIFY(!f.lock->isAwake());
        QVERIFY(f.power().holds().isEmpty());
    }

    void keepAwakeOnlyWhileTheLayerShows()
    {
        LockFixture f;
        f.settings->set(SettingsKeys::keepAwake, 10.0);
        // The settings observer asks while locked but with no layer shown.
        f.allowOnly(nullptr);
        f.lockScreen();
        f.lock->startKeepAwake(QStringLiteral("Lock Screen"));
        QVERIFY(!f.lock->isAwake());
        f.unlockScreen();
        f.advance(1);

        f.allowOnly(&SettingsKeys::allowBatteryWidgetWhenLocked);
        f.lockScreen();
        QVERIFY(f.lock->isAwake());
        // A second start releases the first holds before making its own.
        f.lock->startKeepAwake(QStringLiteral("Lock Screen"));
        const QStringList calls = f.power().calls();
        QCOMPARE(calls.mid(3), QStringList({"release 1", "release 2", "release 3", "create NoIdleSleepAssertion",
                                            "create NoDisplaySleepAssertion", "create PreventUserIdleDisplaySleep"}));
        f.unlockScreen();
        QVERIFY(!f.lock->isAwake());
        QVERIFY(f.power().holds().isEmpty());

        // Every creation failing leaves the display to sleep.
        f.advance(1);
        f.power().setFailing(true);
        f.lockScreen();
        QVERIFY(f.lock->isVisible());
        QVERIFY(!f.lock->isAwake());
    }

    void bottomOffsetFollowsWhatTheLoginWindowShows_data()
    {
        QTest::addColumn<int>("accounts");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<double>("fraction");
        QTest::newRow("three accounts") << 3 << true << true << 0.255;
        QTest::newRow("four accounts") << 4 << false << true << 0.1975;
        QTest::newRow("two accounts") << 2 << true << false << 0.1975;
        QTest::newRow("message") << 1 << true << true << 0.25;
        QTest::newRow("picture") << 1 << false << true << 0.21;
        QTest::newRow("none") << 1 << false << false << 0.14;
    }
    void bottomOffsetFollowsWhatTheLoginWindowShows()
    {
        QFETCH(int, accounts);
        QFETCH(bool, message);
        QFETCH(bool, avatar);
        QFETCH(double, fraction);
        QCOMPARE(LockManager::nowPlayingWidgetBottomFraction(accounts, message, avatar), fraction);
    }

    void widgetFrameAndTheWallpaperUnderIt()
    {
        LockFixture f;
        f.settings->set(SettingsKeys::nowPlayingWidgetOffset, 40.0);
        const ScreenInfo main = *f.screens().screen(f.builtIn);
        const double expandedHeight = NotchController::notchGeometry(main, false).expandedHeight;
        QRectF frame = f.lock->nowPlayingWidgetFrame(main);
        QCOMPARE(frame, QRectF(756 - 172.5, 982 * 0.21 + 40, 345, expandedHeight));
        f.settings->set(SettingsKeys::showVolumeControl, true);
        QCOMPARE(f.lock->nowPlayingWidgetFrame(main).height(), expandedHeight + 32);

        // Sampled on the main display the panel covers, even when the notch is elsewhere.
        f.settings->set(SettingsKeys::showOnDisplay, DisplayType::specificDisplay);
        f.settings->set(SettingsKeys::showOnDisplayUUID, f.external);
        f.neighbours.calls.clear();
        f.neighbours.wallpaperAnswer = true;
        f.lockScreen();
        f.advance(0.1);
        QVERIFY(f.neighbours.calls.contains("sample " + f.builtIn));
        QVERIFY(f.lock->isWallpaperNearlyWhite());
        // No answer keeps the last one.
        f.neighbours.wallpaperAnswer.reset();
        f.unlockScreen();
        f.lockScreen();
        f.advance(0.1);
        QVERIFY(f.lock->isWallpaperNearlyWhite());
    }

    void nativelyTheLayerNeverShowsButTheLockRulesRun()
    {
        QVERIFY(!LockScreenOverlay::create(Platform::Mode::native)->isSupported());
        LockFixture f(false);
        f.overlay = LockScreenOverlay::create(Platform::Mode::native);
        f.start();
        f.settings->set(SettingsKeys::keepAwake, 10.0);
        f.lockScreen();
        QVERIFY(f.lock->isLocked());
        QVERIFY(!f.lock->isVisible());
        QVERIFY(!f.lock->isAwake());
        QVERIFY(!f.neighbours.calls.contains("showPanel"));
        f.advance(0.3);
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::isLocked);
        f.unlockScreen();
        f.advance(1);
        QVERIFY(f.helperRequests().isEmpty());
        QVERIFY(f.power().calls().isEmpty());
        QCOMPARE(f.activityOn(f.builtIn), LiveActivity::none);
    }

    void screenChangesMoveThePanelToTheMainDisplay()
    {
        LockFixture f;
        f.neighbours.calls.clear();
        auto list = f.screens().screens();
        list[1].frame = QRectF(1512, 0, 2560, 1440);
        f.screens().setScreens(list);
        QCOMPARE(f.neighbours.calls.filter("reposition"), QStringList({"reposition " + f.builtIn}));
    }
};

QTEST_MAIN(LockManagerTest)
#include "LockManagerTest.moc"
