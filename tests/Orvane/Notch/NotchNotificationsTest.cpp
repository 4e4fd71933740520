#include "Orvane/Notch/StateMachineFixture.h"

#include <QTest>

using Notification = NotchController::Notification;
using LiveActivity = NotchController::LiveActivity;

class NotchNotificationsTest : public QObject {
    Q_OBJECT
private slots:
    void showsStaysItsTimeAndHandsBackToTheLiveActivity()
    {
        StateMachineFixture f;
        f.neighbours.nowPlaying = true;
        f.show(LiveActivity::isPlaying);
        f.settle();
        QVERIFY(f.c().hasLiveActivity());

        f.notify(Notification::isCharging, 5.0);
        QVERIFY(f.c().isWidening());
        QVERIFY(!f.c().hasLiveActivity());   // the live activity leaves at once, under the hide spring
        QCOMPARE(f.c().notificationLiveActivityContext, LiveActivity::isPlaying);
        f.advance(StateMachineFixture::hideTime() + 0.001);
        QVERIFY(f.c().hasNotification());
        QCOMPARE(f.c().notification(), Notification::isCharging);
        QCOMPARE(f.c().notificationContext()->type, Notification::isCharging);

        // The stay is counted from the end of the show animation.
        f.advance(StateMachineFixture::showTime());
        QVERIFY(!f.c().isWidening());
        QCOMPARE(f.c().notificationIntent(), Notification::none);
        f.advance(4.9);
        QVERIFY(f.c().hasNotification());
        f.advance(0.2);
        QVERIFY(!f.c().hasNotification());
        QCOMPARE(f.c().notification(), Notification::none);
        QVERIFY(!f.c().hasLiveActivity());

        // The live activity returns 0.35 s after the close request.
        f.advance(0.36);
        QVERIFY(f.c().hasLiveActivity());
        QCOMPARE(f.c().liveActivity(), LiveActivity::isPlaying);
        f.settle();
        QVERIFY(!f.c().notificationContext().has_value());
        QCOMPARE(f.c().notificationLiveActivityContext, LiveActivity::none);
    }

    // A key's HUD over a live activity comes on the next turn, not once the live
    // activity's hide has settled; the live activity returns after it.
    void aKeysHudReplacesTheLiveActivityAtOnce()
    {
        StateMachineFixture f;
        f.neighbours.nowPlaying = true;
        f.show(LiveActivity::isPlaying);
        f.settle();
        f.notify(Notification::didChangeVolume, 1.5, false, 0.3);
        f.scheduler.runUntilIdle();
        QVERIFY(f.c().hasNotification());
        QCOMPARE(f.c().notification(), Notification::didChangeVolume);
        QVERIFY(!f.c().hasLiveActivity());
        f.settle();
        QVERIFY(!f.c().hasNotification());
        QCOMPARE(f.c().liveActivity(), LiveActivity::isPlaying);
    }

    void repeatedVolumePressesKeepOneDisplayAndRestartItsDeadline()
    {
        StateMachineFixture f;
        f.notify(Notification::didChangeVolume, 1.5, false, 0.3);
        f.advance(1.0);
        const quint64 shownGeneration = f.c().notificationCloseGeneration;
        for (int press = 0; press < 3; ++press) {
            f.notify(Notification::didChangeVolume, 1.5, false, 0.3);
            QVERIFY(!f.c().isWidening());   // nothing is animated for a repeat
            f.advance(1.0);
            QVERIFY(f.c().hasNotification());
        }
        QCOMPARE(f.c().notificationCloseGeneration, shownGeneration + 3);
        f.advance(0.55);   // 1.5 s after the last press
        QVERIFY(!f.c().hasNotification());
    }

    void aRepeatInsideTheClosingWindowIsDroppedUnlessForced()
    {
        StateMachineFixture f;
        f.notify(Notification::isCharging, 0);
        f.settle();
        f.closeNotification();
        f.advance(0.1);
        QVERIFY(!f.c().hasNotification());

        f.notify(Notification::isCharging, 0);
        QCOMPARE(f.c().notificationIntent(), Notification::none);
        f.advance(0.1);
        QVERIFY(!f.c().hasNotification());

        f.notify(Notification::isCharging, 0, true);
        f.advance(0.01);
        QVERIFY(f.c().hasNotification());
        f.settle();

        // Once the window has passed, the same notification shows again.
        f.closeNotification();
        f.advance(0.4);
        f.notify(Notification::isCharging, 0);
        f.advance(0.01);
        QVERIFY(f.c().hasNotification());
    }

