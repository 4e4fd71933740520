/*
 * Checks how strongly the contrast outline is drawn, in which colour, and how the measured
 * luminance reaches it. An aggregator collects samples and pushes its value to the luminance state
 * attached to it; targetOpacity() turns that value into an opacity, the darker the stronger, and
 * drawnOpacity() raises it when there is a tint. The opacity and tint rules are tested as tables
 * of plain values. The state is tested against real aggregators, where the order of attach, update
 * and detach decides what it holds and when it signals.
 */
#include "Orvane/Effects/MaterialLuminanceAggregator.h"
#include "Orvane/NotchViews/NotchContrastOutlineLuminanceState.h"
#include "Orvane/NotchViews/NotchContrastOutlineMetrics.h"
#include "Orvane/Settings/Palette.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace NotchContrastOutlineMetrics;
using Notification = NotchController::Notification;
Q_DECLARE_METATYPE(std::optional<float>)
Q_DECLARE_METATYPE(TintServices)
Q_DECLARE_METATYPE(std::optional<QColor>)

class NotchContrastOutlineTest : public QObject {
    Q_OBJECT
private slots:
    void targetFollowsTheLuminance_data()
    {
        QTest::addColumn<std::optional<float>>("luminance");
        QTest::addColumn<bool>("atLeast26");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<double>("target");
        // Typed like the column, because QTest expects a cell's type to match; for the same reason
        // the rows below write 0.2f and not 0.2.
        const std::optional<float> none;
        QTest::newRow("nothing measured") << none << true << true << true << 0.0;
        QTest::newRow("0.2") << std::optional(0.2f) << true << true << true << 0.0;
        QTest::newRow("white") << std::optional(1.0f) << true << true << true << 0.0;
        // The rows fit a luminance rounded to steps of 0.02 and an opacity that reaches 0 at 0.1:
        // 0.095 is 4.75 steps, becomes 5, and lands on 0.1.
        QTest::newRow("0.095 rounds up to 0.1") << std::optional(0.095f) << true << true << true << 0.0;
        // 0.05 is 2.5 steps and becomes 3, or 0.06. That lies 0.4 of the way from 0.1 down to
        // black, and 0.4 to the power 1.35, times 0.1, is about 0.029.
        QTest::newRow("0.05 rounds up to 0.06") << std::optional(0.05f) << true << true << true
                                                << std::pow(0.4, 1.35) * 0.1;
        QTest::newRow("0.009 rounds to black") << std::optional(0.009f) << true << true << true << 0.1;
        QTest::newRow("black") << std::optional(0.0f) << true << true << true << 0.1;
        // Black would give the full 0.1; in this row and the next two, a single flag being false
        // is enough to bring it to 0.
        QTest::newRow("black on system 15") << std::optional(0.0f) << false << true << true << 0.0;
        QTest::newRow("black, outline off") << std::optional(0.0f) << true << false << true << 0.0;
        QTest::newRow("black, nothing to frame") << std::optional(0.0f) << true << true << false << 0.0;
    }
    void targetFollowsTheLuminance()
    {
        QFETCH(std::optional<float>, luminance);
        QFETCH(bool, atLeast26);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        QFETCH(double, target);
        const double t = targetOpacity(luminance, atLeast26, enabled, visible);
        // An absolute tolerance, because the relative comparison in QCOMPARE leaves no slack when
        // the expected value is 0. The message prints the opacity actually returned.
        QVERIFY2(std::abs(t - target) < 1e-9, qPrintable(QString::number(t)));
    }

    void aTintIsDrawnStronger()
    {
        QCOMPARE(drawnOpacity(0.1, true), 0.175);
        QCOMPARE(drawnOpacity(0.1, false), 0.1);
        // QCOMPARE on doubles accepts a difference of about one part in 10^12, so the check of
        // 0.175 cannot tell 1.75 from a factor a hair below it. This one requires tintStrength to
        // be strictly below.
        QVERIFY(tintStrength < 1.75);
    }

