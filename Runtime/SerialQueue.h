#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

class Scheduler;

// A labelled worker thread that runs jobs one at a time, in order, and hands
// their results back to the main thread through the scheduler.
//
// The worker ends with the application object at the latest: a queue of a
// process-wide service is never destroyed, and its jobs use platform services
// that are destroyed after main returns. The job under way finishes; later
// jobs do not run.
class SerialQueue {
public:
    explicit SerialQueue(const QString& label, Scheduler* resultsTo = nullptr);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    QString label() const { return m_label; }

    // Runs `job` on the worker thread.
    void async(std::function<void()> job);

    // Runs `work` on the worker thread, then `done` with its result on the main thread.
    template <class Result>
    void async(std::function<Result()> work, std::function<void(Result)> done)
    {
        async([this, work = std::move(work), done = std::move(done)]() mutable {
            auto result = work();
            deliver([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
        });
    }

    // Queues a task on the main thread (through the scheduler given at construction).
    void deliver(std::function<void()> task);

    // Ends the worker thread once the job under way is done; the queue's owner thread only.
    void stop();

private:
    QString m_label;
    Scheduler* m_resultsTo;
    QThread m_thread;
    QObject* m_worker = nullptr;
    std::atomic<bool> m_stopping{false};
};
