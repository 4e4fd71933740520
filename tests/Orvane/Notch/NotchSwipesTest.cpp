/*
 * Drives the notch's swipes with hand-made steps and checks what the controller reports during a
 * swipe and what has happened after it. A gesture is a began step, some changed steps and, in most
 * tests, an ended one. The values it builds up are read back from the controller, while commands
 * meant for the media player or the calendar are collected by the fixture's neighbours. Time is
 * virtual, so springs and delays move on when a test calls advance() or settle().
 */
#include "NotchInputFixture.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QTest>

using LiveActivity = NotchController::LiveActivity;

// The gestures driven step by step, as the swipe monitor hands them over.
class NotchSwipesTest : public QObject {
    Q_OBJECT
private slots:
    void sidewaysThresholds_data();
    void sidewaysThresholds();
    void quickFlickKeepsItsArmedLookBriefly();
    void sidewaysMomentumMovesNothing();
    void verticalTravelAndAction_data();
    void verticalTravelAndAction();
    void swipeFiresOnceBeforeRelease();
    void openNotchCyclesOnRelease();
};

namespace {
// Now playing shown beside the closed notch, or the open notch on the media player.
void showNowPlaying(NotchInputFixture& f, bool expanded)
{
    f.neighbours.mediaPlaying = true;
    f.c().setHasLiveActivity(true);
    f.c().setLiveActivity(LiveActivity::isPlaying);
    if (expanded) {
        f.c().setIsExpanded(true);
        f.c().setExpandedActivity(ExpandedActivity::nowPlaying);
    }
}

// Sends one step to the handler of the side the swipe belongs to. A scroll already off zero
// decides the side, and the sign of delta counts just from rest. At a scroll of -28.08 a delta of
// +2 still goes to handleLeftSwipe() and eases that swipe back, where the sign alone would pick
// the right handler.
void horizontalStep(NotchInputFixture& f, EventPhase phase, double delta, EventPhase momentum = EventPhase::none)
{
    // The monitor keeps feeding the side the swipe went to, also when it eases back.
    const NotchSwipes s = f.c().swipes();
    const double scroll = f.c().gestureHorizontalScroll();
    const bool left = scroll < 0 || (scroll == 0 && delta < 0);
    if (left) s.handleLeftSwipe(phase, momentum, delta);
    else s.handleRightSwipe(phase, momentum, delta);
}
}

void NotchSwipesTest::sidewaysThresholds_data()
{
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<bool>("hasNextSkip");
    QTest::addColumn<QList<double>>("deltas");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<QStringList>("commands");
    // Closed: travel 30, each step 0.9 of the delta, damped by the progress so far.
    QTest::newRow("short swipe stays below 0.9") << false << true << QList<double>{-10, -10} << false << QStringList{};
    // 20 x 0.9 gives 18 points, or 0.6 of the travel; then come 18 x 0.4 = 7.2 and 18 x 0.16 =
    // 2.88. Together 28.08 of 30 is 0.936, so the third step arms.
    QTest::newRow("past 0.9 arms, release skips back")
        << false << true << QList<double>{-20, -20, -20} << true << QStringList{"previousTrack"};
    // Easing back is not damped: 2 x 0.9 takes 1.8 off 28.08 and leaves 26.28. That is under the
    // 0.9 that arms, yet the state holds, so disarming has a lower limit of its own.
    QTest::newRow("eased back to 0.876 stays armed")
        << false << true << QList<double>{-20, -20, -20, 2} << true << QStringList{"previousTrack"};
    // 5 x 0.9 takes off 4.5 and leaves 23.58, which is below the disarming limit, so the release
    // sends nothing.
    QTest::newRow("eased back to 0.786 disarms")
        << false << true << QList<double>{-20, -20, -20, 5} << false << QStringList{};
    QTest::newRow("rightwards skips forward")
        << false << true << QList<double>{20, 20, 20} << true << QStringList{"nextTrack"};
    QTest::newRow("no next track: rightwards moves nothing") << false << false << QList<double>{20, 20, 20} << false
                                                             << QStringList{};
    // Open: travel 16, and the media player's trigger is toggled too.
    QTest::newRow("open notch arms sooner") << true << true << QList<double>{-10, -10, -10} << true
                                            << QStringList{"previousTrack", "previousTrigger"};
}

