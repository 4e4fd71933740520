// The numbers of the notification contents and of the calendar activity, by table.
#include "Orvane/NotchViews/CalendarActivityMetrics.h"
#include "Orvane/NotchViews/NotificationContentMetrics.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace NotificationContentMetrics;
using VirtualDevice = ConnectivityManager::VirtualDevice;
using Case = VirtualDevice::Case;

// Checks the sizes, colours, symbols and texts that the notification and calendar metric functions
// return, by comparing them with fixed expected values. Qt Test calls each private slot by itself;
// a slot whose name ends in _data is not a test but fills a table, and its namesake then runs once
// per row and reads the columns with QFETCH. The column names and types must therefore match in
// both halves of a pair. The class holds no fields, so no test depends on another or on their
// order.
class NotificationContentMetricsTest : public QObject {
    Q_OBJECT
private slots:
    void batteryColours_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<bool>("lowPower");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fill");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("above the threshold") << 0.29 << 0.1 << false << "ChargingColor" << "OrvaneGreenColor";
        QTest::newRow("at the threshold, inclusive") << 0.1 << 0.1 << false << "OrvaneRoseColor" << "LowBatteryColor";
        QTest::newRow("empty") << 0.0 << 0.1 << false << "OrvaneRoseColor" << "LowBatteryColor";
        QTest::newRow("full") << 1.0 << 0.1 << false << "ChargingColor" << "OrvaneGreenColor";
        // 0.05 is below the threshold of 0.1, yet the result is amber and not rose: the low power
        // flag is decided before the threshold.
        QTest::newRow("Low Power Mode at any level") << 0.05 << 0.1 << true << "OrvaneAmberBrightColor"
                                                     << "OrvaneAmberBrighterColor";
        // The low power flag also comes before the range check: 1.5 still gives amber here, while
        // 1.01 without the flag gives clear.
        QTest::newRow("Low Power Mode out of range") << 1.5 << 0.1 << true << "OrvaneAmberBrightColor"
                                                     << "OrvaneAmberBrighterColor";
        // Without low power, a level outside 0...1 gets clear for both colours. The check has no
        // tolerance: 1.01 and -0.01 are already out, while exactly 0 and 1 are in.
        QTest::newRow("above 1") << 1.01 << 0.1 << false << "clear" << "clear";
        QTest::newRow("below 0") << -0.01 << 0.1 << false << "clear" << "clear";
        // NaN compares false with everything, so a test written only as "below 0 or above 1" would
        // let it through to the threshold colours.
        QTest::newRow("not a number") << nan << 0.1 << false << "clear" << "clear";
        // A threshold outside 0...1 is compared as it is.
        QTest::newRow("threshold above 1") << 1.0 << 1.2 << false << "OrvaneRoseColor" << "LowBatteryColor";
        // An empty battery is green here because 0.0 is above -0.2; clamping the threshold to 0
        // would turn this row rose.
        QTest::newRow("threshold below 0") << 0.0 << -0.2 << false << "ChargingColor" << "OrvaneGreenColor";
    }
    void batteryColours()
    {
        QFETCH(double, level);
        QFETCH(double, threshold);
        QFETCH(bool, lowPower);
        QFETCH(QString, text);
        QFETCH(QString, fill);
        // The parentheses around the braced value are needed: the preprocessor splits macro
        // arguments at commas inside braces, so QCOMPARE would otherwise see three arguments.
        QCOMPARE(batteryColors(level, threshold, lowPower), (BatteryColors{text, fill}));
    }

    void batteryNumber_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("text");
        // Percentages are cut, not rounded: 0.456 is 45.6 percent and shows as 45.
        QTest::newRow("truncated") << 0.456 << "45";
        // In binary floating point 0.29 * 100 is 28.999999999999996, so a bare truncation would
        // show 28. The next two rows catch the same error for 57 and 58.
        QTest::newRow("0.29 is not 28") << 0.29 << "29";
        QTest::newRow("0.57 is not 56") << 0.57 << "57";
        QTest::newRow("0.58 is not 57") << 0.58 << "58";
        // Limits how generous the correction for binary error may be: 28.999 percent is truly
        // below 29 and must stay 28.
        QTest::newRow("just below a whole percent") << 0.28999 << "28";
        QTest::newRow("full") << 1.0 << "100";
        QTest::newRow("empty") << 0.0 << "0";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
        // 1e300 is finite, so a check for NaN and infinity alone does not stop it. Converting such
        // a value to an integer type is undefined in C++, hence the empty text.
        QTest::newRow("beyond a whole number") << 1e300 << "";
    }
    void batteryNumber()
    {
        QFETCH(double, level);
        QFETCH(QString, text);
        QCOMPARE(batteryPercentText(level), text);
    }

    void batteryGlyphMeasures()
    {
        QCOMPARE(batteryGlyph(0), (BatteryGlyph{25, 11.5, 5, 1.25, 1.75, 5, 2, 0.5, 0.5}));
        // One step of reduction takes a different amount from each measure: 1 from width and
        // height, 0.5 from the body radius, 0.15 from the spacing, 0.35 from the tip height.
        const BatteryGlyph reduced = batteryGlyph(1);
        QCOMPARE(reduced.width, 24.0);
        QCOMPARE(reduced.height, 10.5);
        QCOMPARE(reduced.bodyRadius, 4.5);
        QCOMPARE(reduced.spacing, 1.1);
        QCOMPARE(reduced.tipWidth, 1.5);
        QCOMPARE(reduced.tipHeight, 4.65);
        QCOMPARE(reduced.tipOuterRadius, 1.8);
        // No measure goes below 0.
        const BatteryGlyph huge = batteryGlyph(40);
        // At 40 steps of 1 point the width would be 25 - 40 = -15, and the spacing 1.25 - 40 *
        // 0.15 = -4.75; both are held at 0.
        QCOMPARE(huge.width, 0.0);
        QCOMPARE(huge.spacing, 0.0);
        QCOMPARE(huge.tipOuterRadius, 0.0);
        // The charge covers its share of the glyph and stays inside it.
        QCOMPARE(batteryChargeWidth(0.456, 25), 25 * 0.456);
        // A level of 1.4 would cover 35 of 25 points, so the share is limited to the full width.
        QCOMPARE(batteryChargeWidth(1.4, 25), 25.0);
        QCOMPARE(batteryChargeWidth(-0.2, 25), 0.0);
        // NaN needs its own handling, since std::clamp would hand it back unchanged and the width
        // would be NaN too.
        QCOMPARE(batteryChargeWidth(std::nan(""), 25), 0.0);
    }

    void batteryNotifications()
    {
        using N = BatteryNotification;
        QCOMPARE(batteryTextKey(N::charging), "notification.battery.charging");
        QCOMPARE(batteryTextKey(N::lowBattery), "notification.battery.lowBattery");
        QCOMPARE(batteryTextKey(N::lowPower), "notification.battery.lowPower");
        // Low Power Mode: as it is while charging, never for low battery, always for its own.
        QCOMPARE(batteryGlyphLowPowerMode(N::charging, true), true);
        QCOMPARE(batteryGlyphLowPowerMode(N::charging, false), false);
        QCOMPARE(batteryGlyphLowPowerMode(N::lowBattery, true), false);
        QCOMPARE(batteryGlyphLowPowerMode(N::lowPower, false), true);
        // A name that matches no battery notification yields a result that tests false, so callers
        // have to check it before use.
        QVERIFY(!batteryNotification("isLowAirPodsBattery"));
        QCOMPARE((QList<double>{batteryTextPadding(true), batteryTextPadding(false), batteryGlyphPadding(true),
                                batteryGlyphPadding(false), symbolReduction(true), symbolReduction(false)}),
                 (QList<double>{11, 9.5, 10, 8.5, 0, 1}));
    }

    void ring_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<int>("span");
        // The ring is 14 across, so its centre is (7, 7) and its radius 7. With y growing
        // downwards, the top is (7, 0).
        QTest::newRow("nothing: at the top") << 0.0 << QPointF(7, 0) << 0;
        // Spans are in sixteenths of a degree, as QPainter takes them, and negative means
        // clockwise: a quarter is -90 * 16 = -1440.
        QTest::newRow("a quarter ends at three o'clock") << 0.25 << QPointF(14, 7) << -90 * 16;
        QTest::newRow("half at the bottom") << 0.5 << QPointF(7, 14) << -180 * 16;
        // The end point is the same as for no progress; only the span, -5760 against 0, tells a
        // full ring from an empty one.
        QTest::newRow("whole circle") << 1.0 << QPointF(7, 0) << -360 * 16;
    }
    void ring()
    {
        QFETCH(double, progress);
        QFETCH(QPointF, end);
        QFETCH(int, span);
        const QPointF point = ringEndPoint(progress, 14);
        // Sine and cosine of multiples of pi leave tiny remainders instead of exact zeros, so the
        // point is compared within an absolute tolerance.
        QVERIFY2(std::abs(point.x() - end.x()) < 1e-9 && std::abs(point.y() - end.y()) < 1e-9,
                 qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
        // The arc starts at 90 * 16, twelve o'clock, whatever the progress; only the span changes.
        QCOMPARE(ringArc(progress), (RingArc{90 * 16, span}));
    }

    void timeToLeave()
    {
        QCOMPARE(transportSymbol(TransportType::drive), "car.fill");
        QCOMPARE(transportSymbol(TransportType::walk), "figure.walk");
        QCOMPARE(transportSymbol(TransportType::transit), "tram.fill");
        QCOMPARE((QList<double>{transportSymbolSize(true), transportSymbolSize(false), timeToLeaveLeadingPadding(false),
                                timeToLeaveTrailingPadding(false)}),
                 (QList<double>{14, 12, 7.5, 7.5}));
        // An unknown travel time gives an empty text, whereas zero and negative times give "0s".
        QCOMPARE(travelTimeText(std::nullopt), "");
        QCOMPARE(travelTimeText(0), "0s");
        QCOMPARE(travelTimeText(-30), "0s");
        // The unit is chosen from the raw seconds and the number is rounded up afterwards: 59.2 is
        // still under a minute, so it becomes "60s" and not "1m".
        QCOMPARE(travelTimeText(59.2), "60s");
        QCOMPARE(travelTimeText(60), "1m");
        QCOMPARE(travelTimeText(1500), "25m");
        // The same order one unit up: 3599 / 60 is about 59.98, which rounds up to "60m" instead
        // of moving on to hours.
        QCOMPARE(travelTimeText(3599), "60m");
        QCOMPARE(travelTimeText(86400), "1d");
        QCOMPARE(travelTimeText(std::nan("")), "");
    }

    void focus()
    {
        // No mode: both sides empty.
        FocusContent none = focusContent(false, "moon.fill", true, true, false, true);
        QCOMPARE(none.symbol, "");
        QCOMPARE(none.stateText, "");
        // A symbol without an image: the leading side is empty, "On" stays.
        FocusContent unmapped = focusContent(true, "no.such.symbol", false, true, false, true);
        QCOMPARE(unmapped.symbol, "");
        QCOMPARE(unmapped.stateText, "On");
        // The tint follows the on or off state, not the image: it stays set here without an image,
        // and is dropped below for a mode that has one but is off.
        QCOMPARE(unmapped.tinted, true);
        // Off: grey and "Off", the mode's symbol kept.
        FocusContent off = focusContent(true, "moon.fill", true, false, false, false);
        QCOMPARE(off.symbol, "moon.fill");
        QCOMPARE(off.stateText, "Off");
        QCOMPARE(off.tinted, false);
        QCOMPARE(off.symbolSize, 12.0);
        QCOMPARE(off.symbolOffsetY, -0.5);
        QCOMPARE(focusContent(true, "moon.fill", true, true, true, true).showsLabel, false);
        QCOMPARE((QList<double>{focusLeadingPadding(true), focusLeadingPadding(false), focusTrailingPadding(true),
                                focusTrailingPadding(false)}),
                 (QList<double>{8, 6.5, 9, 7.5}));
    }

    void deviceTileAndRing()
    {
        const auto pro2 = std::optional(VirtualDevice::airPodsCase(Case::airPodsPro2, std::nullopt));
        const auto max = std::optional(VirtualDevice::maxCase(Case::airPodsMax, ConnectivityManager::AirPodsMaxColor::skyBlue));
        // A 30-point notch with notch metrics: 32 wide, 29 high.
        DeviceTile t = deviceTile(pro2, true, 30, 0);
        QCOMPARE(t.width, 32.0);
        QCOMPARE(t.height, 29.0);
        QCOMPARE(t.offsetY, -0.5);
        QCOMPARE(t.leadingPadding, 3.5);
        // A 24-point pill without them: 28 wide, 22 high.
        t = deviceTile(max, false, 24, 0);
        QCOMPARE(t.width, 28.0);
        QCOMPARE(t.height, 22.0);
        QCOMPARE(t.leadingPadding, 0.5);
        // The height has a ceiling of 32: one point less than the notch would be 37.
        QCOMPARE(deviceTile(pro2, true, 38, 0).height, 32.0);
        // 0.5 - 1 would be negative, so the height stops at 0.
        QCOMPARE(deviceTile(pro2, true, 0.5, 0).height, 0.0);
        // Rose at the threshold (inclusive), green above it and below 0.
        QCOMPARE(batteryRingColor(0.2, 20), "OrvaneRoseColor");
        QCOMPARE(batteryRingColor(0.21, 20), "OrvaneGreenColor");
        QCOMPARE(batteryRingColor(0.0, 20), "OrvaneRoseColor");
        // A negative level counts as no low battery and stays green, unlike batteryColors, which
        // answers clear for it.
        QCOMPARE(batteryRingColor(-0.1, 20), "OrvaneGreenColor");
    }

    void modelVideos()
    {
        QCOMPARE(modelVideoName(VirtualDevice::airPodsCase(Case::airPodsPro2, std::nullopt)), "airpods-pro-2");
        QCOMPARE(modelVideoName(VirtualDevice::airPodsCase(Case::airPods, std::nullopt)), "airpods-3");
        // For this model the colour picks the clip, and the name carries no generation number.
        QCOMPARE(modelVideoName(VirtualDevice::maxCase(Case::airPodsMax2, ConnectivityManager::AirPodsMaxColor::spaceGray)),
                 "airpods-max-space-gray");
        // Devices without a picture, and none, have no clip.
        QCOMPARE(modelVideoName(VirtualDevice::plain(Case::headphones)), "");
        QCOMPARE(modelVideoName(VirtualDevice::plain(Case::macBook)), "");
        QCOMPARE(modelVideoName(std::nullopt), "");
        // Every clip name is a plain resource name, and each ships with the application.
        for (const QString& name : bundledModelVideoNames()) {
            QVERIFY2(QRegularExpression("^[a-z0-9-]+$").match(name).hasMatch(), qPrintable(name));
            // The ":/" prefix reads from Qt's compiled-in resources, so the videos must be linked
            // into this test program as well, or the check fails.
            QVERIFY2(QFile::exists(QStringLiteral(":/Orvane/Resources/videos/%1.mp4").arg(name)), qPrintable(name));
        }
    }

    // the calendar activity and its peek

    void badgeShift_data()
    {
        QTest::addColumn<bool>("nowPlaying");
        QTest::addColumn<bool>("screen");
        QTest::addColumn<bool>("housing");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<double>("shift");
        QTest::newRow("nothing plays") << false << true << false << false << 0.0;
        QTest::newRow("camera housing") << true << true << true << false << 0.0;
        // The forced notch counts only without a camera housing and with a screen; it moves the
        // badge by -1 instead of the pill's -1.5.
        QTest::newRow("forced simulated notch") << true << true << false << true << -1.0;
        QTest::newRow("pill") << true << true << false << false << -1.5;
        // A missing screen outweighs the forced flag, so the pill's value applies.
        QTest::newRow("no screen, even forced") << true << false << false << true << -1.5;
    }
    void badgeShift()
    {
        QFETCH(bool, nowPlaying);
        QFETCH(bool, screen);
        QFETCH(bool, housing);
        QFETCH(bool, forced);
        QFETCH(double, shift);
        QCOMPARE(CalendarActivityMetrics::calendarBadgeShift(nowPlaying, screen, housing, forced), shift);
    }

    void glyphAndTimer()
    {
        using namespace CalendarActivityMetrics;
        const Glyph alone = glyph(true, false, 0);
        QCOMPARE(alone.circleLineWidth, 0.0);
        QCOMPARE(alone.badgeOffsetY, 0.0);
        const Glyph overArtwork = glyph(false, true, -1.5);
        QCOMPARE(overArtwork.size, 12.0);
        // Offsets scale with the glyph, 12 of 14 points, giving about 0.857. The literal must stay
        // 12.0, as 12 / 14 in integers is 0.
        QCOMPARE(overArtwork.badgeOffsetX, 12.0 / 14);
        // The shift passed in is added after scaling, not scaled itself: 4 * 12 / 14 is about
        // 3.43, less 1.5 leaves about 1.93.
        QCOMPARE(overArtwork.badgeOffsetY, 4 * 12.0 / 14 - 1.5);
        QCOMPARE(overArtwork.circleLineWidth, 2.5);
        QCOMPARE(overArtwork.leadingPadding, 7.5);

        QCOMPARE(timer(true, 0.4, 60.0), Timer::ring);
        // The ring needs both the flag and a fraction; if either is absent, the countdown takes
        // over as long as there is a time to show.
        QCOMPARE(timer(true, std::nullopt, 60.0), Timer::countdown);
        QCOMPARE(timer(false, 0.4, 60.0), Timer::countdown);
        QCOMPARE(timer(false, 0.4, std::nullopt), Timer::none);

        // The second flag has no effect unless the first is set: the result equals a default
        // TimerHover.
        QCOMPARE(timerHover(false, true), TimerHover{});
        QCOMPARE(timerHover(true, false).opacity, 0.75);
        QCOMPARE(timerHover(true, false).scale, 1.2);
        QCOMPARE(timerHover(true, true).opacity, 0.5);
        QCOMPARE(timerHover(true, true).scale, 0.95);
        QCOMPARE(timerHover(true, true).cameraOpacity, 0.85);
    }

    void runningAndItsWakes()
    {
        using namespace CalendarActivityMetrics;
        // UTC keeps the date arithmetic free of the machine's time zone and its clock changes.
        const QDateTime start(QDate(2026, 1, 5), QTime(10, 0), QTimeZone::utc());
        const QDateTime end = start.addSecs(3600);
        QCOMPARE(isInProgress(start.addSecs(-1), start, end), false);
        QCOMPARE(isInProgress(start, start, end), true);
        // The start is inclusive, and the activity outlasts its end by 350 ms: at 349 ms it still
        // runs, at 350 ms it does not.
        QCOMPARE(isInProgress(end.addMSecs(349), start, end), true);
        QCOMPARE(isInProgress(end.addMSecs(350), start, end), false);
        // Before the start, the next change is the start itself. value_or(0) turns a missing value
        // into a failed comparison.
        QCOMPARE(secondsUntilNextChange(start.addSecs(-90), start, end).value_or(0), 90.0);
        // At the end the remaining change is the 0.35 s tail that isInProgress grants; the two
        // functions must agree on it, or a wake would come at the wrong moment.
        QCOMPARE(secondsUntilNextChange(end, start, end).value_or(0), 0.35);
        // Once the tail is over there is no value, so nothing is left to wake for.
        QVERIFY(!secondsUntilNextChange(end.addSecs(1), start, end));
    }

    void hourglass_data()
    {
        QTest::addColumn<bool>("running");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("10 %") << true << 0.1 << "hourglass.bottomhalf.fill";
        QTest::newRow("50 %") << true << 0.5 << "hourglass";
        // 0.75 still belongs to the middle symbol; the next one starts above it.
        QTest::newRow("exactly 75 %") << true << 0.75 << "hourglass";
        QTest::newRow("80 %") << true << 0.8 << "hourglass.tophalf.fill";
        // Not running is decided first: the elapsed share of 0.5 would otherwise give the plain
        // hourglass.
        QTest::newRow("not started") << false << 0.5 << "gauge.with.needle.fill";
        // A running activity with a share above 1, or NaN, has no symbol, and its name is empty.
        QTest::newRow("beyond the end") << true << 1.2 << "";
        QTest::newRow("not a number") << true << std::nan("") << "";
    }
    void hourglass()
    {
        QFETCH(bool, running);
        QFETCH(double, elapsed);
        QFETCH(QString, symbol);
        using namespace CalendarActivityMetrics;
        QCOMPARE(peekSymbolName(peekSymbol(running, elapsed)), symbol);
    }

    void peekDuration()
    {
        using namespace CalendarActivityMetrics;
        // The first duration wins when present; otherwise the second is used: 7500 s is 2 * 3600 +
        // 5 * 60, so "2h 5m".
        QCOMPARE(peekDurationText(std::nullopt, 7500), "2h 5m");
        QCOMPARE(peekDurationText(1800, 7500), "30m");
        QCOMPARE(peekDurationText(std::nullopt, 0), "0s");
    }
};

// Supplies main(). The .moc include that follows is needed because a Q_OBJECT class is defined in
// a .cpp file; without it the class's meta-object code would be missing when linking.
QTEST_MAIN(NotificationContentMetricsTest)
#include "NotificationContentMetricsTest.moc"
