#include "Orvane/Effects/HapticFeedback.h"
#include "Runtime/Scheduler.h"

#include <QTest>

class HapticFeedbackTest : public QObject {
    Q_OBJECT
    ManualScheduler m_scheduler;
    std::unique_ptr<RecordingHapticPerformer> m_performer;
    std::unique_ptr<HapticFeedback> m_haptics;

    // Taps performed so far, as times since the start of the case.
    QList<double> tapTimes() const
    {
        QList<double> times;
        for (const auto& p : m_performer->performances) times.append(p.time);
        return times;
    }

private slots:
    void init()
    {
        Scheduler::setMain(&m_scheduler);
        m_performer = std::make_unique<RecordingHapticPerformer>();
        m_haptics = std::make_unique<HapticFeedback>(*m_performer, m_scheduler);
    }
    void cleanup()
    {
        m_haptics.reset();
        m_scheduler.runUntilIdle();
        Scheduler::setMain(nullptr);
    }

    // A second debounced call is swallowed inside the window and performed after it.
    void debounceWindow_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("interval");
        QTest::addColumn<bool>("secondPerforms");
        QTest::newRow("50 ms inside 0.1 s") << 0.05 << 0.1 << false;
        QTest::newRow("150 ms after 0.1 s") << 0.15 << 0.1 << true;
        QTest::newRow("same turn, interval 0") << 0.0 << 0.0 << false;
    }
    void debounceWindow()
    {
        QFETCH(double, gap);
        QFETCH(double, interval);
        QFETCH(bool, secondPerforms);
        QVERIFY(m_haptics->perform(HapticFeedback::Pattern::levelChange, true, interval));
        if (gap > 0) m_scheduler.advance(gap);
        QCOMPARE(m_haptics->perform(HapticFeedback::Pattern::levelChange, true, interval), secondPerforms);
        QCOMPARE(m_performer->performances.size(), secondPerforms ? 2 : 1);
        QCOMPARE(m_performer->performances.first().pattern, HapticPerformer::Pattern::levelChange);
    }

    void undebouncedCallIgnoresAndKeepsTheWindow()
    {
        QVERIFY(m_haptics->perform(HapticFeedback::Pattern::levelChange, true, 0.1));
        m_scheduler.advance(0.05);
        QVERIFY(m_haptics->perform(HapticFeedback::Pattern::generic, false, 0.1));
        QCOMPARE(m_performer->performances.size(), 2);
        QVERIFY(m_haptics->hasRecentlyTriggeredHaptic());   // not reopened
        m_scheduler.advance(0.051);
        QVERIFY(!m_haptics->hasRecentlyTriggeredHaptic());   // nor extended: closes at 0.1 from the first
        // Outside any window an undebounced tap does not open one.
        QVERIFY(m_haptics->perform(HapticFeedback::Pattern::alignment, false, 0.1));
        QVERIFY(!m_haptics->hasRecentlyTriggeredHaptic());
    }

    void burstNeverTapsCloserThanTheInterval()
    {
        for (int i = 0; i < 20; ++i) {
            m_haptics->perform(HapticFeedback::Pattern::levelChange, true, 0.1);
            QVERIFY(m_scheduler.pendingCount() <= 1);
            m_scheduler.advance(0.05);
        }
        const QList<double> times = tapTimes();
        QVERIFY(times.size() >= 6);
        for (int i = 1; i < times.size(); ++i) QVERIFY(times[i] - times[i - 1] >= 0.1 - 1e-9);
    }

    void destroyedInstanceLeavesNoTask()
    {
        m_haptics->perform(HapticFeedback::Pattern::levelChange, true, 0.1);
        m_haptics.reset();
        m_scheduler.advance(0.2);   // the cancelled reset finds nothing to touch
        QCOMPARE(m_scheduler.pendingCount(), 0);
    }
};

QTEST_GUILESS_MAIN(HapticFeedbackTest)
#include "HapticFeedbackTest.moc"
