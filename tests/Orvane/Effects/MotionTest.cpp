#include "Orvane/Effects/ModelAnimation.h"
#include "Orvane/Effects/Motion.h"
#include "Orvane/Effects/MotionTrack.h"
#include "QuickHarness.h"
#include "Runtime/Observable.h"
#include "Runtime/Scheduler.h"

#include <QColor>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QTest>

#include <cmath>

class SizeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double width READ width NOTIFY widthChanged)
public:
    double width() const { return m_width.value(); }
    void setWidth(double w) { m_width = w; }
signals:
    void widthChanged();

private:
    Observable<double> m_width{this, &SizeModel::widthChanged, 100.0};
};

namespace {
// An item whose width springs from 100 to 200 once `far` is set.
constexpr const char* springingItem = R"(
    import QtQuick
    import Orvane
    Item {
        property bool far: false
        ModelAnimation on width { to: far ? 200 : 100; animation: Motion.spring(0.3, 1.0) }
    })";
void clockRows()
{
    QTest::addColumn<bool>("wallClock");
    QTest::newRow("real clock") << true;
    QTest::newRow("virtual clock") << false;
}
}

class MotionTest : public QObject {
    Q_OBJECT
private slots:
    void curvesFollowTheirBeziers_data()
    {
        QTest::addColumn<QVariantMap>("motion");
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("expected");
        QTest::newRow("ease in-out, halfway") << Motion::easeInOut(0.4) << 0.2 << 50.0;
        // x(s) = 3(1-s)s²·0.58 + s³ = 0.5 ⇒ the ease-out's y there, by the same Bézier.
        QTest::newRow("ease out leads at halfway") << Motion::easeOut(0.4) << 0.2 << 100 * Animation::easeOut(1).progress(0.5);
        QTest::newRow("linear") << Motion::linear(0.4) << 0.1 << 25.0;
        QTest::newRow("delayed curve waits") << Motion::delayed(Motion::linear(0.4), 0.2) << 0.2 << 0.0;
        QTest::newRow("delayed curve runs after its delay") << Motion::delayed(Motion::linear(0.4), 0.2) << 0.3 << 25.0;
    }
    void curvesFollowTheirBeziers()
    {
        QFETCH(QVariantMap, motion);
        QFETCH(double, t);
        QFETCH(double, expected);
        double delay = 0;
        const Animation animation = *Motion::toAnimation(motion, &delay);
        MotionTrack track;
        track.snap(0.0);
        track.start(0.0, 100.0, animation, delay);
        QVERIFY(std::abs(track.step(t).toDouble() - expected) < 1e-6);
        QCOMPARE(track.step(delay + 0.4).toDouble(), 100.0);
        QVERIFY(!track.isRunning());
    }

    void easeOutIsAheadOfEaseInOutEarly()
    {
        QVERIFY(Animation::easeOut(1).progress(0.2) > Animation::easeInOut(1).progress(0.2) + 0.1);
    }

    void springFormsMatchTheRuntime()
    {
        QCOMPARE(*Motion::toAnimation(Motion::springDuration(0.35, -0.2)), Animation::springWithDuration(0.35, -0.2));
        QCOMPARE(*Motion::toAnimation(Motion::spring(0.4875, 1.0)), Animation::spring(0.4875, 1.0));
        QCOMPARE(*Motion::toAnimation(Motion::none()), Animation::none());
        QVERIFY(!Motion::toAnimation(QVariant()).has_value());
    }

    void springFollowsTheOscillatorAndSettlesOnTarget()
    {
        MotionTrack track;
        track.snap(0.0);
        const Animation spring = Animation::spring(0.5, 0.7);
        track.start(0.0, 100.0, spring);
        const SpringMotion motion{0.5, 0.7};
        for (double t : {0.05, 0.2, 0.4}) {
            const double expected = 100 + motion.displacement(-100, 0, t);
            QVERIFY2(std::abs(track.step(t).toDouble() - expected) < 1e-9, qPrintable(QString::number(t)));
        }
        double t = 0.4;
        while (track.isRunning() && t < 10) track.step(t += 1.0 / 60);
        QVERIFY(!track.isRunning());
        QCOMPARE(track.value().toDouble(), 100.0);
    }

