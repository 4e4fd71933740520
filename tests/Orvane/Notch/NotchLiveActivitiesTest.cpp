/*
 * Checks which live activity a notch controller shows when requests, notifications, peeks,
 * dismissals and adjusting compete for the notch. The tests build a fresh StateMachineFixture,
 * make requests through it or on the controller, let time run with advance or settle, and read the
 * controller's state. A winning request can first appear as liveActivityIntent and become the
 * shown activity later, so where a check stands relative to advance or settle is part of what it
 * proves. Neighbour flags and settings have to be in place before the request or question that
 * depends on them.
 */
#include "Orvane/Notch/StateMachineFixture.h"

#include <QTest>

using Notification = NotchController::Notification;
using LiveActivity = NotchController::LiveActivity;
using QuickPeek = NotchController::QuickPeek;

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot without that ending, which then runs once per row.
class NotchLiveActivitiesTest : public QObject {
    Q_OBJECT
private slots:
    // Together the rows pin the order isLocked above isCalendar above isPlaying. Values are
    // streamed in column order and must have the column types, because QFETCH reads them back by
    // name and type.
    void onlyAHigherPriorityOrAForcedRequestReplacesTheShownActivity_data()
    {
        QTest::addColumn<LiveActivity>("shown");
        QTest::addColumn<LiveActivity>("requested");
        QTest::addColumn<bool>("force");
        QTest::addColumn<LiveActivity>("result");
        QTest::newRow("calendar over now playing") << LiveActivity::isPlaying << LiveActivity::isCalendar << false
                                                   << LiveActivity::isCalendar;
        QTest::newRow("lock over calendar") << LiveActivity::isCalendar << LiveActivity::isLocked << false
                                            << LiveActivity::isLocked;
        QTest::newRow("now playing under calendar") << LiveActivity::isCalendar << LiveActivity::isPlaying << false
                                                    << LiveActivity::isCalendar;
        // An equal rank does not count as higher, so an unforced repeat loses like a lower
        // request.
        QTest::newRow("the same again") << LiveActivity::isPlaying << LiveActivity::isPlaying << false
                                        << LiveActivity::isPlaying;
        // Force sets rank aside: isPlaying replaces isLocked although it would lose without it.
        QTest::newRow("forced under the lock") << LiveActivity::isLocked << LiveActivity::isPlaying << true
                                               << LiveActivity::isPlaying;
    }
    void onlyAHigherPriorityOrAForcedRequestReplacesTheShownActivity()
    {
        QFETCH(LiveActivity, shown);
        QFETCH(LiveActivity, requested);
        QFETCH(bool, force);
        QFETCH(LiveActivity, result);
        StateMachineFixture f;
        f.show(shown);
        f.settle();
        f.show(requested, force);
        // A losing request must leave no intent behind, even before time runs. In the row "now
        // playing under calendar" the result equals the shown isCalendar, so this is checked; for
        // "lock over calendar" the result is isLocked and the check is skipped.
        if (result == shown) QCOMPARE(f.c().liveActivityIntent(), LiveActivity::none);
        f.settle();
        QVERIFY(f.c().hasLiveActivity());
        QCOMPARE(f.c().liveActivity(), result);
        QVERIFY(!f.c().isWidening());
    }

