#include "Orvane/NotchViews/NotchViewMetrics.h"

#include <QTest>

#include <limits>

using namespace NotchViewMetrics;

namespace {
// A closed notch on a display with a camera housing.
Inputs housing()
{
    Inputs in;
    in.hasScreen = true;
    in.hasCameraHousing = true;
    in.notchHeight = 38;
    in.notchExpandedWidth = 345;
    in.currentWidth = 185;
    in.currentHeight = 38;
    in.currentCornerRadius = 10;
    in.currentTopCornerRadius = 5;
    in.cutoutScale = 1;
    in.cutoutWidthProgress = 1;
    in.cutoutContentWidthProgress = 1;
    return in;
}
// A closed pill on a display without one.
Inputs plain()
{
    Inputs in = housing();
    in.hasCameraHousing = false;
    in.notchHeight = 19.5;
    in.notchExpandedWidth = 321;
    in.currentWidth = 74;
    in.currentHeight = 19.5;
    in.cutoutWidthProgress = 0;
    in.cutoutContentWidthProgress = 0;
    in.cutoutScale = 0.001;
    return in;
}
}

class NotchViewMetricsTest : public QObject {
    Q_OBJECT
private slots:
    void notchMetricsByScreen_data()
    {
        QTest::addColumn<bool>("hasScreen");
        QTest::addColumn<bool>("housing");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("uses");
        QTest::addColumn<bool>("simulated");
        QTest::addColumn<QString>("key");   // with content shown
        QTest::newRow("camera housing") << true << true << false << true << false << "true-true-true";
        QTest::newRow("plain") << true << false << false << false << false << "true-false-false";
        QTest::newRow("plain, forced notch") << true << false << true << true << true << "true-false-true";
        QTest::newRow("screen gone, forced") << false << false << true << false << false << "true-false-false";
    }
    void notchMetricsByScreen()
    {
        QFETCH(bool, hasScreen);
        QFETCH(bool, housing);
        QFETCH(bool, force);
        QFETCH(bool, uses);
        QFETCH(bool, simulated);
        QFETCH(QString, key);
        Inputs in = ::housing();
        in.hasScreen = hasScreen;
        in.hasCameraHousing = housing;
        in.forceSimulatedNotch = force;
        in.hasPresentableContent = true;
        in.notchAdjustedWidth = 2;
        in.notchAdjustedHeight = -2;
        const Layout l = layout(in);
        QCOMPARE(l.usesNotchMetrics, uses);
        QCOMPARE(l.isNotchless, !uses);
        QCOMPARE(l.isSimulatedNotch, simulated);
        QCOMPARE(l.cutoutKey, key);
        // The adjustments count only with a camera housing, a forced notch or not.
        QCOMPARE(l.adjustedNotchWidth, hasScreen && housing ? 2.0 : 0.0);
        QCOMPARE(l.adjustedNotchHeight, hasScreen && housing ? -2.0 : 0.0);
        QCOMPARE(l.chevronPadding, uses ? 8.0 : 6.5);
        QCOMPARE(l.stackTopPadding, uses ? 0.0 : 2.5);
        QCOMPARE(l.hasQuickPeekSlot, uses);
        QCOMPARE(reducedLength(10, uses), uses ? 10.0 : 8.0);
    }

    void housingIgnoresTheCutoutWidth()
    {
        Inputs in = housing();
        in.cutoutWidthProgress = 0.3;
        in.cutoutContentWidthProgress = 0.2;
        const Layout l = layout(in);
        QCOMPARE(l.effectiveWidth, 185.0);
        QCOMPARE(l.contentOpacityProgress, 1.0);
        QCOMPARE(l.contentWidthScale, 1.0);
        QCOMPARE(l.bottomCornerRadius, 10.0);
        QCOMPARE(l.topCornerRadius, 5.0);
        QCOMPARE(l.collapsedScale, 185.0 / 345.0);
    }