void NotchSwipesTest::sidewaysThresholds()
{
    QFETCH(bool, expanded);
    QFETCH(bool, hasNextSkip);
    QFETCH(QList<double>, deltas);
    QFETCH(bool, armed);
    QFETCH(QStringList, commands);
    NotchInputFixture f;
    showNowPlaying(f, expanded);
    f.neighbours.nextSkip = hasNextSkip;
    // Both have to match the controller's travels. Three steps of 10 reach about 14.7 of 16 (0.92)
    // and arm; over 30 they would reach 19.7 (0.66) and would not.
    const double travel = expanded ? 16 : 30;

    for (int i = 0; i < deltas.size(); ++i) {
        horizontalStep(f, i == 0 ? EventPhase::began : EventPhase::changed, deltas[i]);
        QVERIFY(std::abs(f.c().gestureHorizontalScroll()) <= travel);
        QVERIFY(f.c().gestureHorizontalProgress() >= 0 && f.c().gestureHorizontalProgress() <= 1);
        f.advance(0.1);
    }
    QCOMPARE(f.c().hasPassedHorizontalSwipeThreshold(), armed);
    if (!hasNextSkip) QCOMPARE(f.c().gestureHorizontalScroll(), 0.0);
    // Arming taps once; disarming does not.
    const bool everArmed = armed || deltas.size() > 3;
    // The rows with a fourth delta pass 0.9 on the third and ease back on the fourth, so the tap
    // has come even where the swipe ends disarmed. A new row of four steps that never arms would
    // need another rule here.
    QCOMPARE(f.taps(), everArmed ? 1 : 0);

    horizontalStep(f, EventPhase::ended, 0);
    f.settle();
    QCOMPARE(f.neighbours.commands, commands);
    // Either way the values spring back to rest.
    QCOMPARE(f.c().gestureHorizontalScroll(), 0.0);
    QCOMPARE(f.c().gestureHorizontalProgress(), 0.0);
    QVERIFY(!f.c().hasPassedHorizontalSwipeThreshold());
}

void NotchSwipesTest::quickFlickKeepsItsArmedLookBriefly()
{
    NotchInputFixture f;
    showNowPlaying(f, false);
    // No time passes between these steps, so arming and release fall in the same instant. The
    // command must go out without delay while the armed look outlasts the release.
    horizontalStep(f, EventPhase::began, -40);
    horizontalStep(f, EventPhase::changed, -40);
    horizontalStep(f, EventPhase::changed, -40);
    QVERIFY(f.c().hasPassedHorizontalSwipeThreshold());
    horizontalStep(f, EventPhase::ended, 0);
    f.advance(0.1);
    QCOMPARE(f.neighbours.commands, QStringList{"previousTrack"});
    QVERIFY(f.c().hasPassedHorizontalSwipeThreshold());   // released within 0.2 s: still armed
    f.advance(0.15);
    QVERIFY(!f.c().hasPassedHorizontalSwipeThreshold());
    QCOMPARE(f.c().gestureHorizontalScroll(), 0.0);
}

// Steps with phase none and a momentum phase are the coasting after the fingers have lifted. Were
// they counted, three of -30 would pass the threshold and the momentum's end could skip a track.
void NotchSwipesTest::sidewaysMomentumMovesNothing()
{
    NotchInputFixture f;
    showNowPlaying(f, false);
    for (int i = 0; i < 3; ++i) horizontalStep(f, EventPhase::none, -30, EventPhase::changed);
    QCOMPARE(f.c().gestureHorizontalScroll(), 0.0);
    horizontalStep(f, EventPhase::none, 0, EventPhase::ended);
    f.settle();
    QVERIFY(f.neighbours.commands.isEmpty());
}

// state picks the setup in verticalTravelAndAction(); one without a branch there, such as closed,
// leaves the notch as the fixture made it.
void NotchSwipesTest::verticalTravelAndAction_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("down");
    QTest::addColumn<double>("travel");   // 0: the swipe moves nothing
    QTest::addColumn<QString>("outcome");
    QTest::newRow("closed, down opens") << "closed" << true << 12.0 << "expanded";
    QTest::newRow("closed, up only moves") << "closed" << false << 12.0 << "none";
    QTest::newRow("closed with now playing, down opens") << "nowPlaying" << true << 12.0 << "expanded";
    QTest::newRow("closed with now playing, up dismisses it") << "nowPlaying" << false << 12.0 << "dismissed";
    QTest::newRow("closed with the calendar, up dismisses the event") << "calendar" << false << 12.0 << "eventDismissed";
    QTest::newRow("dismissed now playing, down restores it") << "restorable" << true << 12.0 << "restored";
    QTest::newRow("open, up closes") << "open" << false << 40.0 << "collapsed";
    // expanded means still open here: the notch was open before, and with cycling off the swipe
    // down has nothing to fire.
    QTest::newRow("open, down only moves") << "open" << true << 30.0 << "expanded";
    QTest::newRow("no dismissing, closed, up does nothing") << "noDismiss" << false << 0.0 << "none";
    QTest::newRow("no dismissing, open, up travels 40") << "noDismissOpen" << false << 40.0 << "collapsed";
    QTest::newRow("notification shown, nothing") << "notification" << true << 0.0 << "none";
    QTest::newRow("locked, nothing") << "locked" << false << 0.0 << "none";
}

