#include "Orvane/Notch/StateMachineFixture.h"

#include <QTest>

using Notification = NotchController::Notification;
using LiveActivity = NotchController::LiveActivity;

class NotchActivitiesTest : public QObject {
    Q_OBJECT
private slots:
    void aForcedDuoWinsEveryResolution()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableCalendar, true);
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::duo);
        f.settings->set(SettingsKeys::forceEnableActivity, true);
        QVERIFY(f.c().isDuoIdleActivityForced());
        QCOMPARE(f.c().effectiveIdleActivity(), ExpandedActivity::duo);
        QCOMPARE(f.c().expandedActivityForLiveActivity(LiveActivity::isLocked), ExpandedActivity::duo);
        f.c().setExpanded(true, false, false);   // nothing plays and no event is near
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::duo);

        // The most recent activity never forces duo.
        f.settings->set(SettingsKeys::mostRecentActivity, true);
        QVERIFY(!f.c().isDuoIdleActivityForced());
        // Without calendar access duo is not even enabled.
        f.settings->set(SettingsKeys::mostRecentActivity, false);
        setCalendarAuthorizationQuery([] { return 0; });
        QVERIFY(!f.c().isDuoIdleActivityForced());
        QCOMPARE(f.c().effectiveIdleActivity(), ExpandedActivity::none);
    }

    void theActivityWithContentNow_data()
    {
        QTest::addColumn<bool>("nowPlaying");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<bool>("trackDismissed");
        QTest::addColumn<bool>("eventDismissed");
        QTest::addColumn<std::optional<ExpandedActivity>>("expected");
        using O = std::optional<ExpandedActivity>;
        QTest::newRow("nothing") << false << false << false << false << O();
        QTest::newRow("only now playing, dismissed") << true << false << true << false << O(ExpandedActivity::nowPlaying);
        QTest::newRow("both") << true << true << false << false << O(ExpandedActivity::duo);
        QTest::newRow("both, event dismissed") << true << true << false << true << O(ExpandedActivity::nowPlaying);
        QTest::newRow("both, track dismissed") << true << true << true << false << O(ExpandedActivity::calendar);
        QTest::newRow("both dismissed") << true << true << true << true << O();
    }
    void theActivityWithContentNow()
    {
        QFETCH(bool, nowPlaying);
        QFETCH(bool, calendar);
        QFETCH(bool, trackDismissed);
        QFETCH(bool, eventDismissed);
        QFETCH(std::optional<ExpandedActivity>, expected);
        StateMachineFixture f;
        f.neighbours.nowPlayingAvailable = nowPlaying;
        f.neighbours.relevantEvent = calendar;
        f.neighbours.dismissedEvents = eventDismissed;
        if (trackDismissed) f.c().pushDismissedLiveActivity(LiveActivity::isPlaying);
        QCOMPARE(f.c().availableExpandedActivity(), expected);
    }

    void cyclingGoesRoundTheEnabledActivities()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableCalendar, true);
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::duo);
        QCOMPARE(f.c().cyclableExpandedActivities(),
                 QList<ExpandedActivity>({ExpandedActivity::nowPlaying, ExpandedActivity::calendar, ExpandedActivity::duo}));
        QCOMPARE(f.c().nextExpandedActivity(ExpandedActivity::none), ExpandedActivity::nowPlaying);

        QVERIFY(!f.c().cycleExpandedActivity());   // closed
        f.c().setExpanded(true, false, false);
        QVERIFY(!f.c().cycleExpandedActivity());   // still opening
        f.settle();
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::duo);
        QList<ExpandedActivity> seen;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(f.c().cycleExpandedActivity());
            seen.append(f.c().expandedActivity());
        }
        QCOMPARE(seen, QList<ExpandedActivity>({ExpandedActivity::nowPlaying, ExpandedActivity::calendar,
                                                ExpandedActivity::duo}));
        QCOMPARE(f.c().expandedActivityTransitionNonce(), quint64(3));
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("expandedActivity")),
                 Animation::springWithDuration(0.35, 0.35));

        f.settings->set(SettingsKeys::enableCalendar, false);
        QVERIFY(!f.c().cycleExpandedActivity());   // one activity left
    }

    void cyclingAwayFromNowPlayingHidesTheOutputPane()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableCalendar, true);
        f.c().setExpanded(true, false, false);
        f.settle();
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::nowPlaying);
        f.c().setOutputVisible(true, false);
        f.settle();
        QVERIFY(f.c().cycleExpandedActivity());
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::calendar);
        QVERIFY(f.c().hasOutput());   // one turn later
        f.scheduler.runUntilIdle();
        QVERIFY(!f.c().hasOutput());
        QCOMPARE(Transaction::animationFor(&f.c(), QStringLiteral("hasOutput")), Animation::springWithDuration(0.3, 0.3));
    }

    void theMostRecentActivityBecomesTheIdleActivity()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableCalendar, true);
        f.settings->set(SettingsKeys::mostRecentActivity, true);
        f.c().setExpanded(true, false, false);
        f.settle();
        QVERIFY(f.c().cycleExpandedActivity());
        QCOMPARE(f.settings->get(SettingsKeys::idleActivity), ExpandedActivity::calendar);
        QCOMPARE(f.c().pendingCycleIdleActivity, ExpandedActivity::calendar);
        // The settings observers call back: recognised as the cycle's own write.
        f.c().idleActivityDidChange();
        QVERIFY(!f.c().pendingCycleIdleActivity);
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::calendar);

        // With a live activity shown the cycle leaves the setting alone.
        f.show(LiveActivity::isCalendar);
        f.settle();
        QVERIFY(f.c().cycleExpandedActivity());
        QCOMPARE(f.settings->get(SettingsKeys::idleActivity), ExpandedActivity::calendar);
    }

    void cyclingWhileOpenedFromANotificationRecordsTheOverride()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableCalendar, true);
        f.notify(Notification::isFocus, 0);
        f.settle();
        f.c().setExpanded(true, false, false);
        f.settle();
        QVERIFY(f.c().cycleExpandedActivity());
        QCOMPARE(f.c().notificationExpandedActivityOverride, ExpandedActivity::calendar);
        f.c().setExpanded(false, false, false);
        f.settle();
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::calendar);   // the collapse keeps the choice
        QVERIFY(!f.c().notificationExpandedActivityOverride);
        QVERIFY(!f.c().isExpandedFromNotification);
    }

    void aChangeOfTheIdleActivity()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableCalendar, true);
        // Closed, nothing shown: the new effective idle activity, quietly.
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
        f.c().idleActivityDidChange();
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::calendar);
        QCOMPARE(f.c().expandedActivityTransitionNonce(), quint64(0));

        // Fully open: switched with the transition, the output pane put away.
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::nowPlaying);
        f.c().idleActivityDidChange();
        f.c().setExpanded(true, false, false);
        f.settle();
        f.c().setOutputVisible(true, false);
        f.settle();
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
        f.c().pendingCycleIdleActivity = ExpandedActivity::nowPlaying;   // stale: the user changed it since
        f.c().idleActivityDidChange();
        QVERIFY(!f.c().pendingCycleIdleActivity);
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::calendar);
        QCOMPARE(f.c().expandedActivityTransitionNonce(), quint64(1));
        f.scheduler.runUntilIdle();
        QVERIFY(!f.c().hasOutput());
    }

    void aNewControllerOpensWithTheEffectiveIdleActivity()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::enableCalendar, true);
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
        NotchController fresh(QStringLiteral("OTHER"), NotchEnvironment{f.scheduler, f.screens, *f.settings, f.neighbours});
        QCOMPARE(fresh.expandedActivity(), ExpandedActivity::calendar);
    }
};

QTEST_MAIN(NotchActivitiesTest)
#include "NotchActivitiesTest.moc"