    void pillGrowsFromACircle_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("currentWidth");
        QTest::addColumn<double>("currentHeight");
        QTest::addColumn<double>("width");
        QTest::newRow("a circle of the height") << 0.0 << 74.0 << 19.5 << 19.5;
        QTest::newRow("half way") << 0.5 << 74.0 << 19.5 << 19.5 + (74 - 19.5) / 2;
        QTest::newRow("full width") << 1.0 << 74.0 << 19.5 << 74.0;
        QTest::newRow("never narrower than the height") << 1.0 << 10.0 << 19.5 << 19.5;
        QTest::newRow("no height gives a 1 pt circle") << 0.0 << 74.0 << -3.0 << 1.0;
    }
    void pillGrowsFromACircle()
    {
        QFETCH(double, progress);
        QFETCH(double, currentWidth);
        QFETCH(double, currentHeight);
        QFETCH(double, width);
        Inputs in = plain();
        in.cutoutWidthProgress = progress;
        in.currentWidth = currentWidth;
        in.currentHeight = currentHeight;
        const Layout l = layout(in);
        QCOMPARE(l.effectiveWidth, width);
        QCOMPARE(l.bottomCornerRadius, std::max(0.0, currentHeight) / 2);
        QCOMPARE(l.topCornerRadius, std::max(0.0, currentHeight) / 2);
        QCOMPARE(l.contentOpacityProgress, progress);
        QCOMPARE(l.compactBlur, 10 * (1 - progress));
        QCOMPARE(l.contentWidthScale, 0.001);
    }

    void pillExpandedHasRoundCorners()
    {
        Inputs in = plain();
        in.isExpanded = true;
        const Layout l = layout(in);
        QCOMPARE(l.bottomCornerRadius, 36.0);
        QCOMPARE(l.topCornerRadius, 36.0);
        QCOMPARE(l.expandedPadding, 32.0);
    }

    void stretch_data()
    {
        QTest::addColumn<bool>("uses");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<double>("scroll");
        QTest::addColumn<double>("edge");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("extra");
        QTest::addColumn<double>("swipeOffset");
        QTest::addColumn<double>("edgeOffset");
        QTest::addColumn<int>("alignment");
        const int top = int(Qt::AlignTop | Qt::AlignHCenter);
        const int right = int(NotchSwipeDirection::right), left = int(NotchSwipeDirection::left);
        QTest::newRow("skip swipe on a notch") << true << false << -30.0 << 0.0 << right << 28.0 << -14.0 << 0.0 << top;
        QTest::newRow("skip swipe on a pill") << false << false << 20.0 << 0.0 << right << 15.0 << 7.5 << 0.0 << top;
        QTest::newRow("edge, right") << true << false << 0.0 << 10.0 << right << 14.4 << 0.0 << 7.2
                                     << int(Qt::AlignTop | Qt::AlignLeft);
        QTest::newRow("edge, left") << true << false << 0.0 << 10.0 << left << 14.4 << 0.0 << -7.2
                                    << int(Qt::AlignTop | Qt::AlignRight);
        QTest::newRow("edge past its maximum") << true << false << 0.0 << 50.0 << right << 96.0 << 0.0 << 48.0
                                               << int(Qt::AlignTop | Qt::AlignLeft);
        QTest::newRow("expanded: nothing") << true << true << -30.0 << 10.0 << right << 0.0 << 0.0 << 0.0 << top;
    }
    void stretch()
    {
        QFETCH(bool, uses);
        QFETCH(bool, expanded);
        QFETCH(double, scroll);
        QFETCH(double, edge);
        QFETCH(int, direction);
        QFETCH(double, extra);
        QFETCH(double, swipeOffset);
        QFETCH(double, edgeOffset);
        QFETCH(int, alignment);
        StretchInputs in;
        in.usesNotchMetrics = uses;
        in.isExpanded = expanded;
        in.gestureHorizontalScroll = scroll;
        in.mediaKeyEdgeScroll = edge;
        in.mediaKeyStretchMaxScroll = 20;
        in.mediaKeyEdgeDirection = NotchSwipeDirection(direction);
        const Stretch s = NotchViewMetrics::stretch(in);
        QCOMPARE(s.extraWidth, extra);
        QCOMPARE(s.swipeOffsetX, swipeOffset);
        QCOMPARE(s.edgeOffsetX, edgeOffset);
        QCOMPARE(int(s.alignment), alignment);
    }

    void wideningStopsTheStretchUnlessAHudPushes()
    {
        StretchInputs in;
        in.isWidening = true;
        in.mediaKeyEdgeScroll = 10;
        in.mediaKeyStretchMaxScroll = 0;   // replaced by 0.0001: full stretch
        QCOMPARE(NotchViewMetrics::stretch(in), Stretch{});
        in.hasNotification = true;
        QCOMPARE(NotchViewMetrics::stretch(in).extraWidth, 19.2);
    }

    void quickPeekHeight_data()
    {
        QTest::addColumn<int>("peek");
        QTest::addColumn<bool>("swiping");
        QTest::addColumn<double>("height");
        QTest::newRow("adjusting") << int(QuickPeekKind::isAdjusting) << false << 36.8;
        QTest::newRow("playing") << int(QuickPeekKind::isPlaying) << false << 32.0;
        QTest::newRow("adjusting, swiped") << int(QuickPeekKind::isAdjusting) << true << 36.8 * 0.65;
        QTest::newRow("calendar, swiped") << int(QuickPeekKind::isCalendar) << true << 32.0 * 0.65;
    }
    void quickPeekHeight()
    {
        QFETCH(int, peek);
        QFETCH(bool, swiping);
        QFETCH(double, height);
        Inputs in = housing();
        in.isQuickPeeking = true;
        in.quickPeek = QuickPeekKind(peek);
        in.isQuickPeekSwiping = swiping;
        in.gestureVerticalProgress = 1;
        QCOMPARE(layout(in).quickPeekHeight, height);
        in.isQuickPeeking = false;
        QCOMPARE(layout(in).quickPeekHeight, 0.0);
    }

    void popAndSqueeze_data()
    {
        QTest::addColumn<bool>("elevated");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("peek");
        QTest::addColumn<double>("bodyX");
        QTest::addColumn<double>("chevronY");
        QTest::addColumn<double>("squeezeY");
        const int none = int(QuickPeekKind::none);
        QTest::newRow("rest") << false << false << false << none << 1.0 << 1.0 << 1.0;
        QTest::newRow("hovered") << true << false << false << none << 1.075 << 1.15 << 1.0;
        QTest::newRow("hovered and pressed") << true << true << false << none << 1.075 << 1.15 << 0.9;
        QTest::newRow("pressed without hover") << false << true << false << none << 1.0 << 1.0 << 1.0;
        QTest::newRow("expanded: squeeze only") << true << true << true << none << 1.0 << 1.0 << 0.9;
        QTest::newRow("quick peek pops the body") << false << false << false << int(QuickPeekKind::isPlaying) << 1.075
                                                  << 1.0 << 1.0;
        QTest::newRow("adjusting peek does not") << false << false << false << int(QuickPeekKind::isAdjusting) << 1.0
                                                 << 1.0 << 1.0;
    }
    void popAndSqueeze()
    {
        QFETCH(bool, elevated);
        QFETCH(bool, pressed);
        QFETCH(bool, expanded);
        QFETCH(int, peek);
        QFETCH(double, bodyX);
        QFETCH(double, chevronY);
        QFETCH(double, squeezeY);
        Inputs in = housing();
        in.isElevated = elevated;
        in.isPressed = pressed;
        in.isExpanded = expanded;
        in.isQuickPeeking = peek != int(QuickPeekKind::none);
        in.quickPeek = QuickPeekKind(peek);
        const Layout l = layout(in);
        QCOMPARE(l.bodyPopX, bodyX);
        QCOMPARE(l.chevronPopY, chevronY);
        QCOMPARE(l.squeezeY, squeezeY);
        QCOMPARE(l.squeezeX, squeezeY == 1.0 ? 1.0 : 0.96);
    }

    void simulatedNotchHidesUpwards()
    {
        Inputs in = plain();
        in.forceSimulatedNotch = true;
        in.notchHeight = 24;
        in.isVisible = false;
        Layout l = layout(in);
        QCOMPARE(l.hidingOffsetY, -27.0);
        QCOMPARE(l.hidingOpacity, 0.2);
        QCOMPARE(l.hidingBlur, 3.0);
        // A hardware notch never does.
        in = housing();
        in.isVisible = false;
        l = layout(in);
        QCOMPARE(l.hidingOffsetY, 0.0);
        QCOMPARE(l.hidingOpacity, 1.0);
    }

    void expandedSwipes()
    {
        Inputs in = housing();
        in.isExpanded = true;
        in.gestureVerticalProgress = 1;
        in.gestureVerticalDirection = NotchSwipeDirection::up;
        Layout l = layout(in);
        QCOMPARE(l.swipeUpScaleY, 0.85);
        QCOMPARE(l.swipeDownScaleY, 1.0);
        QCOMPARE(l.expandedSwipeOpacity, 0.85);
        QCOMPARE(l.expandedSwipeBlur, 3.0);
        QCOMPARE(l.closingShadeOpacity, 1.0);
        QCOMPARE(l.expandedOpacity, 1.0);
        QCOMPARE(l.expandedScale, 1.0);
        in.gestureVerticalDirection = NotchSwipeDirection::down;
        l = layout(in);
        QCOMPARE(l.swipeDownScaleY, 1.04);
        QCOMPARE(l.closingShadeOpacity, 0.0);
    }

    void closedExpandedLayer()
    {
        Inputs in = housing();
        Layout l = layout(in);
        QCOMPARE(l.expandedOpacity, 0.0);
        QCOMPARE(l.expandedBlur, 16.0);
        QCOMPARE(l.expandedScale, 185.0 / 345.0);
        // A collapsing swipe that already closed the notch keeps the shade dark.
        in.isCollapsingSwipe = true;
        QCOMPARE(layout(in).closingShadeOpacity, 1.0);
        // No expanded width: not scaled.
        in.notchExpandedWidth = 0;
        QCOMPARE(layout(in).expandedScale, 1.0);
    }

    void hitTestingNeedsContentAndSize()
    {
        Inputs in = plain();
        in.hasPresentableContent = true;
        in.cutoutScale = 0.001;
        QVERIFY(!layout(in).hitTesting);
        in.cutoutScale = 0.5;
        QVERIFY(layout(in).hitTesting);
        in.hasPresentableContent = false;
        QVERIFY(!layout(in).hitTesting);
    }

    void outline_data()
    {
        QTest::addColumn<bool>("adjusting");
        QTest::addColumn<bool>("expanding");
        QTest::addColumn<bool>("notification");
        QTest::addColumn<bool>("visible");
        QTest::newRow("closed, nothing shown") << false << false << false << false;
        QTest::newRow("notification") << false << false << true << true;
        QTest::newRow("expanding") << false << true << false << true;
        QTest::newRow("adjusting hides it") << true << true << true << false;
    }
    void outline()
    {
        QFETCH(bool, adjusting);
        QFETCH(bool, expanding);
        QFETCH(bool, notification);
        QFETCH(bool, visible);
        Inputs in = housing();
        in.isAdjusting = adjusting;
        in.isExpanding = expanding;
        in.hasNotification = notification;
        QCOMPARE(layout(in).outlineVisible, visible);
    }

    void compactSlots()
    {
        Inputs in = housing();
        in.notchAdjustedHeight = -4;   // damaged: clamped to -2
        QCOMPARE(layout(in).upperSlotOffsetY, -1.0);
        in.notchAdjustedHeight = 4;
        QCOMPARE(layout(in).upperSlotOffsetY, 0.0);

        // A pull-down over a live activity with nothing to bring back blurs the slot.
        in = housing();
        in.gestureVerticalDirection = NotchSwipeDirection::down;
        in.gestureVerticalProgress = 0.6;
        in.hasLiveActivity = true;
        in.preferredLiveActivityIsNone = false;
        QCOMPARE(layout(in).upperSlotBlur, 0.6);
        in.hasRestorableDismissedActivity = true;
        QCOMPARE(layout(in).upperSlotBlur, 0.0);
        in.hasRestorableDismissedActivity = false;
        in.isExpanded = true;
        QCOMPARE(layout(in).upperSlotBlur, 0.0);

        // Not peeking: hidden above its place; a half swipe while peeking squashes it.
        in = housing();
        Layout l = layout(in);
        QCOMPARE(l.quickPeekOffsetY, -6.0);
        QCOMPARE(l.quickPeekOpacity, 0.0);
        QCOMPARE(l.quickPeekBlur, 10.0);
        QCOMPARE(l.quickPeekScaleX, 0.75);
        QCOMPARE(l.quickPeekScaleY, 0.0);
        in.isQuickPeeking = true;
        in.isQuickPeekSwiping = true;
        in.gestureVerticalProgress = 0.5;
        l = layout(in);
        QCOMPARE(l.quickPeekSwipeOpacity, 0.825);
        QCOMPARE(l.quickPeekSwipeBlur, 1.5);
        QCOMPARE(l.quickPeekSwipeScaleY, 0.825);
    }

    void damagedSettingsAreClamped_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("adjustment");
        QTest::addColumn<double>("hover");
        QTest::newRow("in range") << 1.0 << 1.0 << 0.6;
        QTest::newRow("too large") << 500.0 << 2.0 << 0.6;
        QTest::newRow("too small") << -500.0 << -2.0 << 0.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0 << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0 << 0.0;
    }
    void damagedSettingsAreClamped()
    {
        QFETCH(double, stored);
        QFETCH(double, adjustment);
        QFETCH(double, hover);
        QCOMPARE(clampedAdjustment(stored), adjustment);
        QCOMPARE(clampedHoverDuration(stored), hover);
        Inputs in = housing();
        in.notchAdjustedHeight = stored;
        const Layout l = layout(in);
        QVERIFY(l.chevronRowMaxHeight >= 36);
        QVERIFY(std::isfinite(l.upperSlotOffsetY));
    }
};

QTEST_GUILESS_MAIN(NotchViewMetricsTest)
#include "NotchViewMetricsTest.moc"