    void tintByNotification_data()
    {
        QTest::addColumn<bool>("hasNotification");
        QTest::addColumn<Notification>("notification");
        QTest::addColumn<TintServices>("services");
        QTest::addColumn<std::optional<QColor>>("tint");
        const auto palette = [](const char* name) { return std::optional(Palette::shared().color(name)); };
        const auto green = palette("OrvaneGreenColor");
        const auto rose = palette("OrvaneRoseColor");
        // Empty, which stands for no tint.
        const std::optional<QColor> grey;
        TintServices none;
        // The kind alone gives no tint: charging turns green only while a notification is shown.
        QTest::newRow("no notification shown") << false << Notification::isCharging << none << grey;
        QTest::newRow("charging") << true << Notification::isCharging << none << green;
        QTest::newRow("low battery") << true << Notification::isLowBattery << none << rose;
        QTest::newRow("low power") << true << Notification::isLowPowerMode << none << grey;
        QTest::newRow("volume") << true << Notification::didChangeVolume << none << grey;
        QTest::newRow("brightness") << true << Notification::didChangeBrightness << none << grey;
        TintServices device;
        // The threshold is inclusive: 0.2 gives rose and 0.21 no tint. Each row copies the struct,
        // so changing it afterwards leaves earlier rows as they were.
        device.deviceBatteryLevel = 0.2;
        QTest::newRow("device at its threshold") << true << Notification::didConnectAirPods << device << rose;
        device.deviceBatteryLevel = 0.21;
        QTest::newRow("device above it") << true << Notification::didConnectAirPods << device << grey;
        QTest::newRow("device battery unknown") << true << Notification::didConnectAirPods << none << grey;
        // This kind is rose by itself, with no battery level given.
        QTest::newRow("device low battery") << true << Notification::isLowAirPodsBattery << none << rose;
        TintServices focus;
        focus.isFocus = true;
        // The tint is given as a palette name and is used only while isFocus is set, as the next
        // row shows by clearing the flag alone.
        focus.focusTint = QStringLiteral("OrvaneGreenColor");
        QTest::newRow("focus with its colour") << true << Notification::isFocus << focus << green;
        focus.isFocus = false;
        QTest::newRow("focus that ended") << true << Notification::isFocus << focus << grey;
        TintServices calendar;
        calendar.useCalendarColor = true;
        // Rose is the fallback unless the calendar colour is both enabled and known; this row
        // lacks the colour, and the last one lacks the setting.
        QTest::newRow("time to leave without an event") << true << Notification::timeToLeave << calendar << rose;
        calendar.nextEventCalendarColor = QColor(Qt::blue);
        QTest::newRow("time to leave in the calendar's colour")
            << true << Notification::timeToLeave << calendar << std::optional(QColor(Qt::blue));
        calendar.useCalendarColor = false;
        QTest::newRow("time to leave, calendar colour off") << true << Notification::timeToLeave << calendar << rose;
    }
    void tintByNotification()
    {
        QFETCH(bool, hasNotification);
        QFETCH(Notification, notification);
        QFETCH(TintServices, services);
        QFETCH(std::optional<QColor>, tint);
        QCOMPARE(contrastOutlineTint(hasNotification, notification, services), tint);
    }

    // Walks one state through attach, repeat, update, move and detach. The signal count goes up
    // only at the steps that change the value, so it ends at 3.
    void stateAttachesOnceAndNotifiesOnlyOnChange()
    {
        MaterialLuminanceAggregator first;
        QObject sampler;
        first.update(&sampler, 0.3f);
        NotchContrastOutlineLuminanceState state;
        QSignalSpy changed(&state, &NotchContrastOutlineLuminanceState::luminanceChanged);

        // Attaching takes over the value the aggregator already holds, so one change is reported
        // at once.
        state.attach(&first);
        QCOMPARE(state.luminance(), std::optional(0.3f));
        QCOMPARE(changed.count(), 1);
        state.attach(&first);   // a second appear
        QCOMPARE(first.observers().size(), 1);
        QCOMPARE(changed.count(), 1);

        state.setLuminance(0.3f);
        QCOMPARE(changed.count(), 1);
        // A new sample from the same sampler replaces its old one: the result is 0.1, not the
        // average of 0.3 and 0.1.
        first.update(&sampler, 0.1f);
        QCOMPARE(state.luminance(), std::optional(0.1f));
        QCOMPARE(changed.count(), 2);

        // Moving to another aggregator leaves the first one's table.
        MaterialLuminanceAggregator second;
        QObject other;
        // The same 0.1 the state already holds, so a move that cleared the value in between would
        // show up as extra signals.
        second.update(&other, 0.1f);
        state.attach(&second);
        QVERIFY(first.observers().isEmpty());
        QCOMPARE(second.observers().size(), 1);
        QCOMPARE(changed.count(), 2);   // the same value
        // Would change the value if the state still listened to the first aggregator.
        first.update(&sampler, 0.9f);
        QCOMPARE(state.luminance(), std::optional(0.1f));

        // Detaching clears the value, which is the third change; the second detach has nothing
        // left to clear and stays silent.
        state.detach();
        QVERIFY(second.observers().isEmpty());
        QCOMPARE(state.luminance(), std::nullopt);
        QCOMPARE(changed.count(), 3);
        state.detach();
        QCOMPARE(changed.count(), 3);
    }

    // The state goes out of scope without a detach() call, so its destruction has to take it out
    // of the observers; otherwise the update below would reach a destroyed object.
    void aDiscardedStateLeavesTheAggregator()
    {
        MaterialLuminanceAggregator aggregator;
        {
            NotchContrastOutlineLuminanceState state;
            state.attach(&aggregator);
        }
        QObject sampler;
        aggregator.update(&sampler, 0.2f);   // nothing left to push to
        QVERIFY(aggregator.observers().isEmpty());
    }

    void losingTheSamplesClearsTheLuminance()
    {
        MaterialLuminanceAggregator aggregator;
        NotchContrastOutlineLuminanceState state;
        state.attach(&aggregator);
        QObject sampler;
        aggregator.update(&sampler, 0.0f);
        // Measured black and nothing measured are opposite cases: 0.0 gives the full 0.1, while an
        // empty value gives 0.
        QCOMPARE(targetOpacity(state.luminance(), true, true, true), 0.1);
        // The aggregator has to push the loss to its observers too, or the outline would stay at
        // the strength of the last sample.
        aggregator.removeAllSamples();
        QCOMPARE(state.luminance(), std::nullopt);
        QCOMPARE(targetOpacity(state.luminance(), true, true, true), 0.0);
    }
};

QTEST_MAIN(NotchContrastOutlineTest)
#include "NotchContrastOutlineTest.moc"