void NotchSwipesTest::verticalTravelAndAction()
{
    QFETCH(QString, state);
    QFETCH(bool, down);
    QFETCH(double, travel);
    QFETCH(QString, outcome);
    NotchInputFixture f;
    NotchController& c = f.c();
    if (state.startsWith("noDismiss")) f.settings->set(SettingsKeys::swipeToDismiss, false);
    // The cycle has its own test; here the open notch has nothing to cycle.
    f.settings->set(SettingsKeys::swipeToCycleActivity, false);
    if (state == "open" || state == "noDismissOpen") {
        c.setExpanded(true, false, false);
        f.settle();
        QVERIFY(c.isExpanded());
    } else if (state == "nowPlaying") {
        c.setHasLiveActivity(true);
        c.setLiveActivity(LiveActivity::isPlaying);
    } else if (state == "calendar") {
        f.neighbours.nextEvent = true;
        c.setHasLiveActivity(true);
        c.setLiveActivity(LiveActivity::isCalendar);
    } else if (state == "restorable") {
        f.neighbours.nowPlaying = true;
        c.dismissedLiveActivityStack = {LiveActivity::isPlaying};
    } else if (state == "notification") {
        c.setHasNotification(true);
    } else if (state == "locked") {
        c.setHasLiveActivity(true);
        c.setLiveActivity(LiveActivity::isLocked);
    }

    const auto step = [&](EventPhase phase, double d) {
        const NotchSwipes s = c.swipes();
        if (down) s.handleDownSwipe(phase, EventPhase::none, d);
        else s.handleUpSwipe(phase, EventPhase::none, -d);
    };
    // One step of 8 moves the value 6 points (0.75 of it): the progress tells the travel.
    step(EventPhase::began, 8);
    // 6 / 12 is 0.5, 6 / 40 is 0.15 and 6 / 30 is 0.2, so a wrong travel shows after this one
    // step, which no progress has damped yet.
    QCOMPARE(c.gestureVerticalProgress(), travel > 0 ? 6 / travel : 0.0);
    QCOMPARE(std::abs(c.gestureVerticalScroll()), travel > 0 ? 6.0 : 0.0);
    // Enough for the longest travel: damped like the sideways steps, the remaining way shrinks to
    // 0.85 of itself per step over 40 points and passes 0.9 at the 15th.
    for (int i = 0; i < 24; ++i) step(EventPhase::changed, 8);
    QVERIFY(c.gestureVerticalProgress() <= 1);
    const bool fired = c.hasTriggeredVerticalSwipeAction();
    QCOMPARE(fired, outcome != "none" && !(state == "open" && down));
    QCOMPARE(f.taps(), fired ? 1 : 0);
    f.advance(0.016);
    step(EventPhase::ended, 0);
    f.settle();

    QCOMPARE(c.isExpanded(), outcome == "expanded");
    if (outcome == "dismissed") {
        QVERIFY(!c.hasLiveActivity());
        QCOMPARE(c.dismissedLiveActivityStack, QList<LiveActivity>{LiveActivity::isPlaying});
    }
    if (outcome == "eventDismissed") QCOMPARE(f.neighbours.commands, QStringList{"dismissEvent"});
    if (outcome == "restored") QCOMPARE(c.liveActivity(), LiveActivity::isPlaying);
    // After the release and its spring-back everything is at rest.
    QCOMPARE(c.gestureVerticalScroll(), 0.0);
    QCOMPARE(c.gestureVerticalProgress(), 0.0);
    QVERIFY(!c.isSwiping());
    QVERIFY(!c.isCollapsingSwipe());
}

