#include "Runtime/Clock.h"
#include "Runtime/Scheduler.h"
#include "Runtime/SerialQueue.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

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
