/*
 * Checks the arithmetic that sizes the notch's backdrop: the blur height under vertical swipes,
 * and the strip where luminance is read for the contrast outline. Each test is a pair: the _data
 * slot fills a table, and QTest then runs the slot of the same name once per row, which fetches
 * its columns by name. The functions under test take plain values, so no window or controller is
 * set up. The luminance tests start from one shared closed notch and change only the fields a row
 * is about.
 */
#include "Orvane/NotchViews/NotchBackdropMetrics.h"

#include <QTest>

using namespace NotchBackdropMetrics;
// QTest holds table cells through the meta-type system, so the project types used as columns are
// declared to it.
Q_DECLARE_METATYPE(NotchSwipeDirection)
Q_DECLARE_METATYPE(LumaInputs)
Q_DECLARE_METATYPE(LumaGeometry)

namespace {
// A closed notch on a display with a camera housing, outline on, system 26.
LumaInputs closedNotched()
{
    LumaInputs in;
    in.isAtLeast26 = true;
    in.hasNotch = true;
    in.currentWidth = 185;
    in.currentHeight = 32;
    return in;
}
}

class NotchBackdropMetricsTest : public QObject {
    Q_OBJECT
private slots:
    // Values go into a row in the order the columns are added, so a new column needs a value at
    // the same place in each row.
    void blurHeightFollowsVerticalSwipes_data()
    {
        QTest::addColumn<double>("expandedHeight");
        QTest::addColumn<bool>("hasOutput");
        QTest::addColumn<bool>("nowPlaying");
        QTest::addColumn<double>("scroll");
        QTest::addColumn<NotchSwipeDirection>("direction");
        QTest::addColumn<double>("height");
        using D = NotchSwipeDirection;
        // The output row adds 32 only when both flags are set: 180 + 32 = 212 here, while the next
        // row stays at 180.
        QTest::newRow("now playing with output") << 180.0 << true << true << 0.0 << D::down << 212.0;
        QTest::newRow("output outside now playing") << 180.0 << true << false << 0.0 << D::down << 180.0;
        // 15 is half of 30 and gives half of the 4 percent stretch: 212 * 1.02 = 216.24. In the
        // next row 90 counts as 30.
        QTest::newRow("pulled down 15") << 180.0 << true << true << 15.0 << D::down << 216.24;
        QTest::newRow("pull capped at 30") << 180.0 << true << true << 90.0 << D::down << 212 * 1.04;
        // A push shrinks the height that already includes the output row: 80 takes off 15 percent,
        // 212 * 0.85 = 180.2, and 20 takes off 7.5 percent. Four times the scroll gives only twice
        // the shrink.
        QTest::newRow("pushed up 80") << 180.0 << true << true << -80.0 << D::up << 180.2;
        QTest::newRow("pushed up 20") << 180.0 << true << true << -20.0 << D::up << 212 * 0.925;
        // Scroll counts only when its sign agrees with the direction, positive for down and
        // negative for up; otherwise the height is left alone.
        QTest::newRow("down with a negative scroll") << 180.0 << false << false << -10.0 << D::down << 180.0;
        QTest::newRow("up with a positive scroll") << 180.0 << false << false << 10.0 << D::up << 180.0;
        QTest::newRow("sideways") << 180.0 << false << false << 10.0 << D::left << 180.0;
        QTest::newRow("no height") << 0.0 << false << false << 0.0 << D::down << 1.0;
        // The floor of 1 comes after the stretch; applied before it, the result would be 1 * 1.02
        // = 1.02.
        QTest::newRow("no height, pulled") << 0.0 << false << false << 15.0 << D::down << 1.0;
    }
    void blurHeightFollowsVerticalSwipes()
    {
        QFETCH(double, expandedHeight);
        QFETCH(bool, hasOutput);
        QFETCH(bool, nowPlaying);
        QFETCH(double, scroll);
        QFETCH(NotchSwipeDirection, direction);
        QFETCH(double, height);
        QCOMPARE(blurHeight(expandedHeight, hasOutput, nowPlaying, scroll, direction), height);
    }