void NotchSwipesTest::swipeFiresOnceBeforeRelease()
{
    NotchInputFixture f;
    NotchController& c = f.c();
    c.setExpanded(true, false, false);
    f.settle();
    // Past 36 points of the 40 the notch closes, before the fingers lift.
    c.swipes().handleUpSwipe(EventPhase::began, EventPhase::none, -20);
    int steps = 1;
    // The cap of 20 turns a swipe that never fires into a failed check below instead of an endless
    // loop. The first step is 20 x 0.75 = 15 points; damped like the sideways ones, the sums run
    // 15, 24.4, 30.2, 33.9 and 36.2, so the fifth step fires.
    while (!c.hasTriggeredVerticalSwipeAction() && steps < 20) {
        QVERIFY(c.gestureVerticalScroll() > -36);
        c.swipes().handleUpSwipe(EventPhase::changed, EventPhase::none, -20);
        ++steps;
    }
    QVERIFY(c.hasTriggeredVerticalSwipeAction());
    QVERIFY(c.gestureVerticalScroll() < -36);
    QVERIFY(c.isCollapsingSwipe());
    f.advance(0.016);
    QVERIFY(!c.isExpanded() || c.isCollapsing());
    const double scroll = c.gestureVerticalScroll();
    // +40 runs against the swipe and would pull the value back if steps still counted after the
    // action.
    for (int i = 0; i < 5; ++i) c.swipes().handleUpSwipe(EventPhase::changed, EventPhase::none, 40);
    QCOMPARE(c.gestureVerticalScroll(), scroll);   // later steps of the same swipe change nothing
    QCOMPARE(f.taps(), 1);
    f.advance(0.4);
    // The flag still stands about 0.42 s after the action and is gone by about 0.52 s. Time clears
    // it, since no ended step is sent here.
    QVERIFY(c.isCollapsingSwipe());
    f.advance(0.1);
    QVERIFY(!c.isCollapsingSwipe());
}

void NotchSwipesTest::openNotchCyclesOnRelease()
{
    // Now playing and the calendar are both on, the calendar with full access to the events.
    setCalendarAuthorizationQuery([] { return 3; });
    // Declared before the fixture and so run after it is gone: the query still answers while the
    // controller is torn down. It also runs when a failed QVERIFY returns early.
    const auto noAccess = qScopeGuard([] { setCalendarAuthorizationQuery({}); });
    NotchInputFixture f;
    NotchController& c = f.c();
    f.settings->set(SettingsKeys::enableCalendar, true);
    f.neighbours.nowPlaying = true;
    f.neighbours.upcomingEvent = true;
    c.setExpanded(true, false, false);
    f.settle();
    // Both enabled and both with content: the two and duo, which the cycle goes through.
    QVERIFY(c.cyclableExpandedActivities()
            == (QList<ExpandedActivity>{ExpandedActivity::nowPlaying, ExpandedActivity::calendar, ExpandedActivity::duo}));
    const ExpandedActivity before = c.expandedActivity();
    const NotchSwipes s = c.swipes();
    // Past 27 points of the 30 the cycle is armed, with one tap.
    s.handleDownSwipe(EventPhase::began, EventPhase::none, 20);
    // Steps of 15 points, damped by the progress, add up to 15, 22.5, 26.25 and 28.1: three checks
    // below 27, then the fourth arms.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!c.cycleSwipeReadyOnRelease());
        QVERIFY(c.gestureVerticalScroll() < 27);
        s.handleDownSwipe(EventPhase::changed, EventPhase::none, 20);
    }
    QVERIFY(c.gestureVerticalScroll() > 27);
    QVERIFY(c.cycleSwipeReadyOnRelease());
    QCOMPARE(f.taps(), 1);
    // 4 x 0.75 takes 3 points off 28.1 and leaves 25.1. With arming at 27 and disarming at 25.5, a
    // finger resting near one limit does not flip the state back and forth.
    s.handleDownSwipe(EventPhase::changed, EventPhase::none, -4);   // back to 25.5 or less: disarmed
    QVERIFY(c.gestureVerticalScroll() <= 25.5);
    QVERIFY(!c.cycleSwipeReadyOnRelease());
    s.handleDownSwipe(EventPhase::changed, EventPhase::none, 20);
    QVERIFY(c.cycleSwipeReadyOnRelease());
    QCOMPARE(f.taps(), 1);   // the cycle's tap comes once per swipe
    c.swipes().handleDownSwipe(EventPhase::ended, EventPhase::none, 0);
    f.settle();
    QVERIFY(c.expandedActivity() != before);
    QVERIFY(c.isExpanded());
    QCOMPARE(c.gestureVerticalScroll(), 0.0);
    QVERIFY(!c.isSwiping());
}

int main(int argc, char** argv)
{
    // Set before the application exists, because Qt Quick reads it when it picks a renderer. That
    // is why the test has its own main() and not QTEST_MAIN.
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    NotchSwipesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NotchSwipesTest.moc"
