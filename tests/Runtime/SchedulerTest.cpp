#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {
constexpr double days = 86400;
constexpr double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::nan("");
using Kind = Scheduler::Delay::Kind;

// A delay that is not a number is refused with a log line, once per request.
void expectRefusalLogs(double seconds)
{
    if (!std::isnan(seconds)) return;
    for (int i = 0; i < 2; ++i)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refusing to schedule a task")));
}
}
Q_DECLARE_METATYPE(Scheduler::Delay)

class SchedulerTest : public QObject {
    Q_OBJECT
private slots:
    void postsRunInOrder()
    {
        ManualScheduler s;
        QList<int> order;
        for (int i = 0; i < 5; ++i) s.post([&order, i, &s] {
            order << i;
            if (i == 0) s.post([&order] { order << 99; });   // posted during a turn: after the ones already queued
        });
        s.runUntilIdle();
        QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4, 99}));
    }

    void realPostsRunInOrder()
    {
        RealScheduler s;
        QList<int> order;
        for (int i = 0; i < 20; ++i) s.post([&order, i] { order << i; });
        QTRY_COMPARE(order.size(), 20);
        for (int i = 0; i < 20; ++i) QCOMPARE(order[i], i);
    }

    void timersRunAtTheirTimeInOrder()
    {
        ManualScheduler s;
        QList<QPair<QString, double>> log;
        s.after(0.3, [&] { log << qMakePair(QString("b"), s.now()); });
        s.after(0.1, [&] {
            log << qMakePair(QString("a"), s.now());
            // Scheduled inside the interval: runs within the same advance.
            s.after(0.1, [&] { log << qMakePair(QString("a2"), s.now()); });
        });
        s.after(0.3, [&] { log << qMakePair(QString("c"), s.now()); });   // same time as b: FIFO
        s.advance(0.25);
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].first, QString("a"));
        QCOMPARE(log[1].first, QString("a2"));
        QVERIFY(qFuzzyCompare(log[1].second, 0.2));
        s.advance(0.05);
        QCOMPARE(log.size(), 4);
        QCOMPARE(log[2].first, QString("b"));
        QCOMPARE(log[3].first, QString("c"));
        QVERIFY(qFuzzyCompare(s.now(), 0.3));
    }

    void cancelledWhileSleepingDoesNothing()
    {
        ManualScheduler s;
        bool ran = false;
        TaskHandle handle = s.after(1.0, [&] { ran = true; });
        s.advance(0.5);
        handle.cancel();
        QVERIFY(handle.isCancelled());
        s.advance(1.0);
        QVERIFY(!ran);
        QCOMPARE(s.pendingCount(), 0);
    }

    void droppingAHandleDoesNotCancel()
    {
        ManualScheduler s;
        bool ran = false;
        { TaskHandle dropped = s.after(0.2, [&] { ran = true; }); }
        s.advance(0.2);
        QVERIFY(ran);
    }

    void repeatingTimerRunsUntilCancelled()
    {
        ManualScheduler s;
        int count = 0;
        TaskHandle handle = s.every(0.5, [&] { ++count; });
        s.advance(2.0);
        QCOMPARE(count, 4);
        handle.cancel();
        s.advance(2.0);
        QCOMPARE(count, 4);
    }

    void realTimerCancels()
    {
        RealScheduler s;
        bool ran = false, other = false;
        TaskHandle handle = s.after(0.02, [&] { ran = true; });
        s.after(0.05, [&] { other = true; });
        handle.cancel();
        QTRY_VERIFY(other);
        QVERIFY(!ran);
    }

    // One table for every scheduler: what a requested delay becomes.
    void delaysFollowOneTable_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("repeating");
        QTest::addColumn<Scheduler::Delay>("expected");
        QTest::newRow("negative") << -3.0 << false << Scheduler::Delay{Kind::due, 0};
        QTest::newRow("minus infinity") << -inf << false << Scheduler::Delay{Kind::due, 0};
        QTest::newRow("short") << 1.5 << false << Scheduler::Delay{Kind::due, 1.5};
        QTest::newRow("beyond a timer's 24.8 days") << 30 * days << false << Scheduler::Delay{Kind::due, 30 * days};
        QTest::newRow("centuries") << 1e12 << false << Scheduler::Delay{Kind::due, 1e12};
        QTest::newRow("infinite") << inf << false << Scheduler::Delay{Kind::never, 0};
        QTest::newRow("not a number") << notANumber << false << Scheduler::Delay{Kind::refused, 0};
        QTest::newRow("repeating, zero") << 0.0 << true << Scheduler::Delay{Kind::due, Scheduler::shortestInterval};
        QTest::newRow("repeating, infinite") << inf << true << Scheduler::Delay{Kind::never, 0};
        QTest::newRow("repeating, not a number") << notANumber << true << Scheduler::Delay{Kind::refused, 0};
    }
    void delaysFollowOneTable()
    {
        QFETCH(double, seconds);
        QFETCH(bool, repeating);
        QFETCH(Scheduler::Delay, expected);
        QCOMPARE(Scheduler::delayFor(seconds, repeating), expected);
    }

    // Virtual time: a long delay runs exactly when due; infinite and NaN never run.
    void manualSchedulerKeepsLongAndEndlessDelays_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("30 days") << 30 * days;
        QTest::newRow("infinite") << inf;
        QTest::newRow("not a number") << notANumber;
    }
    void manualSchedulerKeepsLongAndEndlessDelays()
    {
        QFETCH(double, seconds);
        ManualScheduler s;
        double ranAt = -1;
        int repeats = 0;
        expectRefusalLogs(seconds);
        const TaskHandle handle = s.after(seconds, [&] { ranAt = s.now(); });
        s.every(seconds, [&] { ++repeats; });
        QCOMPARE(handle.isCancelled(), std::isnan(seconds));
        s.runUntilIdle();
        s.advance(29 * days);
        QCOMPARE(ranAt, -1.0);
        s.advance(2 * days);
        QCOMPARE(ranAt, std::isfinite(seconds) ? seconds : -1.0);
        QCOMPARE(repeats, std::isfinite(seconds) ? 1 : 0);
        // Nothing is kept waiting for a delay that never comes.
        if (!std::isfinite(seconds)) QCOMPARE(s.pendingCount(), 0);
    }

    // Real time: none of these may wrap around and run on the next turn.
    void realSchedulerKeepsLongAndEndlessDelays_data() { manualSchedulerKeepsLongAndEndlessDelays_data(); }
    void realSchedulerKeepsLongAndEndlessDelays()
    {
        QFETCH(double, seconds);
        RealScheduler s;
        bool ran = false, repeated = false, control = false;
        expectRefusalLogs(seconds);
        const TaskHandle handle = s.after(seconds, [&] { ran = true; });
        s.every(seconds, [&] { repeated = true; });
        QCOMPARE(handle.isCancelled(), std::isnan(seconds));
        s.after(0.05, [&] { control = true; });
        QTRY_VERIFY(control);
        QTest::qWait(20);
        QVERIFY(!ran);
        QVERIFY(!repeated);
    }

    // Beyond the timer's range the real scheduler re-arms in steps until due.
    void realSchedulerReArmsInStepsUntilDue()
    {
        RealScheduler s(0.01);
        QElapsedTimer clock;
        clock.start();
        qint64 ranAfter = -1, firstRepeat = -1;
        int repeats = 0;
        s.after(0.08, [&] { ranAfter = clock.elapsed(); });
        TaskHandle repeating = s.every(0.035, [&] {
            if (repeats++ == 0) firstRepeat = clock.elapsed();
        });
        QTRY_VERIFY(ranAfter >= 0);
        QVERIFY2(ranAfter >= 75, qPrintable(QString::number(ranAfter)));
        // A step that ran the task would show as a first repeat after 10 ms.
        QVERIFY2(firstRepeat >= 30, qPrintable(QString::number(firstRepeat)));
        QTRY_VERIFY(repeats >= 3);
        repeating.cancel();
    }

    // Pool threads post to the main scheduler (permission questions); none is lost.
    void manualPostsFromOtherThreads()
    {
        ManualScheduler s;
        s.setDrainPostsOnEventLoop(true);
        std::atomic<int> posted{0};
        int ran = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < 500; ++i) {
                    s.post([&ran] { ++ran; });
                    ++posted;
                }
            });
        }
        // The owner drains while the others post.
        while (posted < 2000) s.runUntilIdle();
        for (auto& thread : threads) thread.join();
        QTRY_COMPARE(ran, 2000);
    }

    void settableClockFollowsScheduler()
    {
        ManualScheduler s;
        const QDateTime start(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc());
        SettableClock clock(start, &s);
        s.advance(90.5);
        QCOMPARE(clock.now(), start.addMSecs(90500));
        clock.setTimeZone(QTimeZone("Europe/Berlin"));
        QCOMPARE(clock.now().timeZone(), QTimeZone("Europe/Berlin"));
        QCOMPARE(clock.now().toUTC(), start.addMSecs(90500));
    }

    void serialQueueRunsOffMainAndDeliversOnMain()
    {
        RealScheduler main;
        SerialQueue queue(QStringLiteral("com.pruvelkaston.Orvane.Test"), &main);
        QThread* worker = nullptr;
        QThread* deliveredOn = nullptr;
        QList<int> order;
        for (int i = 0; i < 3; ++i) {
            queue.async<int>([&worker, i] { worker = QThread::currentThread(); return i; },
                             [&](int value) { deliveredOn = QThread::currentThread(); order << value; });
        }
        QTRY_COMPARE(order.size(), 3);
        QCOMPARE(order, (QList<int>{0, 1, 2}));
        QVERIFY(worker != QThread::currentThread());
        QCOMPARE(worker->objectName(), QStringLiteral("com.pruvelkaston.Orvane.Test"));
        QCOMPARE(deliveredOn, QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(SchedulerTest)
#include "SchedulerTest.moc"
