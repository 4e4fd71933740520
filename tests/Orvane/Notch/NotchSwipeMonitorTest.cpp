#include "NotchInputFixture.h"

#include <QGuiApplication>
#include <QTest>

using LiveActivity = NotchController::LiveActivity;

// Raw trackpad deltas: with the device's own direction, a negative raw dy is a
// downward finger motion.
class NotchSwipeMonitorTest : public QObject {
    Q_OBJECT
private slots:
    void regionBoundsAreInclusive_data();
    void regionBoundsAreInclusive();
    void wheelWithoutPreciseDeltasNeverSwipes();
    void diagonalScrollIsNoSwipe();
    void swipeThatDriftsOutKeepsGoingUntilItEnds();
    void cancelledSwipeLeavesNothingBehind();
    void directionFollowsTheDeviceAndTheSetting_data();
    void directionFollowsTheDeviceAndTheSetting();
    void startAndStopInstallEachMonitorOnce();
    void stepsQueuedForAGoneControllerDoNothing();
};

void NotchSwipeMonitorTest::regionBoundsAreInclusive_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("inside");
    // The closed notch: 188 wide plus the two top corners (5 each), 38 deep, at the top centre.
    QTest::newRow("top edge plus 3.5") << QPointF(756, 985.5) << true;
    QTest::newRow("top edge plus 3.6") << QPointF(756, 985.6) << false;
    QTest::newRow("left edge") << QPointF(657, 960) << true;
    QTest::newRow("left of it") << QPointF(656.9, 960) << false;
    QTest::newRow("right edge") << QPointF(855, 960) << true;
    QTest::newRow("right of it") << QPointF(855.1, 960) << false;
    QTest::newRow("bottom edge") << QPointF(756, 944) << true;
    QTest::newRow("below it") << QPointF(756, 943.9) << false;
}

void NotchSwipeMonitorTest::regionBoundsAreInclusive()
{
    QFETCH(QPointF, pointer);
    QFETCH(bool, inside);
    NotchInputFixture f;
    QCOMPARE(f.c().swipeRegion(), QRectF(657, 944, 198, 38));
    f.input().movePointer(pointer);
    QCOMPARE(f.c().swipeMonitor()->handle(NotchInputFixture::scrollEvent(0, -4, EventPhase::began)), inside);
    QCOMPARE(f.c().swipeMonitor()->hasAccumulation(), inside);
}

void NotchSwipeMonitorTest::wheelWithoutPreciseDeltasNeverSwipes()
{
    NotchInputFixture f;
    f.input().movePointer(NotchInputFixture::overNotch());
    for (const EventPhase phase : {EventPhase::began, EventPhase::changed, EventPhase::none}) {
        InputEvent e = NotchInputFixture::scrollEvent(0, -30, phase, false);
        QVERIFY(!f.c().swipeMonitor()->handle(e));
        f.input().scroll(0, -30, phase, false);
    }
    f.settle();
    QVERIFY(!f.c().isExpanded());
    QCOMPARE(f.c().gestureVerticalScroll(), 0.0);
    QVERIFY(!f.c().swipeMonitor()->hasAccumulation());
}

void NotchSwipeMonitorTest::diagonalScrollIsNoSwipe()
{
    NotchInputFixture f;
    f.input().movePointer(NotchInputFixture::overNotch());
    NotchSwipeMonitor& m = *f.c().swipeMonitor();
    QVERIFY(!m.handle(NotchInputFixture::scrollEvent(6, -6, EventPhase::began)));
    QVERIFY(!m.handle(NotchInputFixture::scrollEvent(6, -6, EventPhase::changed)));
    QVERIFY(m.hasAccumulation());
    // The release finds the two sums equal: no direction sees it, and the sums go.
    QVERIFY(!m.handle(NotchInputFixture::scrollEvent(0, 0, EventPhase::ended)));
    QVERIFY(!m.hasAccumulation());
    f.settle();
    QCOMPARE(f.c().gestureVerticalScroll(), 0.0);
    QCOMPARE(f.c().gestureHorizontalScroll(), 0.0);
    QVERIFY(!f.c().isExpanded());
}

void NotchSwipeMonitorTest::swipeThatDriftsOutKeepsGoingUntilItEnds()
{
    NotchInputFixture f;
    NotchSwipeMonitor& m = *f.c().swipeMonitor();
    // Begun outside the notch: ignored for as long as the pointer stays outside.
    f.input().movePointer({300, 500});
    QVERIFY(!m.handle(NotchInputFixture::scrollEvent(0, -4, EventPhase::began)));
    QVERIFY(!m.handle(NotchInputFixture::scrollEvent(0, -4, EventPhase::changed)));
    QVERIFY(!m.hasAccumulation());

    // Begun over it, then drifting away: the swipe goes on until its release.
    f.input().movePointer(NotchInputFixture::overNotch());
    QVERIFY(m.handle(NotchInputFixture::scrollEvent(0, -2, EventPhase::began)));
    f.input().movePointer({300, 500});
    QVERIFY(m.handle(NotchInputFixture::scrollEvent(0, -2, EventPhase::changed)));
    f.advance(0.016);
    QVERIFY(f.c().gestureVerticalScroll() > 0);   // the steps reached the gesture
    QVERIFY(m.handle(NotchInputFixture::scrollEvent(0, 0, EventPhase::ended)));
    QVERIFY(!m.handle(NotchInputFixture::scrollEvent(0, -2, EventPhase::began)));
}