    // Uses idleActivity as a probe: with mostRecentActivity on, showing the calendar writes
    // calendar into that setting, so a second write reveals that the step ran again.
    void aForcedRepeatRerunsTheShowStep()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::mostRecentActivity, true);
        f.settings->set(SettingsKeys::enableCalendar, true);
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::nowPlaying);
        f.show(LiveActivity::isCalendar);
        f.settle();
        QCOMPARE(f.settings->get(SettingsKeys::idleActivity), ExpandedActivity::calendar);
        // Puts the old value back by hand; otherwise the next comparison would pass on the first
        // show's write alone.
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::nowPlaying);
        f.show(LiveActivity::isCalendar, true);
        QCOMPARE(f.settings->get(SettingsKeys::idleActivity), ExpandedActivity::calendar);
        QCOMPARE(f.c().expandedActivity(), ExpandedActivity::calendar);
        QVERIFY(f.c().hasLiveActivity());   // no hand-over: it never left
    }

    void aDismissedTrackStaysAwayEvenWhenForced()
    {
        StateMachineFixture f;
        f.c().pushDismissedLiveActivity(LiveActivity::isPlaying);
        f.c().pushDismissedLiveActivity(LiveActivity::isPlaying);
        f.c().pushDismissedLiveActivity(LiveActivity::isCalendar);
        f.c().pushDismissedLiveActivity(LiveActivity::isCalendar);
        f.c().pushDismissedLiveActivity(LiveActivity::isLocked);
        // Five pushes leave three entries: the second isPlaying is dropped as a duplicate, both
        // isCalendar entries stay, and isLocked is not recorded.
        QCOMPARE(f.c().dismissedLiveActivityStack,
                 QList<LiveActivity>({LiveActivity::isPlaying, LiveActivity::isCalendar, LiveActivity::isCalendar}));
        f.show(LiveActivity::isPlaying, true);
        f.settle();
        QVERIFY(!f.c().hasLiveActivity());
        // Gives the controller a track it could prefer; without this, an answer of none would say
        // nothing about the dismissal.
        f.neighbours.nowPlaying = true;
        QCOMPARE(f.c().preferredLiveActivity(), LiveActivity::none);
    }

    void aHideRequestHidesWhateverIsShownAndEndsAPeek()
    {
        StateMachineFixture f;
        f.show(LiveActivity::isCalendar);
        f.peek(QuickPeek::isCalendar, 0);
        f.settle();
        QVERIFY(f.c().isQuickPeeking());   // a peek runs beside a live activity
        // The first argument makes this a hide. It names isPlaying while isCalendar is shown, so
        // the checks prove that the named activity need not match, and with no settle between they
        // prove that the state clears at once.
        f.c().setLiveActivity(false, LiveActivity::isPlaying, false, std::nullopt, std::nullopt, {}, 0.35);
        QVERIFY(!f.c().isQuickPeeking());
        QVERIFY(!f.c().hasLiveActivity());
        QCOMPARE(f.c().liveActivity(), LiveActivity::none);
    }

    void aWinningActivityClosesTheNotificationFirst()
    {
        StateMachineFixture f;
        f.neighbours.nowPlaying = true;   // the notification stands in for the track
        f.notify(Notification::isCharging, 5.0);
        f.settle();
        f.show(LiveActivity::isPlaying);
        QCOMPARE(f.c().liveActivityIntent(), LiveActivity::none);   // the same rank does not win
        f.show(LiveActivity::isCalendar);
        QCOMPARE(f.c().liveActivityIntent(), LiveActivity::isCalendar);
        QVERIFY(f.c().hasNotification());   // leaves on the next turn
        // One millisecond is enough for the notification to leave but not for the activity to
        // arrive, which exposes the gap where the notch holds neither.
        f.advance(0.001);
        QVERIFY(!f.c().hasNotification());
        QVERIFY(!f.c().hasLiveActivity());
        f.settle();
        QVERIFY(f.c().hasLiveActivity());
        QCOMPARE(f.c().liveActivity(), LiveActivity::isCalendar);
        QCOMPARE(f.c().liveActivityIntent(), LiveActivity::none);
        QVERIFY(!f.c().isWidening());
    }

    void aLosingActivityLetsTheNotificationRunItsCourse()
    {
        StateMachineFixture f;
        // The flag does two jobs: it lifts the notification above isPlaying, and it gives the
        // restore a calendar to bring back once the notification ends.
        f.neighbours.upcomingEvent = true;   // the notification stands in for the calendar
        f.notify(Notification::isCharging, 2.0);
        f.advance(StateMachineFixture::showTime() + 0.01);
        f.show(LiveActivity::isPlaying);
        QCOMPARE(f.c().liveActivityIntent(), LiveActivity::none);
        QVERIFY(f.c().hasNotification());
        f.settle();
        QVERIFY(!f.c().hasNotification());
        QCOMPARE(f.c().liveActivity(), LiveActivity::isCalendar);   // brought back by the restore
    }

    void aNotificationArrivingWhileTheActivityWaitsKeepsTheNotch()
    {
        StateMachineFixture f;
        // A duration of 0 sets no timeout that settle would reach, so it is the calendar request
        // that makes this notification leave.
        f.notify(Notification::isCharging, 0);
        f.settle();
        f.show(LiveActivity::isCalendar);
        f.advance(0.1);   // the notification is leaving
        // Lands between the first notification's exit and the calendar's entrance; the waiting
        // calendar must then give up its turn.
        f.notify(Notification::isFocus, 0);
        f.settle();
        QVERIFY(f.c().hasNotification());
        QCOMPARE(f.c().notification(), Notification::isFocus);
        QVERIFY(!f.c().hasLiveActivity());
    }

    void whileAdjustingOnlyTheAdjustmentActivityShows()
    {
        StateMachineFixture f;
        f.show(LiveActivity::isPlaying);
        f.settle();
        f.c().setIsAdjusting(true);
        // Even force, which beats rank elsewhere, does not get past adjusting, and the activity
        // already shown stays.
        f.show(LiveActivity::isLocked, true);
        f.settle();
        QCOMPARE(f.c().liveActivity(), LiveActivity::isPlaying);
        f.show(LiveActivity::isAdjusting);
        f.settle();
        QCOMPARE(f.c().liveActivity(), LiveActivity::isAdjusting);
        f.hide();
        QVERIFY(!f.c().hasLiveActivity());
    }

    // Only the pairing of a pill with visible true skips the animation; changing either one brings
    // it back.
    void aVisiblePillWithNothingToPresentShowsWithoutAnimation_data()
    {
        QTest::addColumn<DisplayKind>("kind");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("animated");
        QTest::newRow("camera housing") << DisplayKind::cameraHousing << true << true;
        QTest::newRow("simulated notch") << DisplayKind::simulatedNotch << true << true;
        QTest::newRow("hidden pill") << DisplayKind::pill << false << true;
        QTest::newRow("visible pill") << DisplayKind::pill << true << false;
    }
    void aVisiblePillWithNothingToPresentShowsWithoutAnimation()
    {
        QFETCH(DisplayKind, kind);
        QFETCH(bool, visible);
        QFETCH(bool, animated);
        StateMachineFixture f(kind);
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::calendar);   // not enabled: nothing to present
        // Set before the show, because the choice to animate is made during that request.
        f.c().setIsVisible(visible);
        f.show(LiveActivity::isPlaying);
        QVERIFY(f.c().hasLiveActivity());
        QCOMPARE(!Transaction::animationFor(&f.c(), QStringLiteral("hasLiveActivity")).isNone(), animated);
        QCOMPARE(f.c().isWidening(), animated);   // without animation the show ends at once
    }

    // The end of the stack is its newest entry, and restoring starts there.
    void restore_data()
    {
        QTest::addColumn<QList<LiveActivity>>("stack");
        QTest::addColumn<bool>("nowPlaying");
        QTest::addColumn<bool>("dismissedEvents");
        QTest::addColumn<QList<bool>>("undoAnswers");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("result");
        QTest::addColumn<LiveActivity>("shown");
        QTest::addColumn<QList<LiveActivity>>("stackAfter");
        using L = QList<LiveActivity>;
        QTest::newRow("dismissed track") << L{LiveActivity::isCalendar, LiveActivity::isPlaying} << true << true
                                         << QList<bool>{} << false << true << LiveActivity::isPlaying
                                         << L{LiveActivity::isCalendar};
        // The result is true yet nothing is shown: a successful undo counts as the restore and
        // uses up the calendar entry, while isPlaying stays on the stack.
        QTest::newRow("newest dismissed event") << L{LiveActivity::isPlaying, LiveActivity::isCalendar} << true << true
                                                << QList<bool>{true} << false << true << LiveActivity::none
                                                << L{LiveActivity::isPlaying};
        // A single false answer discards both isCalendar entries, after which isPlaying is
        // restored and the stack ends empty.
        QTest::newRow("event history gone, then the track")
            << L{LiveActivity::isPlaying, LiveActivity::isCalendar, LiveActivity::isCalendar} << true << true
            << QList<bool>{false} << false << true << LiveActivity::isPlaying << L{};
        QTest::newRow("empty stack, locked") << L{} << false << false << QList<bool>{} << true << true
                                             << LiveActivity::isLocked << L{};
        // A dismissed track that is no longer playing is not restored, and its entry is kept.
        QTest::newRow("nothing to show") << L{LiveActivity::isPlaying} << false << false << QList<bool>{} << false
                                         << false << LiveActivity::none << L{LiveActivity::isPlaying};
    }
    void restore()
    {
        QFETCH(QList<LiveActivity>, stack);
        QFETCH(bool, nowPlaying);
        QFETCH(bool, dismissedEvents);
        QFETCH(QList<bool>, undoAnswers);
        QFETCH(bool, locked);
        QFETCH(bool, result);
        QFETCH(LiveActivity, shown);
        QFETCH(QList<LiveActivity>, stackAfter);
        StateMachineFixture f;
        // Assigned directly, so the rules of pushDismissedLiveActivity do not filter the row's
        // stack.
        f.c().dismissedLiveActivityStack = stack;
        f.neighbours.nowPlaying = nowPlaying;
        f.neighbours.dismissedEvents = dismissedEvents;
        f.neighbours.undoAnswers = undoAnswers;
        f.neighbours.lockScreenActive = locked;
        QCOMPARE(f.c().restoreLiveActivity(), result);
        f.settle();
        QCOMPARE(f.c().liveActivity(), shown);
        QCOMPARE(f.c().dismissedLiveActivityStack, stackAfter);
    }

    void presentableContent()
    {
        StateMachineFixture f;
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::calendar);
        QVERIFY(!f.c().hasPresentableContent());   // calendar not enabled
        f.settings->set(SettingsKeys::enableCalendar, true);
        QVERIFY(f.c().hasPresentableContent());
        // An idle activity of none counts as presentable, unlike a calendar that is chosen but not
        // enabled.
        f.settings->set(SettingsKeys::idleActivity, ExpandedActivity::none);
        QVERIFY(f.c().hasPresentableContent());
    }
};

// Supplies main with an application object. The moc include has to follow the class, since
// Q_OBJECT is used inside a .cpp file.
QTEST_MAIN(NotchLiveActivitiesTest)
#include "NotchLiveActivitiesTest.moc"
