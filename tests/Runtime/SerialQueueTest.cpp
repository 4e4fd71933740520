#include "Runtime/SerialQueue.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <cstdio>

class SerialQueueTest : public QObject {
    Q_OBJECT
private slots:
    // Stopping waits for the job under way; what was queued behind it, and what
    // is queued later, does not run.
    void stopFinishesTheCurrentJobOnly()
    {
        SerialQueue queue(QStringLiteral("test.stop"));
        QSemaphore started;
        std::atomic<int> ran{0};
        queue.async([&] {
            started.release();
            QThread::msleep(100);
            ++ran;
        });
        queue.async([&] { ran += 10; });
        started.acquire();
        queue.stop();
        QCOMPARE(ran.load(), 1);
        queue.async([&] { ran += 100; });
        queue.stop();
        QTest::qWait(50);
        QCOMPARE(ran.load(), 1);
    }
};

// A queue that is never destroyed (a process-wide service's) must be done with its
// job once the application object is gone, since what the job uses is destroyed
// after main returns.
static bool leakedQueueEndsWithTheApplication(int argc, char** argv, int* testResult)
{
    std::atomic<bool> finished{false};
    {
        QCoreApplication app(argc, argv);
        SerialQueueTest test;
        *testResult = QTest::qExec(&test, argc, argv);
        auto* leaked = new SerialQueue(QStringLiteral("test.leaked"));
        QSemaphore started;
        leaked->async([&] {
            started.release();
            QThread::msleep(200);
            finished = true;
        });
        started.acquire();
    }
    return finished;
}

int main(int argc, char** argv)
{
    int testResult = 0;
    if (!leakedQueueEndsWithTheApplication(argc, argv, &testResult)) {
        std::fputs("FAIL: a leaked queue's job was still running after the application object was destroyed\n", stderr);
        return 1;
    }
    return testResult;
}

#include "SerialQueueTest.moc"