void NotchSwipeMonitorTest::cancelledSwipeLeavesNothingBehind()
{
    NotchInputFixture f;
    NotchSwipeMonitor& m = *f.c().swipeMonitor();
    f.input().movePointer(NotchInputFixture::overNotch());
    QVERIFY(m.handle(NotchInputFixture::scrollEvent(0, -2, EventPhase::began)));
    m.handle(NotchInputFixture::scrollEvent(0, 0, EventPhase::cancelled));
    QVERIFY(!m.hasAccumulation());
    f.settle();
    const double scroll = f.c().gestureVerticalScroll();

    // Later scrolling elsewhere on the screen must not drive the notch.
    f.input().movePointer({300, 500});
    f.swipe(0, -10, 5);
    f.settle();
    QVERIFY(!f.c().isExpanded());
    QCOMPARE(f.c().gestureVerticalScroll(), scroll);
}

void NotchSwipeMonitorTest::directionFollowsTheDeviceAndTheSetting_data()
{
    QTest::addColumn<bool>("naturalMovement");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<QString>("direction");
    QTest::newRow("sideways, default") << false << false << -5.0 << 0.0 << "right";
    QTest::newRow("sideways, natural movement") << true << false << -5.0 << 0.0 << "left";
    QTest::newRow("sideways, inverted device") << false << true << -5.0 << 0.0 << "left";
    QTest::newRow("sideways, both") << true << true << -5.0 << 0.0 << "right";
    QTest::newRow("down, natural movement") << true << false << 0.0 << -5.0 << "down";
    QTest::newRow("down, inverted device") << false << true << 0.0 << 5.0 << "down";
    QTest::newRow("up, natural movement") << true << false << 0.0 << 5.0 << "up";
}

void NotchSwipeMonitorTest::directionFollowsTheDeviceAndTheSetting()
{
    QFETCH(bool, naturalMovement);
    QFETCH(bool, inverted);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(QString, direction);
    NotchInputFixture f;
    f.settings->set(SettingsKeys::naturalMovement, naturalMovement);
    // Now playing beside the notch, so sideways steps move the values.
    f.neighbours.mediaPlaying = true;
    f.c().setHasLiveActivity(true);
    f.c().setLiveActivity(LiveActivity::isPlaying);
    f.input().movePointer(NotchInputFixture::overNotch());
    InputEvent e = NotchInputFixture::scrollEvent(dx, dy, EventPhase::began);
    e.isDirectionInvertedFromDevice = inverted;
    e.location = NotchInputFixture::overNotch();
    f.input().send(e);
    f.advance(0.016);
    const QString seen = f.c().gestureHorizontalScroll() < 0 ? "left"
        : f.c().gestureHorizontalScroll() > 0               ? "right"
        : f.c().gestureVerticalScroll() > 0                 ? "down"
        : f.c().gestureVerticalScroll() < 0                 ? "up"
                                                            : "none";
    QCOMPARE(seen, direction);
}

void NotchSwipeMonitorTest::startAndStopInstallEachMonitorOnce()
{
    NotchInputFixture f;
    EventMonitors& monitors = f.input();
    NotchSwipeMonitor& m = *f.c().swipeMonitor();
    const int installed = monitors.monitorCount();
    QVERIFY(m.isRunning());
    QCOMPARE(m.handlerCount(), 4);
    m.start();
    QCOMPARE(monitors.monitorCount(), installed);
    m.stop();
    QCOMPARE(monitors.monitorCount(), installed - 2);
    QVERIFY(!m.isRunning());
    m.start();
    QCOMPARE(monitors.monitorCount(), installed);
    QCOMPARE(m.handlerCount(), 4);
    // Reinstalled monitors work: a swipe down opens the notch.
    f.input().movePointer(NotchInputFixture::overNotch());
    f.swipe(0, -10, 5);
    f.settle();
    QVERIFY(f.c().isExpanded());
}

void NotchSwipeMonitorTest::stepsQueuedForAGoneControllerDoNothing()
{
    NotchInputFixture f;
    f.input().movePointer(NotchInputFixture::overNotch());
    QVERIFY(f.c().swipeMonitor()->handle(NotchInputFixture::scrollEvent(0, -10, EventPhase::began)));
    f.c().disable(true);
    f.controller.reset();
    f.settle();   // the queued step finds no monitor and no controller
    QCOMPARE(f.input().monitorCount(), 0);
}

int main(int argc, char** argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    NotchSwipeMonitorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "NotchSwipeMonitorTest.moc"
