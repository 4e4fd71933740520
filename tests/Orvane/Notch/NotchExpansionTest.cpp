#include "Orvane/Notch/StateMachineFixture.h"

#include <QTest>

using Notification = NotchController::Notification;
using LiveActivity = NotchController::LiveActivity;
using QuickPeek = NotchController::QuickPeek;

class NotchExpansionTest : public QObject {
    Q_OBJECT
private slots:
    void anExpansionRunsItsStepsInOrder()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableCalendar, true);
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
        f.settings->set(SettingsKeys::showWeatherOnEmptyDay, true);
        f.c().setMediaKeyEdgeScroll(2.5);
        f.c().setIsPressed(true);
        f.c().setExpanded(true, false, false);
        QVERIFY(f.c().isExpanded());
        QVERIFY(f.c().isExpanding());
        QVERIFY(!f.c().isPressed());
        QCOMPARE(f.c().mediaKeyEdgeScroll(), 0.0);
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::calendar);
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("isExpanded")), Animation::springWithDuration(0.45, 0.4));
        QVERIFY(!f.c().hasProgressiveBlur());
        f.scheduler.runUntilIdle();
        QVERIFY(f.c().hasProgressiveBlur());
        QVERIFY(!f.c().usesExpandedCornerRadius());
        f.advance(0.021);
        QVERIFY(f.c().usesExpandedCornerRadius());
        QVERIFY(!f.c().hasExpandedBackdropLuma());
        f.advance(0.28);
        QVERIFY(f.c().hasExpandedBackdropLuma());
        QVERIFY(f.c().isExpanding());
        QVERIFY(f.neighbours.weatherRefreshes.isEmpty());
        f.advance(0.2);
        QVERIFY(!f.c().isExpanding());
        QVERIFY(f.c().isFullyExpanded());
        QCOMPARE(f.neighbours.weatherRefreshes, QList<bool>{true});
        QVERIFY(f.c().expandedTransitionTask.isValid() == false);
    }

    void aCollapseEndsWithTodayTheSnapshotAndTheRestore()
    {
        StateMachineFixture f;
        f.neighbours.nowPlaying = true;
        f.c().setExpanded(true, false, false);
        f.settle();
        f.c().setOutputVisible(true, false);
        QVERIFY(!f.c().hasOutput());   // lands on the next turn
        f.scheduler.runUntilIdle();
        QVERIFY(f.c().hasOutput());
        f.neighbours.selectedDateToday = false;

        f.c().setExpanded(false, false, true);
        QVERIFY(f.c().isCollapsing());
        QVERIFY(f.c().isExpanded());
        QVERIFY(!f.c().hasProgressiveBlur());
        f.scheduler.runUntilIdle();
        QVERIFY(!f.c().isExpanded());
        QVERIFY(!f.c().hasOutput());
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("hasOutput")), Animation::spring(0.15, 1.0));
        f.settle();
        QVERIFY(!f.c().isCollapsing());
        QVERIFY(!f.c().usesExpandedCornerRadius());
        QVERIFY(!f.c().hasExpandedBackdropLuma());
        QCOMPARE(f.c().controlStripSnapshotRefreshNonce(), quint64(1));
        QCOMPARE(f.neighbours.selectedDates, QList<QDate>{QDate(2026, 1, 5)});
        QCOMPARE(f.c().liveActivity(), LiveActivity::isPlaying);   // brought back, forced
    }

    // A key pressed while the open player closes: its HUD shows, and the live
    // activity comes back only after the HUD has gone.
    void aNotificationDuringTheCollapseIsShownBeforeTheRestore()
    {
        StateMachineFixture f;
        f.neighbours.nowPlaying = true;
        f.show(LiveActivity::isPlaying);
        f.settle();
        f.c().setExpanded(true, false, false);
        f.settle();
        f.c().setExpanded(false, false, true);
        f.scheduler.runUntilIdle();
        QVERIFY(f.c().isCollapsing());
        f.notify(NotchController::Notification::didChangeVolume, 1.5, false, 0.3);
        f.advance(1.0);
        QVERIFY(!f.c().isCollapsing());
        QVERIFY(f.c().hasNotification());
        QCOMPARE(f.c().notification(), NotchController::Notification::didChangeVolume);
        QVERIFY(!f.c().hasLiveActivity());
        f.settle();
        QVERIFY(!f.c().hasNotification());
        QCOMPARE(f.c().liveActivity(), LiveActivity::isPlaying);
    }

    void changingDirectionHalfWayVoidsTheOlderSteps()
    {
        StateMachineFixture f;
        f.neighbours.nowPlaying = true;
        f.c().setExpanded(true, false, false);
        f.advance(0.2);
        const quint64 before = f.c().expandedTransitionGeneration;

        f.neighbours.selectedDateToday = false;
        f.c().setExpanded(false, false, true);
        QVERIFY(!f.c().isExpanding());
        QVERIFY(f.c().isCollapsing());
        f.advance(0.1);   // the collapse animation is under way
        QVERIFY(!f.c().isExpanded());

        f.c().setExpanded(true, false, false);
        QCOMPARE(f.c().expandedTransitionGeneration, before + 2);
        QVERIFY(f.c().isExpanded());
        QVERIFY(!f.c().isCollapsing());
        f.advance(0.45);
        QVERIFY(f.c().isExpanding());   // the first expansion's end step did not run
        f.settle();
        QVERIFY(f.c().isFullyExpanded());
        QVERIFY(f.c().hasProgressiveBlur());
        QVERIFY(f.c().hasExpandedBackdropLuma());
        QVERIFY(f.c().usesExpandedCornerRadius());
        // The interrupted collapse never finished: no reset, no snapshot, no restore.
        QVERIFY(f.neighbours.selectedDates.isEmpty());
        QCOMPARE(f.c().controlStripSnapshotRefreshNonce(), quint64(0));
        QVERIFY(!f.c().hasLiveActivity());
    }

    void repeatedRequestsInTheSameDirection()
    {
        StateMachineFixture f;
        f.c().setExpanded(true, false, false);
        const quint64 g = f.c().expandedTransitionGeneration;
        f.c().setExpanded(true, false, false);
        QCOMPARE(f.c().expandedTransitionGeneration, g);
        f.settle();

        f.c().setExpanded(false, false, false);
        f.c().setExpanded(false, true, false);   // before the animation began: restarts, quicker
        QCOMPARE(f.c().expandedTransitionGeneration, g + 2);
        f.scheduler.runUntilIdle();
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("isExpanded")), Animation::spring(0.25, 1.0));
        f.c().setExpanded(false, false, false);   // the animation runs: nothing to do
        QCOMPARE(f.c().expandedTransitionGeneration, g + 2);
        f.settle();
        QVERIFY(!f.c().isCollapsing());
    }

    void aRefusedExpansion_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("startExpanded");
        QTest::newRow("locked while expanded: collapses") << true << true;
        QTest::newRow("nothing to show while closed: nothing") << false << false;
    }
    void aRefusedExpansion()
    {
        QFETCH(bool, locked);
        QFETCH(bool, startExpanded);
        StateMachineFixture f;
        if (startExpanded) {
            f.c().setExpanded(true, false, false);
            f.settle();
        } else {
            f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::none);
        }
        const quint64 g = f.c().expandedTransitionGeneration;
        f.neighbours.locked = locked;
        f.neighbours.selectedDateToday = false;
        f.c().setExpanded(true, false, false);
        f.settle();
        QVERIFY(!f.c().isExpanded());
        QCOMPARE(f.c().expandedTransitionGeneration, startExpanded ? g + 1 : g);
        QVERIFY(f.neighbours.selectedDates.isEmpty());   // a refused expansion keeps the selected day
    }

    void expandingOutOfANotification()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableCalendar, true);
        f.neighbours.upcomingEvent = true;
        f.show(LiveActivity::isCalendar);
        f.settle();
        f.notify(Notification::isCharging, 1.0);
        f.advance(StateMachineFixture::hideTime() + StateMachineFixture::showTime() + 0.01);
        QVERIFY(f.c().hasNotification());
        f.c().setExpandedActivity(ExpandedActivity::nowPlaying);
        f.c().setExpanded(true, false, false);
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("isExpanded")), Animation::springWithDuration(0.45, 0.1));
        QVERIFY(!f.c().hasNotification());
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("hasNotification")), Animation::spring(0.2, 1.0));
        QVERIFY(f.c().isExpandedFromNotification);
        // The displaced calendar decides what opens.
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::calendar);
        // Its close timer and the restore were stopped.
        f.advance(3.0);
        QVERIFY(f.c().isExpanded());
        QVERIFY(!f.c().hasLiveActivity());
        QCOMPARE(f.c().notification(), Notification::isCharging);
    }

    void theOutputPaneNeedsAnOpenNotch()
    {
        StateMachineFixture f;
        f.c().setOutputVisible(true, false);
        f.settle();
        QVERIFY(!f.c().hasOutput());
        f.c().setExpanded(true, false, false);
        f.settle();
        f.c().setIsAdjusting(true);
        f.c().setOutputVisible(true, false);
        f.settle();
        QVERIFY(!f.c().hasOutput());
        f.c().setExpanded(false, false, false);   // frozen while adjusting
        QVERIFY(!f.c().isCollapsing());
    }

    void anExpansionEndsAQuickPeek()
    {
        StateMachineFixture f;
        f.peek(QuickPeek::isPlaying, 2.0);
        const quint64 g = f.c().quickPeekGeneration;
        f.c().setExpanded(true, false, false);
        QVERIFY(!f.c().isQuickPeeking());
        QCOMPARE(f.c().quickPeekGeneration, g + 1);
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("isQuickPeeking")),
                 Animation::springWithDuration(0.4, 0));
    }
};

QTEST_MAIN(NotchExpansionTest)
#include "NotchExpansionTest.moc"
