#include "Orvane/App/SimulatorHooks.h"
#include "Runtime/Scheduler.h"
#include "Runtime/VirtualAnimationDriver.h"

#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <QTest>
#include <QVariantAnimation>

#include <cmath>

namespace {
// An animation without end that records the time Qt's animation timer gives it.
class FrameRecorder final : public QAbstractAnimation {
public:
    int duration() const override { return -1; }
    int lastTime = -1;

protected:
    void updateCurrentTime(int currentTime) override { lastTime = currentTime; }
};
}

class SimulatorAdvanceTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_driver = std::make_unique<VirtualAnimationDriver>();
        m_driver->install();
        m_time = {&m_scheduler, nullptr, m_driver.get()};
    }
    void cleanup()
    {
        m_driver->uninstall();
        m_driver.reset();
    }

    // An Advance arrives over the bus as a posted event. Here it is queued while an
    // animation's timer is starting, so the timer's second queued start lands behind
    // the call: the Advance must still deliver it, or the animation stands still
    // through the whole Advance while everything else moves on.
    void animationWhoseStartIsQueuedBehindTheCall()
    {
        FrameRecorder animation;
        bool advanced = false;
        int timeSeen = -1;
        QObject bus;
        QMetaObject::invokeMethod(&bus, [&] {
            QMetaObject::invokeMethod(&bus, [&] {
                advanced = SimulatorHooks::advance(m_time, 0.5);
                timeSeen = animation.lastTime;
            }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
        animation.start();
        QTRY_VERIFY(advanced);
        QVERIFY2(timeSeen >= 400, qPrintable(QStringLiteral("the animation was at %1 ms").arg(timeSeen)));
        animation.stop();
    }

    // After idle virtual time (and real time passing between calls, as between two calls
    // over the bus), an animation starts at the virtual time it was started: a plain
    // one-second move is a quarter, half and three quarters of the way at those times.
    void animationStartedAfterIdleTimeStartsThen()
    {
        QVERIFY(SimulatorHooks::advance(m_time, 1.5));
        QElapsedTimer real;
        real.start();
        QTRY_VERIFY(real.elapsed() > 150);   // real time that must not count
        QVariantAnimation animation;
        animation.setStartValue(0.0);
        animation.setEndValue(1.0);
        animation.setDuration(1000);
        animation.start();
        double sampled = 0;
        for (const double expected : {0.25, 0.5, 0.75}) {
            QVERIFY(SimulatorHooks::advance(m_time, expected - sampled));
            sampled = expected;
            const double value = animation.currentValue().toDouble();
            // Within one frame of the virtual time.
            QVERIFY2(std::abs(value - expected) <= 0.017 + 1e-9,
                     qPrintable(QStringLiteral("at %1 s the move was at %2").arg(expected).arg(value)));
        }
        animation.stop();
    }

private:
    ManualScheduler m_scheduler;
    std::unique_ptr<VirtualAnimationDriver> m_driver;
    SimulatorHooks::VirtualTime m_time;
};

QTEST_GUILESS_MAIN(SimulatorAdvanceTest)
#include "SimulatorAdvanceTest.moc"