    void aCloseDoesNotHideAShowThatArrivedBeforeItRan()
    {
        StateMachineFixture f;
        f.notify(Notification::isCharging, 5.0);
        f.settle();
        // The close's hide waits for its own turn; a forced show comes first.
        f.closeNotification();
        f.notify(Notification::isCharging, 5.0, true);
        f.advance(1.0);
        QVERIFY(f.c().hasNotification());
        QCOMPARE(f.c().notification(), Notification::isCharging);
        QVERIFY(f.c().notificationContext().has_value());
        // It still closes on its own, renewed deadline.
        f.advance(4.1);
        QVERIFY(!f.c().hasNotification());
    }

    void aRequestThatDoesNotGetThroughKeepsTheRestore_data()
    {
        QTest::addColumn<Notification>("request");
        QTest::addColumn<bool>("batteryAllowed");
        QTest::newRow("dropped repeat in the closing window") << Notification::isCharging << true;
        QTest::newRow("refused by its permission") << Notification::isLowBattery << false;
        QTest::newRow("a request for no notification") << Notification::none << true;
    }
    void aRequestThatDoesNotGetThroughKeepsTheRestore()
    {
        QFETCH(Notification, request);
        QFETCH(bool, batteryAllowed);
        StateMachineFixture f;
        f.neighbours.nowPlaying = true;
        f.show(LiveActivity::isPlaying);
        f.settle();
        f.notify(Notification::isCharging);
        f.settle();
        QVERIFY(f.c().hasNotification());

        f.closeNotification();
        f.advance(0.1);
        f.neighbours.batteryAllowed = batteryAllowed;
        f.notify(request);
        f.advance(0.3);
        QVERIFY(f.c().hasLiveActivity());
        QCOMPARE(f.c().liveActivity(), LiveActivity::isPlaying);
    }

    void aRefusedRequestKeepsTheShownNotificationsCloseTimer()
    {
        StateMachineFixture f;
        f.notify(Notification::isFocus, 2.0);
        f.advance(StateMachineFixture::showTime() + 1.0);
        f.neighbours.batteryAllowed = false;
        f.notify(Notification::isCharging);
        QCOMPARE(f.c().notificationIntent(), Notification::isCharging);   // refused, but recorded
        f.advance(1.1);
        QVERIFY(!f.c().hasNotification());
    }

    void permission_data()
    {
        QTest::addColumn<Notification>("notification");
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("sourceAllows");
        QTest::addColumn<bool>("shows");
        QTest::newRow("battery") << Notification::isLowPowerMode << false << true << true;
        QTest::newRow("battery refused") << Notification::isLowPowerMode << true << false << false;
        QTest::newRow("connectivity refused") << Notification::didConnectAirPods << true << false << false;
        QTest::newRow("focus refused") << Notification::isFocus << true << false << false;
        QTest::newRow("time to leave refused") << Notification::timeToLeave << true << false << false;
        QTest::newRow("volume") << Notification::didChangeVolume << true << true << true;
        QTest::newRow("volume untrusted") << Notification::didChangeVolume << false << true << false;
        QTest::newRow("brightness untrusted") << Notification::didChangeBrightness << false << true << false;
        QTest::newRow("brightness refused") << Notification::didChangeBrightness << true << false << false;
    }
    void permission()
    {
        QFETCH(Notification, notification);
        QFETCH(bool, trusted);
        QFETCH(bool, sourceAllows);
        QFETCH(bool, shows);
        StateMachineFixture f;
        f.setTrusted(trusted);
        auto& n = f.neighbours;
        n.batteryAllowed = n.connectivityAllowed = n.focusAllowed = n.timeToLeaveAllowed = sourceAllows;
        n.volumeAllowed = n.brightnessAllowed = sourceAllows;
        f.notify(notification);
        f.settle();
        QCOMPARE(f.c().hasNotification(), shows);
        QCOMPARE(f.c().notificationCloseGeneration, quint64(shows ? 1 : 0));
    }