    // A spring that knows its scale on screen rests on the first frame where what it
    // still travels is under half a device pixel, and not before.
    void springRestsUnderHalfADevicePixel_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<double>("pixelsPerUnit");
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("100 pt at scale 1, critical") << 100.0 << 1.0 << 0.5 << 1.0;
        QTest::newRow("100 pt at scale 2, critical") << 100.0 << 2.0 << 0.5 << 1.0;
        QTest::newRow("bouncy 300 pt at scale 2") << 300.0 << 2.0 << 0.4 << 0.5;
        QTest::newRow("opacity 0 to 1, 255 steps") << 1.0 << 255.0 << 0.3 << 1.0;
        QTest::newRow("under half a pixel: no motion drawn") << 0.2 << 2.0 << 0.5 << 1.0;
    }
    void springRestsUnderHalfADevicePixel()
    {
        QFETCH(double, span);
        QFETCH(double, pixelsPerUnit);
        QFETCH(double, response);
        QFETCH(double, damping);
        MotionTrack track;
        track.setDevicePixelsPerUnit(pixelsPerUnit);
        track.snap(0.0);
        track.start(0.0, span, Animation::spring(response, damping));
        const SpringMotion motion{response, damping};
        const double w0 = 2 * M_PI / response;
        const auto remainingPixels = [&](double t) {
            return std::hypot(motion.displacement(-span, 0, t), motion.velocity(-span, 0, t) / w0) * pixelsPerUnit;
        };
        const double frame = 1.0 / 60;
        double t = 0;
        while (track.isRunning() && t < 10) {
            t += frame;
            const double value = track.step(t).toDouble();
            if (track.isRunning()) {
                QVERIFY2(remainingPixels(t) >= 0.5, qPrintable(QStringLiteral("still running at %1").arg(t)));
                QCOMPARE(value, span + motion.displacement(-span, 0, t));
            }
        }
        QVERIFY(!track.isRunning());
        QVERIFY2(remainingPixels(t) < 0.5, qPrintable(QStringLiteral("rested at %1").arg(t)));
        QCOMPARE(track.value().toDouble(), span);
        // Without its scale the spring runs on into the tail no pixel shows.
        if (span * pixelsPerUnit >= 1) {
            MotionTrack unscaled;
            unscaled.snap(0.0);
            unscaled.start(0.0, span, Animation::spring(response, damping));
            double u = 0;
            while (unscaled.isRunning() && u < 10) unscaled.step(u += frame);
            QVERIFY2(u > t, qPrintable(QStringLiteral("%1 vs %2").arg(u).arg(t)));
        }
    }

    // A view's springs know their scale on screen from the property they move:
    // lengths and blur radii in points rest together, a value of unknown scale
    // runs on into its tail.
    void viewSpringsRestByTheirScale()
    {
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            Item {
                property bool far: false
                property real custom: 0
                property real glowBlur: 0
                ModelAnimation on width { to: far ? 100 : 0; animation: Motion.spring(0.5, 1.0) }
                ModelAnimation on glowBlur { to: far ? 100 : 0; animation: Motion.spring(0.5, 1.0) }
                ModelAnimation on custom { to: far ? 100 : 0; animation: Motion.spring(0.5, 1.0) }
            })");
        QVERIFY(root);
        root->setProperty("far", true);
        double t = 0, widthRest = -1, blurRest = -1, customRest = -1;
        while (t < 5 && customRest < 0) {
            harness.advance(1.0 / 60);
            t += 1.0 / 60;
            if (widthRest < 0 && root->width() == 100) widthRest = t;
            if (blurRest < 0 && root->property("glowBlur").toDouble() == 100) blurRest = t;
            if (customRest < 0 && root->property("custom").toDouble() == 100) customRest = t;
        }
        QVERIFY2(widthRest > 0 && std::abs(widthRest - blurRest) < 1e-6,
                 qPrintable(QStringLiteral("%1 vs %2").arg(widthRest).arg(blurRest)));
        QVERIFY2(customRest > widthRest, qPrintable(QStringLiteral("%1 vs %2").arg(customRest).arg(widthRest)));
    }

    // A target that moves while a spring runs: the value goes on from where it is,
    // with the velocity it had, instead of starting again from rest.
    void retargetKeepsVelocity()
    {
        MotionTrack track;
        track.snap(0.0);
        const Animation spring = Animation::spring(0.5, 1.0);
        track.start(0.0, 100.0, spring);
        const double before = track.step(0.1).toDouble();
        const double velocity = track.velocity();
        QVERIFY(velocity > 100);
        track.start(before, 300.0, spring);
        const double dt = 0.004;
        const double after = track.step(dt).toDouble();
        QVERIFY2(std::abs((after - before) / dt - velocity) < velocity * 0.15,
                 qPrintable(QStringLiteral("%1 vs %2").arg((after - before) / dt).arg(velocity)));
    }

    void componentsMoveTogether()
    {
        MotionTrack track;
        track.snap(QColor(Qt::black));
        track.start(QColor(Qt::black), QColor(Qt::white), Animation::linear(1));
        const QColor half = track.step(0.5).value<QColor>();
        QVERIFY(std::abs(half.redF() - 0.5) < 1e-3 && std::abs(half.blueF() - 0.5) < 1e-3);
        QCOMPARE(track.step(1).value<QColor>(), QColor(Qt::white));
    }

    // The view property follows the model's value with the animation the model
    // used when it changed it, in Qt's animation time.
    void viewSettlesOnTheModelsValue()
    {
        ManualScheduler scheduler;
        SizeModel model;
        QuickHarness harness;
        QQuickItem* root = harness.load(R"(
            import QtQuick
            import Orvane
            Item {
                ModelAnimation on width { to: sizeModel.width; model: sizeModel; modelProperty: "width" }
            })", {{QStringLiteral("sizeModel"), QVariant::fromValue<QObject*>(&model)}});
        QVERIFY(root);
        QCOMPARE(root->width(), 100.0);

        const Animation spring = Animation::spring(0.4, 1.0);
        withAnimation(scheduler, spring, [&] { model.setWidth(200); });
        QCOMPARE(root->width(), 100.0);   // nothing moves before the next frame
        harness.advance(0.1);
        const double expected = 200 + SpringMotion{0.4, 1.0}.displacement(-100, 0, 0.1);
        QVERIFY2(std::abs(root->width() - expected) < 5, qPrintable(QStringLiteral("%1 vs %2").arg(root->width()).arg(expected)));
        harness.advance(spring.completionTime() + 1);
        QCOMPARE(root->width(), 200.0);

        // A change outside any animation takes effect at once.
        withoutAnimation([&] { model.setWidth(50); });
        QCOMPARE(root->width(), 50.0);
    }

    // On the real clock the frame drawn right after a change already shows the motion
    // (a click or a key must not wait two frames that change nothing), and a frame that
    // comes late shows it where the wall clock has it: one frame drawn after a stall
    // longer than the spring shows it at rest, as its model (on the real clock) already
    // is. Under a virtual clock the driver's frames alone move it.
    void motionFollowsTheRealClock_data() { clockRows(); }
    void motionFollowsTheRealClock()
    {
        QFETCH(bool, wallClock);
        ModelAnimation::setFollowsWallClock(wallClock);
        const auto restore = qScopeGuard([] { ModelAnimation::setFollowsWallClock(false); });
        QuickHarness harness;
        QQuickItem* root = harness.load(springingItem);
        QVERIFY(root);
        QCOMPARE(root->width(), 100.0);
        harness.settleEvents();
        root->setProperty("far", true);
        const double first = root->width();
        if (wallClock) QVERIFY2(first > 100 && first < 200, qPrintable(QString::number(first)));
        else QCOMPARE(first, 100.0);
        harness.advance(1.0 / 60);
        const double second = root->width();
        QVERIFY2(second > first && second <= 200, qPrintable(QString("%1 then %2").arg(first).arg(second)));

        // The machine draws nothing for longer than the whole spring.
        QElapsedTimer stalled;
        stalled.start();
        const qint64 length = qint64(Animation::spring(0.3, 1.0).completionTime() * 1000) + 100;
        while (stalled.elapsed() < length) QThread::msleep(10);
        harness.advance(1.0 / 60);
        if (wallClock) QCOMPARE(root->width(), 200.0);
        else QVERIFY2(root->width() < 150, qPrintable(QString::number(root->width())));
    }
};

QTEST_MAIN(MotionTest)
#include "MotionTest.moc"
