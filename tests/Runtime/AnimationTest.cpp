#include "Runtime/Animation.h"
#include "Runtime/Observable.h"
#include "Runtime/Scheduler.h"

#include <QTest>

#include <cmath>
#include <numbers>

class Model : public QObject {
    Q_OBJECT
    Q_PROPERTY(double width READ width NOTIFY widthChanged)
    Q_PROPERTY(int counter READ counter NOTIFY counterChanged)
public:
    double width() const { return m_width.value(); }
    int counter() const { return m_counter.value(); }
    Observable<double> m_width{this, &Model::widthChanged, 10.0};
    Observable<int> m_counter{this, &Model::counterChanged, 0, Notify::onEveryWrite};
signals:
    void widthChanged();
    void counterChanged();
};

class AnimationTest : public QObject {
    Q_OBJECT
private slots:
    void springMatchesClosedForms_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("critically damped") << 0.4 << 1.0;
        QTest::newRow("under-damped") << 0.5 << 0.6;
        QTest::newRow("over-damped") << 0.3 << 1.6;
    }
    void springMatchesClosedForms()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        const SpringMotion spring{response, damping};
        const double w0 = 2 * std::numbers::pi / response;
        for (double t : {0.0, 0.05, 0.1, 0.2, 0.4}) {
            double expected;
            if (damping == 1.0) {
                expected = std::exp(-w0 * t) * (1 + w0 * t);
            } else if (damping < 1) {
                const double wd = w0 * std::sqrt(1 - damping * damping);
                expected = std::exp(-damping * w0 * t) * (std::cos(wd * t) + damping * w0 / wd * std::sin(wd * t));
            } else {
                const double s = w0 * std::sqrt(damping * damping - 1);
                const double r1 = -damping * w0 + s, r2 = -damping * w0 - s;
                expected = (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
            }
            QVERIFY2(std::abs(spring.displacement(1, 0, t) - expected) < 1e-9, qPrintable(QString::number(t)));
        }
        // Settled: inside 1 % from the settling time on, and outside just before it.
        const double settle = spring.settlingTime();
        QVERIFY(settle > 0);
        for (double t = settle; t < settle + 2; t += 0.001) QVERIFY(std::abs(spring.displacement(1, 0, t)) <= 0.0101);
        bool outsideBefore = false;
        for (double t = std::max(0.0, settle - 0.01); t < settle; t += 0.0005)
            outsideBefore = outsideBefore || std::abs(spring.displacement(1, 0, t)) > 0.01;
        QVERIFY(outsideBefore);
    }

    void underDampedOvershoots()
    {
        const Animation a = Animation::spring(0.5, 0.6);
        double peak = 0;
        for (double t = 0; t < 1; t += 0.001) peak = std::max(peak, a.progress(t));
        // Overshoot of a damped oscillator: exp(-πζ/√(1-ζ²)).
        const double expected = 1 + std::exp(-std::numbers::pi * 0.6 / std::sqrt(1 - 0.36));
        QVERIFY(std::abs(peak - expected) < 1e-3);
        // Critically damped never overshoots.
        const Animation c = Animation::spring(0.5, 1.0);
        for (double t = 0; t < 2; t += 0.01) QVERIFY(c.progress(t) <= 1.0 + 1e-12);
    }

    void durationBounceForm()
    {
        QCOMPARE(Animation::springWithDuration(0.35, -0.2), Animation::spring(0.35, 1.25));
        QCOMPARE(Animation::springWithDuration(0.5, 0.3).dampingFraction, 0.7);
        QCOMPARE(Animation::springWithDuration(0.5, 0.0).dampingFraction, 1.0);
    }

    void retargetKeepsVelocity()
    {
        // Mid-flight the displacement to a new target changes, but the velocity carries over.
        const SpringMotion spring{0.4, 0.8};
        const double t = 0.1;
        const double x = spring.displacement(1, 0, t), v = spring.velocity(1, 0, t);
        // New target 0.5 further: displacement grows by 0.5, velocity unchanged.
        const double x2 = x + 0.5;
        const double dt = 1e-6;
        const double vNew = (spring.displacement(x2, v, dt) - spring.displacement(x2, v, 0)) / dt;
        QVERIFY(std::abs(vNew - v) < 1e-3 * std::max(1.0, std::abs(v)));
        // The analytic velocity is the derivative of the displacement.
        const double numeric = (spring.displacement(1, 0, t + dt) - spring.displacement(1, 0, t - dt)) / (2 * dt);
        QVERIFY(std::abs(numeric - v) < 1e-4);
    }

    void curves()
    {
        QCOMPARE(Animation::linear(2).progress(0.5), 0.25);
        QVERIFY(std::abs(Animation::easeInOut(1).progress(0.5) - 0.5) < 1e-6);
        QVERIFY(Animation::easeOut(1).progress(0.25) > 0.25);
        QCOMPARE(Animation::easeOut(0.3).completionTime(), 0.3);
    }

    void completionFiresOnceAtLogicalCompletion()
    {
        ManualScheduler s;
        Model model;
        int completions = 0;
        const Animation spring = Animation::spring(0.4, 1.0);
        withAnimation(s, spring, [&] { model.m_width = 20.0; }, [&] { ++completions; });
        QCOMPARE(model.width(), 20.0);   // the body ran at once
        QCOMPARE(Transaction::animationFor(&model, "width"), spring);
        const double settle = spring.completionTime();
        s.advance(settle - 0.001);
        QCOMPARE(completions, 0);
        s.advance(0.002);
        QCOMPARE(completions, 1);
        s.advance(10);
        QCOMPARE(completions, 1);
    }

    void bodyThatChangesNothingCompletesNextTurn()
    {
        ManualScheduler s;
        Model model;
        int completions = 0;
        withAnimation(s, Animation::spring(1.0, 1.0), [&] { model.m_width = 10.0; }, [&] { ++completions; });
        QCOMPARE(completions, 0);   // not synchronously
        s.runUntilIdle();
        QCOMPARE(completions, 1);
    }

    void transactionsAndNotification()
    {
        ManualScheduler s;
        Model model;
        int widthSignals = 0, counterSignals = 0;
        connect(&model, &Model::widthChanged, [&] { ++widthSignals; });
        connect(&model, &Model::counterChanged, [&] { ++counterSignals; });
        model.m_width = 10.0;          // unchanged: no signal
        model.m_counter = 0;           // every write notifies
        QCOMPARE(widthSignals, 0);
        QCOMPARE(counterSignals, 1);
        withAnimation(s, Animation::easeOut(0.2), [&] { model.m_width = 12.0; });
        QCOMPARE(Transaction::animationFor(&model, "width"), Animation::easeOut(0.2));
        withoutAnimation([&] { model.m_width = 14.0; });
        QVERIFY(Transaction::animationFor(&model, "width").isNone());
        QCOMPARE(widthSignals, 2);
    }
};

QTEST_GUILESS_MAIN(AnimationTest)
#include "AnimationTest.moc"