    void aSecondNotificationSwapsAndTheFirstsTimerClosesNothing()
    {
        StateMachineFixture f;
        f.notify(Notification::isFocus, 1.0);
        f.advance(0.1);
        f.notify(Notification::timeToLeave, 8.0);
        QVERIFY(!f.c().hasNotification());
        QCOMPARE(f.c().notification(), Notification::isFocus);   // kept while it leaves
        f.advance(StateMachineFixture::hideTime() + 0.001);
        QCOMPARE(f.c().notification(), Notification::timeToLeave);
        QVERIFY(f.c().hasNotification());
        f.advance(3.0);
        QVERIFY(f.c().hasNotification());
        QCOMPARE(f.c().notification(), Notification::timeToLeave);
    }

    void aCloseBringsThePreferredLiveActivityBack_data()
    {
        QTest::addColumn<bool>("withCompletion");
        QTest::addColumn<bool>("missionControl");
        QTest::addColumn<bool>("restored");
        QTest::newRow("plain close") << false << false << true;
        QTest::newRow("close with a completion") << true << false << false;
        QTest::newRow("Mission Control shown") << false << true << false;
    }
    void aCloseBringsThePreferredLiveActivityBack()
    {
        QFETCH(bool, withCompletion);
        QFETCH(bool, missionControl);
        QFETCH(bool, restored);
        StateMachineFixture f;
        f.neighbours.upcomingEvent = true;
        f.neighbours.missionControl = missionControl;
        f.notify(Notification::isCharging, 0);
        f.settle();
        QVERIFY(f.c().hasNotification());   // a stay of 0 keeps it
        int completions = 0;
        f.closeNotification(withCompletion ? std::function<void()>([&] { ++completions; }) : std::function<void()>());
        f.settle();
        QCOMPARE(completions, withCompletion ? 1 : 0);
        QCOMPARE(f.c().hasLiveActivity(), restored);
        if (restored) QCOMPARE(f.c().liveActivity(), LiveActivity::isCalendar);
    }

    void theAdjustmentPreviewBlocksShowsButNotCloses()
    {
        StateMachineFixture f;
        f.notify(Notification::isCharging, 0);
        f.settle();
        f.c().setIsAdjusting(true);
        f.notify(Notification::isFocus);
        QCOMPARE(f.c().notificationIntent(), Notification::none);
        f.settle();
        QCOMPARE(f.c().notification(), Notification::isCharging);
        f.closeNotification();
        f.settle();
        QVERIFY(!f.c().hasNotification());
    }

    void aNotificationEndsAPeekAndCollapsesTheNotch()
    {
        StateMachineFixture f;
        f.c().setExpanded(true, false, false);
        f.settle();
        QVERIFY(f.c().isExpanded());
        f.notify(Notification::isFocus);
        QVERIFY(f.c().isCollapsing());
        f.settle();
        QVERIFY(!f.c().isExpanded());
        QVERIFY(f.c().hasNotification());

        f.closeNotification();
        f.settle();
        f.peek(NotchController::QuickPeek::isPlaying, 0);
        QVERIFY(f.c().isQuickPeeking());
        f.notify(Notification::isCharging);
        QVERIFY(!f.c().isQuickPeeking());
    }

    void disablingDoesNotLeaveARestoredLiveActivity_data()
    {
        QTest::addColumn<bool>("liveActivityWaiting");
        QTest::newRow("restore after the disable's close") << false;
        QTest::newRow("live activity waiting for the close") << true;
    }
    void disablingDoesNotLeaveARestoredLiveActivity()
    {
        QFETCH(bool, liveActivityWaiting);
        StateMachineFixture f;
        f.c().setIsEnabled(true);
        f.neighbours.nowPlaying = true;
        f.notify(Notification::isCharging, 0);
        f.settle();
        if (liveActivityWaiting) {
            f.show(LiveActivity::isCalendar);   // outranks the track; waits for the notification to leave
            QCOMPARE(f.c().liveActivityIntent(), LiveActivity::isCalendar);
        }
        f.c().disable(true);
        f.settle();
        QVERIFY(!f.c().hasNotification());
        QVERIFY(!f.c().hasLiveActivity());
        QCOMPARE(f.c().liveActivity(), LiveActivity::none);
        QVERIFY(!f.c().isWidening());
    }
};

QTEST_MAIN(NotchNotificationsTest)
#include "NotchNotificationsTest.moc"