    void readersExistOnlyWhenSomethingIsOutlined_data()
    {
        QTest::addColumn<LumaInputs>("in");
        QTest::addColumn<bool>("sampling");
        // Each row edits a fresh copy, so no change leaks into the next one.
        auto with = [](auto change) {
            LumaInputs in = closedNotched();
            change(in);
            return in;
        };
        QTest::newRow("closed, nothing shown") << closedNotched() << false;
        QTest::newRow("live activity, camera housing")
            << with([](LumaInputs& in) { in.hasLiveActivity = true; }) << true;
        QTest::newRow("notification, camera housing")
            << with([](LumaInputs& in) { in.hasNotification = true; }) << true;
        // Without a camera housing a live activity is not enough: isVisible has to be set too. The
        // next row differs only in that.
        QTest::newRow("live activity, no housing, hidden") << with([](LumaInputs& in) {
            in.hasLiveActivity = true;
            in.hasNotch = false;
        }) << false;
        QTest::newRow("live activity, no housing, visible") << with([](LumaInputs& in) {
            in.hasLiveActivity = true;
            in.hasNotch = false;
            in.isVisible = true;
        }) << true;
        QTest::newRow("expanded") << with([](LumaInputs& in) { in.isExpanded = true; }) << true;
        QTest::newRow("collapsing") << with([](LumaInputs& in) { in.isCollapsing = true; }) << true;
        QTest::newRow("expanding on system 15") << with([](LumaInputs& in) {
            in.isExpanding = true;
            in.isAtLeast26 = false;
        }) << false;
        QTest::newRow("notification on system 15") << with([](LumaInputs& in) {
            in.hasNotification = true;
            in.isAtLeast26 = false;
        }) << false;
        // Outline off wins over two conditions that each turn sampling on by themselves.
        QTest::newRow("outline off") << with([](LumaInputs& in) {
            in.isExpanded = true;
            in.hasNotification = true;
            in.contrastOutline = false;
        }) << false;
    }
    void readersExistOnlyWhenSomethingIsOutlined()
    {
        QFETCH(LumaInputs, in);
        QFETCH(bool, sampling);
        QCOMPARE(lumaGeometry(in).isSampling, sampling);
    }

    void stripGeometry_data()
    {
        QTest::addColumn<LumaInputs>("in");
        QTest::addColumn<LumaGeometry>("geometry");
        LumaInputs expanded = closedNotched();
        expanded.isExpanded = true;
        expanded.hasExpandedBackdropLuma = true;
        expanded.expandedWidth = 200;
        expanded.expandedHeight = 200;
        // The strip is 32 high and sits at the bottom, so its offset is 200 - 32 = 168.
        QTest::newRow("expanded 200 high") << expanded << LumaGeometry{true, 200, 200, 32, 168, 200, 0};
        LumaInputs output = expanded;
        output.hasOutput = true;
        output.isNowPlaying = true;
        // The output row raises the height to 232 and the offset to 232 - 32 = 200; the strip
        // itself stays 32 high.
        QTest::newRow("with the output row") << output << LumaGeometry{true, 200, 232, 32, 200, 232, 0};
        LumaInputs low = expanded;
        low.expandedHeight = 20;
        // The strip is cut to the 20 there is, which keeps the offset at 0 instead of 20 - 32 =
        // -12.
        QTest::newRow("lower than the strip") << low << LumaGeometry{true, 200, 20, 20, 0, 20, 0};
        LumaInputs closed = closedNotched();
        closed.hasNotification = true;
        QTest::newRow("closed notch") << closed << LumaGeometry{true, 185, 32, 32, 0, 32, 0};
        LumaInputs pill = closed;
        pill.hasNotch = false;
        pill.isVisible = true;
        // Without a housing there is an inset of 2.5, which moves the strip down by as much and
        // makes the frame 32 + 2.5 = 34.5 high. The simulated notch in the next row has no inset.
        QTest::newRow("pill: shifted down") << pill << LumaGeometry{true, 185, 32, 32, 2.5, 34.5, 2.5};
        LumaInputs simulated = pill;
        simulated.forceSimulatedNotch = true;
        QTest::newRow("simulated notch") << simulated << LumaGeometry{true, 185, 32, 32, 0, 32, 0};
        LumaInputs screenless = closed;
        screenless.hasScreen = false;
        screenless.hasNotch = false;
        screenless.forceSimulatedNotch = true;
        screenless.currentWidth = 0;
        screenless.currentHeight = 0;
        // Without a screen, forcing a simulated notch does not remove the 2.5 inset. Zero sizes
        // are raised to 1, so the frame is 1 + 2.5 = 3.5, and the geometry is filled in even
        // though nothing is sampled.
        QTest::newRow("no screen, zero sizes") << screenless << LumaGeometry{false, 1, 1, 1, 2.5, 3.5, 2.5};
        LumaInputs zero = expanded;
        zero.expandedWidth = 0;
        zero.expandedHeight = 0;
        QTest::newRow("zero expanded sizes") << zero << LumaGeometry{true, 1, 1, 1, 0, 1, 0};
    }
    void stripGeometry()
    {
        QFETCH(LumaInputs, in);
        QFETCH(LumaGeometry, geometry);
        const LumaGeometry g = lumaGeometry(in);
        // Compared field by field, so a failure names the number that is off.
        QCOMPARE(g.isSampling, geometry.isSampling);
        QCOMPARE(g.width, geometry.width);
        QCOMPARE(g.lumaHeight, geometry.lumaHeight);
        QCOMPARE(g.stripHeight, geometry.stripHeight);
        QCOMPARE(g.stripOffset, geometry.stripOffset);
        QCOMPARE(g.frameHeight, geometry.frameHeight);
        QCOMPARE(g.edgeInset, geometry.edgeInset);
    }
};

// No GUI application is needed, since the tests only compute numbers.
QTEST_GUILESS_MAIN(NotchBackdropMetricsTest)
#include "NotchBackdropMetricsTest.moc"
